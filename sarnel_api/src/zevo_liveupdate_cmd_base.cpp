/*
 * Moves a live-update command between its object and its packet payload, in both directions. On
 * receipt the type index selects a class, the command is built in stack memory, measured, read a
 * second time if a value needs memory, then checked and applied. On sending, a counting pass and a
 * real pass walk the same properties, and their sizes must agree. The sizes recorded by the
 * measure pass steer the later read, so measuring has to come first.
 */
#include "zevo_liveupdate_cmd_base.h"

#include "zevo_liveupdate_factory.h"

namespace Zevo {

ZEVO_RESULT CommandProperty::read(ChunkFileReader*, void*)
{
    // A value class that reports a memory need has to override this; values taken in the measure
    // pass are skipped by readOrSkip and do not get here.
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT CommandProperty::readOrSkip(ChunkFileReader* reader, void* memory)
{
    // Skipping the recorded bytes leaves the reader at the next property: a value measured from
    // offset 8 to 12 skips 4.
    if (mReadDuringMeasure)
        return ZEVO_TRACE(reader->skip((unsigned int)mWireSize));
    return ZEVO_TRACE(read(reader, memory));
}

ZEVO_RESULT LiveUpdateCommand::write(Serializer* serializer)
{
    for (int i = 0; i < mPropertyCount; i++)
        ZEVO_CHECK_RESULT(mProperties[i]->write(serializer));
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdateCommand::read(ChunkFileReader* reader, void* memory)
{
    uint8_t* place = (uint8_t*)memory;
    for (int i = 0; i < mPropertyCount; i++) {
        ZEVO_CHECK_RESULT(mProperties[i]->readOrSkip(reader, place));
        // The properties share one block end to end: needs of 0, 24 and 10 bytes give offsets 0, 0
        // and 24.
        place += mProperties[i]->mMemoryNeeded;
    }
    return ZEVO_OK;
}

LiveUpdateCommand* LiveUpdateCommand::forPeer(int32_t peerCommandCount)
{
    // For a peer count of 200, index 199 is still sent and index 200 gives null.
    return mTypeIndex < peerCommandCount ? this : nullptr;
}

uint32_t LiveUpdateCommand::payloadSize()
{
    SizeCountingSerializer counter;
    ZEVO_RESULT result = write(&counter);
    if (result != ZEVO_OK)
        return (uint32_t)result;
    return (uint32_t)counter.size();
}

ZEVO_RESULT BufferSerializer::write(const void* data, unsigned int length)
{
    // The position never exceeds the capacity, so this subtraction cannot wrap, while adding a
    // large length to the position could.
    if (length > mCapacity - mPosition)
        return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
    // memcpy must not get a null pointer even for zero bytes, so an empty write leaves it out.
    if (length)
        memcpy(mBuffer + mPosition, data, length);
    mPosition += length;
    return ZEVO_OK;
}

ZEVO_RESULT BufferSerializer::tell(unsigned int* position)
{
    *position = mPosition;
    return ZEVO_OK;
}

ZEVO_RESULT BufferSerializer::seek(unsigned int position, int origin)
{
    // Origin 1 is relative, any other origin absolute. The sum is made in 64 bits so that it
    // cannot wrap past the check below.
    uint64_t target = origin == 1 ? (uint64_t)mPosition + position : position;
    if (target > mCapacity)
        return ZEVO_TRACE(ZEVO_ERR_FILE_NOSEEK);
    mPosition = (unsigned int)target;
    return ZEVO_OK;
}

namespace {

/// 28 with the stream assertion unless the whole payload has been read.
ZEVO_RESULT checkFinished(ChunkFileReader* reader)
{
    if (reader->bytesLeft() == 0)
        return ZEVO_OK;
    ZEVO_ASSERT_FAILED("stream.isFinished()");
    return ZEVO_ERR_INTERNAL;
}

/// Destroys a command built in caller memory, without freeing that memory.
struct CommandScope
{
    LiveUpdateCommand* command;
    ~CommandScope() { command->~LiveUpdateCommand(); }
};

} // namespace

ZEVO_RESULT receiveLiveUpdateCommand(ObjectLookup* lookup, int32_t typeIndex, const void* payload,
    unsigned int size, DynamicArray<uint8_t>* scratch)
{
    const LiveUpdateCommandType* type = liveUpdateCommandType(typeIndex);
    // A connect-time hash comparison is answered by the connection itself, unread.
    if (!type || typeIndex == LIVEUPDATE_COMPARE_CONNECT_TIME_HASH)
        return ZEVO_OK;
    // Every slot's class fits: the type table checks each size when it is compiled.
    alignas(16) uint8_t commandMemory[LIVEUPDATE_COMMAND_MAX_SIZE];
    LiveUpdateCommand* command = type->create(commandMemory);
    if (!ZEVO_ASSERT(command))
        return ZEVO_ERR_INTERNAL;
    // Declared after the memory, so each return from here on destroys the command while its memory
    // still exists.
    CommandScope scope { command };

    // Gives the reader a valid address when an empty payload comes with a null pointer.
    static const uint8_t empty = 0;
    ChunkFileReader reader(size ? payload : &empty, size, lookup);

    uint64_t memoryNeeded = 0;
    // A command that needs memory is read again in full, so its own size is never skipped.
    ZEVO_RESULT result = command->measure(&reader, &memoryNeeded);
    if (result == ZEVO_OK)
        result = checkFinished(&reader);
    // Without variable-size values the measure pass has read every value in place: no second pass.
    const bool secondPass = result == ZEVO_OK && memoryNeeded != 0;
    if (secondPass)
        result = reader.rewind();
    uint8_t* memory = nullptr;
    // A variable-size value never claims more than the payload holds, so the block is at most its size.
    alignas(16) uint8_t stackMemory[LIVEUPDATE_STACK_MEMORY];
    if (secondPass && result == ZEVO_OK) {
        // Rounds up to a multiple of 16: 4090 becomes 4096 and stays on the stack, 4097 becomes
        // 4112 and goes to the scratch array.
        const uint64_t rounded = (memoryNeeded + 15) & ~(uint64_t)15;
        if (rounded <= sizeof(stackMemory)) {
            memory = stackMemory;
        } else if (!ZEVO_ASSERT(memoryNeeded <= size)) {
            result = ZEVO_ERR_INTERNAL;
        } else if (scratch->count() < (int)rounded && scratch->resize((int)rounded) != ZEVO_OK) {
            result = ZEVO_ERR_MEMORY;
        } else {
            memory = scratch->data();
        }
    }
    if (secondPass && result == ZEVO_OK)
        result = command->readOrSkip(&reader, memory);
    if (secondPass && result == ZEVO_OK)
        result = checkFinished(&reader);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);

    if (command->isValid()) {
        result = command->apply();
        if (result != ZEVO_OK)
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "LiveUpdate::processCommandPacket",
                "Failed to execute update command #%d due to error %d\n", typeIndex, result);
    } else {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "LiveUpdate::processCommandPacket",
            "Failed to execute live update command #%d due to invalid handle\n", typeIndex);
    }
    return ZEVO_OK;
}

ZEVO_RESULT writeLiveUpdateCommand(LiveUpdateCommand* command, int32_t peerCommandCount, void* buffer,
    unsigned int capacity, unsigned int* written)
{
    *written = 0;
    // A count of zero is an error, unlike a nonzero count that is too small for this command,
    // which sends nothing and succeeds.
    if (peerCommandCount == 0) {
        ZEVO_ASSERT_FAILED("mMaxCommandID");
        return ZEVO_ERR_INTERNAL;
    }
    LiveUpdateCommand* sent = command->forPeer(peerCommandCount);
    if (!sent)
        return ZEVO_OK;
    SizeCountingSerializer counter;
    ZEVO_CHECK_RESULT(sent->write(&counter));
    BufferSerializer serializer(buffer, capacity);
    ZEVO_CHECK_RESULT(sent->write(&serializer));
    // Both passes must produce the same number of bytes; otherwise the size stays 0 and the call
    // fails.
    if (!ZEVO_ASSERT(serializer.position() == counter.size()))
        return ZEVO_ERR_INTERNAL;
    *written = serializer.position();
    return ZEVO_OK;
}

} // namespace Zevo
