// Atmos encoder binding and IEC 61937 MAT framing.
#include "zevo_atmos_state.h"

#include "zevo_debug.h"
#include "zevo_memory.h"

#include <string.h>

namespace Zevo {

namespace {

// Shared by all AtmosState instances and read at load time, so changing it does not affect a
// library that is already loaded.
const char* sLibraryName = "lib_dlb_asm.dll";

// The lists are circular, with the head as sentinel: an empty list is a head linked to itself, so
// insertion and removal need no null checks.
void listInit(AtmosObject* head)
{
    head->mNext = head;
    head->mPrev = head;
}

// Leaves the object linked to itself, so removing it a second time changes nothing.
void listRemove(AtmosObject* o)
{
    o->mPrev->mNext = o->mNext;
    o->mNext->mPrev = o->mPrev;
    o->mNext = o->mPrev = o;
}

// Inserting before the head appends at the tail, which keeps the order of insertion when the list
// is walked from mNext.
void listAddBefore(AtmosObject* head, AtmosObject* o)
{
    o->mNext = head;
    o->mPrev = head->mPrev;
    head->mPrev->mNext = o;
    head->mPrev = o;
}

void listAddAfter(AtmosObject* head, AtmosObject* o)
{
    o->mPrev = head;
    o->mNext = head->mNext;
    head->mNext->mPrev = o;
    head->mNext = o;
}

bool listEmpty(const AtmosObject* head) { return head->mNext == head; }

// Stores the low byte first whatever the host's byte order: 0xF872 becomes 72 F8.
void putWord(uint8_t* at, uint16_t word)
{
    at[0] = (uint8_t)(word & 0xFF);
    at[1] = (uint8_t)(word >> 8);
}

} // namespace

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The C library function of this name
// follows the current rounding mode, which by default gives 2 and -2. The value must fit an int.
int lrintf(float x) { return x >= 0.0f ? (int)(x + 0.5f) : (int)(x - 0.5f); }

// Stores the three coordinates as given at offsets 0, 4 and 8; the sign change of the second one
// is up to the caller. memcpy is used for fields of the byte record because it needs neither
// alignment nor a matching type.
void AtmosObject::setPosition(float x, float minusZ, float y)
{
    memcpy(mMetadata + 0, &x, 4);
    memcpy(mMetadata + 4, &minusZ, 4);
    memcpy(mMetadata + 8, &y, 4);
}

void AtmosObject::setGain(float gain) { memcpy(mMetadata + 12, &gain, 4); }

void AtmosObject::setSize(float size) { memcpy(mMetadata + 16, &size, 4); }

// Stores the address, not the samples. consume_pcm hands this address to the encoder, so the
// buffer must still be valid, with a block of current samples in it, when that call is made.
void AtmosObject::setSamples(const float* samples) { memcpy(mMetadata + 24, &samples, sizeof(samples)); }

// Reads back a float from the record. The offset is not checked: four bytes from it must lie
// within the metadata.
float AtmosObject::field(int offset) const
{
    float v = 0.0f;
    memcpy(&v, mMetadata + offset, 4);
    return v;
}

AtmosState::AtmosState()
{
    // Null pointers here are what registerLib and release test to tell what is held. Clearing by
    // bytes holds only while the class and its members have no virtual functions or members with
    // constructors of their own that matter.
    memset((void*)this, 0, sizeof(*this));
    resetLists();
}

// Keeps the pointer without copying the text, so the string must outlive later loads. Null
// restores the default name.
void AtmosState::setLibraryName(const char* name) { sLibraryName = name ? name : "lib_dlb_asm.dll"; }

// The heads hold their own addresses, so an AtmosState must not be copied or moved by bytes, and
// zeroed heads are not yet valid lists.
void AtmosState::resetLists()
{
    listInit(&mFreeList);
    listInit(&mActiveList);
    listInit(&mPendingFreeList);
}

ZEVO_RESULT AtmosState::registerLib()
{
    // An already loaded library is kept, so repeated calls are cheap. The failure paths below set
    // mModule back to null, so a later call tries the load again.
    if (mModule)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OS_Library_Load(sLibraryName, &mModule);
    if (result != ZEVO_OK) {
        mModule = nullptr;
        // A file that exists but cannot be used keeps its own error; other load failures are
        // reported as an unavailable plug-in.
        if (result == ZEVO_ERR_FILE_BAD)
            return ZEVO_TRACE(result);
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::registerLib",
                 "The Atmos encoder library '%s' is missing.\n", sLibraryName);
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    }
    const char* names[] = {"dlb_asm_query_info", "dlb_asm_query_memory", "dlb_asm_open",
                           "dlb_asm_close",      "dlb_asm_process",      "dlb_asm_process_mat_chunk"};
    // The entries are gathered locally first, so the function members are assigned only once all
    // six symbols have been found.
    void* entries[6] = {};
    for (int i = 0; i < 6; i++) {
        if (ZEVO_OS_Library_GetProcAddress(mModule, names[i], &entries[i]) != ZEVO_OK || !entries[i]) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::registerLib",
                     "Symbol '%s' not found in dynamic library\n", names[i]);
            ZEVO_OS_Library_Free(mModule);
            mModule = nullptr;
            return ZEVO_ERR_FILE_BAD;
        }
    }
    mQueryInfo = (AtmosQueryInfoFunc)entries[0];
    mQueryMemory = (AtmosQueryMemoryFunc)entries[1];
    mOpen = (AtmosOpenFunc)entries[2];
    mClose = (AtmosCloseFunc)entries[3];
    mProcess = (AtmosProcessFunc)entries[4];
    mProcessMatChunk = (AtmosProcessMatChunkFunc)entries[5];
    int32_t info[42];
    memset(info, 0, sizeof(info));
    mQueryInfo(info);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "AtmosState::registerLib", "Loaded Atmos version %d.%d.%d.%d.\n",
             info[0], info[1], info[2], info[3]);
    if (info[0] != 1 || info[1] != 2) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::registerLib",
                 "Invalid Atmos DLL version detected, please use v1.2.x.\n");
        ZEVO_OS_Library_Free(mModule);
        mModule = nullptr;
        return ZEVO_ERR_FILE_VERSION;
    }
    return ZEVO_OK;
}

ZEVO_RESULT AtmosState::init(int blockLength, int rate)
{
    ZEVO_CHECK_RESULT(registerLib());
    mBlockLength = blockLength;
    AtmosConfig config = {4, blockLength, 128, 255, rate, 1, 0};
    AtmosMemoryAnswer answer = {};
    if (mQueryMemory(&config, &answer) != 0 || answer.mLibraryBytes == 0)
        return ZEVO_ERR_MEMORY;
    // The 64 extra bytes leave room to move the start up to a 64-byte boundary, which takes at
    // most 63.
    mLibraryAllocation = ZEVO_Memory_Alloc((size_t)answer.mLibraryBytes + 64);
    if (!mLibraryAllocation)
        return ZEVO_ERR_MEMORY;
    // Rounds up to a multiple of 64: 0x1010 + 63 is 0x104F, which masks to 0x1040. The unrounded
    // address stays in mLibraryAllocation, since that is the one to free.
    mLibraryMemory = (void*)(((uintptr_t)mLibraryAllocation + 63) & ~(uintptr_t)63);
    mHandle = mOpen(mLibraryMemory, &config);
    if (!mHandle) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "AtmosState::init", "Failure calling dlb_asm_open\n");
        release();
        return ZEVO_ERR_PLUGIN;
    }
    // One allocation holds eight planes of blockLength floats. With a block length of 512, mBed[2]
    // starts at float 1024.
    mBedBuffer = (float*)ZEVO_Memory_Calloc(sizeof(float) * 8 * (size_t)blockLength);
    if (!mBedBuffer) {
        release();
        return ZEVO_ERR_MEMORY;
    }
    for (int i = 0; i < 8; i++)
        mBed[i] = mBedBuffer + (size_t)i * (size_t)blockLength;
    // A reported size of zero is treated like a failed allocation, as encode_mat_frame needs a
    // buffer to write to.
    mMatBuffer = answer.mMatBytes ? (uint8_t*)ZEVO_Memory_Calloc((size_t)answer.mMatBytes) : nullptr;
    if (!mMatBuffer) {
        release();
        return ZEVO_ERR_MEMORY;
    }
    mMatChunk.mData = mMatBuffer;
    mMatChunk.mCapacity = answer.mMatBytes;
    mWriterState = 0;
    mPreambleWritten = mCacheReadOffset = mBlockWriteOffset = mBurstBytesLeft = 0;
    mCurrentBlock = nullptr;
    mObjectCounter = 0;
    mMatConsumed = 0;
    // The heads must be emptied before the loop links the objects again, or they would still point
    // into the old chains.
    resetLists();
    for (int i = 0; i < ZEVO_ATMOS_MAX_OBJECTS; i++) {
        AtmosObject* o = &mObjects[i];
        memset(o->mMetadata, 0, sizeof(o->mMetadata));
        const int32_t four = 4;
        memcpy(o->mMetadata + 32, &four, 4);
        o->mMetadata[36] = 0;
        listAddBefore(&mFreeList, o);
    }
    return ZEVO_OK;
}

// Undoes init, and also cleans up after an init that failed part-way: each step tests its pointer
// and clears it, so a second call does nothing.
ZEVO_RESULT AtmosState::release()
{
    // The encoder is closed first, while its memory is still allocated and the library holding the
    // close function is still loaded.
    if (mHandle && mClose)
        mClose(mHandle);
    mHandle = nullptr;
    if (mLibraryAllocation)
        ZEVO_Memory_Free(mLibraryAllocation);
    mLibraryAllocation = mLibraryMemory = nullptr;
    if (mMatBuffer)
        ZEVO_Memory_Free(mMatBuffer);
    mMatBuffer = nullptr;
    mMatChunk.mData = nullptr;
    if (mBedBuffer)
        ZEVO_Memory_Free(mBedBuffer);
    mBedBuffer = nullptr;
    if (mModule) {
        // mModule is cleared before the unload, so that a failed unload does not leave a handle
        // that registerLib would take for a loaded library.
        ZEVO_OS_LIBRARY module = mModule;
        mModule = nullptr;
        ZEVO_CHECK_RESULT(ZEVO_OS_Library_Free(module));
    }
    return ZEVO_OK;
}

// Takes the first free object and appends it to the active list, so consume_pcm passes objects in
// order of allocation. With no free object it returns ZEVO_ERR_PLUGIN_RESOURCE and a null object.
ZEVO_RESULT AtmosState::allocObject(AtmosObject** object)
{
    if (!object) {
        ZEVO_ASSERT_FAILED("object");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *object = nullptr;
    if (listEmpty(&mFreeList))
        return ZEVO_ERR_PLUGIN_RESOURCE;
    AtmosObject* o = mFreeList.mNext;
    listRemove(o);
    listAddBefore(&mActiveList, o);
    // The number runs on from init and is not tied to the slot, so a reused slot gets a new one.
    // The other metadata still holds the values of the previous use until the setters are called.
    const int32_t number = mObjectCounter++;
    memcpy(o->mMetadata + 40, &number, 4);
    *object = o;
    return ZEVO_OK;
}

// The object leaves the active list at once but cannot be handed out again until consume_pcm has
// processed a block without it.
ZEVO_RESULT AtmosState::freeObject(AtmosObject* object)
{
    if (!object) {
        ZEVO_ASSERT_FAILED("object");
        return ZEVO_ERR_INVALID_PARAM;
    }
    listRemove(object);
    listAddBefore(&mPendingFreeList, object);
    return ZEVO_OK;
}

int AtmosState::activeObjects() const
{
    int n = 0;
    for (const AtmosObject* o = mActiveList.mNext; o != &mActiveList; o = o->mNext)
        n++;
    return n;
}

// Encodes one block of interleaved 8-channel samples together with the active objects. The MAT
// output of the previous block must have been fetched through encode_mat_frame first, which the
// assertion checks.
ZEVO_RESULT AtmosState::consume_pcm(const float* block)
{
    if (mMatChunkReady)
        ZEVO_ASSERT_FAILED("mat_chunk_ready == false");
    for (int c = 0; c < 8; c++) {
        const float* in = block + c;
        float* out = mBed[c];
        // Splits the interleaved input into planes: channel 2 of frame 3 is read from block[26]
        // and written to mBed[2][3].
        for (int i = 0; i < mBlockLength; i++)
            out[i] = in[(size_t)i * 8];
        mBedEntries[c].mGain = 1.0f;
        mBedEntries[c].mChannelBit = 1 << c;
        mBedEntries[c].mFour = 4;
        mBedEntries[c].mPadding = 0;
        mBedEntries[c].mSamples = mBed[c];
    }
    int count = 0;
    // Packs the 48-byte records without gaps in list order. The sample addresses in them are
    // copied too, so the object buffers must stay valid through mProcess.
    for (const AtmosObject* o = mActiveList.mNext; o != &mActiveList; o = o->mNext)
        memcpy(mObjectArray + (size_t)count++ * 48, o->mMetadata, 48);
    // The entry count covers the eight bed channels and the objects: three active objects give 11.
    // The encoder gets the address of mMatChunkReady, the flag that encode_mat_frame tests.
    AtmosProcessRecord record = {mObjectArray, 8 + count, mBedEntries, 8, 0, &mMatChunkReady};
    const int result = mProcess(mHandle, &record);
    // A failed block returns before the pending objects are released; they wait for the next block
    // that succeeds.
    if (result != 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::consume_pcm", "dlb_asm_process returned %d\n",
                 result);
        return ZEVO_ERR_INTERNAL;
    }
    // Objects freed since the last block are available again, the last one moved first.
    while (!listEmpty(&mPendingFreeList)) {
        AtmosObject* o = mPendingFreeList.mNext;
        listRemove(o);
        listAddAfter(&mFreeList, o);
    }
    return ZEVO_OK;
}

// Fetches the next piece of MAT data into mMatBuffer for fill_block. It overwrites the buffer and
// resets the read position, so the previous piece should be used up first.
ZEVO_RESULT AtmosState::encode_mat_frame()
{
    mMatChunk.mMorePending = 0;
    mMatChunk.mProduced = 0;
    mMatConsumed = 0;
    if (!mMatChunkReady)
        return ZEVO_ERR_NOT_READY;
    for (;;) {
        const int result = mProcessMatChunk(mHandle, &mMatChunk);
        if (result != 0) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::encode_mat_frame",
                     "dlb_asm_process_mat_chunk returned %d\n", result);
            return ZEVO_ERR_INTERNAL;
        }
        // While more is pending the flag stays set, so the next call fetches the following piece;
        // once it clears, a new block is due.
        mMatChunkReady = mMatChunk.mMorePending;
        if (mMatChunk.mProduced)
            return ZEVO_OK;
        if (!mMatChunk.mMorePending)
            return ZEVO_ERR_NOT_READY;
    }
}

// Cuts the MAT byte stream into the two parts that fill_block writes: the sync with chunks 1 and
// 2, then chunk 3. Its state lives in members, so input may break off at any byte. It stops at the
// end of a part, so consumed can be less than count, and it takes nothing while a finished part is
// still waiting.
void AtmosState::parse_mat(const uint8_t* data, uint64_t count, uint64_t* consumed)
{
    *consumed = 0;
    if (mPartReady)
        return;
    uint64_t i = 0;
    uint64_t start = 0;
    bool stop = false;
    while (i < count && !stop) {
        switch (mChunkNumber) {
        case 0: {
            const uint8_t expected = mSyncMatched == 0 ? 0x07 : 0x9E;
            if (data[i++] != expected) {
                mSyncMatched = 0;
                break;
            }
            if (++mSyncMatched == 2) {
                mSyncMatched = 0;
                mChunkNumber = 1;
                mChunkStage = 0;
                mSizeCollected = 0;
                // The sync bytes may have come in two calls, so they are put into the cache by
                // hand, and start moves past them to keep the copy below from adding them again.
                mFrameCache[0] = 0x07;
                mFrameCache[1] = 0x9E;
                mCacheLength = 2;
                start = i;
            }
            break;
        }
        case 1:
        case 2:
        case 3:
            switch (mChunkStage) {
            case 0: {
                mSizeBytes[mSizeCollected++] = data[i++];
                if (mSizeCollected < 2)
                    break;
                mSizeCollected = 0;
                // The size is big-endian and counts 16-bit words: 01 00 is 256 words, or 512
                // bytes. The first byte is signed, so 80 00 gives a negative length and is refused
                // along with zero.
                const long long length = ((long long)(int8_t)mSizeBytes[0] * 256 + mSizeBytes[1]) * 2;
                if (length < 2 || length > ZEVO_ATMOS_BURST_BYTES) {
                    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::parse_mat",
                             "MAT: Invalid chunk size: %u char\n", (unsigned int)length);
                    mCacheLength = 0;
                    mChunkNumber = 0;
                    break;
                }
                mChunkRemaining = (uint64_t)length;
                mChunkStage = 1;
                break;
            }
            case 1: {
                const uint64_t take = count - i < mChunkRemaining ? count - i : mChunkRemaining;
                // The payload is only counted here; the copy at the end takes the whole run from
                // start, size and trailer bytes included.
                i += take;
                mChunkRemaining -= take;
                if (!mChunkRemaining) {
                    mChunkStage = 2;
                    mTrailerRemaining = 2;
                }
                break;
            }
            case 2: {
                const uint64_t take = count - i < (uint64_t)mTrailerRemaining ? count - i : (uint64_t)mTrailerRemaining;
                i += take;
                mTrailerRemaining -= (int32_t)take;
                if (mTrailerRemaining)
                    break;
                mChunkStage = 0;
                if (mChunkNumber == 1) {
                    mChunkNumber = 2;
                } else if (mChunkNumber == 2) {
                    // Chunk 2 ends the first part. Chunk 3 follows without a sync of its own, so
                    // the parser resumes at its size bytes.
                    mPartReady = 1;
                    mChunkNumber = 3;
                    stop = true;
                } else {
                    mPartReady = 1;
                    mChunkNumber = 0;
                    stop = true;
                }
                break;
            }
            default:
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::parse_mat",
                         "MAT: Invalid chunk state of MAT Chunk parser!\n");
                mChunkNumber = 0;
                break;
            }
            break;
        default:
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::parse_mat",
                     "MAT: Invalid payload state of MAT Frame parser!\n");
            mChunkNumber = 0;
            break;
        }
    }
    // Bytes passed while hunting for a sync are dropped; inside a frame, they are cached even when
    // the part is still incomplete.
    if (mPartReady || mChunkNumber != 0) {
        const uint64_t bytes = i - start;
        if (mCacheLength + bytes > ZEVO_ATMOS_FRAME_CACHE) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AtmosState::parse_mat",
                     "MAT: Frame cache overrun in MAT Frame parser!\n");
            // Drops the partial frame and hunts for the next sync.
            mCacheLength = 0;
            mChunkNumber = 0;
            mPartReady = 0;
        } else {
            memcpy(mFrameCache + mCacheLength, data + start, (size_t)bytes);
            mCacheLength += bytes;
        }
    }
    *consumed += i;
}

// Writes one block of 8-channel, 16-bit output, continuing a burst that may span many blocks.
// mWriterState steps through preamble, first part, second part and zero padding. On
// ZEVO_ERR_NOT_READY the block is unfinished: the caller supplies more data through
// encode_mat_frame and calls again.
ZEVO_RESULT AtmosState::fill_block(int frames, void* blockAddress)
{
    // 256 frames give 8 * 256 * 2 = 4096 bytes.
    const uint64_t blockBytes = 8ull * (uint64_t)frames * 2ull;
    const uint64_t waitingAtEntry = mMatChunk.mProduced > mMatConsumed ? mMatChunk.mProduced - mMatConsumed : 0;
    if (!waitingAtEntry && !mPartReady && mWriterState != 3)
        return ZEVO_ERR_NOT_READY;
    uint64_t consumedHere = 0;
    bool parse = true;
    for (;;) {
        if (parse && !mPartReady && consumedHere < waitingAtEntry) {
            uint64_t consumed = 0;
            parse_mat(mMatChunk.mData + mMatConsumed, waitingAtEntry - consumedHere, &consumed);
            mMatConsumed += consumed;
            consumedHere += consumed;
        }
        parse = false;
        // Padding finishes the burst without MAT data; everything else waits for a ready part.
        if (mPartReady || mWriterState == 3) {
            // An unfinished block keeps its address across calls, and a different blockAddress is
            // ignored until it is full. The buffer must therefore stay valid until ZEVO_OK.
            if (!mCurrentBlock)
                mCurrentBlock = (uint8_t*)blockAddress;
            uint8_t* block = mCurrentBlock;
            switch (mWriterState) {
            case 0:
                // The IEC 61937 preamble: two sync words, then the data type and the length code.
                putWord(block + mBlockWriteOffset + 0, 0xF872);
                putWord(block + mBlockWriteOffset + 2, 0x4E1F);
                putWord(block + mBlockWriteOffset + 4, 0x0016);
                putWord(block + mBlockWriteOffset + 6, 0xEFF0);
                mBlockWriteOffset += 8;
                mPreambleWritten += 8;
                mBurstBytesLeft = ZEVO_ATMOS_BURST_BYTES - 8;
                mWriterState = 1;
                break;
            case 1:
            case 2: {
                uint64_t n = mCacheLength - mCacheReadOffset;
                if (n > blockBytes - mBlockWriteOffset)
                    n = blockBytes - mBlockWriteOffset;
                // Whole byte pairs are needed for the swap below. A part has an even size, as
                // sync, sizes, trailers and doubled chunk lengths are all even, so no byte is left
                // over.
                n &= ~1ull;
                for (uint64_t k = 0; k < n; k += 2) {
                    // MAT words are big-endian while the output is little-endian, so 07 9E is
                    // written as 9E 07.
                    block[mBlockWriteOffset + k] = mFrameCache[mCacheReadOffset + k + 1];
                    block[mBlockWriteOffset + k + 1] = mFrameCache[mCacheReadOffset + k];
                }
                mCacheReadOffset += n;
                mBlockWriteOffset += n;
                mBurstBytesLeft -= n < mBurstBytesLeft ? n : mBurstBytesLeft;
                if (mCacheLength - mCacheReadOffset < 2) {
                    // After the first part the cache is handed back to the parser for chunk 3.
                    // After the second part mPartReady stays set, which keeps the parser off the
                    // next frame until the padding is done.
                    if (mWriterState == 1) {
                        mPartReady = 0;
                        mCacheLength = 0;
                    }
                    mWriterState++;
                    mCacheReadOffset = 0;
                }
                break;
            }
            case 3:
                if (mBlockWriteOffset < blockBytes) {
                    // Padding stops at the end of the block or of the burst, whichever comes
                    // first. With 100 bytes left in the block and 40 in the burst, 40 zeros are
                    // written and the next preamble follows in the same block.
                    uint64_t n = blockBytes - mBlockWriteOffset;
                    if (n > mBurstBytesLeft)
                        n = mBurstBytesLeft;
                    memset(block + mBlockWriteOffset, 0, (size_t)n);
                    mBlockWriteOffset += n;
                    mBurstBytesLeft -= n;
                    if (!mBurstBytesLeft) {
                        mWriterState = 0;
                        mPartReady = 0;
                        mCacheLength = 0;
                    }
                }
                break;
            default:
                mWriterState = 0;
                break;
            }
            if (mBlockWriteOffset >= blockBytes) {
                mBlockWriteOffset = 0;
                mCurrentBlock = nullptr;
                return ZEVO_OK;
            }
            // The second half waits for its part: the parser goes on.
            if (!mPartReady)
                parse = true;
            // Goes on writing while there is a part or padding to write; otherwise control falls
            // through to parse more of the waiting MAT bytes.
            if (mPartReady || mWriterState == 3)
                continue;
        }
        if (!mPartReady && consumedHere < waitingAtEntry) {
            parse = true;
            continue;
        }
        // Marks the piece as used up, so the next call does not count its bytes as waiting.
        if (mMatConsumed >= mMatChunk.mProduced) {
            mMatChunk.mProduced = 0;
            mMatConsumed = 0;
        }
        return ZEVO_ERR_NOT_READY;
    }
}

} // namespace Zevo
