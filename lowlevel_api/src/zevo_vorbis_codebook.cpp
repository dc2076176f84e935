// Codebooks: code word assignment, decode tables and entry lookup.
#include "zevo_vorbis_decoder.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

namespace Zevo {

// Works in two modes over the same sequence of requests. While measuring it only adds up sizes and
// returns null; afterwards it hands out pieces of the block at cursor. With align 16 and 20 bytes
// used, a request for 5 bytes adds 12 of padding and 16 of rounded size, so used becomes 48.
void* VorbisArena::take(size_t bytes, size_t align) noexcept
{
    size_t pad = measuring ? (align - (used % align)) % align : (align - ((uintptr_t)cursor % align)) % align;
    size_t rounded = (bytes + align - 1) / align * align;
    if (measuring) {
        used += pad + rounded;
        return nullptr;
    }
    // A request that does not fit returns null and leaves the arena as it was.
    if (!cursor || pad + rounded > left)
        return nullptr;
    uint8_t* p = cursor + pad;
    cursor = p + rounded;
    left -= pad + rounded;
    used += pad + rounded;
    return p;
}

// Gives the used entries their prefix code words in entry order, packed without gaps for unused
// entries, and returns -1 when the lengths do not form a full tree. Lengths must not exceed 32.
// Lengths 1, 2, 2 give the words 0, 10 and 11, stored bit-reversed as 0, 1 and 3.
int makeCodeWords(uint32_t* out, const int8_t* lengths, int entries, int used) noexcept
{
    // marker[l]: the next free code word of length l, most significant bit first.
    uint32_t marker[33] = {};
    int count = 0;
    for (int e = 0; e < entries; e++) {
        int length = lengths[e];
        if (length <= 0)
            continue;
        uint32_t entry = marker[length];
        // A marker that has grown past its length means no word of that length is free: the
        // lengths ask for too many. Length 32 is left out because shifting a 32-bit value by 32 is
        // undefined.
        if (length < 32 && (entry >> length) != 0)
            return -1;
        out[count++] = entry;
        // Taking the word makes every longer word it prefixes, and the word itself, used.
        for (int j = length; j > 0; j--) {
            if (marker[j] & 1) {
                marker[j] = j == 1 ? marker[j] + 1 : marker[j - 1] << 1;
                break;
            }
            marker[j]++;
        }
        // Longer markers that hung below the taken word move to the next free branch; the first
        // one that hangs elsewhere ends the walk.
        for (int j = length + 1; j < 33; j++) {
            if ((marker[j] >> 1) != entry)
                break;
            entry = marker[j];
            marker[j] = marker[j - 1] << 1;
        }
    }
    // In a full tree each marker ends with its low i bits zero, and anything else means unassigned
    // words. A book with one used entry cannot fill a tree and is exempt.
    if (used != 1)
        for (int i = 1; i < 33; i++)
            if (marker[i] & (0xFFFFFFFFu >> (32 - i)))
                return -1;
    // Stream order: the first bit read is bit 0.
    count = 0;
    for (int e = 0; e < entries; e++)
        if (lengths[e] > 0) {
            out[count] = vorbisReverse32(out[count]) >> (32 - lengths[e]);
            count++;
        }
    return 0;
}

// Finds the largest v whose power to the given dimensions does not exceed entries: 27 entries in 3
// dimensions give 3, since 27 fits and 64 does not. The first estimate may be off either way, so
// the loop steps up or down until v fits and v + 1 does not.
int lookup1Values(int entries, int dimensions) noexcept
{
    if (entries <= 0 || dimensions <= 0)
        return 0;
    auto exceeds = [&](long v) {
        long p = 1;
        for (int i = 0; i < dimensions; i++) {
            p *= v;
            if (p > entries)
                return true;
        }
        return false;
    };
    long v = entries >> ((vorbisIlog((uint32_t)entries) - 1) * (dimensions - 1) / dimensions);
    for (;;) {
        if (exceeds(v))
            v--;
        else if (!exceeds(v + 1))
            v++;
        else
            return (int)v;
    }
}

// Meant to run twice with the same book: once with a measuring arena, which returns after the
// requests, and once to fill the tables. Both runs must make identical requests. A book without
// used entries succeeds without tables, and decodeSorted then answers -1.
int VorbisCodebook::buildDecodeTables(const int8_t* lengths, int quantvals, const uint16_t* multiplicands,
                                      VorbisArena* arena) noexcept
{
    if (mUsedEntries <= 0)
        return 0;
    if (mLookupType != 0 && mLookupType != 1)
        return -1;
    const int used = mUsedEntries;
    mFirstTableBits = vorbisIlog((uint32_t)used) - 2;
    if (mFirstTableBits < 5)
        mFirstTableBits = 5;
    // Rounds up to a multiple of four with at least one spare place: 4 or 5 used entries both give
    // 8.
    const size_t listCount = ((size_t)used + 1 + 3) & ~(size_t)3;
    uint32_t* list = (uint32_t*)arena->take(listCount * 4, 16);
    uint8_t* lens = (uint8_t*)arena->take((size_t)used, 4);
    int16_t* index = (int16_t*)arena->take((size_t)used * 2, 4);
    float* values = mLookupType == 1 ? (float*)arena->take((size_t)used * mDimensions * 4, 16) : nullptr;
    uint16_t* first = (uint16_t*)arena->take(((size_t)1 << mFirstTableBits) * 2, 4);
    if (arena->measuring)
        return 0;
    if (!list || !lens || !index || !first || (mLookupType == 1 && !values))
        return -1;

    // Temporary: code words in entry order, then sorted with their entries by left-aligned word.
    struct Sorted
    {
        uint32_t aligned;
        uint32_t word;
        int entry;
    };
    uint32_t* codes = (uint32_t*)malloc(sizeof(uint32_t) * (size_t)used);
    Sorted* sorted = (Sorted*)malloc(sizeof(Sorted) * (size_t)used);
    if (!codes || !sorted || makeCodeWords(codes, lengths, mEntries, used) != 0) {
        free(codes);
        free(sorted);
        return -1;
    }
    int k = 0;
    for (int e = 0; e < mEntries; e++)
        if (lengths[e] > 0) {
            // Reversing all 32 bits moves the first bit read to the top, so the stored word 1 of
            // length 2 (bits 10) becomes 0x80000000 and numeric order equals code order.
            sorted[k] = { vorbisReverse32(codes[k]), codes[k], e };
            k++;
        }
    free(codes);
    // Left-aligned words of a prefix code are distinct, so the order is total.
    std::sort(sorted, sorted + used, [](const Sorted& a, const Sorted& b) { return a.aligned < b.aligned; });
    for (size_t i = 0; i < listCount; i++)
        list[i] = i < (size_t)used ? sorted[i].aligned : 0xFFFFFFFFu;
    for (int i = 0; i < used; i++) {
        const int entry = sorted[i].entry;
        lens[i] = (uint8_t)lengths[entry];
        index[i] = (int16_t)entry;
        if (values) {
            int divisor = 1;
            for (int d = 0; d < mDimensions; d++) {
                // The entry number is read as digits in base quantvals, lowest first: entry 5 with
                // quantvals 3 picks multiplicands 2 and 1.
                int m = (entry / divisor) % quantvals;
                values[i * mDimensions + d] = mMinValue + mDeltaValue * (float)multiplicands[m];
                divisor *= quantvals;
            }
        }
    }
    const uint32_t slots = 1u << mFirstTableBits;
    memset(first, 0, slots * 2);
    for (int i = 0; i < used; i++) {
        int length = lens[i];
        if (length > mFirstTableBits)
            continue;
        // A short word fills every slot whose low bits equal it. Word 1 of length 2 in a table of
        // 32 takes slots 1, 5, 9 and so on up to 29. The value is position plus one, so that 0
        // still means empty.
        for (uint32_t j = 0; j < (slots >> length); j++)
            first[sorted[i].word | (j << length)] = (uint16_t)(i + 1);
    }
    // Slots of longer words hold where the search starts: the last word not above the slot's prefix.
    int lo = 0;
    // Walking the prefixes in code order lets lo move only forward over the sorted list.
    for (uint32_t t = 0; t < slots; t++) {
        uint32_t w = t << (32 - mFirstTableBits);
        uint32_t s = vorbisReverse32(w);
        if (first[s])
            continue;
        while (lo + 1 < used && list[lo + 1] <= w)
            lo++;
        // The top bit marks a search start rather than a result. Capping it at 0x7FFF stays
        // correct, since a lower start only makes the search longer.
        first[s] = (uint16_t)(0x8000 | (lo > 0x7FFF ? 0x7FFF : lo));
    }
    free(sorted);
    mCodeList = list;
    mCodeLengths = lens;
    mEntryIndex = index;
    mValues = values;
    mFirstTable = first;
    return 0;
}

// Returns the position in the sorted list, not the entry number; mValues is laid out in that same
// order.
int VorbisCodebook::decodeSorted(VorbisBitReader* reader) const noexcept
{
    if (mUsedEntries <= 0 || !mFirstTable)
        return -1;
    // Near the packet's end this can be -1 although a shorter word still fits, so the search then
    // starts at 0 with whatever bits are left.
    int64_t bits = reader->peek(mFirstTableBits);
    int lo = 0;
    if (bits >= 0) {
        uint16_t slot = mFirstTable[bits];
        if (!(slot & 0x8000)) {
            reader->consume(mCodeLengths[slot - 1]);
            return reader->exhausted() ? -1 : slot - 1;
        }
        lo = slot & 0x7FFF;
    }
    int64_t avail = reader->peekAvailable(mMaxLength);
    if (avail < 0) {
        // With nothing left, consuming one bit puts the reader into its exhausted state, which
        // callers test later.
        reader->consume(1);
        return -1;
    }
    const uint32_t w = vorbisReverse32((uint32_t)avail);
    // The last word not above w; the all-ones fill never counts (a 32-bit all-ones word is a real entry only
    // when it is the last used one).
    int hi = mUsedEntries - 1;
    if (mCodeList[lo] > w)
        lo = 0;
    while (lo < hi) {
        // Rounding up is what ends the loop: with lo 3 and hi 4, a mid of 3 would leave lo
        // unchanged.
        int mid = (lo + hi + 1) >> 1;
        if (mCodeList[mid] <= w)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Missing bits counted as zeros in w, so the match may be longer than what is left; consuming
    // it then exhausts the reader and the result is -1.
    reader->consume(mCodeLengths[lo]);
    return reader->exhausted() ? -1 : lo;
}

} // namespace Zevo
