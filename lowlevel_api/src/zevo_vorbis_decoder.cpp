// Audio packet decoding: floor 1, residues 0-2, inverse coupling, inverse MDCT, overlap and PCM16 output.
#include "zevo_vorbis_decoder.h"

#include <emmintrin.h>
#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

const int kMaxChannels = 255;
// Also the distance between two channels' rows in mFloorY and mFloorUsed, so a floor may not have
// more points than this.
const int kMaxFloorPoints = 65 * 4;

/// The floor's amplitude steps: 256 values spanning 140 dB, 140/256 dB apart, the last one 1.
struct InverseDbTable
{
    float v[256];
    InverseDbTable()
    {
        // Index 255 gives exactly 1 and index 0 about 1.06e-7.
        for (int i = 0; i < 256; i++)
            v[i] = (float)pow(10.0, (i - 255) * (140.0 / 256.0) / 20.0);
    }
};
const InverseDbTable kInverseDb;

/// Window slope of a block size: sin(pi/2 sin^2((i + 0.5) / (n/2) pi/2)), n/2 values.
struct WindowSlopes
{
    // Indexed by the base-2 logarithm of the block size, 6 to 13 for 64 to 8192 samples; lower
    // indices stay null.
    float* slope[14] = {};
    WindowSlopes()
    {
        for (int k = 6; k <= 13; k++) {
            const int half = (1 << k) / 2;
            slope[k] = new float[half];
            for (int i = 0; i < half; i++) {
                double s = sin((i + 0.5) / half * M_PI / 2.0);
                slope[k][i] = (float)sin(M_PI / 2.0 * s * s);
            }
        }
    }
};
const WindowSlopes& windowSlopes()
{
    // Built on the first call; the language guarantees a single initialization even when several
    // threads arrive together.
    static const WindowSlopes w;
    return w;
}

// Rounds up for sizes that are not powers of two; 2048 gives 11.
int log2Of(int n) noexcept
{
    int k = 0;
    while ((1 << k) < n)
        k++;
    return k;
}

// Height at x of the line between two points, in integers. The sign is handled apart from the
// division so that rounding goes toward y0 in both directions: from (0, 10) to (4, 7), x = 2 gives
// an offset of 3 * 2 / 4 = 1 and so 9. x1 must differ from x0.
int renderPoint(int x0, int y0, int x1, int y1, int x) noexcept
{
    const int dy = y1 - y0, adx = x1 - x0, ady = dy < 0 ? -dy : dy;
    const int off = ady * (x - x0) / adx;
    return dy < 0 ? y0 - off : y0 + off;
}

// Draws the line by integer steps, carrying the remainder in err. From (0, 0) to (4, 6) base is 1,
// sy is 2 and ady becomes 2, which writes 0, 1, 3, 4. The point at x1 is left to the next line,
// and nothing is written at n or beyond.
void renderLine(int x0, int y0, int x1, int y1, int* v, int n) noexcept
{
    const int dy = y1 - y0, adx = x1 - x0;
    int ady = dy < 0 ? -dy : dy;
    const int base = dy / adx;
    const int sy = dy < 0 ? base - 1 : base + 1;
    ady -= (base < 0 ? -base : base) * adx;
    int y = y0, err = 0;
    if (x0 < n)
        v[x0] = y;
    for (int x = x0 + 1; x < x1 && x < n; x++) {
        err += ady;
        if (err >= adx) {
            err -= adx;
            y += sy;
        } else {
            y += base;
        }
        v[x] = y;
    }
}

/// Floor 1 of one channel: false for an unused floor or one that cannot be read.
bool decodeFloor1(const VorbisSetup* s, const VorbisFloor1* f, VorbisBitReader* r, int* finalY, bool* step2) noexcept
{
    // A set bit announces a floor; a clear bit and an empty reader (-1) both leave the channel
    // unused.
    if (r->read(1) != 1)
        return false;
    // The multiplier must be 1 to 4. Range and multiplier fit together so that a value below the
    // range stays within 255 once multiplied: 85 * 3 = 255.
    static const int kRanges[4] = { 256, 128, 86, 64 };
    const int range = kRanges[f->multiplier - 1];
    const int bits = vorbisIlog((uint32_t)(range - 1));
    int y[kMaxFloorPoints];
    int64_t a = r->read(bits), b = r->read(bits);
    if (a < 0 || b < 0)
        return false;
    y[0] = (int)a;
    y[1] = (int)b;
    int offset = 2;
    for (int i = 0; i < f->partitions; i++) {
        const int c = f->partitionClass[i];
        const int dims = f->classDimensions[c], cbits = f->classSubclasses[c], csub = (1 << cbits) - 1;
        int cval = 0;
        // One word of the master book chooses the subclasses for the whole partition, cbits bits
        // per dimension, lowest first: with cbits 2 the value 9 gives subclass 1, then 2.
        if (cbits) {
            cval = s->codebooks[f->classMasterBook[c]].decodeScalar(r);
            if (cval < 0)
                return false;
        }
        for (int j = 0; j < dims; j++) {
            const int book = f->subclassBooks[c][cval & csub];
            cval >>= cbits;
            int v = 0;
            // A negative book number stands for the value 0 and takes no bits from the packet.
            if (book >= 0) {
                v = s->codebooks[book].decodeScalar(r);
                if (v < 0)
                    return false;
            }
            y[offset + j] = v;
        }
        offset += dims;
    }
    // Amplitude values.
    step2[0] = step2[1] = true;
    finalY[0] = y[0];
    finalY[1] = y[1];
    for (int i = 2; i < f->values; i++) {
        // Both neighbours must have a lower index than i, because their final heights are needed
        // for the prediction.
        const int low = f->lowNeighbour[i], high = f->highNeighbour[i];
        const int predicted = renderPoint(f->x[low], finalY[low], f->x[high], finalY[high], f->x[i]);
        const int val = y[i], highroom = range - predicted, lowroom = predicted;
        // Small values alternate around the prediction; values from room on reach into the larger
        // side alone. With range 256 and a prediction of 100, room is 200: 5 gives 97, 6 gives 103
        // and 210 gives 210.
        const int room = (highroom < lowroom ? highroom : lowroom) * 2;
        if (val) {
            // A point that departs from the prediction also pins both neighbours, since the curve
            // now has to bend there.
            step2[low] = step2[high] = step2[i] = true;
            if (val >= room)
                finalY[i] = highroom > lowroom ? val - lowroom + predicted : predicted - val + highroom - 1;
            else
                finalY[i] = (val & 1) ? predicted - (val + 1) / 2 : predicted + val / 2;
        } else {
            // The point is left out of the drawn curve, but its predicted height still serves
            // later points that have it as neighbour.
            step2[i] = false;
            finalY[i] = predicted;
        }
    }
    return true;
}

/// Multiplies the spectrum by the floor curve.
void applyFloor1(const VorbisFloor1* f, const int* finalY, const bool* step2, float* spectrum, int half) noexcept
{
    int curve[4096];
    const int n = half < 4096 ? half : 4096;
    // Damaged data can push heights outside the table, so the index is limited to 0 to 255 here.
    auto clampY = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    int lx = 0, ly = clampY(finalY[f->sortedOrder[0]] * f->multiplier), hx = 0, hy = ly;
    for (int i = 1; i < f->values; i++) {
        const int p = f->sortedOrder[i];
        if (!step2[p])
            continue;
        hy = clampY(finalY[p] * f->multiplier);
        hx = f->x[p];
        // Lines are drawn from used point to used point in rising x; renderLine divides by the
        // distance, so a zero one is passed over.
        if (hx > lx)
            renderLine(lx, ly, hx, hy, curve, n);
        lx = hx;
        ly = hy;
    }
    // The last height continues flat to the end of the spectrum.
    for (int x = hx; x < n; x++)
        curve[x] = hy;
    for (int x = 0; x < n; x++)
        spectrum[x] *= kInverseDb.v[curve[x]];
}

/// Adds one partition's code words into a vector; false when the packet ran out.
bool decodePartition(const VorbisCodebook* book, int type, VorbisBitReader* r, float** spectra, int channels,
                     int channel, int offset, int size) noexcept
{
    const int dims = book->mDimensions;
    // A book without value vectors has nothing to add, and the caller ends the residue as it does
    // when the packet runs out.
    if (!book->mValues)
        return false;
    if (type == 0) {
        // Type 0 spreads a word's values step places apart: with size 8 and 2 dimensions step is
        // 4, so the first word lands on offsets 0 and 4.
        const int step = size / dims;
        for (int j = 0; j < step; j++) {
            const int e = book->decodeSorted(r);
            if (e < 0)
                return false;
            const float* v = book->mValues + e * dims;
            for (int k = 0; k < dims; k++)
                spectra[channel][offset + j + k * step] += v[k];
        }
    } else if (type == 1) {
        // Type 1 puts a word's values side by side; the inner bound on i drops those that would
        // pass the partition's end.
        for (int i = 0; i < size;) {
            const int e = book->decodeSorted(r);
            if (e < 0)
                return false;
            const float* v = book->mValues + e * dims;
            for (int k = 0; k < dims && i < size; k++)
                spectra[channel][offset + i++] += v[k];
        }
    } else if (channels == 2) {
        // Interleaved over two channels: even values left, odd values right.
        float* left = spectra[0];
        float* right = spectra[1];
        // Here offset counts positions in the interleaved vector, so position 7 is the right
        // channel's value 3.
        int at = offset;
        const int end = offset + size;
        while (at < end) {
            const int e = book->decodeSorted(r);
            if (e < 0)
                return false;
            const float* v = book->mValues + e * dims;
            for (int k = 0; k < dims && at < end; k++, at++) {
                if (at & 1)
                    right[at >> 1] += v[k];
                else
                    left[at >> 1] += v[k];
            }
        }
    } else {
        // Interleaved over the submap's channels: value i goes to channel i mod channels.
        for (int i = 0; i < size;) {
            const int e = book->decodeSorted(r);
            if (e < 0)
                return false;
            const float* v = book->mValues + e * dims;
            for (int k = 0; k < dims && i < size; k++, i++) {
                // With three channels, position 7 goes to channel 1, value 2.
                const int at = offset + i;
                spectra[at % channels][at / channels] += v[k];
            }
        }
    }
    return true;
}

void decodeResidue(const VorbisSetup* s, const VorbisResidue* res, VorbisBitReader* r, float** spectra,
                   const bool* skip, int channels, int half, uint8_t* classes) noexcept
{
    // Type 2 is coded as one long vector holding the values of all its channels interleaved, so
    // its limits are scaled by the channel count. On a failed read the function just returns: what
    // was added so far stays, and decodePacket checks the reader afterwards.
    const int vectors = res->type == 2 ? 1 : channels;
    const int actual = res->type == 2 ? half * channels : half;
    const int begin = res->begin < actual ? res->begin : actual;
    const int end = res->end < actual ? res->end : actual;
    const int toRead = end - begin;
    if (toRead <= 0)
        return;
    bool vectorSkip[kMaxChannels];
    if (res->type == 2) {
        // The joint vector can be skipped only when none of its channels needs it.
        bool all = true;
        for (int c = 0; c < channels; c++)
            all = all && skip[c];
        vectorSkip[0] = all;
    } else {
        for (int c = 0; c < channels; c++)
            vectorSkip[c] = skip[c];
    }
    const VorbisCodebook* classBook = &s->codebooks[res->classBook];
    const int perWord = classBook->mDimensions;
    const int partitions = toRead / res->partitionSize;
    for (int pass = 0; pass < res->passes; pass++) {
        int count = 0;
        while (count < partitions) {
            // Classes are read in the first pass alone and kept for the later ones, which refine
            // the same partitions with other books.
            if (pass == 0)
                for (int j = 0; j < vectors; j++) {
                    if (vectorSkip[j])
                        continue;
                    int temp = classBook->decodeScalar(r);
                    if (temp < 0)
                        return;
                    // One class word holds perWord digits in base classifications, the first
                    // partition in the highest digit: 7 with 3 classifications and 2 per word
                    // gives classes 2 and 1. Digits past the last partition are divided away but
                    // not stored.
                    for (int i = perWord - 1; i >= 0; i--) {
                        if (count + i < partitions)
                            classes[j * partitions + count + i] = (uint8_t)(temp % res->classifications);
                        temp /= res->classifications;
                    }
                }
            // The nesting follows the order of the words in the packet: each partition for all
            // vectors, then the next partition. Swapping the loops would read the wrong words.
            for (int i = 0; i < perWord && count < partitions; i++, count++)
                for (int j = 0; j < vectors; j++) {
                    if (vectorSkip[j])
                        continue;
                    const int book = res->books[classes[j * partitions + count]][pass];
                    // No book for this class in this pass means no bits and nothing added.
                    if (book < 0)
                        continue;
                    const int offset = begin + count * res->partitionSize;
                    if (!decodePartition(&s->codebooks[book], res->type, r, spectra, channels, j, offset,
                                         res->partitionSize))
                        return;
                }
        }
    }
}

} // namespace

// Has to agree with the carving in layout, piece by piece. With 8-byte pointers, 2 channels and a
// long block of 2048 the sum is 48 + 24576 + 16384 + 2048 + 2600, plus 16, so 45672 bytes.
size_t VorbisDecoder::memoryNeeded(int channels, int longBlock) noexcept
{
    const size_t half = (size_t)longBlock / 2;
    size_t bytes = 3 * sizeof(float*) * (size_t)channels;
    bytes = (bytes + 15) & ~(size_t)15;
    bytes += 3 * half * sizeof(float) * (size_t)channels; // saved, pending, spectrum
    bytes += 2 * (size_t)longBlock * sizeof(float);        // transform output and work
    bytes += half * (size_t)channels;                      // residue classes
    bytes = (bytes + 15) & ~(size_t)15;
    bytes += (sizeof(int) + sizeof(bool)) * kMaxFloorPoints * (size_t)channels;
    return bytes + 16;
}

// Carves the caller's block into the decoder's buffers and allocates nothing. The block must have
// the size memoryNeeded gives for the setup's long block, and both block and setup must outlive
// the decoder's use of them.
int VorbisDecoder::layout(const VorbisSetup* setup, int channels, void* memory) noexcept
{
    if (!setup || !memory || channels < 1 || channels > kMaxChannels)
        return -1;
    mSetup = setup;
    mChannels = channels;
    const size_t half = (size_t)setup->blockSizes[1] / 2;
    // Moving up to a 16-byte boundary may cost 15 bytes, which the 16 extra ones in memoryNeeded
    // cover.
    uint8_t* p = (uint8_t*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
    mSaved = (float**)p;
    mPcm = mSaved + channels;
    mSpectrum = mPcm + channels;
    p += (3 * sizeof(float*) * (size_t)channels + 15) & ~(size_t)15;
    for (int c = 0; c < channels; c++) {
        mSaved[c] = (float*)p;
        // A channel's output never exceeds half a long block: prevN / 4 + n / 4 is largest when
        // both blocks are long.
        mPcm[c] = mSaved[c] + half;
        mSpectrum[c] = mPcm[c] + half;
        p += 3 * half * sizeof(float);
    }
    mWork = (float*)p;
    memset(p, 0, 2 * (size_t)setup->blockSizes[1] * sizeof(float));
    p += 2 * (size_t)setup->blockSizes[1] * sizeof(float);
    mClasses = p;
    p += (half * (size_t)channels + 15) & ~(size_t)15;
    mFloorY = (int*)p;
    // The flags follow the ints, so the ints keep their alignment.
    mFloorUsed = (bool*)(mFloorY + kMaxFloorPoints * channels);
    for (int c = 0; c < channels; c++)
        memset(mSaved[c], 0, 3 * half * sizeof(float));
    return restart();
}

int VorbisDecoder::restart() noexcept
{
    if (!mSetup)
        return -1;
    mAvailable = 0;
    // The value -1 marks that no block precedes: the next packet is decoded into mSaved but yields
    // no samples. The old contents of mSaved need no clearing, since they are not read before
    // being overwritten.
    mReturned = -1;
    mPrevFlag = mCurFlag = 0;
    return 0;
}

// Decodes one packet into mPcm. Without full it reads just the header and updates the sample count
// and block flags, leaving the buffers alone.
int VorbisDecoder::decodePacket(VorbisBitReader* r, bool full) noexcept
{
    const VorbisSetup* s = mSetup;
    int64_t type = r->read(1);
    if (type != 0)
        return type < 0 ? VORBIS_ERR_BAD_PACKET : VORBIS_ERR_NOT_AUDIO;
    int64_t modeNumber = r->read(s->modeBits);
    if (modeNumber < 0 || modeNumber >= s->modeCount)
        return VORBIS_ERR_BAD_PACKET;
    const VorbisMode& mode = s->modes[modeNumber];
    if (mode.blockFlag) {
        // A long block carries two window bits. Their values are dropped, since the overlap is
        // worked out from the sizes of the actual neighbours; exhaustion lasts, so testing the
        // second read covers both.
        r->read(1);
        if (r->read(1) < 0)
            return VORBIS_ERR_BAD_PACKET;
    }
    // Has to be taken before mReturned is set to 0 below.
    const bool first = mReturned < 0;
    mPrevFlag = mCurFlag;
    mCurFlag = mode.blockFlag;
    const int n = s->blockSizes[mCurFlag], half = n / 2;
    const int prevN = s->blockSizes[mPrevFlag];

    if (full) {
        const VorbisMapping& map = s->mappings[mode.mapping];
        const int channels = mChannels;
        bool empty[kMaxChannels];
        bool step2[kMaxFloorPoints];
        // Floors are decoded channel by channel and applied after the residues; their points wait here.
        int* points = mFloorY;
        bool* used = mFloorUsed;
        for (int c = 0; c < channels; c++) {
            const int sub = map.mux[c];
            const VorbisFloor1* f = &s->floors[map.submapFloor[sub]];
            empty[c] = !decodeFloor1(s, f, r, points + c * kMaxFloorPoints, step2);
            if (!empty[c])
                memcpy(used + c * kMaxFloorPoints, step2, sizeof(bool) * (size_t)f->values);
            memset(mSpectrum[c], 0, sizeof(float) * (size_t)half);
        }
        bool skip[kMaxChannels];
        // Kept apart from empty: coupling may require the residue of a channel that has no floor,
        // and that channel must still end up silent.
        for (int c = 0; c < channels; c++)
            skip[c] = empty[c];
        // Undoing the coupling needs both halves of a pair, so one channel in use brings the
        // other's residue in too.
        for (int i = 0; i < map.couplingSteps; i++)
            if (!skip[map.magnitude[i]] || !skip[map.angle[i]])
                skip[map.magnitude[i]] = skip[map.angle[i]] = false;
        for (int sub = 0; sub < map.submaps; sub++) {
            float* spectra[kMaxChannels];
            bool subSkip[kMaxChannels];
            int count = 0;
            // Gathers the channels of this submap, so decodeResidue sees them numbered from 0
            // without gaps.
            for (int c = 0; c < channels; c++)
                if (map.mux[c] == sub) {
                    spectra[count] = mSpectrum[c];
                    subSkip[count++] = skip[c];
                }
            decodeResidue(s, &s->residues[map.submapResidue[sub]], r, spectra, subSkip, count, half, mClasses);
        }
        // Steps are undone from last to first, because a channel may take part in several of them.
        for (int i = map.couplingSteps - 1; i >= 0; i--) {
            float* mag = mSpectrum[map.magnitude[i]];
            float* ang = mSpectrum[map.angle[i]];
            // The magnitude/angle rule without branches, so that it runs four values at a time.
            for (int j = 0; j < half; j++) {
                const float m = mag[j], a = ang[j];
                // With magnitude 5, an angle of 2 gives 5 and 3, and an angle of -2 gives 3 and 5.
                const float signedA = m > 0 ? a : -a;
                const bool angleUp = a > 0;
                mag[j] = angleUp ? m : m + signedA;
                ang[j] = angleUp ? m - signedA : m;
            }
        }
        for (int c = 0; c < channels; c++) {
            if (empty[c]) {
                // Uncoupling may have written into a channel without a floor, so it is cleared
                // again.
                memset(mSpectrum[c], 0, sizeof(float) * (size_t)half);
                continue;
            }
            const VorbisFloor1* f = &s->floors[map.submapFloor[map.mux[c]]];
            applyFloor1(f, points + c * kMaxFloorPoints, used + c * kMaxFloorPoints, mSpectrum[c], half);
        }
        // Transform, overlap with the previous block's right half, keep this block's right half.
        const WindowSlopes& w = windowSlopes();
        // The smaller of the two blocks sets the overlap, centred on the middle of the previous
        // right half. For 2048 followed by 256, overlap is 128, from 448, to 576, shift -448 and
        // outCount 576, so the new block's first sample meets position 448.
        const int overlap = (prevN < n ? prevN : n) / 2;
        const float* slope = w.slope[log2Of(overlap * 2)];
        const int centre = prevN / 4, from = centre - overlap / 2, to = centre + overlap / 2;
        const int shift = n / 4 - prevN / 4;
        const int outCount = prevN / 4 + n / 4;
        float* out = mWork;
        float* tmp = mWork + s->blockSizes[1];
        for (int c = 0; c < channels; c++) {
            // Runs for the first packet as well, because its right half is needed by the next one.
            vorbisInverseMdct(mSpectrum[c], out, n, tmp);
            if (!first) {
                float* pcm = mPcm[c];
                const float* saved = mSaved[c];
                // Before the overlap the previous block stands alone; this run has a length only
                // when that block is the longer one.
                for (int t = 0; t < from; t++)
                    pcm[t] = saved[t];
                for (int t = from; t < to; t++) {
                    const int i = t - from;
                    // The falling slope is the rising one read backwards, so one table serves both
                    // blocks.
                    pcm[t] = saved[t] * slope[overlap - 1 - i] + out[t + shift] * slope[i];
                }
                for (int t = to; t < outCount; t++)
                    pcm[t] = out[t + shift];
            }
            // Must come after the overlap, which still reads the previous block's half from the
            // same buffer.
            memcpy(mSaved[c], out + half, sizeof(float) * (size_t)half);
        }
    }
    // A packet that ran out before its audio was complete is damaged: its output would be partly silence.
    const bool exhausted = full && r->exhausted();
    if (first) {
        mAvailable = 0;
        mReturned = 0;
    } else {
        // From the centre of the previous block to the centre of this one: 2048 followed by 256
        // gives 512 + 64 = 576 samples.
        mAvailable = prevN / 4 + n / 4;
        mReturned = 0;
    }
    return exhausted ? VORBIS_ERR_BAD_PACKET : 0;
}

namespace {

/// General path: clamp to [-1, 1] (not-a-number counts as -1), scale, truncate toward zero.
void pcmGeneral(float* const* pcm, int from, int frames, int channels, int16_t* out) noexcept
{
    for (int c = 0; c < channels; c++) {
        const float* src = pcm[c] + from;
        int16_t* dst = out + c;
        for (int i = 0; i < frames; i++) {
            float v = src[i];
            // The comparison is written so that not-a-number fails it and takes the -1 branch. A
            // sample of 0.5 becomes 16383.
            v = v >= -1.0f ? (v > 1.0f ? 1.0f : v) : -1.0f;
            dst[i * channels] = (int16_t)(v * 32767.0f);
        }
    }
}

/// Fast paths, four values at a time: scale, truncate toward zero, pack with signed saturation. Mono takes
/// frames in eights, stereo in fours (interleaved left, right).
void pcmFast(float* const* pcm, int from, int frames, int channels, int16_t* out) noexcept
{
    const __m128 scale = _mm_set1_ps(32767.0f);
    if (channels == 1) {
        const float* src = pcm[0] + from;
        // Whole vectors are loaded and stored, so frames must be a multiple of 8 here and of 4 in
        // the stereo loop; otherwise both buffers would be overrun.
        for (int i = 0; i < frames; i += 8) {
            const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(src + i), scale));
            const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(src + i + 4), scale));
            // The pack limits the values: 1.5 scales to 49150 and is stored as 32767. On the
            // negative side the limit is -32768, where the general path stops at -32767.
            _mm_storeu_si128((__m128i*)(out + i), _mm_packs_epi32(a, b));
        }
        return;
    }
    const float* left = pcm[0] + from;
    const float* right = pcm[1] + from;
    for (int i = 0; i < frames; i += 4) {
        const __m128 l = _mm_mul_ps(_mm_loadu_ps(left + i), scale);
        const __m128 r = _mm_mul_ps(_mm_loadu_ps(right + i), scale);
        // Unpacking pairs the channels as left, right, left, right, so the packed result is
        // already in output order.
        const __m128i low = _mm_cvttps_epi32(_mm_unpacklo_ps(l, r));
        const __m128i high = _mm_cvttps_epi32(_mm_unpackhi_ps(l, r));
        _mm_storeu_si128((__m128i*)(out + 2 * i), _mm_packs_epi32(low, high));
    }
}

} // namespace

// Copies up to count frames without moving the read position; pcmConsume does that. A null out
// asks only how many frames are pending.
int VorbisDecoder::pcmOut(int16_t* out, int count) const noexcept
{
    const int left = pending();
    if (!out)
        return left;
    const int frames = count < left ? count : left;
    const int channels = mChannels;
    if (channels > 2) {
        pcmGeneral(mPcm, mReturned, frames, channels, out);
        return frames;
    }
    // Up to the next multiple of the fast path's width within the packet's output, the general path; the rest
    // takes the fast path when it is a whole number of widths.
    const int width = channels == 1 ? 8 : 4;
    // With width 8, position 5 needs a head of 3 frames and position 8 needs none.
    int head = (width - mReturned % width) % width;
    if (head > frames)
        head = frames;
    pcmGeneral(mPcm, mReturned, head, channels, out);
    const int rest = frames - head;
    // A rest that is not a multiple of the width goes through the general path whole: 30 mono
    // frames from position 5 leave 27 after the head, so none of them takes the fast path.
    if (rest % width == 0)
        pcmFast(mPcm, mReturned + head, rest, channels, out + (size_t)head * (size_t)channels);
    else
        pcmGeneral(mPcm, mReturned + head, rest, channels, out + (size_t)head * (size_t)channels);
    return frames;
}

int VorbisDecoder::pcmConsume(int count) noexcept
{
    // A refused count leaves the position unchanged, so mReturned cannot pass the end of the
    // packet's output.
    if (count < 0 || count > pending())
        return VORBIS_ERR_CONSUME;
    mReturned += count;
    return 0;
}

} // namespace Zevo
