/*
 * Resolves an audio table's source folder and turns its contents into a map from key to relative
 * path. entriesOf() gives an empty map for an unset or missing folder, reads keys.txt when that
 * can be opened, and otherwise scans for audio files. The change handlers turn property and
 * relationship events into signals before passing them to the base class.
 */
#include "AudioTable.h"

#include "AppStyleProperties.h"
#include "FileSystem.h"
#include "Framework/Environment.h"
#include "ManagedObjectDataSet.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/EncodingSetting.h"
#include "PropertyDescription.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace {

// Reads one "key,path" pair per line, trimmed, and skips lines that do not split into exactly two
// non-empty parts. "door, sfx/door.wav" maps "door" to "sfx/door.wav", while "a,b,c" is dropped.
// If a key is repeated, the last line wins.
QMap<QString, QString> keysFileEntries(QFile& keys)
{
    QMap<QString, QString> entries;
    QTextStream in(&keys);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.size() == 2)
            entries.insert(parts.at(0).trimmed(), parts.at(1).trimmed());
    }
    return entries;
}

// Sub-folders in locale-aware name order, hidden ones included.
QStringList subFolders(const QDir& folder)
{
    QStringList names = folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    QCollator collator;
    std::sort(names.begin(), names.end(), collator);
    return names;
}

QMap<QString, QString> scannedEntries(const ManagedObject* table, const QDir& source)
{
    const QStringList patterns
        = appStyleStringOr(QStringLiteral("FileType.AudioExtensions"), QString()).split(QLatin1Char(' '));
    QMap<QString, QString> entries;
    QQueue<QString> queue;
    queue.enqueue(source.absolutePath());
    // A folder link back to an ancestor (or two links to one folder) is scanned once.
    QSet<QString> scanned;
    while (!queue.isEmpty()) {
        const QDir folder(queue.dequeue());
        // The canonical path resolves links, and is empty when the folder does not exist.
        const QString canonical = folder.canonicalPath();
        if (canonical.isEmpty() || scanned.contains(canonical))
            continue;
        scanned.insert(canonical);
        // Sorted by name, so that of a.ogg and a.wav the same one keys "a" on every build.
        const QStringList files = folder.entryList(patterns, QDir::Files, QDir::Name);
        const QString relativeFolder = source.relativeFilePath(folder.absolutePath());
        const QString prefix = relativeFolder == QLatin1String(".") ? QString() : relativeFolder + QLatin1Char('/');
        // insert() replaces an earlier value, so when a.ogg is followed by a.wav, key "a" ends up
        // with a.wav.
        for (const QString& file : files)
            entries.insert(prefix + QFileInfo(file).completeBaseName(), prefix + file);
        if (table->boolPropertyValue("includeSubDirectories")) {
            for (const QString& sub : subFolders(folder))
                queue.enqueue(folder.absoluteFilePath(sub));
        }
    }
    return entries;
}

} // namespace

QDir AudioTable::sourceFolderOf(const ManagedObject* table)
{
    const ManagedObjectDataSet* set = table ? table->dataSet() : nullptr;
    const FileSystem* files = set ? set->fileSystem() : nullptr;
    const QDir project = files ? files->sourceDirectory() : QDir::current();
    const QString setting = expandEnvironmentVariables(table ? table->stringPropertyValue("sourceDirectory") : QString());
    // An absolute setting is kept, and a relative one is joined to the project folder: "../audio"
    // under /p/bank becomes /p/audio.
    return QDir(QDir::cleanPath(QDir(project.absolutePath()).absoluteFilePath(setting)));
}

QMap<QString, QString> AudioTable::entriesOf(const ManagedObject* table)
{
    // Checked before resolving, because an empty setting would resolve to the project folder
    // itself and scan that.
    if (!table || table->stringPropertyValue("sourceDirectory").isEmpty())
        return {};
    const QDir folder = sourceFolderOf(table);
    if (!folder.exists())
        return {};
    QFile keys(folder.filePath(QStringLiteral("keys.txt")));
    // A keys file that opens settles the result, even if it yields no entries; the folder is not
    // scanned as well.
    if (keys.open(QIODevice::ReadOnly | QIODevice::Text))
        return keysFileEntries(keys);
    return scannedEntries(table, folder);
}

void AudioTable::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "includeSubDirectories")
        emit includeSubDirectoriesChanged(event->value().toBool());
    else if (name == "sourceDirectory")
        emit sourceDirectoryChanged(event->value().toString());
    WorkspaceItem::propertyChanged(event);
}

void AudioTable::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    // The signal carries null if the destination is not an EncodingSetting.
    if (event->relationship()->name() == "encodingSettings")
        emit encodingSettingAdded(qobject_cast<EncodingSetting*>(event->destination()));
    WorkspaceItem::destinationAdded(event);
}

void AudioTable::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "encodingSettings")
        emit encodingSettingRemoved(qobject_cast<EncodingSetting*>(event->destination()));
    WorkspaceItem::destinationRemoved(event);
}
