/*
 * Reads and writes the nested chunks of a RIFF file, with matching chunk, element and value steps
 * on both sides. Reading scans forward for a child, makes it the current chunk and narrows the
 * reader's limit to its data; ending it seeks to the next sibling and restores the parent's limit.
 * Writing puts a zero size in each header and patches it when the chunk ends, so the output must
 * be seekable. Chunks end innermost first, and elements don't nest. The file version set by open
 * decides how version-dependent values are stored.
 */
#include "zevo_riffstream.h"

#include "zevo_file.h"

#include <cmath>

namespace Zevo {
namespace RIFF {

namespace {
// First file version that stores the speaker mode itself; older ones store 0 for mono, 1 for
// stereo and 2 for the default mode.
const int CHANNEL_LAYOUT_VERSION = 59;
} // namespace

// Reading -------------------------------------------------------------------------------------------------

ZEVO_RESULT ReadStream::position(uint64_t* position)
{
    unsigned int p = 0;
    ZEVO_CHECK_RESULT(mReader->tell(&p));
    *position = p;
    return ZEVO_OK;
}

ZEVO_RESULT ReadStream::seekTo(uint64_t position)
{
    if (!ZEVO_ASSERT(mReader->mFile))
        return ZEVO_ERR_INTERNAL;
    // Chunk ends are computed in 64 bits from sizes in the file, so a damaged size can point past
    // 4 GiB: data at 20 with size 0xFFFFFFFF does. The 32-bit cast below would wrap that to a
    // place near the start of the file.
    if (position > 0xFFFFFFFFull)
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    return ZEVO_TRACE(mReader->mFile->seek((int)(uint32_t)position, 0));
}

ZEVO_RESULT ReadStream::checkAtomic()
{
    if (!ZEVO_ASSERT(mCurrentChunk && mCurrentChunk->mType == ChunkType_Atomic))
        return ZEVO_ERR_INTERNAL;
    return ZEVO_OK;
}

ZEVO_RESULT ReadStream::readChunkHeader(Chunk* chunk)
{
    ZEVO_CHECK_RESULT(mReader->readU32(&chunk->mID));
    ZEVO_CHECK_RESULT(mReader->readU32(&chunk->mSize));
    // Taken before the form or list type is read, because the size counts those four bytes too: a
    // LIST header at 100 has its data start at 108, while its first child starts at 112.
    ZEVO_CHECK_RESULT(position(&chunk->mDataStart));
    if (chunk->mID == ID_RIFF || chunk->mID == ID_LIST) {
        chunk->mType = chunk->mID == ID_RIFF ? ChunkType_Riff : ChunkType_List;
        // The type replaces the RIFF or LIST id, so findChild can compare one field for containers
        // and atomic chunks alike.
        ZEVO_CHECK_RESULT(mReader->readU32(&chunk->mID));
    } else {
        chunk->mType = ChunkType_Atomic;
    }
    chunk->mParent = nullptr;
    return ZEVO_OK;
}

// Needs a stream with no open chunk. On success the RIFF chunk is current, the versions are known
// and the reader stands just after the format chunk.
ZEVO_RESULT ReadStream::open(uint32_t formType)
{
    if (!ZEVO_ASSERT(mCurrentChunk == 0))
        return ZEVO_ERR_INTERNAL;
    ZEVO_RESULT result = readChunkHeader(&mRiffChunk);
    // A file too short to hold a header is treated as another format, not as a read failure: it
    // falls through to ZEVO_ERR_FORMAT below.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_CHUNK_END && result != ZEVO_ERR_FILE_EOF)
        return ZEVO_TRACE(result);
    if (!ZEVO_ASSERT(result == ZEVO_OK && mRiffChunk.mType == ChunkType_Riff && mRiffChunk.mID == formType))
        return ZEVO_TRACE(ZEVO_ERR_FORMAT);
    int size = 0;
    ZEVO_CHECK_RESULT(mReader->mFile->getSize(&size));
    // The end includes the pad byte, so an odd-sized RIFF chunk needs that byte in the file as
    // well.
    if (!ZEVO_ASSERT(mRiffChunk.chunkEnd() <= (uint64_t)(uint32_t)size))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    // The RIFF chunk has to be current before the format chunk is looked up as its child.
    mCurrentChunk = &mRiffChunk;
    mReader->mReadLimit = mRiffChunk.dataEnd();

    Chunk fmt;
    ZEVO_CHECK_RESULT(beginAtomicChunk(&fmt, ID_FMT));
    VersionPair versions;
    ZEVO_CHECK_RESULT(mReader->readVersionPair(&versions));
    mFileVersion = versions.fileVersion;
    mCompatVersion = versions.compatVersion;
    ZEVO_CHECK_RESULT(endChunk(&fmt));
    return ZEVO_OK;
}

// Drops the reading state without moving the reader or closing its file. A limit of 0 means no
// limit, and a null current chunk lets open run again.
ZEVO_RESULT ReadStream::close()
{
    mCurrentChunk = nullptr;
    mElemStart = 0;
    mElemSize = 0;
    mReader->mReadLimit = 0;
    return ZEVO_OK;
}

// Scans forward from the reader's position, not from the parent's start, so children must be asked
// for in file order. On a miss the current chunk and the limit stay as they were, but the reader
// has moved and the caller's record holds the last header read.
ZEVO_RESULT ReadStream::findChild(Chunk* chunk, ChunkType type, uint32_t id)
{
    if (!ZEVO_ASSERT(mCurrentChunk && mCurrentChunk->mType != ChunkType_Atomic))
        return ZEVO_ERR_INTERNAL;
    uint64_t at = 0;
    ZEVO_CHECK_RESULT(position(&at));
    uint64_t end = mCurrentChunk->dataEnd();
    while (at < end) {
        ZEVO_CHECK_RESULT(readChunkHeader(chunk));
        if (chunk->mID == id) {
            if (!ZEVO_ASSERT(chunk->mType == type))
                return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
            // A child must lie inside its parent, so the parent's bounds hold for everything read below it.
            if (!ZEVO_ASSERT(chunk->dataEnd() <= end))
                return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
            // The record is linked in by address, so the caller must keep it alive until endChunk.
            chunk->mParent = mCurrentChunk;
            mCurrentChunk = chunk;
            mReader->mReadLimit = chunk->dataEnd();
            return ZEVO_OK;
        }
        // Skips a sibling by its padded size: data at 112 with size 5 ends at 117, and the next
        // header is at 118.
        at = chunk->chunkEnd();
        if (at >= end)
            break;
        ZEVO_CHECK_RESULT(seekTo(at));
    }
    return ZEVO_ERR_FILE_NOTFOUND;
}

// Seeks to the chunk's end wherever the reader stands, so a caller may stop after reading part of
// the data.
ZEVO_RESULT ReadStream::endChunk(Chunk* chunk)
{
    if (!ZEVO_ASSERT(chunk == mCurrentChunk))
        return ZEVO_ERR_INTERNAL;
    // A child may claim more than its parent holds; the parent's end bounds every later read anyway.
    ZEVO_CHECK_RESULT(seekTo(chunk->chunkEnd()));
    mCurrentChunk = chunk->mParent;
    mReader->mReadLimit = mCurrentChunk ? mCurrentChunk->dataEnd() : 0;
    return ZEVO_OK;
}

// Passes on ZEVO_ERR_FILE_NOTFOUND when there is no count chunk, so the caller can decide whether
// that is an error. The output is set only once the chunk has been read and ended.
ZEVO_RESULT ReadStream::readListCount(int32_t* count)
{
    Chunk lcnt;
    ZEVO_RESULT result = beginAtomicChunk(&lcnt, ID_LCNT);
    if (result == ZEVO_ERR_FILE_NOTFOUND)
        return result;
    ZEVO_CHECK_RESULT(result);
    int32_t value = 0;
    ZEVO_CHECK_RESULT(mReader->readInt(&value));
    if (!ZEVO_ASSERT(value >= 0))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    ZEVO_CHECK_RESULT(endChunk(&lcnt));
    *count = value;
    return ZEVO_OK;
}

// Stops a damaged count before anyone loops or allocates by it: 3 models need at least 24 bytes
// left.
ZEVO_RESULT ReadStream::checkListCount(int32_t count)
{
    // Every listed model is a chunk of at least a header.
    if ((uint64_t)count * 8u > mReader->remaining())
        return ZEVO_TRACE(ZEVO_ERR_FILE_NOTFOUND);
    return ZEVO_OK;
}

// A missing count chunk means an empty list. The same error code from checkListCount is not turned
// into zero; it reaches the caller as a failure.
ZEVO_RESULT ReadStream::readModelCount(int32_t* count)
{
    *count = 0;
    ZEVO_RESULT result = readListCount(count);
    if (result == ZEVO_ERR_FILE_NOTFOUND) {
        *count = 0;
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(result);
    return ZEVO_TRACE(checkListCount(*count));
}

// Entering and at once ending the list is enough, since endChunk seeks past all of its content.
ZEVO_RESULT ReadStream::skipListChunk(uint32_t listType)
{
    Chunk list;
    ZEVO_CHECK_RESULT(beginListChunk(&list, listType));
    ZEVO_CHECK_RESULT(endChunk(&list));
    return ZEVO_OK;
}

// A size of 0 means the element carries its own 16-bit size in front; any other size is taken as
// given and nothing is read for it. With a prefix of 12 at position 100, the data runs from 102 to
// 114 and the limit becomes 114.
ZEVO_RESULT ReadStream::beginElement(uint32_t size)
{
    if (!ZEVO_ASSERT(mElemStart == 0))
        return ZEVO_ERR_INTERNAL;
    if (!ZEVO_ASSERT(size <= 0xFFFF))
        return ZEVO_ERR_INTERNAL;
    if (size == 0) {
        uint16_t prefix = 0;
        ZEVO_CHECK_RESULT(mReader->readU16(&prefix));
        size = prefix;
    }
    uint64_t start = 0;
    ZEVO_CHECK_RESULT(position(&start));
    // Tested before the element is recorded, so a refused element doesn't count as open.
    if (mReader->mReadLimit != 0 && start + size > mReader->mReadLimit)
        return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
    mElemStart = start;
    mElemSize = size;
    mReader->mReadLimit = start + size;
    return ZEVO_OK;
}

// Moves to the element's end even if the caller read less, so trailing fields it doesn't know are
// skipped. The returned size is what a uniform array passes to beginElement for its later
// elements.
ZEVO_RESULT ReadStream::endElement(uint32_t* size)
{
    if (!ZEVO_ASSERT(mElemStart != 0))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(seekTo(mElemStart + mElemSize));
    mReader->mReadLimit = mCurrentChunk ? mCurrentChunk->dataEnd() : 0;
    if (size)
        *size = mElemSize;
    mElemStart = 0;
    mElemSize = 0;
    return ZEVO_OK;
}

// The lowest bit says whether the elements share one size, the rest is the count: control 7 is 3
// uniform elements, control 6 is 3 prefixed ones.
ZEVO_RESULT ReadStream::readArrayControl(uint32_t* count, bool* uniform)
{
    uint32_t control = 0;
    ZEVO_CHECK_RESULT(serializeX16(&control));
    // A prefixed element needs its two size bytes; a later uniform element at least one byte.
    uint32_t n = control >> 1;
    bool isUniform = (control & 1) != 0;
    if ((uint64_t)n * (isUniform ? 1u : 2u) > mReader->remaining())
        return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
    *count = n;
    *uniform = isUniform;
    return ZEVO_OK;
}

ZEVO_RESULT ReadStream::beginRun(uint32_t* count, uint32_t itemBytes)
{
    // Multiplied in 64 bits: 0x40000000 items of 4 bytes would come to 0 in 32 bits and pass.
    if ((uint64_t)*count * itemBytes > mReader->remaining())
        return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
    return ZEVO_OK;
}

ZEVO_RESULT ReadStream::skipArray()
{
    uint32_t count = 0;
    bool uniform = false;
    ZEVO_CHECK_RESULT(readArrayControl(&count, &uniform));
    uint32_t size = 0;
    for (uint32_t i = 0; i < count; i++) {
        // The first element is read with its prefix in either case; in a uniform array the later
        // ones reuse the size it returned.
        ZEVO_CHECK_RESULT(beginElement(uniform ? size : 0));
        ZEVO_CHECK_RESULT(endElement(&size));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ReadStream::serializeBytes(void* data, uint32_t count)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mReader->read(data, count));
}

ZEVO_RESULT ReadStream::serializeBool(bool* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mReader->readBool(value));
}

ZEVO_RESULT ReadStream::serializeFloat(float* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    ZEVO_CHECK_RESULT(mReader->readFloat(value));
    // Banks hold finite values only: a NaN or an infinity is a damaged word, which would reach the runtime's
    // clocks and positions as a conversion with no defined result.
    if (!std::isfinite(*value))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    return ZEVO_OK;
}

ZEVO_RESULT ReadStream::serializeGuid(ZEVO_GUID* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mReader->readGuid(value));
}

ZEVO_RESULT ReadStream::serializeX16(uint32_t* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mReader->readX16(value));
}

ZEVO_RESULT ReadStream::serializeQuantization(Quantization* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mReader->readQuantization(value));
}

ZEVO_RESULT ReadStream::serializeVersionPair(VersionPair* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mReader->readVersionPair(value));
}

ZEVO_RESULT ReadStream::serializeString(RuntimeString* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mReader->readString(value));
}

ZEVO_RESULT ReadStream::serializeString(RuntimeString* value, int version)
{
    // An older file has no such string: nothing is read and the caller's value stays as it was.
    if (mFileVersion < version)
        return ZEVO_OK;
    return serializeString(value);
}

ZEVO_RESULT ReadStream::serializeChannelLayout(int32_t* speakerMode)
{
    uint32_t stored = 0;
    ZEVO_CHECK_RESULT(serializeU32(&stored));
    if (mFileVersion >= CHANNEL_LAYOUT_VERSION) {
        *speakerMode = (int32_t)stored;
        return ZEVO_OK;
    }
    // Older files hold a small code instead of a speaker mode. An unknown code is logged and read
    // as the default mode, so it doesn't stop the load.
    switch (stored) {
    case 0: *speakerMode = ZEVO_SPEAKERMODE_MONO; break;
    case 1: *speakerMode = ZEVO_SPEAKERMODE_STEREO; break;
    case 2: *speakerMode = ZEVO_SPEAKERMODE_DEFAULT; break;
    default:
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "serializeChannelLayout",
                 "Invalid channel format (%d), treating as surround.\n", (int)stored);
        *speakerMode = ZEVO_SPEAKERMODE_DEFAULT;
        break;
    }
    return ZEVO_OK;
}

// Writing -------------------------------------------------------------------------------------------------

ZEVO_RESULT WriteStream::checkAtomic()
{
    // Containers hold child chunks, so a loose value written straight into one would later be read
    // as a chunk header.
    if (!ZEVO_ASSERT(mCurrentChunk && mCurrentChunk->mType == ChunkType_Atomic))
        return ZEVO_ERR_INTERNAL;
    return ZEVO_OK;
}

// Leaves the RIFF chunk open and current, ready for child chunks; close writes its final size.
ZEVO_RESULT WriteStream::open(uint32_t formType, int fileVersion)
{
    int compat = 0;
    // Checked before anything is written, so a refused version leaves the output untouched.
    ZEVO_CHECK_RESULT(getCompatVersion(fileVersion, &compat));
    ZEVO_CHECK_RESULT(enterChunk(&mRiffChunk, ChunkType_Riff, ID_RIFF, formType));
    mFileVersion = fileVersion;
    mCompatVersion = compat;
    Chunk fmt;
    ZEVO_CHECK_RESULT(beginAtomicChunk(&fmt, ID_FMT));
    VersionPair versions;
    versions.fileVersion = mFileVersion;
    versions.compatVersion = mCompatVersion;
    ZEVO_CHECK_RESULT(serializeVersionPair(&versions));
    ZEVO_CHECK_RESULT(leaveChunk(&fmt));
    return ZEVO_OK;
}

// Does nothing when no chunk is open. Otherwise the inner chunks must have been ended already, as
// leaveChunk accepts only the current one.
ZEVO_RESULT WriteStream::close()
{
    if (!mCurrentChunk)
        return ZEVO_OK;
    return ZEVO_TRACE(leaveChunk(&mRiffChunk));
}

ZEVO_RESULT WriteStream::enterChunk(Chunk* chunk, ChunkType type, uint32_t id, uint32_t listType)
{
    if (mCurrentChunk && !ZEVO_ASSERT(mCurrentChunk->mType != ChunkType_Atomic))
        return ZEVO_ERR_INTERNAL;
    chunk->mType = type;
    chunk->mID = id;
    chunk->mSize = 0;
    uint32_t zero = 0;
    ZEVO_CHECK_RESULT(mOutput->write(&id, 4));
    // Holds the place of the size, which is known only when leaveChunk runs.
    ZEVO_CHECK_RESULT(mOutput->write(&zero, 4));
    unsigned int start = 0;
    ZEVO_CHECK_RESULT(mOutput->tell(&start));
    chunk->mDataStart = start;
    // The type is written after the data start is taken, so it counts towards the size, as
    // readChunkHeader expects.
    if (type != ChunkType_Atomic) {
        ZEVO_CHECK_RESULT(mOutput->write(&listType, 4));
        chunk->mID = listType;
    }
    // Linked only after every write has succeeded, so a failed header doesn't become the current
    // chunk.
    chunk->mParent = mCurrentChunk;
    mCurrentChunk = chunk;
    return ZEVO_OK;
}

// Patches the size into the four bytes before the data, then returns to the end. With data from 20
// to 25, size 5 goes to position 16 and a pad byte to 25, so the next chunk starts at 26.
ZEVO_RESULT WriteStream::leaveChunk(Chunk* chunk)
{
    if (!ZEVO_ASSERT(chunk == mCurrentChunk))
        return ZEVO_ERR_INTERNAL;
    unsigned int end = 0;
    ZEVO_CHECK_RESULT(mOutput->tell(&end));
    uint32_t size = (uint32_t)(end - chunk->mDataStart);
    chunk->mSize = size;
    ZEVO_CHECK_RESULT(mOutput->seek((unsigned int)chunk->mDataStart - 4, 0));
    ZEVO_CHECK_RESULT(mOutput->write(&size, 4));
    ZEVO_CHECK_RESULT(mOutput->seek(end, 0));
    // The pad byte comes after the size is fixed and isn't counted in it, but the parent's size
    // does include it.
    if (size & 1) {
        uint8_t pad = 0;
        ZEVO_CHECK_RESULT(mOutput->write(&pad, 1));
    }
    mCurrentChunk = chunk->mParent;
    return ZEVO_OK;
}

ZEVO_RESULT WriteStream::writeListCount(int32_t count)
{
    Chunk lcnt;
    ZEVO_CHECK_RESULT(beginAtomicChunk(&lcnt, ID_LCNT));
    ZEVO_CHECK_RESULT(serializeInt(&count));
    ZEVO_CHECK_RESULT(leaveChunk(&lcnt));
    return ZEVO_OK;
}

// Writes a list whose data is just its four-byte type, so its size is 4.
ZEVO_RESULT WriteStream::writeEmptyListChunk(uint32_t listType)
{
    Chunk list;
    ZEVO_CHECK_RESULT(beginListChunk(&list, listType));
    ZEVO_CHECK_RESULT(leaveChunk(&list));
    return ZEVO_OK;
}

// With size 0 a two-byte placeholder is written for endElement to fill in. A given size writes
// nothing; it is a promise that endElement checks.
ZEVO_RESULT WriteStream::beginElement(uint32_t size)
{
    if (!ZEVO_ASSERT(mElemStart == 0))
        return ZEVO_ERR_INTERNAL;
    if (!ZEVO_ASSERT(size <= 0xFFFF))
        return ZEVO_ERR_INTERNAL;
    if (size == 0) {
        uint16_t placeholder = 0;
        ZEVO_CHECK_RESULT(serializeU16(&placeholder));
    }
    unsigned int start = 0;
    // Taken after the placeholder, so the prefix doesn't count itself and lies two bytes before
    // this position.
    ZEVO_CHECK_RESULT(mOutput->tell(&start));
    mElemSize = size;
    mElemStart = start;
    return ZEVO_OK;
}

ZEVO_RESULT WriteStream::endElement(uint32_t* size)
{
    if (!ZEVO_ASSERT(mElemStart != 0))
        return ZEVO_ERR_INTERNAL;
    unsigned int end = 0;
    ZEVO_CHECK_RESULT(mOutput->tell(&end));
    uint64_t dataSize = end - mElemStart;
    // The prefix has 16 bits, so a longer element is refused before a truncated size could be
    // written.
    if (!ZEVO_ASSERT(dataSize <= 0xFFFF))
        return ZEVO_ERR_INTERNAL;
    // A prefixed element from 102 to 114 gets 12 written at 100. The seek back to the end matters,
    // as the next write would otherwise overwrite the element's data.
    if (mElemSize == 0) {
        uint16_t prefix = (uint16_t)dataSize;
        ZEVO_CHECK_RESULT(mOutput->seek((unsigned int)mElemStart - 2, 0));
        ZEVO_CHECK_RESULT(mOutput->write(&prefix, 2));
        ZEVO_CHECK_RESULT(mOutput->seek(end, 0));
    } else if (!ZEVO_ASSERT(mElemSize == dataSize)) {
        return ZEVO_ERR_INTERNAL;
    }
    if (size)
        *size = (uint32_t)dataSize;
    mElemStart = 0;
    mElemSize = 0;
    return ZEVO_OK;
}

ZEVO_RESULT WriteStream::writeEmptyArray()
{
    // Zero is a count of 0 with the uniform bit clear, in the layout readArrayControl takes apart.
    uint16_t control = 0;
    return serializeU16(&control);
}

ZEVO_RESULT WriteStream::serializeBytes(const void* data, uint32_t count)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mOutput->write(data, count));
}

ZEVO_RESULT WriteStream::serializeBool(const bool* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mOutput->writeBool(*value));
}

ZEVO_RESULT WriteStream::serializeGuid(const ZEVO_GUID* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mOutput->writeGuid(*value));
}

ZEVO_RESULT WriteStream::serializeX16(const uint32_t* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mOutput->writeX16(*value));
}

ZEVO_RESULT WriteStream::serializeQuantization(const Quantization* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mOutput->writeQuantization(*value));
}

ZEVO_RESULT WriteStream::serializeVersionPair(const VersionPair* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mOutput->writeVersionPair(*value));
}

ZEVO_RESULT WriteStream::serializeString(const RuntimeString* value)
{
    ZEVO_CHECK_RESULT(checkAtomic());
    return ZEVO_TRACE(mOutput->writeString(*value));
}

ZEVO_RESULT WriteStream::serializeString(const RuntimeString* value, int version)
{
    // Must be given the same version as the matching read: the string is left out of older files,
    // and nothing marks its absence.
    if (mFileVersion < version)
        return ZEVO_OK;
    return serializeString(value);
}

// From version 59 on the mode is stored unchanged. For older versions it becomes the code that the
// reader maps back, so stereo is stored as 1.
ZEVO_RESULT WriteStream::serializeChannelLayout(const int32_t* speakerMode)
{
    uint32_t stored = (uint32_t)*speakerMode;
    if (mFileVersion < CHANNEL_LAYOUT_VERSION) {
        switch (*speakerMode) {
        case ZEVO_SPEAKERMODE_DEFAULT: stored = 2; break;
        case ZEVO_SPEAKERMODE_MONO: stored = 0; break;
        case ZEVO_SPEAKERMODE_STEREO: stored = 1; break;
        default:
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "serializeChannelLayout",
                     "Treating channel layout (%d) as surround.\n", (int)*speakerMode);
            // The old codes have no value for other modes, so the original one is lost: such a
            // layout reads back as the default mode.
            stored = 2;
            break;
        }
    }
    return serializeU32(&stored);
}

} // namespace RIFF
} // namespace Zevo
