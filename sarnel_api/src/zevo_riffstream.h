// The two chunk streams of bank files: chunk lookup in file order, "LCNT" counts, size-prefixed elements and element
// arrays. Both offer the same typed `serialize*` operations, so one chunk definition serves reading and writing.
#pragma once

#include "zevo_radixtree.h"
#include "zevo_riff.h"
#include "zevo_serialization.h"

namespace Zevo {
namespace RIFF {

const uint32_t ID_RIFF = fourCC("RIFF");
const uint32_t ID_LIST = fourCC("LIST");
const uint32_t ID_FMT = fourCC("FMT ");
const uint32_t ID_LCNT = fourCC("LCNT");

class ReadStream
{
public:
    static const bool IsReading = true;

    explicit ReadStream(ChunkFileReader* reader) : mReader(reader) { }

    /// Reads the root chunk of form `formType` (19 otherwise; 13 when longer than the file) and its "FMT ".
    ZEVO_RESULT open(uint32_t formType);
    ZEVO_RESULT close();
    ZEVO_RESULT readChunkHeader(Chunk* chunk);
    /// Finds the next child of the current chunk, in file order, with that id: 18 when absent, 13 when of
    /// another type.
    ZEVO_RESULT findChild(Chunk* chunk, ChunkType type, uint32_t id);
    ZEVO_RESULT beginListChunk(Chunk* chunk, uint32_t listType) { return findChild(chunk, ChunkType_List, listType); }
    ZEVO_RESULT beginAtomicChunk(Chunk* chunk, uint32_t id) { return findChild(chunk, ChunkType_Atomic, id); }
    ZEVO_RESULT endChunk(Chunk* chunk);
    /// The "LCNT" of the current list: 18 (untraced) when absent, 13 when negative.
    ZEVO_RESULT readListCount(int32_t* count);
    /// 18 when the rest of the current list cannot hold `count` chunks of at least a header each.
    ZEVO_RESULT checkListCount(int32_t count);
    /// The count of the current list: 0 without "LCNT"; 13 when negative; 18 when the list cannot hold it.
    ZEVO_RESULT readModelCount(int32_t* count);
    ZEVO_RESULT skipListChunk(uint32_t listType);
    ZEVO_RESULT beginElement(uint32_t size);
    ZEVO_RESULT endElement(uint32_t* size);
    ZEVO_RESULT skipArray();
    /// Reads an element array's control value; a count the bytes left cannot hold gives 17 before anything
    /// is sized. Each element is then read between `beginElement` (0 for the first, and for every element
    /// of a non-uniform array; else the previous element's size) and `endElement`.
    ZEVO_RESULT readArrayControl(uint32_t* count, bool* uniform);

    int fileVersion() const { return mFileVersion; }
    int compatVersion() const { return mCompatVersion; }

    ZEVO_RESULT serializeBytes(void* data, uint32_t count);
    ZEVO_RESULT serializeU8(uint8_t* value) { return serializeBytes(value, 1); }
    ZEVO_RESULT serializeBool(bool* value);
    ZEVO_RESULT serializeU16(uint16_t* value) { return serializeBytes(value, 2); }
    ZEVO_RESULT serializeInt(int32_t* value) { return serializeBytes(value, 4); }
    ZEVO_RESULT serializeU32(uint32_t* value) { return serializeBytes(value, 4); }
    ZEVO_RESULT serializeU64(uint64_t* value) { return serializeBytes(value, 8); }
    ZEVO_RESULT serializeFloat(float* value);
    ZEVO_RESULT serializeGuid(ZEVO_GUID* value);
    ZEVO_RESULT serializeX16(uint32_t* value);
    ZEVO_RESULT serializeQuantization(Quantization* value);
    ZEVO_RESULT serializeVersionPair(VersionPair* value);
    ZEVO_RESULT serializeString(RuntimeString* value);
    /// Nothing is read below `version`; the destination keeps its value.
    ZEVO_RESULT serializeString(RuntimeString* value, int version);
    /// Any enumeration stored as i32; 13 outside 0..range-1.
    template <typename E> ZEVO_RESULT serializeEnum(E* value, int32_t range);
    /// A speaker mode; below version 59 the legacy layout codes.
    ZEVO_RESULT serializeChannelLayout(int32_t* speakerMode);

    /// An element array: control value, then elements read by `element(stream, T*)`. A count the bytes left
    /// cannot hold gives 17 before anything is sized.
    template <typename T, typename F> ZEVO_RESULT serializeArray(DynamicArray<T>* array, F element, bool uniform);
    /// A raw run of fixed-width items (1, 3 or 4 bytes); a count the bytes left cannot hold gives 17.
    template <typename T> ZEVO_RESULT serializeRun(DynamicArray<T>* array);

    ChunkFileReader* reader() { return mReader; }
    Chunk* currentChunk() { return mCurrentChunk; }

private:
    ZEVO_RESULT checkAtomic();
    ZEVO_RESULT position(uint64_t* position);
    ZEVO_RESULT seekTo(uint64_t position);
    ZEVO_RESULT beginRun(uint32_t* count, uint32_t itemBytes);

    ChunkFileReader* mReader;
    Chunk* mCurrentChunk = nullptr;
    uint64_t mElemStart = 0;
    uint32_t mElemSize = 0;
    Chunk mRiffChunk;
    int32_t mFileVersion = 0;
    int32_t mCompatVersion = 0;
};

class WriteStream
{
public:
    static const bool IsReading = false;

    explicit WriteStream(Serializer* output) : mOutput(output) { }

    /// Writes the RIFF header and "FMT "; 28 for a file version outside 44..88.
    ZEVO_RESULT open(uint32_t formType, int fileVersion);
    ZEVO_RESULT close();
    ZEVO_RESULT enterChunk(Chunk* chunk, ChunkType type, uint32_t id, uint32_t listType);
    ZEVO_RESULT beginListChunk(Chunk* chunk, uint32_t listType) { return enterChunk(chunk, ChunkType_List, ID_LIST, listType); }
    ZEVO_RESULT beginAtomicChunk(Chunk* chunk, uint32_t id) { return enterChunk(chunk, ChunkType_Atomic, id, 0); }
    ZEVO_RESULT leaveChunk(Chunk* chunk);
    ZEVO_RESULT endChunk(Chunk* chunk) { return leaveChunk(chunk); }
    ZEVO_RESULT writeListCount(int32_t count);
    ZEVO_RESULT writeEmptyListChunk(uint32_t listType);
    ZEVO_RESULT beginElement(uint32_t size);
    ZEVO_RESULT endElement(uint32_t* size);
    ZEVO_RESULT writeEmptyArray();

    int fileVersion() const { return mFileVersion; }
    int compatVersion() const { return mCompatVersion; }

    ZEVO_RESULT serializeBytes(const void* data, uint32_t count);
    ZEVO_RESULT serializeU8(const uint8_t* value) { return serializeBytes(value, 1); }
    ZEVO_RESULT serializeBool(const bool* value);
    ZEVO_RESULT serializeU16(const uint16_t* value) { return serializeBytes(value, 2); }
    ZEVO_RESULT serializeInt(const int32_t* value) { return serializeBytes(value, 4); }
    ZEVO_RESULT serializeU32(const uint32_t* value) { return serializeBytes(value, 4); }
    ZEVO_RESULT serializeU64(const uint64_t* value) { return serializeBytes(value, 8); }
    ZEVO_RESULT serializeFloat(const float* value) { return serializeBytes(value, 4); }
    ZEVO_RESULT serializeGuid(const ZEVO_GUID* value);
    ZEVO_RESULT serializeX16(const uint32_t* value);
    ZEVO_RESULT serializeQuantization(const Quantization* value);
    ZEVO_RESULT serializeVersionPair(const VersionPair* value);
    /// 31 for a string of 1024 characters or more, which no reader would take.
    ZEVO_RESULT serializeString(const RuntimeString* value);
    ZEVO_RESULT serializeString(const RuntimeString* value, int version);
    template <typename E> ZEVO_RESULT serializeEnum(const E* value, int32_t);
    ZEVO_RESULT serializeChannelLayout(const int32_t* speakerMode);

    template <typename T, typename F> ZEVO_RESULT serializeArray(DynamicArray<T>* array, F element, bool uniform);
    template <typename T> ZEVO_RESULT serializeRun(DynamicArray<T>* array);

    Serializer* output() { return mOutput; }
    Chunk* currentChunk() { return mCurrentChunk; }

private:
    ZEVO_RESULT checkAtomic();

    Serializer* mOutput;
    Chunk* mCurrentChunk = nullptr;
    uint64_t mElemStart = 0;
    uint32_t mElemSize = 0;
    Chunk mRiffChunk;
    int32_t mFileVersion = 0;
    int32_t mCompatVersion = 0;
};

template <typename E> ZEVO_RESULT ReadStream::serializeEnum(E* value, int32_t range)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    int32_t v = 0;
    ZEVO_CHECK_RESULT(mReader->readEnum(&v, range));
    *value = (E)v;
    return ZEVO_OK;
}

template <typename E> ZEVO_RESULT WriteStream::serializeEnum(const E* value, int32_t)
{
    int32_t v = (int32_t)*value;
    return serializeInt(&v);
}

template <typename T, typename F> ZEVO_RESULT ReadStream::serializeArray(DynamicArray<T>* array, F element, bool)
{
    uint32_t count = 0;
    bool uniform = false;
    ZEVO_CHECK_RESULT(readArrayControl(&count, &uniform));
    ZEVO_CHECK_RESULT(array->resize((int)count));
    uint32_t size = 0;
    for (uint32_t i = 0; i < count; i++) {
        ZEVO_CHECK_RESULT(beginElement(uniform ? size : 0));
        ZEVO_CHECK_RESULT(element(this, &(*array)[(int)i]));
        ZEVO_CHECK_RESULT(endElement(&size));
    }
    return ZEVO_OK;
}

template <typename T, typename F> ZEVO_RESULT WriteStream::serializeArray(DynamicArray<T>* array, F element, bool uniform)
{
    uint32_t control = (uint32_t)array->count() * 2u + (uniform ? 1u : 0u);
    ZEVO_CHECK_RESULT(serializeX16(&control));
    uint32_t size = 0;
    for (int i = 0; i < array->count(); i++) {
        ZEVO_CHECK_RESULT(beginElement(uniform ? size : 0));
        ZEVO_CHECK_RESULT(element(this, &(*array)[i]));
        ZEVO_CHECK_RESULT(endElement(&size));
    }
    return ZEVO_OK;
}

template <typename T> ZEVO_RESULT ReadStream::serializeRun(DynamicArray<T>* array)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 3 || sizeof(T) == 4, "raw runs hold 1, 3 or 4 byte items");
    uint32_t count = 0;
    ZEVO_CHECK_RESULT(serializeX16(&count));
    ZEVO_CHECK_RESULT(beginRun(&count, sizeof(T)));
    ZEVO_CHECK_RESULT(array->resize((int)count));
    if (count)
        ZEVO_CHECK_RESULT(serializeBytes(array->data(), count * (uint32_t)sizeof(T)));
    return ZEVO_OK;
}

template <typename T> ZEVO_RESULT WriteStream::serializeRun(DynamicArray<T>* array)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 3 || sizeof(T) == 4, "raw runs hold 1, 3 or 4 byte items");
    uint32_t count = (uint32_t)array->count();
    ZEVO_CHECK_RESULT(serializeX16(&count));
    if (count)
        ZEVO_CHECK_RESULT(serializeBytes(array->data(), count * (uint32_t)sizeof(T)));
    return ZEVO_OK;
}

} // namespace RIFF
} // namespace Zevo
