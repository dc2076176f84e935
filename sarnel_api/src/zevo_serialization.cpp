#include "zevo_serialization.h"

#include "zevo_file.h"

#include <math.h>
#include <string.h>

namespace Zevo {

ZEVO_RESULT ChunkFileReader::readSlow(void* buffer, unsigned int length)
{
    if (mMemory) {
        if (mReadLimit != 0 && (uint64_t)mMemoryPosition + length > mReadLimit)
            return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
        if (length > mMemorySize - mMemoryPosition) {
            mMemoryPosition = mMemorySize;
            return ZEVO_TRACE(ZEVO_ERR_FILE_EOF);
        }
        if (length)
            memcpy(buffer, mMemory + mMemoryPosition, length);
        mMemoryPosition += length;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(mFile))
        return ZEVO_ERR_INTERNAL;
    if (mReadLimit != 0) {
        unsigned int position = 0;
        ZEVO_CHECK_RESULT(mFile->tell(&position));
        if ((uint64_t)position + length > mReadLimit)
            return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
    }
    if (length == 0)
        return ZEVO_OK;
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(mFile->read(buffer, 1, length, &got));
    if (got != length)
        return ZEVO_TRACE(ZEVO_ERR_FILE_EOF);
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::skip(unsigned int count)
{
    if (mMemory) {
        if (count > mMemorySize - mMemoryPosition)
            return ZEVO_TRACE(ZEVO_ERR_FILE_EOF);
        mMemoryPosition += count;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(mFile))
        return ZEVO_ERR_INTERNAL;
    return ZEVO_TRACE(mFile->seek((int)count, 1));
}

ZEVO_RESULT ChunkFileReader::tellFile(unsigned int* position)
{
    if (!ZEVO_ASSERT(mFile))
        return ZEVO_ERR_INTERNAL;
    return ZEVO_TRACE(mFile->tell(position));
}

uint64_t ChunkFileReader::fileBytesLeft()
{
    unsigned int position = 0;
    int size = 0;
    if (!mFile || mFile->tell(&position) != ZEVO_OK || mFile->getSize(&size) != ZEVO_OK || size < 0
        || position > (unsigned int)size)
        return 0;
    return (unsigned int)size - position;
}

ZEVO_RESULT ChunkFileReader::rewind()
{
    if (mMemory) {
        mMemoryPosition = 0;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(mFile))
        return ZEVO_ERR_INTERNAL;
    return ZEVO_TRACE(mFile->seek(0, 0));
}

uint64_t ChunkFileReader::remaining()
{
    if (mReadLimit == 0 || (!mFile && !mMemory))
        return UINT64_MAX;
    unsigned int position = 0;
    if (tell(&position) != ZEVO_OK || position >= mReadLimit)
        return 0;
    return mReadLimit - position;
}

ZEVO_RESULT ChunkFileReader::readBool(bool* value)
{
    uint8_t byte = 0;
    ZEVO_CHECK_RESULT(read(&byte, 1));
    *value = byte != 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readEnum(int32_t* value, int32_t range)
{
    int32_t v = 0;
    ZEVO_CHECK_RESULT(readInt(&v));
    if (!ZEVO_ASSERT(v >= 0 && v < range))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    *value = v;
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readX16(uint32_t* value)
{
    uint16_t low = 0, high = 0;
    ZEVO_CHECK_RESULT(readU16(&low));
    if (low & 0x8000)
        ZEVO_CHECK_RESULT(readU16(&high));
    *value = ((uint32_t)high << 15) | (low & 0x7FFFu);
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readSignedX16(int32_t* value)
{
    uint16_t low = 0;
    ZEVO_CHECK_RESULT(readU16(&low));
    if (low & 0x8000) {
        uint16_t high = 0;
        ZEVO_CHECK_RESULT(readU16(&high));
        *value = (int32_t)((uint32_t)(int32_t)(int16_t)high << 15) | (int32_t)(low & 0x7FFFu);
    } else {
        *value = (low & 0x4000) ? (int32_t)(low | 0xFFFF8000u) : (int32_t)low;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readString(RuntimeString* value)
{
    uint32_t length = 0;
    ZEVO_CHECK_RESULT(readX16(&length));
    if (length >= (uint32_t)MAX_STRING_LENGTH) {
        ZEVO_ASSERT_FAILED("length < 1024");
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    }
    if (length == 0) {
        value->clear();
        return ZEVO_OK;
    }
    char text[MAX_STRING_LENGTH];
    ZEVO_CHECK_RESULT(read(text, length));
    text[length] = 0;
    // Characters after an embedded zero are dropped; the string stays what a C reader of it sees.
    return ZEVO_TRACE(value->assign(text));
}

ZEVO_RESULT ChunkFileReader::readVarint(uint32_t* value)
{
    uint8_t byte = 0;
    ZEVO_CHECK_RESULT(readU8(&byte));
    uint32_t v = byte & 0x7Fu;
    for (int shift = 7; byte & 0x80; shift += 7) {
        ZEVO_CHECK_RESULT(readU8(&byte));
        if (shift < 32)
            v |= (uint32_t)(byte & 0x7F) << shift;
    }
    *value = v;
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readVarintPlusOne(int32_t* value)
{
    uint32_t v = 0;
    ZEVO_CHECK_RESULT(readVarint(&v));
    *value = (int32_t)(v - 1u);
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readLevel16(float* value)
{
    uint16_t v = 0;
    ZEVO_CHECK_RESULT(readU16(&v));
    *value = (float)v * (1.0f / 65535.0f) * 4.0f;
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readVector(Vector3* value)
{
    ZEVO_CHECK_RESULT(readFloat(&value->x));
    ZEVO_CHECK_RESULT(readFloat(&value->y));
    ZEVO_CHECK_RESULT(readFloat(&value->z));
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readAttributes3D(Attributes3D* value)
{
    ZEVO_CHECK_RESULT(readVector(&value->position));
    ZEVO_CHECK_RESULT(readVector(&value->velocity));
    ZEVO_CHECK_RESULT(readVector(&value->forward));
    ZEVO_CHECK_RESULT(readVector(&value->up));
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readQuantization(Quantization* value)
{
    int32_t unit = 0;
    ZEVO_CHECK_RESULT(readEnum(&unit, 3));
    value->unit = (uint32_t)unit;
    ZEVO_CHECK_RESULT(readU32(&value->multiplier));
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readTimeSignature(TimeSignature* value)
{
    ZEVO_CHECK_RESULT(readU32(&value->upper));
    ZEVO_CHECK_RESULT(readU32(&value->lower));
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readVersionPair(VersionPair* value)
{
    ZEVO_CHECK_RESULT(readInt(&value->fileVersion));
    ZEVO_RESULT result = readInt(&value->compatVersion);
    if (result == ZEVO_ERR_FILE_CHUNK_END) {
        value->compatVersion = value->fileVersion;
        return ZEVO_OK;
    }
    return ZEVO_TRACE(result);
}

ZEVO_RESULT ChunkFileReader::readSampleDataLocation(SampleDataLocation* value)
{
    ZEVO_CHECK_RESULT(readU32(&value->offset));
    ZEVO_CHECK_RESULT(readU32(&value->size));
    return ZEVO_OK;
}

ZEVO_RESULT ChunkFileReader::readBankHash(BankHash* value)
{
    ZEVO_CHECK_RESULT(readGuid(&value->bankId));
    ZEVO_CHECK_RESULT(readU64(&value->hash));
    ZEVO_CHECK_RESULT(readU32(&value->fileVersion));
    if (value->fileVersion >= 77)
        ZEVO_CHECK_RESULT(readU32(&value->exportFlags));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeGuid(const ZEVO_GUID& value)
{
    ZEVO_CHECK_RESULT(writeU32(value.Data1));
    ZEVO_CHECK_RESULT(writeU16(value.Data2));
    ZEVO_CHECK_RESULT(writeU16(value.Data3));
    ZEVO_CHECK_RESULT(write(value.Data4, 8));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeX16(uint32_t value)
{
    uint8_t bytes[4];
    return ZEVO_TRACE(write(bytes, WireForm::x16(value, bytes)));
}

ZEVO_RESULT Serializer::writeSignedX16(int32_t value)
{
    uint8_t bytes[4];
    return ZEVO_TRACE(write(bytes, WireForm::signedX16(value, bytes)));
}

ZEVO_RESULT Serializer::writeString(const RuntimeString& value)
{
    return writeString(value.c_str(), value.length());
}

ZEVO_RESULT Serializer::writeString(const char* text, int length)
{
    if (length >= MAX_STRING_LENGTH) {
        ZEVO_ASSERT_FAILED("length < 1024");
        return ZEVO_TRACE(ZEVO_ERR_INVALID_PARAM);
    }
    ZEVO_CHECK_RESULT(writeX16((uint32_t)length));
    if (length > 0)
        ZEVO_CHECK_RESULT(write(text, (unsigned int)length));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeVarint(uint32_t value)
{
    uint8_t bytes[5];
    return ZEVO_TRACE(write(bytes, WireForm::varint(value, bytes)));
}

ZEVO_RESULT Serializer::writeLevel16(float value)
{
    return ZEVO_TRACE(writeU16(WireForm::level16(value)));
}

ZEVO_RESULT Serializer::writeVector(const Vector3& value)
{
    ZEVO_CHECK_RESULT(writeFloat(value.x));
    ZEVO_CHECK_RESULT(writeFloat(value.y));
    ZEVO_CHECK_RESULT(writeFloat(value.z));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeAttributes3D(const Attributes3D& value)
{
    ZEVO_CHECK_RESULT(writeVector(value.position));
    ZEVO_CHECK_RESULT(writeVector(value.velocity));
    ZEVO_CHECK_RESULT(writeVector(value.forward));
    ZEVO_CHECK_RESULT(writeVector(value.up));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeQuantization(const Quantization& value)
{
    ZEVO_CHECK_RESULT(writeInt((int32_t)value.unit));
    ZEVO_CHECK_RESULT(writeU32(value.multiplier));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeTimeSignature(const TimeSignature& value)
{
    ZEVO_CHECK_RESULT(writeU32(value.upper));
    ZEVO_CHECK_RESULT(writeU32(value.lower));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeVersionPair(const VersionPair& value)
{
    ZEVO_CHECK_RESULT(writeInt(value.fileVersion));
    ZEVO_CHECK_RESULT(writeInt(value.compatVersion));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeSampleDataLocation(const SampleDataLocation& value)
{
    ZEVO_CHECK_RESULT(writeU32(value.offset));
    ZEVO_CHECK_RESULT(writeU32(value.size));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeBankHash(const BankHash& value)
{
    ZEVO_CHECK_RESULT(writeGuid(value.bankId));
    ZEVO_CHECK_RESULT(writeU64(value.hash));
    ZEVO_CHECK_RESULT(writeU32(value.fileVersion));
    if (value.fileVersion >= 77)
        ZEVO_CHECK_RESULT(writeU32(value.exportFlags));
    return ZEVO_OK;
}

ZEVO_RESULT MeasuringSerializer::write(const void*, unsigned int length)
{
    mSize += length;
    return ZEVO_OK;
}

ZEVO_RESULT MeasuringSerializer::tell(unsigned int*)
{
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT MeasuringSerializer::seek(unsigned int, int)
{
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT MemorySerializer::write(const void* data, unsigned int length)
{
    uint64_t end = (uint64_t)mPosition + length;
    if (end > 0x7FFFFFFF)
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    if ((int)end > mData.count()) {
        if ((int)end > mData.capacity()) {
            int64_t grown = mData.capacity() < 64 ? 64 : mData.capacity();
            while (grown < (int64_t)end)
                grown *= 2;
            ZEVO_CHECK_RESULT(mData.reserve(grown > 0x3FFFFFFF ? (int)end : (int)grown));
        }
        ZEVO_CHECK_RESULT(mData.resize((int)end));
    }
    if (length)
        memcpy(mData.data() + mPosition, data, length);
    mPosition = (unsigned int)end;
    return ZEVO_OK;
}

ZEVO_RESULT MemorySerializer::tell(unsigned int* position)
{
    *position = mPosition;
    return ZEVO_OK;
}

ZEVO_RESULT MemorySerializer::seek(unsigned int position, int origin)
{
    uint64_t target = origin == 1 ? (uint64_t)mPosition + position : position;
    if (target > (uint64_t)mData.count())
        return ZEVO_TRACE(ZEVO_ERR_INVALID_POSITION);
    mPosition = (unsigned int)target;
    return ZEVO_OK;
}

} // namespace Zevo
