// The binding of the Atmos encoder library, loaded at run time, and the packing of the MAT frames it produces into
// IEC 61937 bursts: 8 preamble bytes, the two frame halves as byte-swapped 16-bit words, zeros to 61440 bytes.
#pragma once

#include "zevo_common.h"
#include "zevo_os_misc.h"

#include <stddef.h>
#include <stdint.h>

namespace Zevo {

/// The records handed to the encoder library.
struct AtmosConfig
{
    int32_t mVersion;     // 4
    int32_t mBlockLength; // samples per channel of one engine block
    int32_t mMaxObjects;  // 128
    int32_t mMaxElements; // 255
    int32_t mRate;
    int16_t mOne; // 1
    uint8_t mZero;
};

struct AtmosMemoryAnswer
{
    uint64_t mLibraryBytes;
    uint64_t mMatBytes;
};

struct AtmosBedEntry
{
    float mGain;
    int32_t mChannelBit;
    int32_t mFour;
    int32_t mPadding;
    const float* mSamples;
};

struct AtmosProcessRecord
{
    const void* mObjects;
    int32_t mNumElements;
    const AtmosBedEntry* mBeds;
    int32_t mNumBeds;
    uint64_t mReserved;
    int32_t* mChunkReady;
};

struct AtmosMatChunk
{
    uint8_t* mData;
    uint64_t mCapacity;
    uint64_t mProduced;
    uint8_t mMorePending;
};

typedef int (*AtmosQueryInfoFunc)(void* info);
typedef int (*AtmosQueryMemoryFunc)(const AtmosConfig* config, AtmosMemoryAnswer* answer);
typedef void* (*AtmosOpenFunc)(void* memory, const AtmosConfig* config);
typedef void (*AtmosCloseFunc)(void* handle);
typedef int (*AtmosProcessFunc)(void* handle, const AtmosProcessRecord* record);
typedef int (*AtmosProcessMatChunkFunc)(void* handle, AtmosMatChunk* chunk);

/// One object as the encoder sees it: list links, then the 48-byte block copied to the library each block.
struct AtmosObject
{
    AtmosObject* mNext;
    AtmosObject* mPrev;
    uint8_t mMetadata[48];

    void setPosition(float x, float minusZ, float y);
    void setGain(float gain);
    void setSize(float size);
    void setSamples(const float* samples);
    float field(int offset) const;
};

#define ZEVO_ATMOS_MAX_OBJECTS 120
#define ZEVO_ATMOS_BURST_BYTES 61440
#define ZEVO_ATMOS_FRAME_CACHE 61424

class AtmosState
{
public:
    AtmosState();

    ZEVO_RESULT registerLib();
    ZEVO_RESULT init(int blockLength, int rate);
    ZEVO_RESULT release();
    /// Encodes one block of 8 interleaved float channels with the active objects.
    ZEVO_RESULT consume_pcm(const float* block);
    ZEVO_RESULT encode_mat_frame();
    /// Writes bursts into a ring block of `frames` frames of 8 16-bit channels: OK when full, 46 when MAT data ran
    /// out first.
    ZEVO_RESULT fill_block(int frames, void* block);
    void parse_mat(const uint8_t* data, uint64_t count, uint64_t* consumed);

    /// Object records: take one from the free list (55 when none is left), give one back (reusable after the
    /// next consume_pcm).
    ZEVO_RESULT allocObject(AtmosObject** object);
    ZEVO_RESULT freeObject(AtmosObject* object);
    int activeObjects() const;

    /// The library file it loads ("lib_dlb_asm.dll" unless a test points it at one of its own).
    static void setLibraryName(const char* name);

    // Lists: heads point at themselves when empty.
    AtmosObject mFreeList;
    AtmosObject mActiveList;
    AtmosObject mPendingFreeList;
    int32_t mObjectCounter;

    AtmosQueryInfoFunc mQueryInfo;
    AtmosQueryMemoryFunc mQueryMemory;
    AtmosOpenFunc mOpen;
    AtmosCloseFunc mClose;
    AtmosProcessFunc mProcess;
    AtmosProcessMatChunkFunc mProcessMatChunk;
    ZEVO_OS_LIBRARY mModule;

    int32_t mBlockLength;

    int32_t mWriterState;
    uint64_t mPreambleWritten;
    uint64_t mCacheReadOffset;
    uint64_t mBlockWriteOffset;
    uint64_t mBurstBytesLeft;
    uint8_t* mCurrentBlock;

    int32_t mPartReady;
    int32_t mChunkNumber;
    int32_t mChunkStage;
    uint64_t mCacheLength;
    uint8_t mFrameCache[ZEVO_ATMOS_FRAME_CACHE];
    // Parser progress inside a stage, kept between calls.
    int32_t mSyncMatched;
    int32_t mSizeCollected;
    uint8_t mSizeBytes[2];
    uint64_t mChunkRemaining;
    int32_t mTrailerRemaining;
    /// Bytes of the MAT buffer that parses already took (the rest still waits).
    uint64_t mMatConsumed;

    void* mLibraryMemory;
    void* mLibraryAllocation;
    void* mHandle;
    uint8_t* mMatBuffer;
    float* mBedBuffer;
    float* mBed[8];
    AtmosMatChunk mMatChunk;
    int32_t mMatChunkReady;
    AtmosObject mObjects[ZEVO_ATMOS_MAX_OBJECTS];
    uint8_t mObjectArray[ZEVO_ATMOS_MAX_OBJECTS * 48];
    AtmosBedEntry mBedEntries[8];

private:
    void resetLists();
};

/// Nearest integer, halves away from zero, as the encoder glue rounds: (int)(x + 0.5) for x >= 0, else
/// (int)(x - 0.5). Not the C library's function and not exported.
int lrintf(float x);

} // namespace Zevo
