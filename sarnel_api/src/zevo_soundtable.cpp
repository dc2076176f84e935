/*
 * Collects pairs of key and sub-sound index in an array sized up front, then sorts them and splits
 * them into two parallel arrays. A builder goes through begin, one add per announced pair, then
 * finalize. Position i of the key array always belongs to position i of the index array, which is
 * why verify compares their lengths.
 */
#include "zevo_soundtable.h"

#include <stdlib.h>

namespace Zevo {

ZEVO_RESULT SoundTable::Builder::begin(int count)
{
    ZEVO_ASSERT(mEntries.count() == 0);
    mEntries.clear();
    mNextEntry = 0;
    ZEVO_CHECK_RESULT(mEntries.resize(count));
    return ZEVO_OK;
}

ZEVO_RESULT SoundTable::Builder::add(uint64_t key, int subsoundIndex)
{
    // Never write past the announced count.
    if (!ZEVO_ASSERT(mNextEntry < mEntries.count()))
        return ZEVO_ERR_INTERNAL;
    if (!ZEVO_ASSERT(subsoundIndex >= 0 && subsoundIndex <= (int)0xFFFFFFu))
        return ZEVO_ERR_INTERNAL;
    mEntries[mNextEntry].key = key;
    mEntries[mNextEntry].subsoundIndex = subsoundIndex;
    mNextEntry++;
    return ZEVO_OK;
}

static int compareEntries(const void* a, const void* b)
{
    uint64_t x = static_cast<const SoundTable::Builder::Entry*>(a)->key;
    uint64_t y = static_cast<const SoundTable::Builder::Entry*>(b)->key;
    // Compared rather than subtracted: a 64-bit difference such as 0x100000000 would be cut to 0
    // in the int result.
    return x < y ? -1 : (x > y ? 1 : 0);
}

ZEVO_RESULT SoundTable::Builder::finalize(uint32_t soundBankIndex, SoundTable* table)
{
    ZEVO_ASSERT(mNextEntry == mEntries.count());
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SoundTable::Builder::finalize", "Writing audio table with %d entries.\n",
             mNextEntry);
    int count = mEntries.count();
    // With nothing announced, the table keeps whatever it held, its sound bank index included.
    if (count <= 0)
        return ZEVO_OK;
    qsort(mEntries.data(), (size_t)count, sizeof(Entry), compareEntries);
    table->mSoundBankIndex = soundBankIndex;
    ZEVO_CHECK_RESULT(table->mKeys.resize(count));
    ZEVO_CHECK_RESULT(table->mIndices.resize(count));
    for (int i = 0; i < count; i++) {
        table->mKeys[i] = mEntries[i].key;
        table->mIndices[i].set((uint32_t)mEntries[i].subsoundIndex);
    }
    mEntries.clear();
    mNextEntry = 0;
    return ZEVO_OK;
}

ZEVO_RESULT SoundTable::verify() const
{
    if (!ZEVO_ASSERT(mKeys.count() == mIndices.count()))
        return ZEVO_ERR_FILE_BAD;
    return ZEVO_OK;
}

} // namespace Zevo
