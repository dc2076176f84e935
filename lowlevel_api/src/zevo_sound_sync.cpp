// Sync points of a sound: named offsets kept in offset order, reported to channels as they pass them.
#include "zevo_sound.h"

#include "zevo_codec.h"
#include "zevo_memory.h"
#include "zevo_string.h"

#include <string.h>

namespace Zevo {

namespace {

// Whether a point counts for this sound: a stream that serves several sub-sounds shows only its current one's.
bool visible(const SoundI* sound, const SyncPoint* point)
{
    // The shared sub-sound stream counts as a server of several sub-sounds even if its own
    // mNumSubSounds says otherwise, so this test comes before the count is looked at.
    if (sound->mSharedSubSound == sound)
        return point->mSubSound == sound->mSubSoundIndex;
    if (!sound->mIsStream || sound->mNumSubSounds <= 1)
        return true;
    return point->mSubSound == sound->mSubSoundIndex;
}

} // namespace

// Walks the list instead of returning mNumSyncPoints, because that counter also includes points of
// sub-sounds that are not current.
ZEVO_RESULT SoundI::getNumSyncPoints(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    int n = 0;
    // The list does not exist until the first insertion; a sound without one reports 0.
    if (mSyncPointHead) {
        for (SyncPoint* p = firstSyncPoint(); p != syncPointTail(); p = p->mNext)
            if (visible(this, p))
                n++;
    }
    *count = n;
    return ZEVO_OK;
}

// The index counts visible points, so it can differ from mIndex, which numbers the whole list.
// With points of sub-sounds 0, 1, 1 and sub-sound 1 current, index 0 yields the second record,
// whose mIndex is 1.
ZEVO_RESULT SoundI::getSyncPoint(int index, SyncPoint** point)
{
    if (!point)
        return ZEVO_ERR_INVALID_PARAM;
    *point = nullptr;
    if (index < 0 || !mSyncPointHead)
        return ZEVO_ERR_INVALID_PARAM;
    int n = 0;
    for (SyncPoint* p = firstSyncPoint(); p != syncPointTail(); p = p->mNext) {
        if (!visible(this, p))
            continue;
        if (n == index) {
            *point = p;
            return ZEVO_OK;
        }
        n++;
    }
    return ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT SoundI::getSyncPointInfo(SyncPoint* point, char* name, int nameLength, unsigned int* offset,
                                     unsigned int unit)
{
    if (!point || (!name && !offset))
        return ZEVO_ERR_INVALID_PARAM;
    if (name && nameLength > 0)
        stringCopy(name, point->mName ? point->mName : "", nameLength);
    if (offset && (unit == ZEVO_TIMEUNIT_PCM || unit == ZEVO_TIMEUNIT_PCMBYTES || unit == ZEVO_TIMEUNIT_MS))
        *offset = fromFrames(point->mOffset, unit);
    return ZEVO_OK;
}

// Clears *point first, since insertSyncPoint takes a non-null *point as a record supplied by its
// caller and links that instead of allocating one.
ZEVO_RESULT SoundI::addSyncPoint(unsigned int offset, unsigned int unit, const char* name, SyncPoint** point,
                                 int subsound, bool reindex)
{
    if (point)
        *point = nullptr;
    return insertSyncPoint(offset, unit, name, point, subsound, reindex);
}

ZEVO_RESULT SoundI::insertSyncPoint(unsigned int offset, unsigned int unit, const char* name, SyncPoint** point,
                                    int subsound, bool reindex)
{
    if (unit != ZEVO_TIMEUNIT_PCM && unit != ZEVO_TIMEUNIT_PCMBYTES && unit != ZEVO_TIMEUNIT_MS)
        return ZEVO_ERR_INVALID_PARAM;
    // Head and tail sentinels share one block and form a ring, so linking and unlinking need no
    // special case at either end.
    if (!mSyncPointHead) {
        mSyncPointHead = (SyncPoint*)ZEVO_Memory_Calloc(sizeof(SyncPoint) * 2);
        if (!mSyncPointHead)
            return ZEVO_ERR_MEMORY;
        SyncPoint* head = &mSyncPointHead[0];
        SyncPoint* tail = &mSyncPointHead[1];
        head->mNext = tail;
        head->mPrev = tail;
        tail->mNext = head;
        tail->mPrev = head;
        head->mIndex = -1;
        tail->mIndex = -1;
        tail->mSortKey = 0xFFFFFFFFu;
        tail->mOffset = 0xFFFFFFFFu;
    }
    const unsigned int frames = toFrames(offset, unit);
    SyncPoint* record = point && *point ? *point : nullptr;
    const bool notOwned = record != nullptr;
    if (!record) {
        // The name lives directly behind the record in the same block, so one free releases both.
        size_t bytes = sizeof(SyncPoint) + (name ? ZEVO_SYNCPOINT_NAME_SIZE : 0);
        record = (SyncPoint*)ZEVO_Memory_Calloc(bytes);
        if (!record)
            return ZEVO_ERR_MEMORY;
        record->mName = name ? (char*)(record + 1) : nullptr;
    }
    // Removal and release read this flag to leave the memory of a caller's record alone.
    record->mNotOwned = notOwned ? 1 : 0;
    if (name && record->mName)
        stringCopy(record->mName, name, ZEVO_SYNCPOINT_NAME_SIZE);
    record->mSortKey = frames;
    record->mOffset = frames;
    record->mSubSound = subsound == -1 ? mSubSoundIndex : subsound;
    record->mOwner = this;
    // After every point of the same offset: points added at one place keep their order.
    SyncPoint* after = &mSyncPointHead[0];
    // With offsets 100, 200, 200, 300, a new 200 lands just before 300. The tail test is needed
    // for a frame value of 0xFFFFFFFF, which would otherwise step past the tail's equal key.
    while (after->mNext != syncPointTail() && after->mNext->mSortKey <= frames)
        after = after->mNext;
    record->mPrev = after;
    record->mNext = after->mNext;
    after->mNext->mPrev = record;
    after->mNext = record;
    mNumSyncPoints++;
    // Without reindexing, mIndex values stay out of date until the next reindexSyncPoints, which
    // lets a run of insertions be numbered once at the end.
    if (reindex)
        reindexSyncPoints();
    if (point)
        *point = record;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::removeSyncPoint(SyncPoint* point)
{
    if (!point)
        return ZEVO_ERR_INVALID_PARAM;
    // The owner is set on insertion and cleared on removal, so a caller's record that was already
    // removed is refused here instead of being unlinked twice.
    if (point->mOwner != this || !mSyncPointHead)
        return ZEVO_ERR_INVALID_SYNCPOINT;
    point->mPrev->mNext = point->mNext;
    point->mNext->mPrev = point->mPrev;
    point->mNext = point->mPrev = nullptr;
    point->mOwner = nullptr;
    if (!point->mNotOwned)
        ZEVO_Memory_Free(point);
    mNumSyncPoints--;
    reindexSyncPoints();
    return ZEVO_OK;
}

// Numbers the points from 0 in list order, across all sub-sounds; the sentinels keep -1.
void SoundI::reindexSyncPoints()
{
    if (!mSyncPointHead)
        return;
    short index = 0;
    for (SyncPoint* p = firstSyncPoint(); p != syncPointTail(); p = p->mNext)
        p->mIndex = index++;
}

void SoundI::releaseSyncPoints()
{
    if (!mSyncPointHead)
        return;
    while (firstSyncPoint() != syncPointTail()) {
        SyncPoint* p = firstSyncPoint();
        p->mPrev->mNext = p->mNext;
        p->mNext->mPrev = p->mPrev;
        if (!p->mNotOwned)
            ZEVO_Memory_Free(p);
    }
    // Frees both sentinels at once. The null head then makes the next insertion build a new list.
    ZEVO_Memory_Free(mSyncPointHead);
    mSyncPointHead = nullptr;
    mNumSyncPoints = 0;
}

} // namespace Zevo
