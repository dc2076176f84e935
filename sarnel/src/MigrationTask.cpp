/*
 * Holds the running state of a migration: which files moved where, how far the current step has
 * come and which values could not be carried on. runMigrationStep() calls beginStep() at the start
 * of a step and fileDone() after each selected file, and progress goes out through progressMade().
 * Notes on values gather over the steps, since beginStep() does not clear them.
 * projectFilesInOrder() uses no task state; it only lists a project's files in a fixed order.
 */
#include "MigrationTask.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

void FileMoveMap::insert(const QString& from, const QString& to)
{
    mForward.insert(from, to);
    mBackward.insert(to, from);
}

void FileMoveMap::record(const QString& from, const QString& to)
{
    // After A to B, recording B to C finds A as the first name, so A maps to C and C back to A.
    const QString first = mBackward.value(from, from);
    mForward.insert(first, to);
    mBackward.insert(to, first);
}

void FileMoveMap::remove(const QString& path)
{
    // The path may be either end of a chain: a latest name leads back to its first, and a path
    // unknown to mBackward counts as a first name itself.
    const QString first = mBackward.value(path, path);
    const QString latest = mForward.value(first);
    mForward.remove(first);
    mBackward.remove(latest);
}

void FileMoveMap::clear()
{
    mForward.clear();
    mBackward.clear();
}

MigrationTask::MigrationTask()
    : projectDirectory(QString())
    , stagingDirectory(QString())
{
}

void MigrationTask::beginStep(const QString& destination, int fileCount)
{
    target = destination;
    stepFileCount = fileCount;
    stepFilesDone = 0;
    lastReportedPercentage = 0;
}

void MigrationTask::fileDone()
{
    ++stepFilesDone;
    // Percentages are truncated and sent as differences, so three files report 33, 33 and 34,
    // which add up to 100 for the step.
    const int percent = stepFileCount > 0 ? int(float(stepFilesDone) / float(stepFileCount) * 100.0f) : 0;
    emit progressMade(percent - lastReportedPercentage, stepCount * 100);
    lastReportedPercentage = percent;
}

QStringList MigrationTask::projectFilesInOrder(
    const QDir& project, const QMap<QString, QSet<QString>>& suffixesByFolder, const QString& rootFile)
{
    // Folder paths compare cleaned, so that "./Metadata" and "Metadata" sort as one folder.
    QMap<QString, QStringList> namesByFolder;
    for (auto it = suffixesByFolder.cbegin(); it != suffixesByFolder.cend(); ++it) {
        const QString folderPath = QDir::cleanPath(it.key());
        const QDir folder(project.filePath(folderPath));
        QStringList patterns;
        for (const QString& suffix : it.value())
            patterns.append(QStringLiteral("*.%1").arg(suffix));
        // Two keys that clean to the same folder share one list. A file matched by both is dropped
        // after sorting, which std::unique needs to find equal names side by side.
        QStringList& names = namesByFolder[folderPath];
        for (const QString& name : folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
            // A per-user companion ("{id}.user.xml") holds values applied onto its object file's
            // objects; it is no object file of its own, as the project's file listing has it.
            if (QFileInfo(name).completeSuffix() != QLatin1String("user.xml"))
                names.append(name);
        }
    }
    QStringList files;
    for (auto it = namesByFolder.begin(); it != namesByFolder.end(); ++it) {
        QStringList& names = it.value();
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        const QDir folder(project.filePath(it.key()));
        for (const QString& name : qAsConst(names))
            files.append(QDir::cleanPath(folder.absoluteFilePath(name)));
    }
    QString root = QDir::cleanPath(project.absoluteFilePath(QStringLiteral("Metadata/Workspace.xml")));
    if (!files.contains(root))
        root = rootFile.isEmpty() ? QString() : QDir::cleanPath(project.absoluteFilePath(rootFile));
    // Only a file found behind the first place is moved; the others keep their order.
    const int at = root.isEmpty() ? -1 : files.indexOf(root);
    if (at > 0)
        files.move(at, 0);
    return files;
}

namespace {

// A value as the user would read it: texts quoted, numbers and flags plain.
QString shownValue(const QVariant& value)
{
    if (value.type() == QVariant::String)
        return QStringLiteral("\"%1\"").arg(value.toString());
    if (value.type() == QVariant::ByteArray)
        return QStringLiteral("%1 bytes").arg(value.toByteArray().size());
    // A value with no text form still shows that something was there.
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("(set)") : text;
}

} // namespace

void MigrationTask::noteUncarriedValue(
    const QString& entity, const QString& object, const QString& property, const QVariant& value)
{
    if (!noteUncarriedValues)
        return;
    const QString kind = entity + QLatin1Char('.') + property;
    for (UncarriedKind& known : mUncarried) {
        if (known.kind == kind) {
            ++known.more;
            return;
        }
    }
    const QString named = object.isEmpty() ? entity : QStringLiteral("%1 \"%2\"").arg(entity, object);
    // One arg() call fills all three places, so a "%1" inside a value is not taken for a
    // placeholder.
    const QString line = QStringLiteral("The converted project cannot keep the %1 %2 of %3.")
                             .arg(property, shownValue(value), named);
    qWarning().noquote() << line;
    mUncarried.append({ kind, line, 0 });
}

QStringList MigrationTask::uncarriedValues() const
{
    QStringList lines;
    for (const UncarriedKind& known : mUncarried) {
        // The first note is not counted in `more`: three notes of a kind give its line and "Nor
        // that of 2 more".
        if (known.more == 0)
            lines.append(known.line);
        else
            lines.append(known.line
                + QStringLiteral(" Nor that of %1 more of its kind.").arg(known.more));
    }
    return lines;
}
