// The audio table of a bank: 64-bit keys of the entries' key texts, sorted, each with the sub-sound index
// of its audio in the bank's own sound bank.
#pragma once

#include "zevo_array.h"
#include "zevo_radixtree.h"

namespace Zevo {

class SoundTable
{
public:
    class Builder
    {
    public:
        struct Entry
        {
            uint64_t key;
            int32_t subsoundIndex;
        };

        /// Announces the entry count; the entries start zeroed.
        ZEVO_RESULT begin(int count);
        /// Stores one pair; an index beyond 24 bits, or more pairs than announced, gives 28.
        ZEVO_RESULT add(uint64_t key, int subsoundIndex);
        /// Sorts the pairs by key into `table`; the builder is empty again afterwards.
        ZEVO_RESULT finalize(uint32_t soundBankIndex, SoundTable* table);

        DynamicArray<Entry> mEntries;
        int32_t mNextEntry = 0;
    };

    bool isEmpty() const { return mKeys.count() == 0; }
    /// 13 when the key and index arrays differ in length.
    ZEVO_RESULT verify() const;
    int count() const { return mKeys.count(); }

    uint32_t mSoundBankIndex = 0;
    DynamicArray<uint64_t> mKeys;
    DynamicArray<U24> mIndices;
};

} // namespace Zevo
