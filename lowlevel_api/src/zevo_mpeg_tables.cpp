/*
 * Holds the decoder's constant tables and computes the derived ones in a single pass.
 * mpegBuildTables runs build() once, and that fills the static sTables with cosines, windows,
 * dequantisation factors and Huffman lookup tables. mpegTables() then hands that object out
 * without locking, so the build has to finish before the first decode. The layer II allocation
 * tables live apart from it, in a local static of mpegLayer2Table, which the same start-up call
 * touches so that they exist early too.
 */
#include "zevo_mpeg_tables.h"

#include <math.h>
#include <mutex>
#include <string.h>

namespace Zevo {

// Columns 0 and 15 hold 0 because those index values name no fixed bitrate, so a reader has to
// treat 0 specially before it computes a frame size. Example: [0][1][9] is MPEG-1 layer III index
// 9, 128 kbit/s.
const uint16_t kMpegBitrates[2][2][16] = {
    { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 } },
    { { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 } },
};

const int kMpegSampleRates[9] = { 44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000 };

// A grouped class packs three samples into one code, which is why its bit count covers all three:
// 3 levels give 27 combinations in 5 bits, 5 give 125 in 7, and 9 give 729 in 10. The other
// classes spend their bits on each sample.
const MpegLayer2Class kMpegLayer2Classes[17] = {
    { 3, 5, 1 },
    { 5, 7, 1 },
    { 7, 3, 0 },
    { 9, 10, 1 },
    { 15, 4, 0 },
    { 31, 5, 0 },
    { 63, 6, 0 },
    { 127, 7, 0 },
    { 255, 8, 0 },
    { 511, 9, 0 },
    { 1023, 10, 0 },
    { 2047, 11, 0 },
    { 4095, 12, 0 },
    { 8191, 13, 0 },
    { 16383, 14, 0 },
    { 32767, 15, 0 },
    { 65535, 16, 0 },
};

const MpegBands kMpegBands[9] = {
    { { 0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576 },
        { 0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192 } },
    { { 0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576 },
        { 0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192 } },
    { { 0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576 },
        { 0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192 } },
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
        { 0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192 } },
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576 },
        { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192 } },
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
        { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192 } },
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
        { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192 } },
    { { 0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576 },
        { 0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192 } },
    { { 0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574,
          576 },
        { 0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192 } },
};

// Amounts added to the long-block scale factors when a granule sets its preflag; they grow toward
// the high bands.
const uint8_t kMpegPretab[22] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0 };

namespace {

// MPEG-2 scale-factor band counts: [table][block kind: long, short, mixed][part].
const uint8_t kLsfBandCounts[6][3][4] = {
    { { 6, 5, 5, 5 }, { 9, 9, 9, 9 }, { 6, 9, 9, 9 } },
    { { 6, 5, 7, 3 }, { 9, 9, 12, 6 }, { 6, 9, 12, 6 } },
    { { 11, 10, 0, 0 }, { 18, 18, 0, 0 }, { 15, 18, 0, 0 } },
    { { 7, 7, 7, 0 }, { 12, 12, 12, 0 }, { 6, 15, 12, 0 } },
    { { 6, 6, 6, 3 }, { 12, 9, 9, 6 }, { 6, 12, 9, 6 } },
    { { 8, 8, 5, 0 }, { 15, 12, 9, 0 }, { 6, 18, 9, 0 } },
};

// Layer II allocation tables: runs of subbands sharing an allocation field width and class list.
struct Layer2Run
{
    // Number of consecutive subbands that share this row.
    int count;
    int nbal;
    uint8_t classes[16]; // class index + 1; 0 = nothing allocated
};
// The run counts add up to the table's subband limit, here 3 + 8 + 12 + 4 = 27. A field of nbal
// bits can select only the first 2^nbal classes; the rest of the 16 bytes are zero.
const Layer2Run kRunA[] = {
    { 3, 4, { 0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 } },
    { 8, 4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17 } },
    { 12, 3, { 0, 1, 2, 3, 4, 5, 6, 17 } },
    { 4, 2, { 0, 1, 2, 17 } },
};
const Layer2Run kRunB[] = {
    { 3, 4, { 0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 } },
    { 8, 4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17 } },
    { 12, 3, { 0, 1, 2, 3, 4, 5, 6, 17 } },
    { 7, 2, { 0, 1, 2, 17 } },
};
const Layer2Run kRunC[] = {
    { 2, 4, { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
    { 6, 3, { 0, 1, 2, 4, 5, 6, 7, 8 } },
};
const Layer2Run kRunD[] = {
    { 2, 4, { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
    { 10, 3, { 0, 1, 2, 4, 5, 6, 7, 8 } },
};
const Layer2Run kRunE[] = {
    { 4, 4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
    { 7, 3, { 0, 1, 2, 4, 5, 6, 7, 8 } },
    { 19, 2, { 0, 1, 2, 4 } },
};

// Expands runs into one row per subband, so the decoder can index by subband directly. The counts
// of the runs must not add up to more than 32, the size of the arrays.
MpegLayer2Table makeLayer2(const Layer2Run* runs, int n)
{
    MpegLayer2Table t;
    // Subbands above the limit keep a field width of 0 and no classes.
    memset(&t, 0, sizeof(t));
    int sb = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < runs[r].count; ++i, ++sb) {
            t.nbal[sb] = (uint8_t)runs[r].nbal;
            memcpy(t.classes[sb], runs[r].classes, 16);
        }
    t.subbands = sb;
    return t;
}

// Written only by build(). Being static it starts as zeros, which the padding columns of dct4 rely
// on.
MpegTables sTables;
std::once_flag sOnce;

// Builds a two-level decoding table for one code table; returns false if it does not fit.
bool buildHuffman(MpegTables& t, int index)
{
    // A lookup takes the first-level bits, reads an entry, and follows it to a sub-table if the
    // link bit is set. All code tables are packed one after another into t.huff, with huffUsed as
    // the running end, so each call depends on the ones before it.
    const MpegHuffmanSource& src = kMpegHuffmanSources[index];
    t.huffOffset[index] = t.huffUsed;
    if (!src.codes) {
        t.firstBits[index] = 0;
        return true;
    }
    const int values = index >= 32 ? 16 : src.size * src.size;
    // Entries hold x << 4 | y for big-value tables and the 4-bit value of count1 tables.
    auto packed
        = [&](int v) { return index >= 32 ? (uint32_t)v : (uint32_t)((v / src.size) << 4 | (v % src.size)); };
    int maxLength = 0;
    for (int v = 0; v < values; ++v)
        maxLength = src.lengths[v] > maxLength ? src.lengths[v] : maxLength;
    // The first level is capped at 8 bits, 256 slots. A table whose longest code has 5 bits gets
    // just 32 slots and no sub-tables.
    const int first = maxLength < 8 ? maxLength : 8;
    t.firstBits[index] = (uint8_t)first;
    const uint32_t base = t.huffUsed;
    if (base + (1u << first) > sizeof(t.huff) / sizeof(t.huff[0]))
        return false;
    t.huffUsed += 1u << first;
    // A slot that no code reaches stays 0, so its length field reads 0, which no real code has.
    for (uint32_t i = 0; i < (1u << first); ++i)
        t.huff[base + i] = 0;
    // Short codes fill every first-level slot they prefix.
    for (int v = 0; v < values; ++v) {
        const int len = src.lengths[v];
        if (len > first)
            continue;
        // The code is shifted to the top of the index and the free low bits are enumerated. With
        // first = 8, the 3-bit code 101 starts at 5 << 5 = 160 and fills 32 slots, 160 to 191.
        const uint32_t start = (uint32_t)src.codes[v] << (first - len);
        for (uint32_t k = 0; k < (1u << (first - len)); ++k)
            t.huff[base + start + k] = packed(v) | (uint32_t)len << 8;
    }
    // Long codes get a sub-table per first-level prefix, as wide as the longest code below it.
    for (uint32_t prefix = 0; prefix < (1u << first); ++prefix) {
        int deepest = 0;
        for (int v = 0; v < values; ++v) {
            const int len = src.lengths[v];
            if (len > first && ((uint32_t)src.codes[v] >> (len - first)) == prefix)
                deepest = len - first > deepest ? len - first : deepest;
        }
        if (!deepest)
            continue;
        // Sub-tables are appended after the first level, and the link stores their distance from
        // base, so an entry holds no absolute position.
        const uint32_t sub = t.huffUsed;
        if (sub + (1u << deepest) > sizeof(t.huff) / sizeof(t.huff[0]))
            return false;
        t.huffUsed += 1u << deepest;
        for (uint32_t i = 0; i < (1u << deepest); ++i)
            t.huff[sub + i] = 0;
        t.huff[base + prefix] = kMpegHuffLink | (uint32_t)deepest << 24 | (sub - base);
        for (int v = 0; v < values; ++v) {
            const int len = src.lengths[v];
            if (len <= first || ((uint32_t)src.codes[v] >> (len - first)) != prefix)
                continue;
            const int rest = len - first;
            // Only the bits below the prefix index the sub-table. With 8 first-level bits, an
            // 11-bit code leaves rest = 3; in a sub-table 5 bits deep it fills 1 << 2 = 4 slots.
            // The leaf still stores the full length 11, so the reader can skip the whole code at
            // once.
            const uint32_t low = (uint32_t)src.codes[v] & ((1u << rest) - 1);
            const uint32_t start = low << (deepest - rest);
            for (uint32_t k = 0; k < (1u << (deepest - rest)); ++k)
                t.huff[sub + start + k] = packed(v) | (uint32_t)len << 8;
        }
    }
    return true;
}

void build()
{
    MpegTables& t = sTables;
    const double pi = 3.14159265358979323846;
    float* cosTables[5] = { t.cos64, t.cos32, t.cos16, t.cos8, t.cos4 };
    // Level k serves a transform of 32 >> k points and needs half as many factors. The last level
    // has one: 1 / (2 cos(pi / 4)), about 0.7071.
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < (16 >> k); ++j)
            cosTables[k][j] = (float)(1.0 / (2.0 * cos(pi * (2 * j + 1) / (double)(64 >> k))));

    // The standard's window: the stored coefficients are its magnitudes, mirrored around 256, with the sign
    // of every odd block of 64 changed.
    for (int i = 0; i < 512; ++i) {
        // Index 300 reads coefficient 512 - 300 = 212 and keeps its sign, because 300 lies in
        // block 4. The division turns the stored integers into fractions.
        const double v = kMpegWindowCoefficients[i <= 256 ? i : 512 - i];
        t.window[i] = (float)((((i >> 6) & 1) ? -v : v) / 65536.0);
    }

    // Entry 0 is silence. Entries 3 to 16 are the step 2 / levels of the ungrouped classes from 7
    // levels up; the others are the finished sample values of the grouped classes. The 9-level
    // values of plus and minus 6/9 are missing from the tail because they equal the 2/3 entries 2
    // and 1.
    static const double l2base[27]
        = { 0, -2.0 / 3, 2.0 / 3, 2.0 / 7, 2.0 / 15, 2.0 / 31, 2.0 / 63, 2.0 / 127, 2.0 / 255, 2.0 / 511,
              2.0 / 1023, 2.0 / 2047, 2.0 / 4095, 2.0 / 8191, 2.0 / 16383, 2.0 / 32767, 2.0 / 65535, -4.0 / 5,
              -2.0 / 5, 2.0 / 5, 4.0 / 5, -8.0 / 9, -4.0 / 9, -2.0 / 9, 2.0 / 9, 4.0 / 9, 8.0 / 9 };
    for (int r = 0; r < 27; ++r) {
        // Each scale-factor step divides by the cube root of 2, so j = 0 gives 2, j = 3 gives 1
        // and j = 6 gives 0.5. Index 63 is set to 0 and mutes the samples.
        for (int j = 0; j < 63; ++j)
            t.l2mul[r][j] = (float)(l2base[r] * pow(2.0, (3 - j) / 3.0));
        t.l2mul[r][63] = 0.0f;
    }
    static const uint8_t l3[3] = { 1, 0, 2 };
    static const uint8_t l5[5] = { 17, 18, 0, 19, 20 };
    static const uint8_t l9[9] = { 21, 1, 22, 23, 0, 24, 25, 2, 26 };
    // A grouped code is a base-3 number whose lowest digit is the first sample, and each digit
    // becomes a row of l2mul. Code 5 has the digits 2, 1, 0 and gives rows 2, 0, 1: +2/3, 0, -2/3.
    // The base-5 and base-9 loops below work the same way.
    for (int i = 0; i < 27; ++i) {
        t.group3[i][0] = l3[i % 3];
        t.group3[i][1] = l3[i / 3 % 3];
        t.group3[i][2] = l3[i / 9];
    }
    for (int i = 0; i < 125; ++i) {
        t.group5[i][0] = l5[i % 5];
        t.group5[i][1] = l5[i / 5 % 5];
        t.group5[i][2] = l5[i / 25];
    }
    for (int i = 0; i < 729; ++i) {
        t.group9[i][0] = l9[i % 9];
        t.group9[i][1] = l9[i / 9 % 9];
        t.group9[i][2] = l9[i / 81];
    }

    // The last index, 8206, is 15 plus 8191, the largest value that 13 extra bits can add to an
    // escaped 15.
    for (int n = 0; n < 8207; ++n)
        t.pow43[n] = (float)pow((double)n, 4.0 / 3.0);
    for (int q = -576; q < 64; ++q)
        t.gain[q + 576] = (float)pow(2.0, q / 4.0);
    // Each pair is the cosine and sine of one rotation, so cs * cs + ca * ca = 1 and the alias
    // butterflies keep the energy of the two lines.
    static const double ci[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
    for (int i = 0; i < 8; ++i) {
        const double sq = sqrt(1.0 + ci[i] * ci[i]);
        t.aliasCs[i] = (float)(1.0 / sq);
        t.aliasCa[i] = (float)(ci[i] / sq);
    }
    // The first index is the block type: 0 long, 1 start, 2 short, 3 stop. Start and stop blocks
    // join a long slope to a short one with a flat part of 1 and a run of zeros between. The short
    // window uses 12 entries only.
    for (int i = 0; i < 36; ++i) {
        const double longWin = sin(pi / 36 * (i + 0.5));
        t.imdctWindow[0][i] = (float)longWin;
        t.imdctWindow[1][i] = (float)(i < 18 ? longWin
                : i < 24                     ? 1.0
                : i < 30                     ? sin(pi / 12 * (i - 18 + 0.5))
                                             : 0.0);
        t.imdctWindow[3][i] = (float)(i < 6 ? 0.0
                : i < 12                    ? sin(pi / 12 * (i - 6 + 0.5))
                : i < 18                    ? 1.0
                                            : longWin);
        t.imdctWindow[2][i] = i < 12 ? (float)sin(pi / 12 * (i + 0.5)) : 0.0f;
    }
    for (int k = 0; k < 18; ++k)
        for (int m = 0; m < 18; ++m)
            t.dct4[k][m] = (float)cos(pi / 72 * (2 * m + 1) * (2 * k + 1));
    for (int k = 0; k < 6; ++k)
        for (int n = 0; n < 12; ++n)
            t.imdct12[k][n] = (float)cos(pi / 24 * (2 * n + 1 + 6) * (2 * k + 1));
    for (int p = 0; p < 7; ++p) {
        const double ratio = tan(p * pi / 12);
        t.isRatio[p][0] = (float)(ratio / (1 + ratio));
        t.isRatio[p][1] = (float)(1 / (1 + ratio));
    }
    // The tangent of pi / 2 comes out as a huge finite number in floating point, so position 6 is
    // set to exactly left only. Position 3 has tangent 1 and splits 0.5 to 0.5.
    t.isRatio[6][0] = 1.0f;
    t.isRatio[6][1] = 0.0f;
    for (int scale = 0; scale < 2; ++scale) {
        const double io = scale ? sqrt(0.5) : pow(2.0, -0.25);
        for (int p = 0; p < 32; ++p) {
            // Odd positions weaken the left channel and even ones the right. With scale 1,
            // position 3 gives left 0.5 and right 1, and position 4 gives left 1 and right 0.5.
            t.isLsf[scale][p][0] = (float)(p & 1 ? pow(io, (p + 1) / 2) : 1.0);
            t.isLsf[scale][p][1] = (float)(p & 1 ? 1.0 : pow(io, p / 2));
        }
    }
    t.huffUsed = 0;
    for (int i = 0; i < 34; ++i)
        buildHuffman(t, i);
#if ZEVO_MPEG_AVX
    // Tables may be built from a static constructor, before the processor's features were read.
    __builtin_cpu_init();
    t.avx = __builtin_cpu_supports("avx");
#else
    t.avx = false;
#endif
}

} // namespace

const MpegLayer2Table& mpegLayer2Table(int index)
{
    // A local static is built once even when several threads arrive together. The index is used
    // unchecked and must be 0 to 4.
    static const MpegLayer2Table tables[5] = { makeLayer2(kRunA, 4), makeLayer2(kRunB, 4),
        makeLayer2(kRunC, 2), makeLayer2(kRunD, 2), makeLayer2(kRunE, 3) };
    return tables[index];
}

const uint8_t (*mpegLsfBandCounts())[3][4]
{
    return kLsfBandCounts;
}

void mpegBuildTables()
{
    // A thread that arrives during the build waits here until it is finished. The call below then
    // builds the layer II tables now instead of during the first decode.
    std::call_once(sOnce, build);
    mpegLayer2Table(0);
}

const MpegTables& mpegTables()
{
    return sTables;
}

} // namespace Zevo
