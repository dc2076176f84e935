/*
 * Answers value lookups for a snapshot by walking its linked entries, and frees those entries with
 * the model.
 */
#include "zevo_snapshotmodel.h"

namespace Zevo {

SnapshotModel::~SnapshotModel()
{
    while (!mEntries.isEmpty()) {
        SnapshotEntry* entry = static_cast<SnapshotEntry*>(mEntries.getNext()->getData());
        // The entry's destructor takes its node off the list, which is what moves this loop
        // forward; the memory is freed separately.
        entry->~SnapshotEntry();
        ZEVO_Memory_Free(entry);
    }
    mSnapshotObservers.detachAll();
}

ZEVO_RESULT SnapshotModel::getDefaultValue(uint32_t index, float* value)
{
    // Tested before the entries, so an entry with unique index 3 would not be reached.
    if (index == 3) {
        *value = mIntensity;
        return ZEVO_OK;
    }
    // An entry's own property starts at the entry's value.
    for (LinkedListNode* n = mEntries.getNext(); n != &mEntries; n = n->getNext()) {
        const SnapshotEntry* e = static_cast<const SnapshotEntry*>(n->getData());
        if (e->mUniqueIndex == index) {
            *value = e->mValue;
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT SnapshotModel::setDefaultValue(uint32_t index, float value)
{
    // Entry values can be read by index but not set here.
    if (index != 3)
        return ZEVO_ERR_INVALID_PARAM;
    mIntensity = value;
    return ZEVO_OK;
}

SnapshotEntry* SnapshotModel::findEntry(const ZEVO_GUID& target, uint32_t index) const
{
    for (LinkedListNode* n = mEntries.getNext(); n != &mEntries; n = n->getNext()) {
        SnapshotEntry* e = static_cast<SnapshotEntry*>(n->getData());
        if (e->mTarget == target && e->mTargetIndex == index)
            return e;
    }
    return nullptr;
}

} // namespace Zevo
