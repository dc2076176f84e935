/*
 * Compresses interleaved 16-bit samples into ADPCM blocks by trying every coefficient pair and
 * shift on each group and keeping the trial with the smallest squared error. tryGroup predicts
 * from samples already decoded, so its error is the one a decoder will produce. Within a block,
 * the winning trial's last two samples become the history of the next group. A new block takes its
 * history from the source and stores it in its header, so it can be decoded without the block
 * before it.
 */
#include "bank_encoder_zadpcm.h"

#include "zevo_zadpcm.h"

#include <limits.h>
#include <string.h>

namespace VqzBank {

using namespace Zevo::Zadpcm;

namespace {

// Result of one trial; h1 is the last decoded sample and h2 the one before it, ready for the next
// group.
struct GroupTrial
{
    int pair;
    int shift;
    int codes[kGroupSamples];
    int16_t out[kGroupSamples];
    int h1;
    int h2;
    // A sum of squares over a group can pass 32 bits: a single error of 65535 squared is already
    // about 4.29e9.
    long long error;
};

/// Codes one group with one pair and shift; stops once the error passes `limit`.
void tryGroup(const int16_t* x, int pair, int shift, int h1, int h2, long long limit, GroupTrial* t)
{
    t->pair = pair;
    t->shift = shift;
    t->error = 0;
    // Predictions are in 1/64 of a sample, so one code step is 64 << shift: shift 2 gives 256, or
    // 4 sample units.
    const int step = 1 << (6 + shift);
    for (unsigned int i = 0; i < kGroupSamples; i++) {
        const int predicted = kCoefficient1[pair] * h1 - kCoefficient2[pair] * h2;
        const int wanted = 64 * (int)x[i] - predicted;
        // Rounds to nearest alike on both sides of zero; with step 64, 100 gives 2 and -100 gives
        // -2.
        int n0 = wanted >= 0 ? (wanted + step / 2) / step : -((-wanted + step / 2) / step);
        int bestCode = 0, bestSample = 0, bestError = INT_MAX;
        // The estimate and both neighbours are judged by what reconstruct really returns. Codes
        // are held to the signed 4-bit range, so an estimate of 20 tries 7 three times.
        for (int n = n0 - 1; n <= n0 + 1; n++) {
            int code = n < -8 ? -8 : n > 7 ? 7 : n;
            int sample = reconstruct(code, shift, pair, h1, h2);
            int e = sample - (int)x[i];
            e = e < 0 ? -e : e;
            if (e < bestError) {
                bestError = e;
                bestCode = code;
                bestSample = sample;
            }
        }
        t->codes[i] = bestCode;
        t->out[i] = (int16_t)bestSample;
        t->error += (long long)bestError * bestError;
        // The history advances with the decoded sample, not the source, so that later predictions
        // match the decoder's.
        h2 = h1;
        h1 = bestSample;
        // The remaining codes are then left unset, which is harmless because the caller keeps a
        // trial only when its error is below this limit.
        if (t->error >= limit)
            break;
    }
    t->h1 = h1;
    t->h2 = h2;
}

void putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> encodeZadpcm(const std::vector<int16_t>& samples, int channels, uint32_t frames,
                                  std::vector<int16_t>* reconstruction)
{
    // Rounds up, so 300 frames take two blocks and the second is filled out with zeros; no frames
    // give an empty result.
    const size_t blocks = (frames + kBlockSamples - 1) / kBlockSamples;
    std::vector<uint8_t> out(blocks * kBlockBytes * (size_t)channels, 0);
    if (reconstruction)
        reconstruction->assign((size_t)frames * (size_t)channels, 0);
    int16_t x[kBlockSamples];
    for (size_t b = 0; b < blocks; b++) {
        for (int c = 0; c < channels; c++) {
            const size_t first = b * kBlockSamples;
            for (unsigned int i = 0; i < kBlockSamples; i++)
                x[i] = first + i < frames ? samples[(first + i) * (size_t)channels + (size_t)c] : 0;
            // The history is the source's own: every block starts from the true signal.
            int h1 = first >= 1 ? samples[(first - 1) * (size_t)channels + (size_t)c] : 0;
            int h2 = first >= 2 ? samples[(first - 2) * (size_t)channels + (size_t)c] : 0;
            // Blocks of all channels for the same stretch lie side by side: in stereo, block 1 of
            // channel 1 is the fourth in the output.
            uint8_t* block = out.data() + (b * (size_t)channels + (size_t)c) * kBlockBytes;
            // Bytes 8 to 11 hold the two history samples, low byte first; -2 is stored as FE FF.
            // Bytes 0 to 7 are filled after the groups, when all pairs and shifts are known.
            block[8] = (uint8_t)h1;
            block[9] = (uint8_t)((unsigned)h1 >> 8);
            block[10] = (uint8_t)h2;
            block[11] = (uint8_t)((unsigned)h2 >> 8);
            uint32_t pairs = 0, shifts = 0;
            for (unsigned int g = 0; g < kGroups; g++) {
                GroupTrial best, trial;
                // Lets the first trial run to its end and win, so best is always filled.
                best.error = LLONG_MAX;
                // Shifts near the one the group's slope suggests come first, so that a low error is found
                // early and the other trials stop as soon as they pass it.
                const int16_t* gx = x + g * kGroupSamples;
                int slope = 0, prev = h1;
                for (unsigned int i = 0; i < kGroupSamples; i++) {
                    int d = gx[i] - prev;
                    slope = d < 0 ? (-d > slope ? -d : slope) : (d > slope ? d : slope);
                    prev = gx[i];
                }
                int guess = 0;
                // Finds the smallest shift whose largest positive code covers the steepest step: a
                // slope of 100 gives 4, as 7 << 3 is 56 and 7 << 4 is 112.
                while (guess < kMaxShift && (7 << guess) < slope)
                    guess++;
                int order[kMaxShift + 1];
                int count = 0;
                // Works outwards from the guess, listing each shift once: a guess of 1 gives 1, 0,
                // 2, 3 and on up to kMaxShift.
                for (int k = 0; count <= kMaxShift; k++) {
                    if (guess - k >= 0 && guess - k <= kMaxShift)
                        order[count++] = guess - k;
                    if (k && guess + k <= kMaxShift && count <= kMaxShift)
                        order[count++] = guess + k;
                }
                for (int o = 0; o <= kMaxShift; o++)
                    for (int pair = 0; pair < kCoefficientPairs; pair++) {
                        tryGroup(gx, pair, order[o], h1, h2, best.error, &trial);
                        if (trial.error < best.error)
                            best = trial;
                    }
                // Each group owns four bits; group 2 uses bits 8 to 11.
                pairs |= (uint32_t)best.pair << (4 * g);
                shifts |= (uint32_t)best.shift << (4 * g);
                uint8_t* words = block + kHeaderBytes + 16 * g;
                for (int w = 0; w < 4; w++) {
                    uint32_t word = 0;
                    // The first code goes in the lowest four bits; the mask turns -1 into 15.
                    for (int k = 0; k < 8; k++)
                        word |= ((uint32_t)best.codes[w * 8 + k] & 0xFu) << (4 * k);
                    putLE32(words + 4 * w, word);
                }
                if (reconstruction)
                    for (unsigned int i = 0; i < kGroupSamples; i++) {
                        size_t frame = first + g * kGroupSamples + i;
                        // Leaves out the zero padding after the last frame.
                        if (frame < frames)
                            (*reconstruction)[frame * (size_t)channels + (size_t)c] = best.out[i];
                    }
                h1 = best.h1;
                h2 = best.h2;
            }
            putLE32(block, pairs);
            putLE32(block + 4, shifts);
        }
    }
    return out;
}

} // namespace VqzBank
