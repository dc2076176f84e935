// Layer III: side information, bit reservoir, scale factors, Huffman decoding, requantisation, stereo
// processing, reordering, anti-aliasing and the hybrid filterbank, then the synthesis.
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zevo {

namespace {

// The side information of one channel in one granule of 576 lines. readSideInfo fills it and the
// decoding steps only read it. Short blocks are recognised by windowSwitching together with
// blockType == 2, and mixed then means that the lowest lines are still long.
struct Granule
{
    // Length in bits of the scale factors plus the Huffman data. mpegDecodeLayer3 adds it to the
    // current position to find where this channel's part ends.
    int part23;
    // Counted in pairs, so the area coded with the pair tables covers bigValues * 2 lines.
    int bigValues;
    int globalGain;
    int sfCompress;
    int windowSwitching;
    int blockType;
    int mixed;
    int tableSelect[3];
    int subblockGain[3];
    int region1Start;
    int region2Start;
    // Stays 0 here for MPEG-2 streams, where readScaleFactorsMpeg2 derives the flag from
    // sfCompress instead.
    int preflag;
    int sfScale;
    int count1Table;
};

struct SideInfo
{
    // How many bytes before this frame's own main data its first granule begins; 0 means the frame
    // needs no earlier bytes.
    int mainDataBegin;
    // Per channel and band group: nonzero makes granule 1 keep the scale factors of granule 0.
    // MPEG-2 streams do not send it.
    int scfsi[2][4];
    Granule gr[2][2];
};

// Scale factors of one channel. In MPEG-1 the object must live through both granules of a frame,
// because granule 1 may reuse what granule 0 left in it. For the right channel the same numbers
// serve as intensity positions.
struct ScaleFactors
{
    uint8_t l[22];
    uint8_t s[13][3];
    uint8_t lMax[22]; ///< MPEG-2 intensity: the illegal position of each band.
    uint8_t sMax[13];
};

// Reads the fields strictly in bitstream order, so no read may be moved or dropped. MPEG-1 stereo,
// for example, takes 9 + 3 + 8 + 4 * 59 = 256 bits, the 32 bytes that mpegDecodeLayer3 reserves.
// Returns -1 on values that cannot be decoded. The caller must zero `si` first, since scfsi is not
// written for MPEG-2.
int readSideInfo(const MPEGFrameHeader& h, MpegBits& bits, SideInfo& si)
{
    const int channels = h.channels;
    const int granules = h.lsf ? 1 : 2;
    const MpegBands& bands = kMpegBands[h.rateIndex];
    if (h.lsf) {
        si.mainDataBegin = (int)bits.get(8);
        bits.get(channels == 1 ? 1 : 2);
    } else {
        si.mainDataBegin = (int)bits.get(9);
        bits.get(channels == 1 ? 5 : 3);
        for (int ch = 0; ch < channels; ++ch)
            for (int b = 0; b < 4; ++b)
                si.scfsi[ch][b] = (int)bits.get(1);
    }
    for (int g = 0; g < granules; ++g)
        for (int ch = 0; ch < channels; ++ch) {
            Granule& gr = si.gr[g][ch];
            gr.part23 = (int)bits.get(12);
            gr.bigValues = (int)bits.get(9);
            // 288 pairs are the whole 576 lines; a larger count would make decodeHuffman write
            // past its line array.
            if (gr.bigValues > 288)
                return -1;
            gr.globalGain = (int)bits.get(8);
            gr.sfCompress = (int)bits.get(h.lsf ? 9 : 4);
            gr.windowSwitching = (int)bits.get(1);
            // Both branches consume 22 bits, so the fields after them sit at the same place either
            // way.
            if (gr.windowSwitching) {
                gr.blockType = (int)bits.get(2);
                gr.mixed = (int)bits.get(1);
                gr.tableSelect[0] = (int)bits.get(5);
                gr.tableSelect[1] = (int)bits.get(5);
                // Only two table numbers are sent in this branch. Region 2 starts at 576 below and
                // is therefore empty, so its table is not used.
                gr.tableSelect[2] = 0;
                for (int w = 0; w < 3; ++w)
                    gr.subblockGain[w] = (int)bits.get(3);
                // Type 0 is the normal window, which is expressed by windowSwitching being 0;
                // together with the switch it is rejected.
                if (gr.blockType == 0)
                    return -1;
                // Region 1 starts after 8 long bands, or after 3 short bands (times three windows) for short
                // blocks: line 36 except at 8000 Hz, where it is 108 and 72.
                if (!h.lsf)
                    gr.region1Start = 36;
                else if (gr.blockType == 2)
                    gr.region1Start = 3 * bands.shorts[3];
                else
                    gr.region1Start = bands.longs[8];
                gr.region2Start = 576;
            } else {
                gr.blockType = 0;
                gr.mixed = 0;
                for (int r = 0; r < 3; ++r)
                    gr.tableSelect[r] = (int)bits.get(5);
                gr.subblockGain[0] = gr.subblockGain[1] = gr.subblockGain[2] = 0;
                const int r0 = (int)bits.get(4);
                const int r1 = (int)bits.get(3);
                gr.region1Start = bands.longs[r0 + 1];
                // r0 + r1 + 2 can reach 15 + 7 + 2 = 24, but the last band edge is entry 22, so
                // larger sums mean that region 2 is empty.
                gr.region2Start = r0 + r1 + 2 > 22 ? 576 : bands.longs[r0 + r1 + 2];
            }
            gr.preflag = h.lsf ? 0 : (int)bits.get(1);
            gr.sfScale = (int)bits.get(1);
            gr.count1Table = (int)bits.get(1);
        }
    return 0;
}

// Reads MPEG-1 scale factors with two bit widths, the first for the lower bands and the second for
// the upper ones. sfCompress 11 selects { 3, 1 }: without reuse a long block then takes 11 * 3 +
// 10 * 1 = 43 bits.
void readScaleFactorsMpeg1(MpegBits& bits, const Granule& gr, const int* scfsi, int granule, ScaleFactors& sf)
{
    static const uint8_t slen[16][2] = { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 3, 0 }, { 1, 1 }, { 1, 2 },
        { 1, 3 }, { 2, 1 }, { 2, 2 }, { 2, 3 }, { 3, 1 }, { 3, 2 }, { 3, 3 }, { 4, 2 }, { 4, 3 } };
    const int s1 = slen[gr.sfCompress][0], s2 = slen[gr.sfCompress][1];
    if (gr.windowSwitching && gr.blockType == 2) {
        int sfb = 0;
        // A mixed block has 8 long bands for its lowest 36 lines; short bands 0 to 2 would cover
        // the same lines, so the short ones start at 3.
        if (gr.mixed) {
            for (; sfb < 8; ++sfb)
                sf.l[sfb] = (uint8_t)bits.get(s1);
            sfb = 3;
        }
        for (; sfb < 6; ++sfb)
            for (int w = 0; w < 3; ++w)
                sf.s[sfb][w] = (uint8_t)bits.get(s1);
        for (; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w)
                sf.s[sfb][w] = (uint8_t)bits.get(s2);
        // The top band has no transmitted factor, but requantise reads its entry, so it must be 0.
        // The same holds for long band 21 below.
        sf.s[12][0] = sf.s[12][1] = sf.s[12][2] = 0;
    } else {
        static const int groups[5] = { 0, 6, 11, 16, 21 };
        for (int g = 0; g < 4; ++g) {
            // Skipping the group consumes no bits and leaves the values of granule 0 in `sf`.
            if (granule == 1 && scfsi[g])
                continue;
            for (int sfb = groups[g]; sfb < groups[g + 1]; ++sfb)
                sf.l[sfb] = (uint8_t)bits.get(g < 2 ? s1 : s2);
        }
        sf.l[21] = 0;
    }
}

// Derives four bit widths and a band partition from the range sfCompress falls in, reads all
// values into a flat list, then deals them out to long or short bands. Nothing carries over from
// an earlier call, as the arrays are cleared before they are filled. `intensityRight` selects the
// other set of ranges, used when the values are intensity positions.
void readScaleFactorsMpeg2(
    MpegBits& bits, const Granule& gr, bool intensityRight, ScaleFactors& sf, int* preflag)
{
    int slen[4] = { 0, 0, 0, 0 };
    int table;
    int sfc = gr.sfCompress;
    *preflag = 0;
    if (!intensityRight) {
        if (sfc < 400) {
            // With sfCompress 300, 300 >> 4 is 18 and 300 & 15 is 12, which gives the widths 3, 3,
            // 3 and 0.
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            table = 1;
        } else {
            // The remainder is 0 to 11: 507 leaves 7, hence widths 2 and 1. The last two parts
            // keep width 0, so their values are 0. This range alone turns the preflag on.
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            table = 2;
            *preflag = 1;
        }
    } else {
        // The lowest bit is not part of the widths; intensityBand uses it to choose between two
        // ratio tables.
        int isc = sfc >> 1;
        if (isc < 180) {
            slen[0] = isc / 36;
            slen[1] = (isc % 36) / 6;
            slen[2] = (isc % 36) % 6;
            table = 3;
        } else if (isc < 244) {
            isc -= 180;
            slen[0] = (isc % 64) >> 4;
            slen[1] = (isc % 16) >> 2;
            slen[2] = isc % 4;
            table = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3;
            slen[1] = isc % 3;
            table = 5;
        }
    }
    // Column of the partition table: 0 for long, 1 for short, 2 for mixed blocks.
    const int kind = gr.windowSwitching && gr.blockType == 2 ? (gr.mixed ? 2 : 1) : 0;
    const uint8_t* counts = mpegLsfBandCounts()[table][kind];
    // Long blocks need 21 entries, short ones 12 * 3 = 36 and mixed ones 6 + 9 * 3 = 33, so 40
    // holds every case.
    uint8_t values[40], maxima[40];
    int n = 0;
    for (int part = 0; part < 4; ++part)
        for (int i = 0; i < counts[part] && n < 40; ++i, ++n) {
            values[n] = (uint8_t)bits.get(slen[part]);
            // The largest value a width can express marks "no intensity": 7 for 3 bits. For width
            // 0 it is 0, so a band without transmitted bits is not intensity coded.
            maxima[n] = (uint8_t)((1 << slen[part]) - 1);
        }
    for (; n < 40; ++n)
        values[n] = maxima[n] = 0;
    memset(sf.l, 0, sizeof(sf.l));
    memset(sf.s, 0, sizeof(sf.s));
    memset(sf.lMax, 0, sizeof(sf.lMax));
    memset(sf.sMax, 0, sizeof(sf.sMax));
    int k = 0;
    if (kind == 0) {
        for (int sfb = 0; sfb < 21; ++sfb, ++k) {
            sf.l[sfb] = values[k];
            sf.lMax[sfb] = maxima[k];
        }
    } else {
        int sfb = 0;
        // Mixed blocks carry 6 long bands here, against 8 in MPEG-1, and again continue with short
        // band 3.
        if (kind == 2) {
            for (; sfb < 6; ++sfb, ++k) {
                sf.l[sfb] = values[k];
                sf.lMax[sfb] = maxima[k];
            }
            sfb = 3;
        }
        for (; sfb < 12; ++sfb) {
            for (int w = 0; w < 3; ++w, ++k)
                sf.s[sfb][w] = values[k];
            // `k` already points past the band's three windows, so k - 1 is the third one; its
            // maximum stands for the whole band.
            sf.sMax[sfb] = maxima[k - 1];
        }
    }
}

// The decoding table entry of the code word at the top of `v` (MSB first).
inline uint32_t lookUpCode(const uint32_t* lut, int first, uint64_t v)
{
    // The first `first` bits index the table directly, which settles short codes in one access.
    uint32_t e = lut[v >> (64 - first)];
    if (e & kMpegHuffLink) {
        // A link entry holds the index width of a second table in bits 24 to 30 and its offset in
        // the low 24 bits. The bits already used are shifted out before indexing it. Since callers
        // shift their own `v` by the length in the final entry, that length has to count the whole
        // code word, not just the second step.
        const int deeper = (int)((e >> 24) & 0x7F);
        e = lut[(e & 0xFFFFFF) + ((v << first) >> (64 - deeper))];
    }
    return e;
}

// A value with the sign bit at the top of `v`, which only a value other than 0 has; without branching, since
// signs are as good as random.
inline int signedValue(int value, uint64_t& v, uint32_t& used)
{
    const uint32_t nonzero = value != 0;
    const int negative = (int)(v >> 63) & (int)nonzero;
    v <<= nonzero;
    used += nonzero;
    // With negative == 1 this is two's complement negation: 5 ^ -1 is -6, plus 1 is -5. With 0 the
    // value passes unchanged.
    return (value ^ -negative) + negative;
}

// Huffman-decodes one granule and channel into quantised values; returns the count of decoded lines or -1.
// Each pair or quadruple is read from one 57-bit look-ahead: at most 19 code bits, two 13-bit escapes and two
// signs.
int decodeHuffman(const MpegTables& t, MpegBits& bits, const Granule& gr, uint32_t end, int* is)
{
    // The big-value area is split into up to three regions with a table each. Regions are cut at
    // bigEnd, so those beyond it become empty and their tables are not examined.
    const int bigEnd = gr.bigValues * 2;
    int i = 0;
    for (int region = 0; region < 3; ++region) {
        int regionEnd = region == 0 ? gr.region1Start : region == 1 ? gr.region2Start : 576;
        if (regionEnd > bigEnd)
            regionEnd = bigEnd;
        const int table = gr.tableSelect[region];
        if (i >= regionEnd)
            continue;
        // Table 0 has no code words: its lines are 0 and cost no bits.
        if (table == 0) {
            for (; i < regionEnd; ++i)
                is[i] = 0;
            continue;
        }
        const MpegHuffmanSource& src = kMpegHuffmanSources[table];
        if (!src.codes)
            return -1;
        const int linbits = src.linbits;
        const uint32_t* lut = t.huff + t.huffOffset[table];
        const int first = t.firstBits[table];
        for (; i < regionEnd; i += 2) {
            uint64_t v = bits.peek64();
            const uint32_t e = lookUpCode(lut, first, v);
            uint32_t used = (e >> 8) & 0xFF;
            v <<= used;
            int x = (int)((e >> 4) & 15), y = (int)(e & 15);
            // 15 is an escape only in tables with linbits; the extra bits are added to it, so 13
            // of them reach 15 + 8191 = 8206. The order in the stream is x escape, x sign, y
            // escape, y sign, which is why x is finished before y is looked at.
            if (x == 15 && linbits) {
                x += (int)(v >> (64 - linbits));
                v <<= linbits;
                used += (uint32_t)linbits;
            }
            x = signedValue(x, v, used);
            if (y == 15 && linbits) {
                y += (int)(v >> (64 - linbits));
                v <<= linbits;
                used += (uint32_t)linbits;
            }
            y = signedValue(y, v, used);
            bits.pos += used;
            is[i] = x;
            is[i + 1] = y;
            // Running over the end within the big values is an error, whereas the count1 loop
            // below treats it as the normal end of data.
            if (bits.pos > end)
                return -1;
        }
    }
    // Count1 region: quadruples until the part's bits are used; a quadruple crossing the end is dropped.
    const int table = 32 + gr.count1Table;
    const uint32_t* lut = t.huff + t.huffOffset[table];
    const int first = t.firstBits[table];
    // Both limits matter: `i` may be 574 after the big values, where a quadruple no longer fits,
    // and the bits may run out at any line.
    while (i + 4 <= 576 && bits.pos < end) {
        uint64_t v = bits.peek64();
        const uint32_t e = lookUpCode(lut, first, v);
        uint32_t used = (e >> 8) & 0xFF;
        v <<= used;
        int vals[4];
        // The entry's low four bits are the magnitudes, highest bit first; each nonzero one is
        // followed by its own sign bit.
        for (int k = 0; k < 4; ++k)
            vals[k] = signedValue((int)((e >> (3 - k)) & 1), v, used);
        bits.pos += used;
        if (bits.pos > end)
            break;
        is[i] = vals[0];
        is[i + 1] = vals[1];
        is[i + 2] = vals[2];
        is[i + 3] = vals[3];
        i += 4;
    }
    // Every line gets a value, because stereo searches all 576 lines of the right channel, not
    // just the decoded ones.
    for (int k = i; k < 576; ++k)
        is[k] = 0;
    return i;
}

// Maps a gain exponent to its table slot: 0 is entry 576, and anything outside -576 to 63 is
// clamped to the nearest end.
inline float gainOf(const MpegTables& t, int q)
{
    q += 576;
    return t.gain[q < 0 ? 0 : q > 639 ? 639 : q];
}

// |v|^(4/3) g with the sign of v, set by flipping the sign bit: signs are as good as random, a branch on them
// costs more than the rest.
inline float dequant(const MpegTables& t, int v, float g)
{
    // `sign` is 0 or -1, so the index below is the magnitude: for v = -3, (-3 ^ -1) + 1 = 3.
    const int sign = v >> 31;
    const float r = t.pow43[(v ^ sign) - sign] * g;
    uint32_t bits;
    // Copying the bytes gives access to the sign bit without breaking the aliasing rules.
    memcpy(&bits, &r, sizeof(bits));
    bits ^= (uint32_t)sign & 0x80000000u;
    float signed_;
    memcpy(&signed_, &bits, sizeof(signed_));
    return signed_;
}

// Dequantises n lines of one gain, four at a time where it can (the same product and sign flip per line).
inline void dequantRun(const MpegTables& t, const int* is, float* xr, int n, float g)
{
    // Shared by both loops: the plain one finishes the up to three lines left by the vector loop,
    // or does all of them without SSE2.
    int k = 0;
#if defined(__SSE2__)
    const __m128 gain = _mm_set1_ps(g);
    for (; k + 4 <= n; k += 4) {
        const __m128i v = _mm_loadu_si128((const __m128i*)(is + k));
        const __m128i sign = _mm_srai_epi32(v, 31);
        alignas(16) int magnitude[4];
        // The magnitudes go through memory because SSE2 cannot load from four table indices at
        // once.
        _mm_store_si128((__m128i*)magnitude, _mm_sub_epi32(_mm_xor_si128(v, sign), sign));
        const __m128 p = _mm_setr_ps(t.pow43[magnitude[0]], t.pow43[magnitude[1]], t.pow43[magnitude[2]],
            t.pow43[magnitude[3]]);
        _mm_storeu_ps(xr + k, _mm_xor_ps(_mm_mul_ps(p, gain), _mm_castsi128_ps(_mm_slli_epi32(sign, 31))));
    }
#endif
    for (; k < n; ++k)
        xr[k] = dequant(t, is[k], g);
}

// Requantises one channel; short-block values stay in band-window order.
void requantise(const MpegTables& t, const MPEGFrameHeader& h, const Granule& gr, const ScaleFactors& sf,
    int preflag, const int* is, int count, float* xr)
{
    // Each band, or each window of a short band, has one gain built from the global gain less its
    // scale factor. With globalGain 180, sfScale 0, factor 3 and no preflag the exponent is 180 -
    // 210 - 2 * 3 = -36. Lines from `count` on are known to be 0 and are filled without table
    // access, so all 576 outputs are defined.
    const MpegBands& bands = kMpegBands[h.rateIndex];
    const int shift = gr.sfScale ? 4 : 2;
    const int base = gr.globalGain - 210;
    int line = 0;
    if (!(gr.windowSwitching && gr.blockType == 2) || gr.mixed) {
        const int longEnd = gr.windowSwitching && gr.blockType == 2 ? 36 : 576;
        for (int sfb = 0; sfb < 22 && line < longEnd; ++sfb) {
            const int stop = bands.longs[sfb + 1] < longEnd ? bands.longs[sfb + 1] : longEnd;
            const float g = gainOf(t, base - shift * (sf.l[sfb] + (preflag ? kMpegPretab[sfb] : 0)));
            const int filled = stop < count ? stop : count;
            if (line < filled) {
                dequantRun(t, is + line, xr + line, filled - line, g);
                line = filled;
            }
            for (; line < stop; ++line)
                xr[line] = 0.0f;
        }
        if (longEnd == 576)
            return;
    }
    int sfb = 0;
    // Finds the short band at which the long part stopped; for a pure short block `line` is 0 and
    // the search ends at band 0.
    while (bands.shorts[sfb] * 3 < line)
        ++sfb;
    for (; sfb < 13; ++sfb) {
        const int width = bands.shorts[sfb + 1] - bands.shorts[sfb];
        for (int w = 0; w < 3; ++w) {
            // Each window has its own subblock gain, weighted 8 per step. The preflag has no
            // effect on short blocks.
            const float g = gainOf(t, base - 8 * gr.subblockGain[w] - shift * sf.s[sfb][w]);
            const int n = width < 576 - line ? width : 576 - line;
            const int filled = count - line < 0 ? 0 : count - line < n ? count - line : n;
            dequantRun(t, is + line, xr + line, filled, g);
            for (int k = filled; k < n; ++k)
                xr[line + k] = 0.0f;
            line += n;
        }
    }
}

// Turns mid and side into left and right in place, over lines `from` up to but not including `to`.
// The factor 1/sqrt(2) preserves the energy of the pair, and both inputs are read before either is
// overwritten.
void midSide(float* l, float* r, int from, int to)
{
    const float f = 0.70710678118654752f;
    for (int i = from; i < to; ++i) {
        const float m = l[i], s = r[i];
        l[i] = (m + s) * f;
        r[i] = (m - s) * f;
    }
}

// Builds both channels of a band from the spectrum in `l`, each with its own factor; whatever `r`
// held is overwritten. A position at or above `illegal` means the band is not intensity coded, so
// it is treated as mid/side or left as it is.
void intensityBand(const MpegTables& t, const MPEGFrameHeader& h, const Granule& right, float* l, float* r,
    int from, int to, int position, int illegal, bool ms)
{
    // MPEG-1 positions come from scale factors of up to 4 bits: 7 to 15 all mean "no intensity". MPEG-2
    // positions never pass their band's illegal value.
    if (position >= illegal) {
        if (ms)
            midSide(l, r, from, to);
        return;
    }
    float kl, kr;
    if (h.lsf) {
        // Keeps the row index within the 32 entries from 0 to 31.
        const int p = position < 32 ? position : 31;
        kl = t.isLsf[right.sfCompress & 1][p][0];
        kr = t.isLsf[right.sfCompress & 1][p][1];
    } else {
        // For MPEG-1 the caller passes 7 as `illegal`, so only positions 0 to 6 arrive here.
        kl = t.isRatio[position][0];
        kr = t.isRatio[position][1];
    }
    for (int i = from; i < to; ++i) {
        const float v = l[i];
        l[i] = v * kl;
        r[i] = v * kr;
    }
}

// Stereo processing of a granule; `count` is the lines both channels decode.
void stereo(const MpegTables& t, const MPEGFrameHeader& h, const Granule& right, const ScaleFactors& sfRight,
    const int* isRight, float* l, float* r, int count)
{
    // Bit 1 of modeExtension enables mid/side and bit 0 intensity. With both set, each band gets
    // one of the two: mid/side below the intensity start, and above it only where the position is
    // illegal.
    const bool ms = (h.modeExtension & 2) != 0;
    if (!(h.modeExtension & 1)) {
        if (ms)
            midSide(l, r, 0, count);
        return;
    }
    const MpegBands& bands = kMpegBands[h.rateIndex];
    // The highest nonzero line of the right channel decides where intensity begins. It is searched
    // in the quantised values because `count` was raised to the larger of both channels. An empty
    // right channel leaves -1, so intensity starts at band 0.
    int last = -1;
    for (int i = 575; i >= 0; --i)
        if (isRight[i]) {
            last = i;
            break;
        }
    const bool shortBlocks = right.windowSwitching && right.blockType == 2;
    if (!shortBlocks || right.mixed) {
        const int longEnd = shortBlocks ? 36 : 576;
        int sfb = 0;
        // Stops at the first band that begins above `last`. In a mixed block a nonzero short line
        // puts `last` at 36 or higher, so none of the long lines are then intensity coded.
        while (sfb < 22 && bands.longs[sfb] <= last)
            ++sfb;
        const int isStart = bands.longs[sfb];
        if (ms)
            midSide(l, r, 0, isStart < longEnd ? isStart : longEnd);
        for (; sfb < 22 && bands.longs[sfb] < longEnd; ++sfb) {
            // Band 21 has no transmitted position and borrows that of band 20; short band 12
            // borrows from band 11 in the same way.
            const int b = sfb == 21 ? 20 : sfb;
            const int illegal = h.lsf ? sfRight.lMax[b] : 7;
            const int stop = bands.longs[sfb + 1] < longEnd ? bands.longs[sfb + 1] : longEnd;
            intensityBand(t, h, right, l, r, bands.longs[sfb], stop, sfRight.l[b], illegal, ms);
        }
        if (!shortBlocks)
            return;
    }
    // Short blocks: each window has its own intensity start.
    const int firstSfb = right.mixed ? 3 : 0;
    for (int w = 0; w < 3; ++w) {
        int isSfb = firstSfb;
        // Searches downwards for the highest band with a nonzero value in this window; intensity
        // applies from the band after it. If none is found, it starts at firstSfb.
        for (int sfb = 12; sfb >= firstSfb; --sfb) {
            const int width = bands.shorts[sfb + 1] - bands.shorts[sfb];
            // This index assumes band-window order, so stereo has to run before reorder.
            const int start = 3 * bands.shorts[sfb] + w * width;
            bool nonzero = false;
            for (int k = 0; k < width; ++k)
                if (isRight[start + k]) {
                    nonzero = true;
                    break;
                }
            if (nonzero) {
                isSfb = sfb + 1;
                break;
            }
        }
        for (int sfb = firstSfb; sfb < 13; ++sfb) {
            const int width = bands.shorts[sfb + 1] - bands.shorts[sfb];
            const int start = 3 * bands.shorts[sfb] + w * width;
            if (sfb < isSfb) {
                if (ms)
                    midSide(l, r, start, start + width);
                continue;
            }
            const int b = sfb == 12 ? 11 : sfb;
            const int illegal = h.lsf ? sfRight.sMax[b] : 7;
            intensityBand(t, h, right, l, r, start, start + width, sfRight.s[b][w], illegal, ms);
        }
    }
}

// Short-block values from band-window order to window-interleaved order within each subband.
void reorder(const MPEGFrameHeader& h, const Granule& gr, float* xr)
{
    const MpegBands& bands = kMpegBands[h.rateIndex];
    // The permutation cannot be done in place, hence the copy.
    float tmp[576];
    int sfb = gr.mixed ? 3 : 0;
    const int from = 3 * bands.shorts[sfb];
    for (; sfb < 13; ++sfb) {
        const int start = bands.shorts[sfb], width = bands.shorts[sfb + 1] - start;
        for (int w = 0; w < 3; ++w)
            for (int k = 0; k < width; ++k)
                tmp[3 * (start + k) + w] = xr[3 * start + w * width + k];
    }
    // Lines below `from` are the long part of a mixed block: they stay as they are, and `tmp`
    // holds nothing for them.
    memcpy(xr + from, tmp + from, (size_t)(576 - from) * sizeof(float));
}

void antialias(const MpegTables& t, const Granule& gr, float* xr, int subbands)
{
    if (gr.windowSwitching && gr.blockType == 2 && !gr.mixed)
        return;
    // Butterflies at the boundaries below and above every subband that holds values.
    const int limit = gr.windowSwitching && gr.blockType == 2 ? 1 : subbands;
    for (int sb = 1; sb <= limit && sb < 32; ++sb) {
#if defined(__SSE2__)
        // Four butterflies at a time: lines below the boundary are taken in reverse.
        float* boundary = xr + 18 * sb;
        for (int i = 0; i < 8; i += 4) {
            __m128 a = _mm_loadu_ps(boundary - 4 - i);
            // Reversing puts the line nearest the boundary in lane 0, matching the order of the
            // coefficients and of `b`. The result is reversed again before it is stored.
            a = _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 3));
            const __m128 b = _mm_loadu_ps(boundary + i);
            const __m128 cs = _mm_loadu_ps(t.aliasCs + i), ca = _mm_loadu_ps(t.aliasCa + i);
            __m128 lo = _mm_sub_ps(_mm_mul_ps(a, cs), _mm_mul_ps(b, ca));
            lo = _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(0, 1, 2, 3));
            _mm_storeu_ps(boundary - 4 - i, lo);
            _mm_storeu_ps(boundary + i, _mm_add_ps(_mm_mul_ps(b, cs), _mm_mul_ps(a, ca)));
        }
#else
        float* lo = xr + 18 * sb - 1;
        float* hi = xr + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            const float a = lo[-i], b = hi[i];
            lo[-i] = a * t.aliasCs[i] - b * t.aliasCa[i];
            hi[i] = b * t.aliasCs[i] + a * t.aliasCa[i];
        }
#endif
    }
}

// The 36-point IMDCT through its 18-point DCT-IV y: x[n] = y[n + 9] for n < 9, -y[26 - n] for n < 27,
// -y[n - 27] above.
void imdctLong(const MpegTables& t, const float* in, const float* window, float* overlap, float* out)
{
    // Only 18 entries are meaningful; 20 make room for five full vectors.
    alignas(16) float y[20];
#if defined(__SSE2__)
    // y[m] summed over k in order, four values of m at a time (the rows of dct4 are padded to 20).
    __m128 y0 = _mm_setzero_ps(), y1 = y0, y2 = y0, y3 = y0, y4 = y0;
    for (int k = 0; k < 18; ++k) {
        const __m128 v = _mm_set1_ps(in[k]);
        const float* c = t.dct4[k];
        y0 = _mm_add_ps(y0, _mm_mul_ps(v, _mm_load_ps(c)));
        y1 = _mm_add_ps(y1, _mm_mul_ps(v, _mm_load_ps(c + 4)));
        y2 = _mm_add_ps(y2, _mm_mul_ps(v, _mm_load_ps(c + 8)));
        y3 = _mm_add_ps(y3, _mm_mul_ps(v, _mm_load_ps(c + 12)));
        y4 = _mm_add_ps(y4, _mm_mul_ps(v, _mm_load_ps(c + 16)));
    }
    _mm_store_ps(y, y0);
    _mm_store_ps(y + 4, y1);
    _mm_store_ps(y + 8, y2);
    _mm_store_ps(y + 12, y3);
    _mm_store_ps(y + 16, y4);
#else
    for (int m = 0; m < 18; ++m)
        y[m] = 0.0f;
    for (int k = 0; k < 18; ++k) {
        const float v = in[k];
        const float* c = t.dct4[k];
        for (int m = 0; m < 18; ++m)
            y[m] += v * c[m];
    }
#endif
#if defined(__SSE2__)
    // The same products and sums as below, four at a time: every output before the overlap it reads is replaced.
    const __m128 negative = _mm_castsi128_ps(_mm_set1_epi32((int)0x80000000u));
    auto reversed = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); };
    for (int q = 0; q < 8; q += 4) {
        const __m128 a = _mm_mul_ps(_mm_loadu_ps(y + 9 + q), _mm_loadu_ps(window + q));
        // The first 18 windowed samples are added to the tail saved by the previous granule and go
        // out; the last 18 replace that tail further down. The output must therefore be complete
        // before `overlap` is written.
        _mm_storeu_ps(out + q, _mm_add_ps(a, _mm_loadu_ps(overlap + q)));
        const __m128 b = _mm_mul_ps(_mm_xor_ps(reversed(_mm_loadu_ps(y + 14 - q)), negative),
            _mm_loadu_ps(window + 9 + q));
        _mm_storeu_ps(out + 9 + q, _mm_add_ps(b, _mm_loadu_ps(overlap + 9 + q)));
    }
    // The vector steps cover samples 0 to 7 of each group of nine, so the ninth is done singly
    // here, and likewise for the overlap.
    out[8] = y[17] * window[8] + overlap[8];
    out[17] = -y[9] * window[17] + overlap[17];
    for (int q = 0; q < 8; q += 4) {
        _mm_storeu_ps(overlap + q,
            _mm_mul_ps(_mm_xor_ps(reversed(_mm_loadu_ps(y + 5 - q)), negative), _mm_loadu_ps(window + 18 + q)));
        _mm_storeu_ps(overlap + 9 + q,
            _mm_mul_ps(_mm_xor_ps(_mm_loadu_ps(y + q), negative), _mm_loadu_ps(window + 27 + q)));
    }
    overlap[8] = -y[0] * window[26];
    overlap[17] = -y[8] * window[35];
#else
    for (int n = 0; n < 9; ++n) {
        out[n] = y[n + 9] * window[n] + overlap[n];
        out[n + 9] = -y[17 - n] * window[n + 9] + overlap[n + 9];
        overlap[n] = -y[8 - n] * window[n + 18];
        overlap[n + 9] = -y[n] * window[n + 27];
    }
#endif
}

// Three 12-sample transforms are laid into a 36-sample area, each 6 samples after the one before:
// window 0 fills 6 to 17, window 1 fills 12 to 23 and window 2 fills 18 to 29. The first 18
// samples are output with the old overlap added and the rest is kept for the next granule.
void imdctShort(const MpegTables& t, const float* in, float* overlap, float* out)
{
    float z[36];
    for (int n = 0; n < 36; ++n)
        z[n] = 0.0f;
    const float* win = t.imdctWindow[2];
    for (int w = 0; w < 3; ++w) {
        float y[12];
        for (int n = 0; n < 12; ++n) {
            float s = 0.0f;
            for (int k = 0; k < 6; ++k)
                s += in[3 * k + w] * t.imdct12[k][n];
            y[n] = s * win[n];
        }
        for (int n = 0; n < 12; ++n)
            z[6 + 6 * w + n] += y[n];
    }
    for (int n = 0; n < 18; ++n) {
        out[n] = z[n] + overlap[n];
        overlap[n] = z[n + 18];
    }
}

// The hybrid filterbank of one channel into the synthesis rows sbs[n][sb], four subbands at a time.
void hybrid(
    const MpegTables& t, const Granule& gr, const float* xr, float* overlap, int subbands, float (*sbs)[32])
{
    for (int sb0 = 0; sb0 < 32; sb0 += 4) {
        alignas(16) float block[4][20];
        for (int j = 0; j < 4; ++j) {
            const int sb = sb0 + j;
            float* out = block[j];
            float* ov = overlap + 18 * sb;
            // These subbands have no input, so their transform would be 0: the output is just the
            // saved tail, which is then used up.
            if (sb >= subbands) {
                for (int n = 0; n < 18; ++n) {
                    out[n] = ov[n];
                    ov[n] = 0.0f;
                }
            } else {
                // In a mixed block the two lowest subbands use the normal long window whatever the
                // block type.
                const int type = gr.windowSwitching ? (gr.mixed && sb < 2 ? 0 : gr.blockType) : 0;
                if (type == 2)
                    imdctShort(t, xr + 18 * sb, ov, out);
                else
                    imdctLong(t, xr + 18 * sb, t.imdctWindow[type], ov, out);
            }
            // The polyphase filterbank expects every odd time sample of the odd subbands with its
            // sign inverted.
            if (sb & 1)
                for (int n = 1; n < 18; n += 2)
                    out[n] = -out[n];
        }
#if defined(__SSE2__)
        // `block` is ordered by subband and `sbs` by time, so each 4 by 4 tile is transposed. The
        // last 2 of the 18 time slots do not fill a tile and are copied singly.
        for (int n = 0; n < 16; n += 4) {
            __m128 r0 = _mm_load_ps(block[0] + n), r1 = _mm_load_ps(block[1] + n), r2 = _mm_load_ps(block[2] + n),
                   r3 = _mm_load_ps(block[3] + n);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_store_ps(sbs[n] + sb0, r0);
            _mm_store_ps(sbs[n + 1] + sb0, r1);
            _mm_store_ps(sbs[n + 2] + sb0, r2);
            _mm_store_ps(sbs[n + 3] + sb0, r3);
        }
        for (int n = 16; n < 18; ++n)
#else
        for (int n = 0; n < 18; ++n)
#endif
            for (int j = 0; j < 4; ++j)
                sbs[n][sb0 + j] = block[j][n];
    }
}

} // namespace

// Decodes one frame: side information, assembly of the main data with bytes from earlier frames,
// then per granule entropy decoding of all channels, requantisation, stereo, and per channel
// reordering, anti-aliasing and filterbank. The state carries the reservoir, the overlap and the
// synthesis history, so frames must come in stream order. `out` may be null; the synthesis is
// still called then.
ZEVO_RESULT mpegDecodeLayer3(MPEGDecoderState* state, short* out, int stride, unsigned int* samples)
{
    const MpegTables& t = mpegTables();
    const MPEGFrameHeader& h = state->header;
    const int channels = h.channels;
    const int granules = h.lsf ? 1 : 2;
    const int sideBytes = h.lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    const int crcBytes = h.protection ? 2 : 0;
    unsigned char* cur = state->reservoir[state->reservoirIndex];
    const unsigned char* prev = state->reservoir[state->reservoirIndex ^ 1];
    // The frame data sit at offset 512 (mpegDecodeFrame put them there, in the alternate buffer).
    unsigned char* data = cur + MPEG_RESERVOIR_FRONT;
    // Also guarantees that mainBytes below is not negative.
    if (h.frameSize < crcBytes + sideBytes)
        return ZEVO_ERR_FILE_BAD;

    MpegBits bits;
    bits.base = data;
    bits.pos = (uint32_t)crcBytes * 8;
    bits.end = (uint32_t)(crcBytes + sideBytes) * 8;
    SideInfo si;
    // The zeros matter for MPEG-2, where scfsi is not read.
    memset(&si, 0, sizeof(si));
    if (readSideInfo(h, bits, si) < 0)
        return ZEVO_ERR_FILE_BAD;

    // Main data: this frame's part follows the side information; move it to offset 512 and put the
    // reservoir's bytes in front of it.
    const int mainBytes = h.frameSize - crcBytes - sideBytes;
    // Source and target overlap, so memcpy would not do.
    memmove(data, data + crcBytes + sideBytes, (size_t)mainBytes);
    // The Huffman decoder looks ahead up to 64 bits, so the bytes after the data are set to 0
    // rather than left over from before the move.
    memset(data + mainBytes, 0, 8);
    const int mdb = si.mainDataBegin;
    uint32_t start;
    bool silent = false;
    int valid = mainBytes;
    if (state->previousFrameSize >= 0 || mdb == 0) {
        // Only as many bytes as are really there are taken. With mdb 300 and 200 valid bytes, the
        // first 100 are zeroed, 200 are copied right in front of the data, and the frame is marked
        // silent. mdb has at most 9 bits, so 511 bytes fit in the 512 in front.
        const int have = state->mainDataValid < mdb ? state->mainDataValid : mdb;
        // When the reservoir lacks bytes (the second frame after a reset, a cut or damaged stream) the
        // frame's spectrum is unknown: it yields silence and its samples, so pre-rolls count right.
        memset(data - mdb, 0, (size_t)(mdb - have));
        silent = have < mdb;
        // The source ends where the previous frame's main data ended.
        memcpy(data - have, prev + MPEG_RESERVOIR_FRONT + state->mainDataBytes - have, (size_t)have);
        start = (uint32_t)(MPEG_RESERVOIR_FRONT - mdb) * 8;
        // Copied bytes count as valid too, so history can span several small frames: 200 copied
        // plus 100 new ones let the next frame reach back 300 bytes.
        valid += have;
    } else {
        // The first frame after a reset whose main data began in frames never seen: its spectrum is unknown,
        // so it yields silence (and its samples) rather than an error.
        start = (uint32_t)MPEG_RESERVOIR_FRONT * 8;
        silent = true;
    }
    // Stored before decoding begins, so a frame that fails further down still provides its bytes
    // to the next one.
    state->mainDataBytes = mainBytes;
    state->mainDataValid = valid;
    const uint32_t dataEnd = (uint32_t)(MPEG_RESERVOIR_FRONT + mainBytes) * 8;

    // From here positions count from the start of the buffer, so the reservoir bytes and the
    // frame's own data form one continuous stream.
    bits.base = cur;
    bits.pos = start;
    alignas(16) float xr[2][576];
    int is[2][576];
    ScaleFactors sf[2];
    // Cleared once per frame and not per granule, because granule 1 may reuse the factors of
    // granule 0.
    memset(sf, 0, sizeof(sf));
    alignas(16) float sbs[2][18][32];
    for (int g = 0; g < granules; ++g) {
        int count[2] = { 0, 0 };
        int preflag[2] = { 0, 0 };
        for (int ch = 0; ch < channels; ++ch) {
            const Granule& gr = si.gr[g][ch];
            if (silent) {
                // A silent frame still passes through the filterbank with a zero spectrum, so the
                // overlap of the previous frame fades out properly.
                memset(is[ch], 0, sizeof(is[ch]));
                count[ch] = 0;
                continue;
            }
            const uint32_t end = bits.pos + (uint32_t)gr.part23;
            // A part must end within the data assembled for this frame.
            if (end > dataEnd)
                return ZEVO_ERR_FILE_BAD;
            bits.end = end;
            if (h.lsf) {
                // The values are intensity positions only for the right channel of a joint stereo
                // frame with the intensity bit set.
                readScaleFactorsMpeg2(
                    bits, gr, ch == 1 && (h.mode == 1 && (h.modeExtension & 1)), sf[ch], &preflag[ch]);
            } else {
                readScaleFactorsMpeg1(bits, gr, si.scfsi[ch], g, sf[ch]);
                preflag[ch] = gr.preflag;
            }
            if (bits.pos > end)
                return ZEVO_ERR_FILE_BAD;
            count[ch] = decodeHuffman(t, bits, gr, end, is[ch]);
            if (count[ch] < 0)
                return ZEVO_ERR_FILE_BAD;
            // Goes to the declared end whatever was consumed, skipping padding or stepping back
            // over a dropped quadruple, so the next part starts at the right bit.
            bits.pos = end;
        }
        const bool joint = channels == 2 && h.mode == 1 && h.modeExtension != 0;
        // Mid/side gives both channels values wherever either has some, so both continue with the
        // larger count.
        if (joint)
            count[0] = count[1] = count[0] > count[1] ? count[0] : count[1];
        // Both channels must be requantised before stereo can combine them.
        for (int ch = 0; ch < channels; ++ch)
            requantise(t, h, si.gr[g][ch], sf[ch], preflag[ch], is[ch], count[ch], xr[ch]);
        if (joint)
            stereo(t, h, si.gr[g][1], sf[1], is[1], xr[0], xr[1], count[0]);
        for (int ch = 0; ch < channels; ++ch) {
            const Granule& gr = si.gr[g][ch];
            if (gr.windowSwitching && gr.blockType == 2)
                reorder(h, gr, xr[ch]);
            // Short-block values are counted in band-window order, which says little about their frequency.
            int subbands = (count[ch] + 17) / 18;
            if ((joint && (h.modeExtension & 1)) || (gr.windowSwitching && gr.blockType == 2))
                subbands = 32;
            antialias(t, gr, xr[ch], subbands);
            // One more subband, up to 32, for the values that anti-aliasing moved across the upper
            // boundary.
            subbands = subbands + 1 > 32 ? 32 : subbands + 1;
            hybrid(t, gr, xr[ch], state->overlap[ch], subbands, sbs[ch]);
        }
        for (int n = 0; n < 18; ++n) {
            const float* rows[2] = { sbs[0][n], sbs[1][n] };
            // Each time slot yields 32 samples per channel, so slot 0 of granule 1 starts at
            // sample 576, times the stride. The slots must be passed in time order.
            mpegSynthesis(state, rows, channels, out ? out + (g * 18 + n) * 32 * stride : nullptr, stride);
        }
    }
    // Samples per channel: 1152 for two granules, 576 for one.
    if (samples)
        *samples = (unsigned int)(576 * granules);
    return ZEVO_OK;
}

} // namespace Zevo
