#include "BankAudioTable.h"

#include "AudioBin/MasterAssetFolder.h"
#include "FileSystem.h"
#include "Framework/Environment.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTextStream>

namespace {

QDir sourceFolder(const ManagedObject* table)
{
    const ManagedObjectDataSet* set = table->dataSet();
    const FileSystem* files = set ? set->fileSystem() : nullptr;
    const QDir project = files ? files->sourceDirectory() : QDir::current();
    const QString setting = expandEnvironmentVariables(table->stringPropertyValue("sourceDirectory"));
    return QDir(QDir::cleanPath(project.absoluteFilePath(setting)));
}

QMap<QString, QString> keysFileEntries(QFile& keys)
{
    QMap<QString, QString> entries;
    QTextStream in(&keys);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(','));
        if (parts.size() == 2)
            entries.insert(parts.at(0).trimmed(), parts.at(1).trimmed());
    }
    return entries;
}

QMap<QString, QString> folderEntries(const QDir& folder, bool subFolders)
{
    // Matched here rather than by name filters: no known extension must match no file.
    const QSet<QString> extensions = MasterAssetFolder::audioFileExtensions();
    // Sorted first, so that of two files with one key the later in path order wins every time.
    QStringList relativePaths;
    QDirIterator it(folder.absolutePath(), QDir::Files,
        subFolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        if (extensions.contains(it.fileInfo().suffix().toLower()))
            relativePaths.append(folder.relativeFilePath(path));
    }
    relativePaths.sort();
    QMap<QString, QString> entries;
    for (const QString& relative : qAsConst(relativePaths)) {
        const QFileInfo info(relative);
        const QString prefix = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
        entries.insert(prefix + info.completeBaseName(), relative);
    }
    return entries;
}

} // namespace

QList<QPair<QString, QString>> bankAudioTableEntries(const ManagedObject* audioTable)
{
    QList<QPair<QString, QString>> result;
    if (!audioTable || audioTable->stringPropertyValue("sourceDirectory").isEmpty())
        return result;
    const QDir folder = sourceFolder(audioTable);
    if (!folder.exists())
        return result;
    QFile keys(folder.filePath(QStringLiteral("keys.txt")));
    const QMap<QString, QString> entries = keys.open(QIODevice::ReadOnly | QIODevice::Text)
        ? keysFileEntries(keys)
        : folderEntries(folder, audioTable->boolPropertyValue("includeSubDirectories"));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        result.append({ it.key(), QDir::cleanPath(folder.absoluteFilePath(it.value())) });
    return result;
}
