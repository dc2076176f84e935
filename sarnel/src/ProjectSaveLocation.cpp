/*
 * Turns the user's choice of a file into the path of a new project. The dialog's answer goes
 * straight into the check, which works out the project's folder, creates it if needed and makes
 * sure no project is there. An accepted path joins the recent files, but the project file itself
 * is not written here. Each refusal shows a modal box and comes back as an empty string.
 */
#include "ProjectSaveLocation.h"

#include "EditorSettings.h"
#include "ExtendedMessageBox.h"
#include "FileDialogs.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kProjectSuffix = QStringLiteral(".kavro");

QString tr(const char* text)
{
    return QCoreApplication::translate("SaveCommand", text);
}

void refuse(const QString& text, const QString& informativeText = QString())
{
    ExtendedMessageBox box;
    box.setWindowTitle(tr("Error Saving Project"));
    box.setText(text);
    box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool holdsProjectFile(const QDir& folder)
{
    // Hidden and system files are included, so a project file that a plain listing would leave out
    // still blocks the place.
    return !folder.entryList({ QStringLiteral("*") + kProjectSuffix }, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

} // namespace

QString checkProjectSaveTarget(const QString& path)
{
    const QFileInfo chosen(path);
    const QString fileName = chosen.fileName();
    if (fileName.isEmpty())
        return QString();
    // This also stops the name ".kavro", which would leave an empty project name once the suffix
    // is cut.
    if (fileName.startsWith(QLatin1Char('.'))) {
        refuse(tr("Sarnel cannot save a project with a name containing a leading \".\" character."));
        return QString();
    }
    QString result = chosen.absoluteFilePath();
    // Only a path that does not exist yet is completed: "/p/Song.kavro" becomes
    // "/p/Song/Song.kavro". If "/p/Song" is already there and empty, choosing "/p/Song/Song.kavro"
    // steps back to "/p" and gives the same result rather than a second "Song" folder inside.
    if (!chosen.exists()) {
        QDir base = chosen.absoluteDir();
        const QString name = fileName.endsWith(kProjectSuffix) ? fileName.left(fileName.size() - kProjectSuffix.size()) : fileName;
        // Never inside another project's folder; an empty folder named like the project becomes it.
        if (holdsProjectFile(base)
            || (base.exists() && base.dirName() == name
                && base.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()))
            base.setPath(QFileInfo(base.absolutePath()).absolutePath());
        if (!base.exists(name) && !base.mkpath(name)) {
            refuse(tr("Sarnel could not create a \"%1\" directory for the project.").arg(name));
            return QString();
        }
        result = QStringLiteral("%1/%2%3").arg(QDir(base.absoluteFilePath(name)).absolutePath(), name, kProjectSuffix);
    }
    const QFileInfo target(result);
    // An existing path skipped the completion above and is refused here, as is a completed one
    // whose folder already held a project.
    if (target.exists() || holdsProjectFile(target.absoluteDir())) {
        refuse(tr("Sarnel was unable to save to \"%1\" as there is already a project at that location.")
                   .arg(target.absolutePath()),
            tr("Please remove the existing project and try again."));
        return QString();
    }
    EditorSettings::instance()->addRecentFile(result);
    return result;
}

QString promptProjectSaveLocation(Workspace* workspace)
{
    QString start = workspace ? workspace->projectPath() : QString();
    if (start.isEmpty() && workspace)
        start = workspace->displayName();
    // Both endings are four characters long, so "Song.vkr" is offered as "Song".
    if (start.endsWith(QLatin1String(".zjm")) || start.endsWith(QLatin1String(".vkr")))
        start.chop(4);
    const EditorSettings* settings = EditorSettings::instance();
    if (!QFileInfo::exists(start) && settings)
        start = QDir(settings->defaultProjectLocation()).absoluteFilePath(QFileInfo(start).fileName());
    // The dialog's overwrite question is turned off because the check below refuses an existing
    // project outright. An empty answer passes through that check without a message.
    const QString chosen = selectSaveFileName(nullptr, QString(), QFileInfo(start).absoluteFilePath(),
        QStringLiteral("*") + kProjectSuffix, nullptr, QFileDialog::DontConfirmOverwrite);
    return checkProjectSaveTarget(chosen);
}
