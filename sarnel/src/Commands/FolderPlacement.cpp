/*
 * Finds the place of an item in a folder's list by counting the general folders at its head and
 * keeping the wanted index on the right side of that boundary.
 */
#include "FolderPlacement.h"

#include "Entity.h"
#include "Model/Folder.h"
#include "RelationshipDescription.h"

#include <algorithm>

bool isGeneralFolder(const ManagedObject* object)
{
    if (!qobject_cast<const Folder*>(object) || !object->entity())
        return false;
    const RelationshipDescription* items
        = object->entity()->relationshipDescription(QByteArrayLiteral("items"));
    return items && items->destinationType == QLatin1String("WorkspaceItem");
}

int leadingSubfolderCount(const QList<WorkspaceItem*>& items)
{
    int leading = 0;
    // Stops at the first other item, so a general folder further down is not counted.
    while (leading < items.size() && isGeneralFolder(items.at(leading)))
        ++leading;
    return leading;
}

int folderInsertIndex(const QList<WorkspaceItem*>& items, const WorkspaceItem* item, int wanted)
{
    const int leading = leadingSubfolderCount(items);
    // With two leading folders among five items, a folder wanted at 4 goes to 2, and an event
    // wanted at 0 also goes to 2.
    return isGeneralFolder(item) ? std::min(wanted, leading) : std::max(wanted, leading);
}
