// Mix buffers of the engine instance: handles, the pooled free list, dedicated buffers and the
// fade-point node pool of the fader.
#include "zevo_dsp_buffer.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

// A buffer block record, from the global pool, linked into the instance's block list.
struct BufferBlock
{
    // Its data pointer leads back to the record, which is how freeBufferBlocks gets from the list
    // to the block.
    LinkedListNode mNode;
    // The address as allocated, before rounding up for alignment; this is the one the pool must
    // get back.
    void* mRaw;
};

struct FadePointBlock
{
    LinkedListNode mNode;
    // Array of 256 points, allocated apart from the record and freed just before it.
    DSPFadePoint* mPoints;
};

} // namespace

// Drops whatever the handle held first, even if the arguments are then refused, so every failure
// leaves the handle empty.
ZEVO_RESULT DSPBufferHandle::acquire(SystemI* system, int channels, unsigned int mask, int speakerMode,
                                     bool clear) noexcept
{
    release();
    if (!system || channels <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    const size_t samples = (size_t)channels * (size_t)system->mDSPBlockSize;
    if (channels > system->mMixBufferChannels) {
        // Wider than the pool's buffers: a dedicated buffer, freed when its last holder lets go.
        const size_t bytes = sizeof(DSPBuffer) + samples * sizeof(float) + 16;
        void* raw = system->mDSPLevelsPool.alloc((int)bytes, ZEVO_SRC, __LINE__, 0, false);
        if (!raw)
            return ZEVO_ERR_MEMORY;
        DSPBuffer* buffer = (DSPBuffer*)raw;
        buffer->mNext = nullptr;
        buffer->mRefCount = 0;
        buffer->mMemory = raw;
        // Rounds the first address after the header up to a multiple of 16, so one ending in 0x28
        // moves to 0x30. The 16 spare bytes in the requested size cover the shift.
        buffer->mBuffer = (float*)(((uintptr_t)(buffer + 1) + 15) & ~(uintptr_t)15);
        mData = buffer;
    } else {
        // The pool grows by a whole block, and only when no free buffer is left.
        if (!system->mBufferFreeList)
            ZEVO_CHECK_RESULT(system->allocateBufferBlock());
        mData = system->mBufferFreeList;
        if (!mData) {
            ZEVO_ASSERT_FAILED("mData");
            return ZEVO_ERR_MEMORY;
        }
        if (!mData->mBuffer) {
            ZEVO_ASSERT_FAILED("mData->mBuffer");
            mData = nullptr;
            return ZEVO_ERR_INTERNAL;
        }
        system->mBufferFreeList = mData->mNext;
        mData->mNext = nullptr;
    }
    mSystem = system;
    mChannels = channels;
    mSpeakerMode = speakerMode;
    mChannelMask = mask;
    mReserved = 0;
    if (clear)
        memset(mData->mBuffer, 0, samples * sizeof(float));
    // A free or new buffer has count 0, so this handle becomes its only holder.
    mData->mRefCount++;
    return ZEVO_OK;
}

// An empty handle returns at once, so an explicit release followed by the destructor drops the
// reference only once.
void DSPBufferHandle::release() noexcept
{
    if (!mData)
        return;
    if (mData->mRefCount < 1)
        ZEVO_ASSERT_FAILED("mData->mRefCount >= 1");
    if (mData->mRefCount > 0)
        mData->mRefCount--;
    if (mData->mRefCount == 0 && mSystem) {
        // mMemory tells the two kinds apart: dedicated buffers go back to the allocator, pooled
        // ones to the head of the free list, where the next acquire finds them first.
        if (mData->mMemory) {
            mSystem->mDSPLevelsPool.free(mData->mMemory, ZEVO_SRC, __LINE__);
        } else {
            mData->mNext = mSystem->mBufferFreeList;
            mSystem->mBufferFreeList = mData;
        }
    }
    mData = nullptr;
    mChannels = 0;
    mSpeakerMode = 0;
    mChannelMask = 0;
    mReserved = -1;
}

void DSPBufferHandle::shareTo(DSPBufferHandle* other) noexcept
{
    // Without this test the release below would drop the very hold that is about to be copied. Two
    // handles already on the same buffer are fine: the count goes from 2 to 1 and back to 2.
    if (other == this)
        return;
    other->release();
    other->mData = mData;
    other->mSystem = mSystem;
    other->mChannels = mChannels;
    other->mSpeakerMode = mSpeakerMode;
    other->mChannelMask = mChannelMask;
    other->mReserved = mReserved;
    if (mData)
        mData->mRefCount++;
}

// The reference count stays as it is, since one holder merely replaces another; this handle must
// therefore be emptied without calling release.
void DSPBufferHandle::moveTo(DSPBufferHandle* other) noexcept
{
    if (other == this)
        return;
    other->release();
    other->mData = mData;
    other->mSystem = mSystem;
    other->mChannels = mChannels;
    other->mSpeakerMode = mSpeakerMode;
    other->mChannelMask = mChannelMask;
    other->mReserved = mReserved;
    mData = nullptr;
    mChannels = 0;
    mSpeakerMode = 0;
    mChannelMask = 0;
    mReserved = -1;
}

float* DSPBufferHandle::getBuffer() const noexcept
{
    if (!mData)
        return nullptr;
    if (!mData->mBuffer)
        ZEVO_ASSERT_FAILED("mData->mBuffer");
    return mData->mBuffer;
}

// ---- Pools of the engine instance ----

ZEVO_RESULT SystemI::allocateBufferBlock()
{
    const int perBlock = mBuffersPerBlock > 0 ? mBuffersPerBlock : 8;
    const int channels = mMixBufferChannels > 0 ? mMixBufferChannels : 2;
    // Eight extra floats per slot hold the header: 2 channels of 1024 samples give a stride of
    // 2056 floats.
    const size_t stride = (size_t)channels * (size_t)mDSPBlockSize + 8;
    BufferBlock* record = (BufferBlock*)ZEVO_Memory_Calloc(sizeof(BufferBlock));
    if (!record)
        return ZEVO_ERR_MEMORY;
    new (record) BufferBlock();
    void* raw = mDSPLevelsPool.alloc((int)(((size_t)perBlock * stride + 128) * sizeof(float)), ZEVO_SRC, __LINE__, 0,
                                     true);
    if (!raw) {
        ZEVO_Memory_Free(record);
        return ZEVO_ERR_MEMORY;
    }
    record->mRaw = raw;
    record->mNode.setData(record);
    // Aligns the first slot to 128 bytes; the 128 extra floats in the allocation leave room for
    // it.
    float* base = (float*)(((uintptr_t)raw + 127) & ~(uintptr_t)127);
    // Going from the last slot to the first while pushing at the head leaves the free list in
    // ascending address order.
    for (int i = perBlock - 1; i >= 0; i--) {
        float* slot = base + (size_t)i * stride;
        DSPBuffer* buffer = (DSPBuffer*)slot;
        buffer->mRefCount = 0;
        buffer->mBuffer = slot + 8;
        buffer->mMemory = nullptr;
        buffer->mNext = mBufferFreeList;
        mBufferFreeList = buffer;
    }
    mBufferBlockHead.addTail(&record->mNode);
    // Records the width the slots were really built with, since acquire compares against it to
    // choose between pooled and dedicated buffers.
    if (mMixBufferChannels <= 0)
        mMixBufferChannels = channels;
    return ZEVO_OK;
}

// Pooled headers live inside these blocks, so a handle still holding one would be left pointing
// into freed memory. The free list is cleared for the same reason.
void SystemI::freeBufferBlocks()
{
    while (!mBufferBlockHead.isEmpty()) {
        BufferBlock* record = (BufferBlock*)mBufferBlockHead.getNext()->getData();
        record->mNode.removeNode();
        mDSPLevelsPool.free(record->mRaw, ZEVO_SRC, __LINE__);
        ZEVO_Memory_Free(record);
    }
    mBufferFreeList = nullptr;
}

// Adds 256 unused points to the tail of the free list. The block is linked only after both
// allocations succeeded, so a failure leaves the lists untouched.
ZEVO_RESULT SystemI::allocateFadePointBlock()
{
    FadePointBlock* record = (FadePointBlock*)ZEVO_Memory_Calloc(sizeof(FadePointBlock));
    if (!record)
        return ZEVO_ERR_MEMORY;
    new (record) FadePointBlock();
    record->mPoints = (DSPFadePoint*)ZEVO_Memory_Calloc(sizeof(DSPFadePoint) * 256);
    if (!record->mPoints) {
        ZEVO_Memory_Free(record);
        return ZEVO_ERR_MEMORY;
    }
    for (int i = 0; i < 256; i++) {
        DSPFadePoint* point = new (&record->mPoints[i]) DSPFadePoint();
        point->mNode.setData(point);
        point->mClock = ~0ull;
        point->mValue = 0.0f;
        mFadePointFreeHead.addTail(&point->mNode);
    }
    record->mNode.setData(record);
    mFadePointBlockHead.addTail(&record->mNode);
    return ZEVO_OK;
}

void SystemI::freeFadePointBlocks()
{
    while (!mFadePointBlockHead.isEmpty()) {
        FadePointBlock* record = (FadePointBlock*)mFadePointBlockHead.getNext()->getData();
        record->mNode.removeNode();
        // Each point has to leave the list it is linked into before its memory goes, or the
        // neighbouring nodes would keep pointers to it.
        for (int i = 0; i < 256; i++)
            record->mPoints[i].mNode.removeNode();
        ZEVO_Memory_Free(record->mPoints);
        ZEVO_Memory_Free(record);
    }
}

} // namespace Zevo
