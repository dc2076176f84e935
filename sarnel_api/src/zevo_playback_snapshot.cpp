#include "zevo_playback_snapshot.h"

#include "zevo_debug.h"
#include "zevo_playback_property.h"

namespace Zevo {

namespace {
enum SnapshotList { List_None = 0, List_New = 1, List_Dirty = 2, List_Clean = 3 };
} // namespace

SnapshotManager::~SnapshotManager()
{
    LinkedListNode* lists[] = { &mNewProperties, &mDirtyProperties, &mCleanProperties };
    for (LinkedListNode* list : lists) {
        while (!list->isEmpty()) {
            PropertyInstance* property = static_cast<PropertyInstance*>(list->getNext()->getData());
            property->mSnapshotNode.removeNode();
            property->mSnapshotList = List_None;
            property->mAddedForSnapshots = false;
        }
    }
}

void SnapshotManager::moveTo(PropertyInstance* property, int list)
{
    LinkedListNode* head = list == List_New ? &mNewProperties : list == List_Dirty ? &mDirtyProperties : &mCleanProperties;
    head->addTail(&property->mSnapshotNode);
    property->mSnapshotList = list;
}

void SnapshotManager::addProperty(PropertyInstance* property)
{
    if (property->mSnapshotList != List_None)
        ZEVO_ASSERT_FAILED("!mNewProperties.contains(property) && !mDirtyProperties.contains(property) && "
                           "!mCleanProperties.contains(property)");
    if (property->isAddedForSnapshots())
        ZEVO_ASSERT_FAILED("!property->isAddedForSnapshots()");
    property->resetSnapshotValue();
    property->mAddedForSnapshots = true;
    moveTo(property, List_New);
}

void SnapshotManager::removeProperty(PropertyInstance* property)
{
    if (!property->isAddedForSnapshots())
        return;
    property->mSnapshotNode.removeNode();
    property->mSnapshotList = List_None;
    property->mAddedForSnapshots = false;
}

void SnapshotManager::markDirty(PropertyInstance* property)
{
    if (!property->isAddedForSnapshots())
        ZEVO_ASSERT_FAILED("property->isAddedForSnapshots()");
    if (property->isSnapshotDirty())
        return;
    moveTo(property, List_Dirty);
    property->resetSnapshotValue();
}

ZEVO_RESULT SnapshotManager::evaluateProperty(PropertyInstance* property)
{
    if (!property->isAddedForSnapshots())
        return ZEVO_OK;
    property->resetSnapshotValue();
    // No snapshot instance blends into it yet: the base value stands.
    ZEVO_CHECK_RESULT(property->markSnapshotClean());
    moveTo(property, List_Clean);
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotManager::finish(LinkedListNode& list)
{
    while (!list.isEmpty()) {
        PropertyInstance* property = static_cast<PropertyInstance*>(list.getNext()->getData());
        ZEVO_CHECK_RESULT(property->markSnapshotClean());
        moveTo(property, List_Clean);
    }
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotManager::update()
{
    ZEVO_CHECK_RESULT(finish(mNewProperties));
    return ZEVO_TRACE(finish(mDirtyProperties));
}

} // namespace Zevo
