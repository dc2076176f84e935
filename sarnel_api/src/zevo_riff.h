// RIFF chunk records, chunk ids and the table of file versions a writer produces with their compatibility versions.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {
namespace RIFF {

/// The newest version written, and the newest compatibility version read.
const int CURRENT_FILEVERSION = 88;
/// The oldest file version read or written.
const int OLDEST_FILEVERSION = 44;

/// A four-character id as it lies in the file: first character in the lowest byte.
constexpr uint32_t fourCC(const char (&s)[5])
{
    return (uint32_t)(uint8_t)s[0] | ((uint32_t)(uint8_t)s[1] << 8) | ((uint32_t)(uint8_t)s[2] << 16) |
           ((uint32_t)(uint8_t)s[3] << 24);
}

enum ChunkType
{
    ChunkType_Atomic = 0,
    ChunkType_List = 1,
    ChunkType_Riff = 2,
};

/// One open chunk; owned by the caller until the chunk is ended.
struct Chunk
{
    uint32_t mID = 0;   // the chunk id, or the form or list type of a RIFF or LIST chunk
    uint32_t mSize = 0; // data bytes after the size field, pad byte excluded
    uint64_t mDataStart = 0;
    Chunk* mParent = nullptr;
    ChunkType mType = ChunkType_Atomic;

    uint64_t dataEnd() const { return mDataStart + mSize; }
    /// Where the next sibling starts.
    uint64_t chunkEnd() const { return mDataStart + ((mSize + 1ull) & ~1ull); }
};

/// The compatibility version written with `fileVersion`; 28 for a version outside 44..88.
ZEVO_RESULT getCompatVersion(int fileVersion, int* compatVersion);

} // namespace RIFF
} // namespace Zevo
