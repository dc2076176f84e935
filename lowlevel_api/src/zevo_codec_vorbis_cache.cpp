// The process-wide cache of unpacked Vorbis setups, under its own lock.
#include "zevo_codec_vorbis.h"

#include "zevo_debug.h"
#include "zevo_vorbis_setups.h"

#include <mutex>
#include <new>
#include <stdlib.h>
#include <string.h>

namespace Zevo {

namespace {

// One unpacked setup in a doubly linked list. `mSetup` points into the block held by `mMemory`, so
// `mMemory` is the pointer to free.
struct CodecSetupEntry
{
    CodecSetupEntry* previous;
    CodecSetupEntry* next;
    uint32_t mCrc;
    int mRefCount;
    VorbisSetup* mSetup;
    void* mMemory;
    size_t mSize;
};

/// The cache is process-wide: every system and container shares it.
std::mutex& cacheLock()
{
    static std::mutex lock;
    return lock;
}
CodecSetupEntry* gCache = nullptr;

// The caller must hold the cache lock, because the list can change while it is walked otherwise.
CodecSetupEntry* findEntry(uint32_t crc)
{
    for (CodecSetupEntry* e = gCache; e; e = e->next)
        if (e->mCrc == crc)
            return e;
    return nullptr;
}

const char* const FN_ADD = "CodecVorbis::addCodecSetup";

} // namespace

ZEVO_RESULT CodecVorbis::unpackSetupPacket(const uint8_t* packet, uint32_t bytes, int channels, int shortBlock, int longBlock,
                              VorbisSetup** setup, void** memory, size_t* unused)
{
    *setup = nullptr;
    *memory = nullptr;
    // The length test comes first, so that the seven prefix bytes can be read. The outputs are
    // already null here and stay null on each error return.
    if (bytes < 7 || packet[0] != 5 || memcmp(packet + 1, "vorbis", 6) != 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_ADD, "Packed codec setup does not have correct prefix.\n");
        return ZEVO_ERR_INTERNAL;
    }
    long need = measureVorbisSetup(channels, packet + 7, bytes - 7);
    if (need < 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_ADD,
                 "Error getting memory required for unpacking codec setup.\n");
        return ZEVO_ERR_INTERNAL;
    }
    // The struct size is rounded up to a multiple of 16 so the arena behind it starts aligned: 100
    // bytes would become 112.
    const size_t header = (sizeof(VorbisSetup) + 15) & ~(size_t)15;
    void* block = malloc(header + (size_t)need + 16);
    if (!block)
        return ZEVO_ERR_MEMORY;
    // The start is moved up to a 16-byte boundary, at most 15 bytes, which the extra 16 in the
    // allocation cover. `free` needs the original `block`, not this address.
    uint8_t* start = (uint8_t*)(((uintptr_t)block + 15) & ~(uintptr_t)15);
    VorbisSetup* s = (VorbisSetup*)start;
    memset(s, 0, sizeof(*s));
    s->blockSizes[0] = shortBlock;
    s->blockSizes[1] = longBlock;
    VorbisArena arena;
    arena.cursor = start + header;
    arena.left = (size_t)need;
    VorbisBitReader reader(packet + 7, bytes - 7);
    int result = unpackVorbisSetup(s, channels, &reader, &arena);
    if (result != 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_ADD, "Error unpacking codec setup.\n");
        free(block);
        return ZEVO_ERR_INTERNAL;
    }
    // Up to 16 bytes may be left over; more means that measuring and unpacking disagree about the
    // packet.
    if (arena.left > 16) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_ADD,
                 "Mismatch between memory allocated and memory used when unpacking codec setup.\n");
        free(block);
        return ZEVO_ERR_INTERNAL;
    }
    // Block sizes come from the configuration: the transform handles 64..8192.
    if (shortBlock < 64 || longBlock > 8192 || shortBlock > longBlock || (shortBlock & (shortBlock - 1))
        || (longBlock & (longBlock - 1))) {
        free(block);
        return ZEVO_ERR_INTERNAL;
    }
    *setup = s;
    *memory = block;
    if (unused)
        *unused = arena.left;
    return ZEVO_OK;
}

ZEVO_RESULT CodecVorbis::addCodecSetup(int channels, int rate, uint32_t crc)
{
    (void)rate;
    // The lock is held through the unpacking, so two threads asking for the same CRC cannot both
    // insert it.
    std::lock_guard<std::mutex> hold(cacheLock());
    if (CodecSetupEntry* e = findEntry(crc)) {
        e->mRefCount++;
        return ZEVO_OK;
    }
    // The entry is not linked until everything has succeeded, so each failure below just frees it
    // and leaves the cache as it was.
    CodecSetupEntry* entry = (CodecSetupEntry*)calloc(1, sizeof(CodecSetupEntry));
    if (!entry)
        return ZEVO_ERR_MEMORY;
    const PackedCodecSetup* packed = findPackedCodecSetup(crc);
    if (!packed) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_ADD, "Packed codec setup with hash 0x%08x not found.\n",
                 crc);
        free(entry);
        return ZEVO_ERR_FILE_VERSION;
    }
    uint8_t* packet = (uint8_t*)malloc(packed->length);
    if (!packet) {
        free(entry);
        return ZEVO_ERR_MEMORY;
    }
    assemblePackedCodecSetup(*packed, packet);
    // Channels above two are uncoupled and share mono's setup; the decoder needs the real count.
    ZEVO_RESULT result = unpackSetupPacket(packet, packed->length, channels, packed->shortBlock, packed->longBlock,
                                           &entry->mSetup, &entry->mMemory, nullptr);
    free(packet);
    if (result != ZEVO_OK) {
        free(entry);
        return result;
    }
    // New entries go to the head; `previous` is null from calloc, which is how a release
    // recognises the head.
    entry->mCrc = crc;
    entry->mRefCount = 1;
    entry->next = gCache;
    if (gCache)
        gCache->previous = entry;
    gCache = entry;
    return ZEVO_OK;
}

ZEVO_RESULT CodecVorbis::releaseCodecSetup(uint32_t crc)
{
    std::lock_guard<std::mutex> hold(cacheLock());
    CodecSetupEntry* e = findEntry(crc);
    if (!e) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecVorbis::releaseCodecSetup",
                 "Attempted to release codec setup with hash 0x%08x that hasn't been allocated.\n", crc);
        return ZEVO_ERR_INTERNAL;
    }
    // With a count of 2 the first release only lowers it to 1; the second reaches 0 and goes on to
    // unlink and free.
    if (--e->mRefCount > 0)
        return ZEVO_OK;
    if (e->previous)
        e->previous->next = e->next;
    else
        gCache = e->next;
    if (e->next)
        e->next->previous = e->previous;
    free(e->mMemory);
    free(e);
    return ZEVO_OK;
}

const VorbisSetup* CodecVorbis::findCodecSetup(uint32_t crc)
{
    // The lock covers the lookup, not the later use. The caller must hold a count from
    // `addCodecSetup` for as long as it uses the pointer, since the last release frees the block.
    std::lock_guard<std::mutex> hold(cacheLock());
    CodecSetupEntry* e = findEntry(crc);
    return e ? e->mSetup : nullptr;
}

int CodecVorbis::cachedCodecSetupCount()
{
    std::lock_guard<std::mutex> hold(cacheLock());
    int n = 0;
    for (CodecSetupEntry* e = gCache; e; e = e->next)
        n++;
    return n;
}

} // namespace Zevo
