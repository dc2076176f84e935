// Writes fields straight into a caller's block, in the encodings of `Serializer` but without a virtual call
// per field. A write past the end writes nothing more but keeps counting, so one pass over a record gives
// either the record or the exact size it needs.
#pragma once

#include "zevo_serialization.h"

#include <stddef.h>
#include <string.h>

namespace Zevo {

class BlockWriter
{
public:
    BlockWriter(void* block, size_t capacity)
        : mBlock((uint8_t*)block)
        , mCapacity(block ? capacity : 0)
    {
    }

    /// Bytes written so far; when `overflowed()`, the bytes the whole record needs.
    size_t size() const { return mSize; }
    bool overflowed() const { return mSize > mCapacity; }

    ZEVO_RESULT write(const void* data, size_t length)
    {
        if (mSize + length <= mCapacity)
            memcpy(mBlock + mSize, data, length);
        mSize += length;
        return ZEVO_OK;
    }
    ZEVO_RESULT writeU8(uint8_t value) { return put(value); }
    ZEVO_RESULT writeU16(uint16_t value) { return put(value); }
    ZEVO_RESULT writeInt(int32_t value) { return put(value); }
    ZEVO_RESULT writeU32(uint32_t value) { return put(value); }
    ZEVO_RESULT writeU64(uint64_t value) { return put(value); }
    ZEVO_RESULT writeFloat(float value) { return put(value); }
    /// Data1, Data2, Data3 and Data4 in order: the structure's own bytes.
    ZEVO_RESULT writeGuid(const ZEVO_GUID& value) { return put(value); }
    /// Position, velocity, forward and up, three floats each: the structure's own bytes.
    ZEVO_RESULT writeAttributes3D(const Attributes3D& value) { return put(value); }
    ZEVO_RESULT writeX16(uint32_t value)
    {
        uint8_t bytes[4];
        return write(bytes, WireForm::x16(value, bytes));
    }
    ZEVO_RESULT writeSignedX16(int32_t value)
    {
        uint8_t bytes[4];
        return write(bytes, WireForm::signedX16(value, bytes));
    }
    ZEVO_RESULT writeVarintPlusOne(int32_t value)
    {
        uint8_t bytes[5];
        return write(bytes, WireForm::varint((uint32_t)value + 1u, bytes));
    }
    ZEVO_RESULT writeLevel16(float value) { return put(WireForm::level16(value)); }

private:
    static_assert(sizeof(ZEVO_GUID) == 16, "a GUID is written as its 16 bytes");
    static_assert(sizeof(Attributes3D) == 48, "3D attributes are written as their twelve floats");

    template <typename T> ZEVO_RESULT put(const T& value) { return write(&value, sizeof(T)); }

    uint8_t* mBlock;
    size_t mCapacity;
    size_t mSize = 0;
};

} // namespace Zevo
