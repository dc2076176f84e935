/*
 * Each select function has two paths: normally it calls Qt's static function, and under test
 * automation it builds a QFileDialog of its own and runs it through runTestableDialog(). Both
 * paths report a cancelled dialog as an empty result. The temporary directory functions are
 * independent of the dialogs and belong together: one creates a directory under a random name, the
 * other deletes it with its contents.
 */
#include "FileDialogs.h"

#include "Framework/Environment.h"

#include <QRandomGenerator>

namespace {

const char NameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int MaximumAttempts = 256;

// The dialog a test driver can operate; the caller has set its mode.
QStringList runTestableDialog(QFileDialog& dialog, QFileDialog::Options options, QString* selectedFilter)
{
    // Qt's own widget dialog is forced on top of the caller's options, since a native one has no
    // widgets to operate.
    dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
    dialog.setStyleSheet(QStringLiteral("* { color: #000000; background: #b3b3b3; }"));
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Reached only on acceptance, so a cancelled dialog leaves the caller's filter as it was.
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

QStringList runFileDialog(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
    QString* selectedFilter, QFileDialog::Options options, QFileDialog::FileMode mode, bool save)
{
    QFileDialog dialog(parent, caption, startFolder, filter);
    dialog.setFileMode(mode);
    if (save)
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    return runTestableDialog(dialog, options, selectedFilter);
}

// Takes base 62 digits from a random number, lowest first. A value of 4000 gives index 32, "G",
// and leaves 64; that gives index 2, "c", and leaves 1, so a new number is drawn. The 62 must
// match the count of NameCharacters without its terminating zero.
QString randomName()
{
    QString name;
    quint32 value = QRandomGenerator::global()->generate();
    for (int i = 0; i < 6; ++i) {
        name += QLatin1Char(NameCharacters[value % 62]);
        value /= 62;
        // Below 62 only one digit is left, and it is not evenly spread; later ones would all be 0,
        // that is "a".
        if (value < 62)
            value = QRandomGenerator::global()->generate();
    }
    return name;
}

} // namespace

QString selectExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder,
    QFileDialog::Options options)
{
    if (!isTestAutomationEnabled())
        return QFileDialog::getExistingDirectory(parent, caption, startFolder, options);
    QFileDialog dialog(parent, caption, startFolder, QString());
    // DirectoryOnly is deprecated in Qt but is what shows directories alone, so the warning is
    // silenced for this statement.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    dialog.setFileMode(options.testFlag(QFileDialog::ShowDirsOnly) ? QFileDialog::DirectoryOnly : QFileDialog::Directory);
    QT_WARNING_POP
    return runTestableDialog(dialog, options, nullptr).value(0);
}

QString selectOpenFileName(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
    QString* selectedFilter, QFileDialog::Options options)
{
    if (!isTestAutomationEnabled())
        return QFileDialog::getOpenFileName(parent, caption, startFolder, filter, selectedFilter, options);
    return runFileDialog(parent, caption, startFolder, filter, selectedFilter, options, QFileDialog::ExistingFile, false)
        .value(0);
}

QStringList selectOpenFileNames(QWidget* parent, const QString& caption, const QString& startFolder,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (!isTestAutomationEnabled())
        return QFileDialog::getOpenFileNames(parent, caption, startFolder, filter, selectedFilter, options);
    return runFileDialog(parent, caption, startFolder, filter, selectedFilter, options, QFileDialog::ExistingFiles, false);
}

QString selectSaveFileName(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
    QString* selectedFilter, QFileDialog::Options options)
{
    if (!isTestAutomationEnabled())
        return QFileDialog::getSaveFileName(parent, caption, startFolder, filter, selectedFilter, options);
    // AnyFile lets the user enter a name that does not exist yet; value(0) turns a cancelled
    // dialog's empty list into an empty string.
    return runFileDialog(parent, caption, startFolder, filter, selectedFilter, options, QFileDialog::AnyFile, true)
        .value(0);
}

QDir makeTemporaryDirectory(const QString& pathTemplate)
{
    for (int attempt = 0; attempt < MaximumAttempts; ++attempt) {
        const QString path = QString(pathTemplate).replace(QLatin1String("XXXXXX"), randomName());
        // Tested first because mkpath() also succeeds on a directory that already exists, which
        // would hand out one in use.
        if (QDir(path).exists())
            continue;
        if (QDir().mkpath(path))
            return QDir(path);
    }
    return QDir(QString());
}

void removeTemporaryDirectory(const QDir& directory)
{
    // A failed make reads as "." and must not take the working folder with it.
    if (!directory.path().isEmpty() && directory.path() != QLatin1String("."))
        QDir(directory).removeRecursively();
}
