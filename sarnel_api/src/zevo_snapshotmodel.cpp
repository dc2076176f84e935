#include "zevo_snapshotmodel.h"

namespace Zevo {

SnapshotModel::~SnapshotModel()
{
    while (!mEntries.isEmpty()) {
        SnapshotEntry* entry = static_cast<SnapshotEntry*>(mEntries.getNext()->getData());
        entry->~SnapshotEntry();
        ZEVO_Memory_Free(entry);
    }
    mSnapshotObservers.detachAll();
}

ZEVO_RESULT SnapshotModel::getDefaultValue(uint32_t index, float* value)
{
    if (index != 3)
        return ZEVO_ERR_INVALID_PARAM;
    *value = mIntensity;
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotModel::setDefaultValue(uint32_t index, float value)
{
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
