#pragma once

#include <QList>

class ManagedObject;
class WorkspaceItem;

// Where items go in a browser folder: general sub-folders lead the item list, every other item
// (events, banks, snapshots) follows them.

// A folder whose items may be any workspace item (an event folder, a bank folder, a snapshot
// group); an event, a snapshot or a profiler session is a folder of nested events only.
bool isGeneralFolder(const ManagedObject* object);
// The number of general folders at the head of the items.
int leadingSubfolderCount(const QList<WorkspaceItem*>& items);
// The index at which `item` joins `items` when `wanted` is asked for: a general folder goes no
// later than the leading sub-folders, anything else no earlier.
int folderInsertIndex(const QList<WorkspaceItem*>& items, const WorkspaceItem* item, int wanted);
