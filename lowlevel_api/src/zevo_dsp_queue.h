// DSP-graph command packets: API threads write them into the engine instance's 64 KB queue and the
// mixer carries them out, in order, before its next block.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class DSPConnectionI;
class DSPI;

/// Size of the packet buffer of an engine instance, and of each chunk of room it takes on.
#define ZEVO_DSP_QUEUE_SIZE 65536
/// The most chunks the queue takes on beyond its buffer (4 MB); past them a writer waits to run the queue.
#define ZEVO_DSP_QUEUE_MAX_CHUNKS 64

/// Room for packets beyond the engine instance's buffer (`SystemI::mDSPQueueChunks`).
struct DSPQueueChunk
{
    DSPQueueChunk* mNext;
    int mUsed;
    alignas(8) uint8_t mData[ZEVO_DSP_QUEUE_SIZE];
};

/// Command types (bits 0 to 7 of the packet header).
enum DSPQueueCommandType
{
    DSPCMD_ADD_INPUT = 0,
    DSPCMD_ADD_INPUT_FLAGGED = 1,
    DSPCMD_SET_INDEX_IN_CHAIN = 2,
    DSPCMD_DISCONNECT_CONNECTION = 3,
    DSPCMD_DISCONNECT_FROM = 4,
    DSPCMD_DISCONNECT_ALL = 5,
    DSPCMD_REMOVE_FROM_CHAIN = 6,
    DSPCMD_UNIT_SPECIFIC = 7,
    DSPCMD_REGISTER_RETURN = 8,
    DSPCMD_BIND_SEND = 9,
    DSPCMD_SET_MATRIX = 10,
    DSPCMD_REMOVE_MATRIX = 11,
    DSPCMD_SET_POSITION = 12,
    DSPCMD_SET_MIX = 13,
    DSPCMD_SET_ACTIVE = 14,
    DSPCMD_SET_DELAY = 15,
    DSPCMD_SET_CLOCK_SOURCE = 16,
    DSPCMD_RESET = 17,
    DSPCMD_FADER_RESET = 18,
    DSPCMD_SET_PITCH = 19,
    DSPCMD_MAX = 19
};

/// Packet header: type in bits 0 to 7, packet size in bytes in bits 8 to 31.
struct DSPQueueCommand
{
    uint32_t mHeader;
    float mFloat;
    void* mTarget;

    int type() const { return (int)(mHeader & 0xFFu); }
    int size() const { return (int)(mHeader >> 8); }
    void setType(int type) { mHeader = (mHeader & ~0xFFu) | ((uint32_t)type & 0xFFu); }
};

struct DSPCmdAddInput : DSPQueueCommand
{
    DSPI* mInput;
    DSPConnectionI* mConnection;
    int mConnectionType;
};

struct DSPCmdSetIndexInChain : DSPQueueCommand
{
    DSPI* mUnit;
    int mOldIndex;
    int mNewIndex;
    int mGroupSize;
};

struct DSPCmdDisconnectFrom : DSPQueueCommand
{
    DSPI* mInput;
    DSPConnectionI* mConnection;
};

struct DSPCmdDisconnectAll : DSPQueueCommand
{
    uint8_t mInputs;
    uint8_t mOutputs;
    uint8_t mRelease;
};

struct DSPCmdRemoveFromChain : DSPQueueCommand
{
    DSPI* mBottom;
};

struct DSPCmdBindSend : DSPQueueCommand
{
    int mReturnId;
};

/// The target holds the new target buffer of a larger shape (else null); numout x numin gains follow the packet.
struct DSPCmdSetMatrix : DSPQueueCommand
{
    float* mNewCurrent;
    DSPConnectionI* mConnection;
    int16_t mNumIn;
    int16_t mNumOut;
    int mRampLength;

    float* gains() { return (float*)(this + 1); }
};

struct DSPCmdRemoveMatrix : DSPQueueCommand
{
    float mVolume;
};

struct DSPCmdSetPosition : DSPQueueCommand
{
    unsigned int mPosition;
};

struct DSPCmdSetMix : DSPQueueCommand
{
    float mVolume;
    int mRampLength;
    uint8_t mFromSilence;
};

struct DSPCmdSetActive : DSPQueueCommand
{
    uint8_t mActive;
};

struct DSPCmdSetDelay : DSPQueueCommand
{
    uint64_t mStart;
    uint64_t mEnd;
    uint8_t mStopAtEnd;
};

struct DSPCmdSetClockSource : DSPQueueCommand
{
    DSPI* mSource;
};

static_assert(sizeof(DSPQueueCommand) == 16, "packet header is 16 bytes");
static_assert(sizeof(DSPCmdAddInput) == 40, "packet layout");
static_assert(sizeof(DSPCmdSetIndexInChain) == 40, "packet layout");
static_assert(sizeof(DSPCmdDisconnectFrom) == 32, "packet layout");
static_assert(sizeof(DSPCmdDisconnectAll) == 24, "packet layout");
static_assert(sizeof(DSPCmdRemoveFromChain) == 24, "packet layout");
static_assert(sizeof(DSPCmdBindSend) == 24, "packet layout");
static_assert(sizeof(DSPCmdSetMatrix) == 40, "packet layout");
static_assert(sizeof(DSPCmdRemoveMatrix) == 24, "packet layout");
static_assert(sizeof(DSPCmdSetPosition) == 24, "packet layout");
static_assert(sizeof(DSPCmdSetMix) == 32, "packet layout");
static_assert(sizeof(DSPCmdSetActive) == 24, "packet layout");
static_assert(sizeof(DSPCmdSetDelay) == 40, "packet layout");
static_assert(sizeof(DSPCmdSetClockSource) == 24, "packet layout");

} // namespace Zevo
