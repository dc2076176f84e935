/*
 * Pairs each key of an audio table with the absolute form of its path, and returns before asking
 * for the source folder when the table has no entries.
 */
#include "BankAudioTable.h"

#include "Model/AudioTable.h"

#include <QDir>

QList<QPair<QString, QString>> bankAudioTableEntries(const ManagedObject* audioTable)
{
    QList<QPair<QString, QString>> result;
    const QMap<QString, QString> entries = AudioTable::entriesOf(audioTable);
    if (entries.isEmpty())
        return result;
    const QDir folder = AudioTable::sourceFolderOf(audioTable);
    // QMap iterates in ascending key order, which is what sorts the list.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        result.append({ it.key(), QDir::cleanPath(folder.absoluteFilePath(it.value())) });
    return result;
}
