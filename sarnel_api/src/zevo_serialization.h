// The field serialisation layer: typed reads from an engine file within a read limit, and typed writes to an
// abstract output. One encoding per value type, shared by bank chunks, live-update commands and monitoring records.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"
#include "zevo_debug.h"
#include "zevo_runtimestring.h"
#include "zevo_timelinemodel.h"

#include <stdint.h>
#include <string.h>

namespace Zevo {

class File;
class ObjectLookup;

/// Strings this long or longer are refused by readers, so writers refuse them too.
const int MAX_STRING_LENGTH = 1024;

/// The "FMT " content: the version written and the oldest version whose readers can read the file.
struct VersionPair
{
    int32_t fileVersion = 0;
    int32_t compatVersion = 0;
};

/// Where one sample bank's data lies in the bank file.
struct SampleDataLocation
{
    uint32_t offset = 0;
    uint32_t size = 0;
};

/// What the live-update hash commands carry for one loaded bank.
struct BankHash
{
    ZEVO_GUID bankId{};
    uint64_t hash = 0;
    uint32_t fileVersion = 0;
    uint32_t exportFlags = 0; // carried from file version 77 on
};

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

struct SystemMonitoringData;
struct EventMonitoringData;
struct MixerMonitoringData;

struct Attributes3D
{
    Vector3 position, velocity, forward, up;
};

/// The compact wire forms, shared by every writer: each fills `out` and returns its length in bytes.
namespace WireForm {

/// An unsigned value as two bytes below 0x8000, else as four with bit 15 set.
inline unsigned int x16(uint32_t value, uint8_t out[4])
{
    if (value <= 0x7FFF) {
        const uint16_t v = (uint16_t)value;
        memcpy(out, &v, 2);
        return 2;
    }
    const uint32_t v = ((value >> 15) << 16) | 0x8000u | (value & 0x7FFFu);
    memcpy(out, &v, 4);
    return 4;
}

/// A signed value as two bytes within -0x4000..0x3FFF, else as four with bit 15 set.
inline unsigned int signedX16(int32_t value, uint8_t out[4])
{
    const uint32_t v = (uint32_t)value;
    if (v + 0x4000u <= 0x7FFFu) {
        const uint16_t low = (uint16_t)(v & 0x7FFFu);
        memcpy(out, &low, 2);
        return 2;
    }
    const uint32_t both = ((uint32_t)(value >> 15) << 16) | 0x8000u | (v & 0x7FFFu);
    memcpy(out, &both, 4);
    return 4;
}

/// Seven bits per byte, low bits first, bit 7 set while more follow.
inline unsigned int varint(uint32_t value, uint8_t out[5])
{
    unsigned int n = 0;
    do {
        out[n++] = (uint8_t)((value & 0x7F) | (value > 127 ? 0x80 : 0));
        value >>= 7;
    } while (value != 0);
    return n;
}

/// A level of 0..4 (linear) in 16 bits; outside values and NaN are clamped.
inline uint16_t level16(float value)
{
    float c = value * 0.25f;
    if (!(c >= 0.0f))
        c = 0.0f;
    else if (c > 1.0f)
        c = 1.0f;
    return (uint16_t)(c * 65535.0f);
}

} // namespace WireForm

class ChunkFileReader
{
public:
    explicit ChunkFileReader(File* file = nullptr, ObjectLookup* lookup = nullptr) : mFile(file), mLookup(lookup) { }
    /// Reads a block of memory directly, without an engine file (live-update payloads).
    ChunkFileReader(const void* memory, unsigned int size, ObjectLookup* lookup)
        : mFile(nullptr), mLookup(lookup), mMemory((const uint8_t*)memory), mMemorySize(size)
    {
    }

    /// Reads `length` raw bytes; 17 without reading when they would pass the read limit.
    ZEVO_RESULT read(void* buffer, unsigned int length)
    {
        // The common case of a memory block, inline: live-update payloads are read a few bytes at a time.
        if (mMemory && mReadLimit == 0 && length <= mMemorySize - mMemoryPosition) {
            if (length)
                memcpy(buffer, mMemory + mMemoryPosition, length);
            mMemoryPosition += length;
            return ZEVO_OK;
        }
        return readSlow(buffer, length);
    }
    ZEVO_RESULT skip(unsigned int count);
    ZEVO_RESULT tell(unsigned int* position)
    {
        if (mMemory) {
            *position = mMemoryPosition;
            return ZEVO_OK;
        }
        return tellFile(position);
    }
    /// Bytes left before the read limit; `UINT64_MAX` without a limit.
    uint64_t remaining();
    /// Bytes between the position and the end of the file or memory block.
    uint64_t bytesLeft() { return mMemory ? mMemorySize - mMemoryPosition : fileBytesLeft(); }
    ZEVO_RESULT rewind();

    ZEVO_RESULT readU8(uint8_t* value) { return read(value, 1); }
    ZEVO_RESULT readBool(bool* value);
    ZEVO_RESULT readU16(uint16_t* value) { return read(value, 2); }
    ZEVO_RESULT readInt(int32_t* value) { return read(value, 4); }
    ZEVO_RESULT readU32(uint32_t* value) { return read(value, 4); }
    ZEVO_RESULT readU64(uint64_t* value) { return read(value, 8); }
    ZEVO_RESULT readFloat(float* value)
    {
        float v;
        const ZEVO_RESULT result = read(&v, 4);
        if (result == ZEVO_OK)
            *value = v;
        return result;
    }
    /// 13 when the value lies outside 0..range-1.
    ZEVO_RESULT readEnum(int32_t* value, int32_t range);
    /// Data1, Data2, Data3 little-endian, then Data4's eight bytes; the value is unchanged on failure.
    ZEVO_RESULT readGuid(ZEVO_GUID* value)
    {
        uint8_t bytes[16];
        const ZEVO_RESULT result = read(bytes, 16);
        if (result == ZEVO_OK) {
            memcpy(&value->Data1, bytes, 4);
            memcpy(&value->Data2, bytes + 4, 2);
            memcpy(&value->Data3, bytes + 6, 2);
            memcpy(value->Data4, bytes + 8, 8);
        }
        return result;
    }
    ZEVO_RESULT readX16(uint32_t* value);
    ZEVO_RESULT readSignedX16(int32_t* value);
    /// 13 for a length of 1024 or more.
    ZEVO_RESULT readString(RuntimeString* value);
    ZEVO_RESULT readVarint(uint32_t* value);
    ZEVO_RESULT readVarintPlusOne(int32_t* value);
    ZEVO_RESULT readLevel16(float* value);
    ZEVO_RESULT readVector(Vector3* value);
    ZEVO_RESULT readAttributes3D(Attributes3D* value);
    ZEVO_RESULT readQuantization(Quantization* value);
    ZEVO_RESULT readTimeSignature(TimeSignature* value);
    ZEVO_RESULT readVersionPair(VersionPair* value);
    ZEVO_RESULT readSampleDataLocation(SampleDataLocation* value);
    ZEVO_RESULT readBankHash(BankHash* value);
    /// The monitoring records; a version the reader does not know gives 69 before anything else is read.
    ZEVO_RESULT readSystemMonitoringData(SystemMonitoringData* value);
    ZEVO_RESULT readEventMonitoringData(EventMonitoringData* value);
    ZEVO_RESULT readMixerMonitoringData(MixerMonitoringData* value);
    /// i32 count (negative: 13; more than the bytes left can hold at one byte each: 17), then each element.
    template <typename T, typename ReadElement> ZEVO_RESULT readArray(DynamicArray<T>* array, ReadElement readElement);

    File* mFile;
    ObjectLookup* mLookup;

private:
    ZEVO_RESULT readSlow(void* buffer, unsigned int length);
    ZEVO_RESULT tellFile(unsigned int* position);
    uint64_t fileBytesLeft();

public:
    uint64_t mReadLimit = 0; // absolute position no read may pass; 0 = none
    const uint8_t* mMemory = nullptr;
    unsigned int mMemorySize = 0;
    unsigned int mMemoryPosition = 0;
};

class Serializer
{
public:
    virtual ~Serializer() = default;
    virtual ZEVO_RESULT write(const void* data, unsigned int length) = 0;
    virtual ZEVO_RESULT tell(unsigned int* position) = 0;
    virtual ZEVO_RESULT seek(unsigned int position, int origin) = 0;

    ZEVO_RESULT writeU8(uint8_t value) { return write(&value, 1); }
    ZEVO_RESULT writeBool(bool value) { return writeU8(value ? 1 : 0); }
    ZEVO_RESULT writeU16(uint16_t value) { return write(&value, 2); }
    ZEVO_RESULT writeInt(int32_t value) { return write(&value, 4); }
    ZEVO_RESULT writeU32(uint32_t value) { return write(&value, 4); }
    ZEVO_RESULT writeU64(uint64_t value) { return write(&value, 8); }
    ZEVO_RESULT writeFloat(float value) { return write(&value, 4); }
    ZEVO_RESULT writeGuid(const ZEVO_GUID& value);
    ZEVO_RESULT writeX16(uint32_t value);
    ZEVO_RESULT writeSignedX16(int32_t value);
    /// 31 with the assertion "length < 1024" for a string no reader would take.
    ZEVO_RESULT writeString(const RuntimeString& value);
    ZEVO_RESULT writeString(const char* text, int length);
    ZEVO_RESULT writeVarint(uint32_t value);
    ZEVO_RESULT writeVarintPlusOne(int32_t value) { return writeVarint((uint32_t)value + 1u); }
    ZEVO_RESULT writeLevel16(float value);
    ZEVO_RESULT writeVector(const Vector3& value);
    ZEVO_RESULT writeAttributes3D(const Attributes3D& value);
    ZEVO_RESULT writeQuantization(const Quantization& value);
    ZEVO_RESULT writeTimeSignature(const TimeSignature& value);
    ZEVO_RESULT writeVersionPair(const VersionPair& value);
    ZEVO_RESULT writeSampleDataLocation(const SampleDataLocation& value);
    ZEVO_RESULT writeBankHash(const BankHash& value);
    /// The monitoring records as their stored version lays them out.
    ZEVO_RESULT writeSystemMonitoringData(const SystemMonitoringData& value);
    ZEVO_RESULT writeEventMonitoringData(const EventMonitoringData& value);
    ZEVO_RESULT writeMixerMonitoringData(const MixerMonitoringData& value);
    template <typename T, typename WriteElement> ZEVO_RESULT writeArray(const DynamicArray<T>& array, WriteElement writeElement);
};

/// Counts the bytes a record would take; it cannot seek.
class MeasuringSerializer : public Serializer
{
public:
    ZEVO_RESULT write(const void* data, unsigned int length) override;
    ZEVO_RESULT tell(unsigned int* position) override;
    ZEVO_RESULT seek(unsigned int position, int origin) override;
    uint64_t size() const { return mSize; }

private:
    uint64_t mSize = 0;
};

/// A growable pooled byte buffer that seeks (origin 0 from the start, 1 from the current position).
class MemorySerializer : public Serializer
{
public:
    ZEVO_RESULT write(const void* data, unsigned int length) override;
    ZEVO_RESULT tell(unsigned int* position) override;
    ZEVO_RESULT seek(unsigned int position, int origin) override;
    const uint8_t* data() { return mData.data(); }
    int size() const { return mData.count(); }

private:
    DynamicArray<uint8_t> mData;
    unsigned int mPosition = 0;
};

template <typename T, typename ReadElement>
ZEVO_RESULT ChunkFileReader::readArray(DynamicArray<T>* array, ReadElement readElement)
{
    int32_t count = 0;
    ZEVO_CHECK_RESULT(readInt(&count));
    if (!ZEVO_ASSERT(count >= 0))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    if ((uint64_t)count > remaining())
        return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
    ZEVO_CHECK_RESULT(array->resize(count));
    for (int32_t i = 0; i < count; i++)
        ZEVO_CHECK_RESULT(readElement(this, &(*array)[i]));
    return ZEVO_OK;
}

template <typename T, typename WriteElement>
ZEVO_RESULT Serializer::writeArray(const DynamicArray<T>& array, WriteElement writeElement)
{
    ZEVO_CHECK_RESULT(writeInt(array.count()));
    for (int32_t i = 0; i < array.count(); i++)
        ZEVO_CHECK_RESULT(writeElement(this, array.data()[i]));
    return ZEVO_OK;
}

} // namespace Zevo
