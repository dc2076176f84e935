// The base of live-update commands: a command is a composite property whose payload is its properties'
// wire forms back to back. A received payload is read in two passes without heap allocation: the measure
// pass reads fixed-size values in place and reports what variable-size values need; the read pass puts
// those into one memory block and skips the rest by recorded sizes.
#pragma once

#include "zevo_serialization.h"

namespace Zevo {

class LiveUpdateCommandType;

class CommandProperty
{
public:
    virtual ~CommandProperty() = default;
    /// True unless the value names a model that does not resolve.
    virtual bool isValid() { return true; }
    virtual ZEVO_RESULT write(Serializer* serializer) = 0;
    /// First pass: reads a fixed-size value in place (no memory), or skips a variable-size one and reports
    /// the bytes it needs.
    virtual ZEVO_RESULT measure(ChunkFileReader* reader, uint64_t* memoryNeeded) = 0;
    /// Second pass, for values that reported a memory need: reads into `memory`.
    virtual ZEVO_RESULT read(ChunkFileReader* reader, void* memory);
    /// Set (static constexpr true) by value classes whose measure pass reads the value in place and
    /// never asks for memory, so that a command made only of them needs no second pass.
    static constexpr bool kReadInPlace = false;

    ZEVO_RESULT measureAndRecord(ChunkFileReader* reader, uint64_t* memoryNeeded)
    {
        return recordMeasure(reader, memoryNeeded, [this](ChunkFileReader* r, uint64_t* n) { return measure(r, n); });
    }
    ZEVO_RESULT readOrSkip(ChunkFileReader* reader, void* memory);

    /// The measure pass around `measureValue` (a call of this value's `measure`): a value that needs no
    /// memory was read in place, and its wire size is kept so that the read pass can skip it.
    template <typename F>
    ZEVO_RESULT recordMeasure(ChunkFileReader* reader, uint64_t* memoryNeeded, const F& measureValue)
    {
        unsigned int start = 0;
        ZEVO_CHECK_RESULT(reader->tell(&start));
        mMemoryNeeded = 0;
        ZEVO_CHECK_RESULT(measureValue(reader, &mMemoryNeeded));
        if (mMemoryNeeded == 0) {
            mReadDuringMeasure = true;
            unsigned int end = 0;
            ZEVO_CHECK_RESULT(reader->tell(&end));
            mWireSize = end - start;
        }
        *memoryNeeded = mMemoryNeeded;
        return ZEVO_OK;
    }

    bool mReadDuringMeasure = false;
    uint64_t mWireSize = 0;
    uint64_t mMemoryNeeded = 0;
};

class LiveUpdateCommand : public CommandProperty
{
public:
    static const int MAX_PROPERTIES = 6;

    // Each command class checks and measures its own fields (see CommandOf).
    ZEVO_RESULT write(Serializer* serializer) override;
    ZEVO_RESULT read(ChunkFileReader* reader, void* memory) override;
    /// The command itself when the peer knows its type index, else null.
    LiveUpdateCommand* forPeer(int32_t peerCommandCount);
    /// The bytes `write` produces; the failure's result code when the write fails.
    uint32_t payloadSize();
    virtual ZEVO_RESULT apply() = 0;

    int32_t typeIndex() const { return mTypeIndex; }
    int propertyCount() const { return mPropertyCount; }
    CommandProperty* property(int index) const { return mProperties[index]; }

protected:
    /// `typeIndex`: the command class's own slot in the type table (-1 when no slot holds it).
    explicit LiveUpdateCommand(int32_t typeIndex)
        : mTypeIndex(typeIndex)
    {
    }
    LiveUpdateCommand(const LiveUpdateCommand&) = delete;
    LiveUpdateCommand& operator=(const LiveUpdateCommand&) = delete;
    void setProperties(CommandProperty* const* properties, int count)
    {
        mPropertyCount = count;
        for (int i = 0; i < count; i++)
            mProperties[i] = properties[i];
    }

    int32_t mTypeIndex;
    CommandProperty* mProperties[MAX_PROPERTIES] = {};
    int mPropertyCount = 0;
};

/// Counts the bytes written; it cannot tell or seek.
typedef MeasuringSerializer SizeCountingSerializer;

/// Writes into a caller's fixed block; a write that does not fit fails with 17 and writes nothing.
class BufferSerializer : public Serializer
{
public:
    BufferSerializer(void* buffer, unsigned int capacity)
        : mBuffer((uint8_t*)buffer)
        , mCapacity(capacity)
    {
    }
    ZEVO_RESULT write(const void* data, unsigned int length) override;
    ZEVO_RESULT tell(unsigned int* position) override;
    ZEVO_RESULT seek(unsigned int position, int origin) override;
    unsigned int position() const { return mPosition; }

private:
    uint8_t* mBuffer;
    unsigned int mCapacity;
    unsigned int mPosition = 0;
};

/// Command objects live on the receiving thread's stack; no class may be larger than this.
const unsigned int LIVEUPDATE_COMMAND_MAX_SIZE = 512;
/// Variable-size values up to this many bytes are read into stack memory, larger ones into `scratch`.
const unsigned int LIVEUPDATE_STACK_MEMORY = 4096;

/// The type index of the connect-time hash comparison, which the connection answers without building it.
const int32_t LIVEUPDATE_COMPARE_CONNECT_TIME_HASH = 227;

/// Receives one command packet's payload: builds the command of `typeIndex`, reads it in two passes,
/// checks and applies it. An unknown index, an invalid handle or a failed apply gives 0 (the latter two
/// with a warning); read failures and trailing bytes are returned and nothing is applied. Memory blocks
/// above the stack budget come from `scratch`, which the caller reuses from packet to packet.
ZEVO_RESULT receiveLiveUpdateCommand(ObjectLookup* lookup, int32_t typeIndex, const void* payload,
    unsigned int size, DynamicArray<uint8_t>* scratch);

/// Writes `command` as the payload of a packet for a peer that knows `peerCommandCount` types: into
/// `buffer`, the size in `written` (0 when the peer does not know the command and nothing is to be sent).
ZEVO_RESULT writeLiveUpdateCommand(LiveUpdateCommand* command, int32_t peerCommandCount, void* buffer,
    unsigned int capacity, unsigned int* written);

} // namespace Zevo
