#pragma once

#include <QList>
#include <QPair>
#include <QString>

class ManagedObject;

// The entries of a bank's audio table, sorted by key: (key, absolute file path). Read from
// "keys.txt" in the table's source folder when it holds one (lines "key, path"), otherwise from
// the folder's audio files (and with "includeSubDirectories" those of its sub-folders), keyed by
// their folder path and base name. Empty without a table or a source folder.
QList<QPair<QString, QString>> bankAudioTableEntries(const ManagedObject* audioTable);
