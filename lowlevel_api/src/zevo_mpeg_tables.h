// Tables of the MPEG audio frame decoder: the standards' fixed numbers (zevo_mpeg_tables_data.cpp and
// zevo_mpeg_tables.cpp) and what is derived from them once per process (mpegBuildTables).
#pragma once

#include <stdint.h>

namespace Zevo {

/// One Huffman code table of layer III: code words and lengths in grid order (x = v / size, y = v % size).
struct MpegHuffmanSource
{
    uint8_t size;
    uint8_t linbits;
    const uint16_t* codes;
    const uint8_t* lengths;
};

extern const MpegHuffmanSource kMpegHuffmanSources[34];
extern const int32_t kMpegWindowCoefficients[257];

/// Bitrates in kbit/s by [lower sampling frequency][layer - 2][index].
extern const uint16_t kMpegBitrates[2][2][16];
/// Sampling frequencies by index 0..8 (MPEG-1, MPEG-2, MPEG-2.5).
extern const int kMpegSampleRates[9];

/// A layer II quantisation class: levels, bits per code (per group for grouped classes), grouped or not.
struct MpegLayer2Class
{
    uint16_t levels;
    uint8_t bits;
    uint8_t grouped;
};
extern const MpegLayer2Class kMpegLayer2Classes[17];

/// A layer II allocation table: per subband the allocation field width and the classes of its codes
/// (class - 1; 0 = no samples).
struct MpegLayer2Table
{
    int subbands;
    uint8_t nbal[32];
    uint8_t classes[32][16];
};
const MpegLayer2Table& mpegLayer2Table(int index);

/// Layer III scale-factor band boundaries: 23 long-block lines and 14 short-block lines (per window).
struct MpegBands
{
    uint16_t longs[23];
    uint16_t shorts[14];
};
extern const MpegBands kMpegBands[9];
extern const uint8_t kMpegPretab[22];

/// A decoding table entry: a leaf (bits 0-7: x << 4 | y, or the count1 value; bits 8-15: code length) or a
/// link (this bit, bits 24-30: sub-table bits, bits 0-23: sub-table offset from the table's start).
enum
{
    kMpegHuffLink = 0x80000000u
};

/// Everything computed at start-up.
struct alignas(16) MpegTables
{
    // Synthesis.
    float cos64[16], cos32[8], cos16[4], cos8[2], cos4[1];
    alignas(16) float window[512];
    // Layer II.
    float l2mul[27][64];
    uint8_t group3[27][3], group5[125][3], group9[729][3];
    // Layer III.
    float pow43[8207];
    float gain[640]; ///< 2^(q / 4) for q = -576..63 at index q + 576.
    float aliasCs[8], aliasCa[8];
    float imdctWindow[4][36];
    /// cos(pi / 72 (2m + 1)(2k + 1)): the 18-point DCT-IV inside the 36-point IMDCT (rows padded with zeros to
    /// 20 for four-wide loads).
    alignas(16) float dct4[18][20];
    float imdct12[6][12];
    float isRatio[7][2]; ///< MPEG-1 intensity: left and right factors of position 0..6.
    float isLsf[2][32][2]; ///< MPEG-2 intensity: by compression bit 0 and position.
    // Huffman decoding.
    uint8_t firstBits[34];
    uint32_t huffOffset[34];
    uint32_t huff[24576];
    uint32_t huffUsed;
};

/// MPEG-2 scale-factor band counts: [table 0..5][block kind: long, short, mixed][part].
const uint8_t (*mpegLsfBandCounts())[3][4];

/// Builds the tables once per process; safe to call from several threads at once.
void mpegBuildTables();
/// The built tables (mpegBuildTables must have run).
const MpegTables& mpegTables();

} // namespace Zevo
