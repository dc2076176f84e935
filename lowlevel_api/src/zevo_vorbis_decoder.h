// The engine's Vorbis I decoder for bare audio packets: a setup header unpacked once into one block (shared,
// read-only), and per sound a decoder state that keeps the overlap of the previous block and the pending output.
// Floor type 1, residue types 0-2, mapping type 0, codebooks without lookup or with lookup type 1.
#pragma once

#include "zevo_vorbis_bits.h"

#include <stddef.h>
#include <stdint.h>

namespace Zevo {

/// Bits needed to write x (0 for 0).
inline int vorbisIlog(uint32_t x) noexcept
{
    int n = 0;
    while (x) {
        n++;
        x >>= 1;
    }
    return n;
}

/// The 32-bit bit reversal: a stream-order code word becomes left-aligned.
inline uint32_t vorbisReverse32(uint32_t v) noexcept
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

enum VorbisError
{
    VORBIS_ERR_GENERIC = -1,
    VORBIS_ERR_NO_SETUP = -129,
    VORBIS_ERR_CONSUME = -131,
    VORBIS_ERR_BAD_SETUP = -133,
    VORBIS_ERR_NOT_AUDIO = -135,
    VORBIS_ERR_BAD_PACKET = -136,
};

/// Bump allocator for one unpack: rounds the cursor and the size up, charges both; null when the block is short.
/// Without a block it only counts, so that measuring and unpacking make the same requests.
struct VorbisArena
{
    uint8_t* cursor = nullptr;
    size_t left = 0;
    size_t used = 0;
    bool measuring = false;
    void* take(size_t bytes, size_t align) noexcept;
};

struct VorbisCodebook
{
    float mMinValue = 0, mDeltaValue = 0;
    uint32_t* mCodeList = nullptr;   // left-aligned code words, sorted ascending, all-ones behind the last
    uint8_t* mCodeLengths = nullptr; // per sorted entry
    uint16_t* mFirstTable = nullptr;
    float* mValues = nullptr;        // lookup type 1: mDimensions values per sorted entry
    int16_t* mEntryIndex = nullptr;  // per sorted entry
    int mEntries = 0;
    int mUsedEntries = 0;
    int mDimensions = 0;
    int mMaxLength = 0;
    int mLookupType = 0;
    int mValueBits = 0;
    int mFirstTableBits = 0;

    /// Builds the decode tables from the code word lengths (one per entry, 0 for unused) and the lookup's
    /// multiplicands; 0, or -1 for lengths that do not form a prefix code or a lookup type other than 0 and 1.
    int buildDecodeTables(const int8_t* lengths, int quantvals, const uint16_t* multiplicands,
                          VorbisArena* arena) noexcept;
    /// Sorted index of the next code word, -1 when the packet runs out or the codebook has no entries.
    int decodeSorted(VorbisBitReader* reader) const noexcept;
    /// Entry number of the next code word, -1 on failure.
    int decodeScalar(VorbisBitReader* reader) const noexcept
    {
        int s = decodeSorted(reader);
        return s < 0 ? -1 : mEntryIndex[s];
    }
};

/// Code words of the used entries (lengths above 0), in stream order, entry order; -1 when over- or under-full
/// (a single used entry is accepted).
int makeCodeWords(uint32_t* out, const int8_t* lengths, int entries, int used) noexcept;
/// The greatest v with v^dimensions <= entries.
int lookup1Values(int entries, int dimensions) noexcept;

struct VorbisFloor1
{
    int partitions;
    uint8_t partitionClass[32];
    uint8_t classDimensions[16];
    uint8_t classSubclasses[16];
    uint8_t classMasterBook[16];
    int16_t subclassBooks[16][8];
    int multiplier;
    int rangeBits;
    int values;                 // X list length
    uint16_t x[65 * 4];
    uint8_t sortedOrder[65 * 4];
    uint8_t lowNeighbour[65 * 4];
    uint8_t highNeighbour[65 * 4];
};

struct VorbisResidue
{
    int type, begin, end, partitionSize, classifications, classBook;
    uint8_t cascade[64];
    int16_t books[64][8];
    int passes;
};

struct VorbisMapping
{
    int submaps;
    int couplingSteps;
    uint8_t magnitude[256], angle[256];
    uint8_t mux[256];
    uint8_t submapFloor[16], submapResidue[16];
};

struct VorbisMode
{
    int blockFlag;
    int mapping;
};

struct VorbisSetup
{
    int channels;
    int blockSizes[2];
    int codebookCount, floorCount, residueCount, mappingCount, modeCount;
    VorbisCodebook* codebooks;
    VorbisFloor1* floors;
    VorbisResidue* residues;
    VorbisMapping* mappings;
    VorbisMode* modes;
    int modeBits;
};

/// Setup unpacking after the 7-byte prefix. With a measuring arena nothing is kept and the arena counts the
/// bytes; returns 0, -133 for a malformed or unsupported setup, -1 from a codebook that cannot be built.
int unpackVorbisSetup(VorbisSetup* setup, int channels, VorbisBitReader* reader, VorbisArena* arena) noexcept;
/// Bytes an unpack draws from its arena, or -1 for a malformed setup.
long measureVorbisSetup(int channels, const uint8_t* packet, uint32_t bytes) noexcept;
/// Whether a setup decodes a channel count: mono's uncoupled setup serves any count, a coupled or multi-submap
/// one only the count it was unpacked for.
bool vorbisSetupFitsChannels(const VorbisSetup* setup, int channels) noexcept;
/// Block size of a packet from its first bits: -135 for a packet that is not audio, -136 for a bad mode.
int vorbisPacketBlockSize(const VorbisSetup* setup, VorbisBitReader* reader) noexcept;

struct VorbisDecoder
{
    const VorbisSetup* mSetup = nullptr;
    int mChannels = 0;
    float** mSaved = nullptr;    // per channel: the previous block's right half (long/2)
    float** mPcm = nullptr;      // per channel: the pending output (long/2)
    float** mSpectrum = nullptr; // per channel: n/2 values of the block being decoded
    float* mWork = nullptr;      // long block + FFT work
    uint8_t* mClasses = nullptr; // residue classifications
    int* mFloorY = nullptr;      // per channel: floor points
    bool* mFloorUsed = nullptr;  // per channel: which points draw the curve
    int mReturned = -1;
    int mAvailable = 0;
    int mPrevFlag = 0, mCurFlag = 0;

    /// Bytes of decoder memory for channels and a largest long block.
    static size_t memoryNeeded(int channels, int longBlock) noexcept;
    /// Lays the decoder out in memory (16-byte aligned, memoryNeeded bytes) for a setup; clears the buffers.
    int layout(const VorbisSetup* setup, int channels, void* memory) noexcept;
    /// No pending samples; the next packet yields none. -1 without setup.
    int restart() noexcept;
    /// Decodes one audio packet; with full false only its mode and window flags. 0, -135 or -136.
    int decodePacket(VorbisBitReader* reader, bool full) noexcept;
    /// Samples available (null output), or writes min(count, available) interleaved PCM16 frames.
    int pcmOut(int16_t* out, int count) const noexcept;
    int pcmConsume(int count) noexcept;
    int pending() const noexcept { return mReturned < 0 ? 0 : mAvailable - mReturned; }
};

/// The inverse MDCT of n = 2^k (64..8192) values: n/2 spectrum values in, n samples out. `work` holds n floats.
void vorbisInverseMdct(const float* spectrum, float* out, int n, float* work) noexcept;

} // namespace Zevo
