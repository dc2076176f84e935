// Reference-counted mix buffers: one block of interleaved samples, pooled per engine instance, handed
// from unit to unit by reference when no mixing is needed.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class SystemI;

/// One block of sample memory. Pooled buffers sit in their block right after this header (8 floats).
struct DSPBuffer
{
    DSPBuffer* mNext;
    int mRefCount;
    int mReserved;
    float* mBuffer;
    /// Allocation to free for a dedicated buffer; null for pooled ones.
    void* mMemory;
};

static_assert(sizeof(DSPBuffer) == 32, "a buffer header takes 8 floats");

/// A unit's, connection's or caller's hold on a buffer.
class DSPBufferHandle
{
public:
    DSPBufferHandle() : mData(nullptr), mSystem(nullptr), mChannels(0), mSpeakerMode(0), mChannelMask(0), mReserved(-1)
    {
    }
    ~DSPBufferHandle() { release(); }
    DSPBufferHandle(const DSPBufferHandle&) = delete;
    DSPBufferHandle& operator=(const DSPBufferHandle&) = delete;

    /// Takes a buffer of `channels` channels (a dedicated one above the pool's channel capacity).
    ZEVO_RESULT acquire(SystemI* system, int channels, unsigned int mask, int speakerMode, bool clear) noexcept;
    /// Gives the buffer back; at reference count 0 it returns to the pool (or is freed when dedicated).
    void release() noexcept;
    /// `other` gives up what it held and shares this buffer.
    void shareTo(DSPBufferHandle* other) noexcept;
    /// `other` gives up what it held and takes this handle's buffer; this handle is left empty.
    void moveTo(DSPBufferHandle* other) noexcept;
    float* getBuffer() const noexcept;
    bool isEmpty() const { return mData == nullptr; }

    DSPBuffer* mData;
    SystemI* mSystem;
    int mChannels;
    int mSpeakerMode;
    unsigned int mChannelMask;
    int mReserved;
};

/// A node of the fader's fade-point pool: a volume at a DSP clock (20 fraction bits; ~0 when unused).
struct DSPFadePoint
{
    LinkedListNode mNode;
    float mValue;
    unsigned long long mClock;
};

} // namespace Zevo
