// Interleave and deinterleave kernels in plain C++, and the channel-count conversion matrix they use: the default
// speaker routing of a connection with gain 1.0 and no explicit channel masks.

#include "zevo_kernels_internal.h"

#include <string.h>

namespace Zevo {
namespace Kernels {

namespace {

// Row stride of the conversion matrix: output o, input c sits at o * 32 + c whatever the channel
// counts, so readers must step by 32 and not by the input count.
constexpr int kRow = 32;
constexpr int kSpeakers = 8;
// The order is the bit order of the masks and the index order of the mix table, so it can't change
// without rewriting both.
enum Speaker
{
    FL,
    FR,
    C,
    LFE,
    SL,
    SR,
    BL,
    BR
};

// Which speakers a buffer of n channels holds, bit s for speaker s.
uint32_t defaultMask(int channels)
{
    // Four channels are FL, FR, SL, SR (0x33), and five add C but no LFE (0x37). With all bits
    // set, the n-th set bit is n itself, so three channels read as FL, FR, C.
    switch (channels) {
    case 0:
        return 0;
    case 1:
        return 0x1;
    case 2:
        return 0x3;
    case 4:
        return 0x33;
    case 5:
        return 0x37;
    case 6:
        return 0x3F;
    case 8:
        return 0xFF;
    default:
        // 3, 7 and more than 8 channels.
        return 0xFFFFFFFFu;
    }
}

// The n-th set bit of a mask, or -1.
int nthSetBit(uint32_t mask, int n)
{
    // Maps a channel index to its speaker: mask 0x33 with n = 2 passes bits 0 and 1 and returns 4,
    // which is SL.
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit)) {
            if (n == 0)
                return bit;
            --n;
        }
    }
    return -1;
}

// The default speaker mix table T[output speaker][input speaker] for f outputs and e inputs, both 1 to 8.
// The gains are the stored four-digit decimals, not exact square roots.
void speakerMixTableImpl(int f, int e, float t[kSpeakers][kSpeakers])
{
    // As a parameter t is only a pointer, so the size is spelled out. The branches below store
    // non-zero gains only and rely on this clearing.
    memset(t, 0, sizeof(float) * kSpeakers * kSpeakers);
    auto identity = [t]() {
        for (int s = 0; s < kSpeakers; ++s)
            t[s][s] = 1.0f;
    };
    // Mono goes to both fronts at equal power: 0.7071 squared, twice, is about 1. Other speakers
    // stay silent.
    if (e == 1) {
        t[FL][FL] = 0.7071f;
        t[FR][FL] = 0.7071f;
    } else if (e == 2) {
        t[FL][FL] = 1.0f;
        t[FR][FR] = 1.0f;
    } else if (e == 3) {
        t[FL][FL] = 1.0f;
        t[FR][FR] = 1.0f;
        // Two- and four-channel layouts have no centre speaker, so C is split over both fronts.
        if (f == 2 || f == 4) {
            t[FL][C] = 0.7071f;
            t[FR][C] = 0.7071f;
        } else {
            t[C][C] = 1.0f;
        }
    } else if (e == 4) {
        if (f <= 3) {
            t[FL][FL] = 1.0f;
            t[FL][SL] = 0.7071f;
            t[FR][FR] = 1.0f;
            t[FR][SR] = 0.7071f;
        } else if (f <= 6) {
            // Each front input is spread over front and side with its power kept: 0.9616² +
            // 0.2746² is about 1.
            t[FL][FL] = 0.9616f;
            t[FR][FR] = 0.9616f;
            t[SL][FL] = 0.2746f;
            t[SL][SL] = 0.9603f;
            t[SL][SR] = 0.4226f;
            t[SR][FR] = 0.2746f;
            t[SR][SL] = 0.4226f;
            t[SR][SR] = 0.9603f;
        } else {
            // With back speakers present, the side inputs go mainly to the backs, and 0.9391² +
            // 0.3437² again gives about 1.
            t[FL][FL] = 0.9391f;
            t[FR][FR] = 0.9391f;
            t[SL][FL] = 0.3437f;
            t[SL][SL] = 0.3437f;
            t[SR][FR] = 0.3437f;
            t[SR][SR] = 0.3437f;
            t[BL][SL] = 0.9391f;
            t[BR][SR] = 0.9391f;
        }
    } else {
        // Five to eight inputs.
        const bool backs = e >= 7;
        // No branch for two, three or four outputs reads the LFE column, so that input is dropped
        // there.
        if (f == 2 || f == 3) {
            t[FL][FL] = 1.0f;
            t[FL][SL] = 0.7071f;
            t[FR][FR] = 1.0f;
            t[FR][SR] = 0.7071f;
            if (f == 2) {
                t[FL][C] = 0.7071f;
                t[FR][C] = 0.7071f;
            } else {
                t[C][C] = 1.0f;
            }
            if (backs) {
                t[FL][BL] = 0.596f;
                t[FR][BR] = 0.596f;
            }
        } else if (f == 4) {
            if (!backs) {
                t[FL][FL] = 1.0f;
                t[FL][C] = 0.7071f;
                t[FR][FR] = 1.0f;
                t[FR][C] = 0.7071f;
                t[SL][SL] = 1.0f;
                t[SR][SR] = 1.0f;
            } else {
                // The fronts and backs leak into the opposite side at 0.2588, paired with 0.9659
                // so that the squares add up to about 1.
                t[FL][FL] = 0.9659f;
                t[FL][FR] = 0.2588f;
                t[FL][C] = 0.7071f;
                t[FL][SL] = 0.7071f;
                t[FR][FL] = 0.2588f;
                t[FR][FR] = 0.9659f;
                t[FR][C] = 0.7071f;
                t[FR][SR] = 0.7071f;
                t[SL][SL] = 0.7071f;
                t[SL][BL] = 0.9659f;
                t[SL][BR] = 0.2588f;
                t[SR][SR] = 0.7071f;
                t[SR][BL] = 0.2588f;
                t[SR][BR] = 0.9659f;
            }
        } else if (f <= 6) {
            if (!backs) {
                // Serves 5 to 6 and 6 to 5 channels. The masks settle the LFE: a five-channel
                // input has no channel for it, and a five-channel output has no row for it.
                identity();
            } else {
                t[FL][FL] = 1.0f;
                t[FL][SL] = 0.3673f;
                t[FR][FR] = 1.0f;
                t[FR][SR] = 0.3673f;
                t[C][C] = 1.0f;
                t[LFE][LFE] = 1.0f;
                t[SL][SL] = 0.93f;
                t[SL][BL] = 0.7f;
                t[SL][BR] = 0.46f;
                t[SR][SR] = 0.93f;
                t[SR][BL] = 0.46f;
                t[SR][BR] = 0.7f;
            }
        } else {
            // Seven or eight outputs.
            if (backs) {
                identity();
            } else {
                t[FL][FL] = 1.0f;
                t[FR][FR] = 1.0f;
                t[C][C] = 1.0f;
                // Splits each side input between side and back: 0.8828² + 0.4697² is about 1.
                t[SL][SL] = 0.8828f;
                t[SR][SR] = 0.8828f;
                t[BL][SL] = 0.4697f;
                t[BR][SR] = 0.4697f;
                // With five inputs no channel maps to the LFE column, so the LFE output is silent
                // even with this gain set.
                if (f == 8)
                    t[LFE][LFE] = 1.0f;
            }
        }
    }
}

// Gain of each contributing channel when n channels fold into one: 1/sqrt(n).
const float kMonoGains[8] = { 1.0f, 0.70710677f, 0.57735026f, 0.5f, 0.4472136f, 0.4082483f, 0.37796447f, 0.35355338f };

// Each output sample is one matrix row times the input frame; for 6 to 2 channels the left one is
// x[0] + 0.7071 * x[2] + 0.7071 * x[4]. Frame numbers are absolute in input and outputs alike. The
// caller has already limited both counts to 1 to 32.
void deinterleaveGeneric(const float* input, float* const* outputs, int ins, int outs, unsigned int begin,
                         unsigned int end)
{
    float matrix[kRow * kRow];
    buildConversionMatrix(matrix, ins, outs);
    for (unsigned int k = begin; k < end; ++k) {
        const float* x = input + static_cast<size_t>(k) * ins;
        for (int o = 0; o < outs; ++o) {
            const float* row = matrix + o * kRow;
            float sum = 0.0f;
            for (int i = 0; i < ins; ++i)
                sum += row[i] * x[i];
            outputs[o][k] = sum;
        }
    }
}

} // namespace

// Equal counts don't always give the identity here: f = e = 4 yields 0.9616 at FL, because
// buildConversionMatrix handles equal counts before it consults the table. The arguments aren't
// range-checked.
void speakerMixTable(int f, int e, float t[8][8]) noexcept
{
    speakerMixTableImpl(f, e, t);
}

void buildConversionMatrix(float* matrix, int inChannels, int outChannels) noexcept
{
    // Clearing comes before the range check so that rejected counts still leave a defined matrix,
    // and because the code below writes only some of the entries.
    memset(matrix, 0, sizeof(float) * kRow * kRow);
    if (inChannels < 1 || outChannels < 1 || inChannels > kRow || outChannels > kRow)
        return;
    const uint32_t inMask = defaultMask(inChannels);
    const uint32_t outMask = defaultMask(outChannels);

    // Must precede the mono and folding cases: 1 to 1 and 10 to 10 channels are plain copies.
    if (inChannels == outChannels) {
        for (int c = 0; c < outChannels; ++c)
            matrix[c * kRow + c] = 1.0f;
        return;
    }

    if (outChannels == 1) {
        // Every front and surround speaker the input holds contributes alike; the LFE is dropped.
        const uint32_t contributing = inMask & 0xF7u;
        int n = 0;
        for (int bit = 0; bit < kSpeakers && n < inChannels; ++bit) {
            if (contributing & (1u << bit))
                ++n;
        }
        // Six inputs have mask 0x3F, five bits remain without the LFE, and the gain is
        // kMonoGains[4], about 0.447.
        const float gain = n > 0 ? kMonoGains[n - 1] : 0.0f;
        const int count = inChannels < kSpeakers ? inChannels : kSpeakers;
        for (int c = 0; c < count; ++c) {
            // Index 3 is the LFE only if the mask has that bit. With five inputs channel 3 is SL
            // and has to be kept.
            if (c == LFE && (inMask & (1u << LFE)))
                continue;
            matrix[c] = gain;
        }
        return;
    }

    // More than eight inputs fold onto a stereo source: even channels act as left, odd ones as right.
    const int f = outChannels < kSpeakers ? outChannels : kSpeakers;
    // For 10 to 2 channels, inputs 0, 2, 4, 6 and 8 all reach the left output at gain 1.0, so
    // their levels add up. Output rows from the ninth on stay zero.
    const bool folded = inChannels > kSpeakers;
    const int e = folded ? 2 : inChannels;
    float table[kSpeakers][kSpeakers];
    speakerMixTableImpl(f, e, table);
    for (int o = 0; o < f; ++o) {
        const int outSpeaker = nthSetBit(outMask, o);
        for (int c = 0; c < inChannels; ++c) {
            const int inSpeaker = folded ? (c & 1) : nthSetBit(inMask, c);
            // nthSetBit can return -1, which must not index the table; such an entry keeps its
            // zero.
            if (outSpeaker >= 0 && outSpeaker < kSpeakers && inSpeaker >= 0 && inSpeaker < kSpeakers)
                matrix[o * kRow + c] = table[outSpeaker][inSpeaker];
        }
    }
}

namespace Scalar {

// Walks the output once per channel, stepping one frame at a time: with two channels, channel 1
// fills output[1], output[3], output[5].
void interleaveChannels(const float* const* inputs, float* output, int channels, unsigned int length) noexcept
{
    for (int c = 0; c < channels; ++c) {
        const float* x = inputs[c];
        float* y = output + c;
        for (unsigned int k = 0; k < length; ++k, y += channels)
            *y = x[k];
    }
}

void deinterleaveChannels(const float* input, float* const* outputs, int inChannels, int outChannels,
                          unsigned int length) noexcept
{
    deinterleaveFrames(input, outputs, inChannels, outChannels, 0, length);
}

} // namespace Scalar

// The SSE3 kernel finishes its last one to three frames here, passing the first unhandled frame as
// begin. Counts outside 1 to 32 return with the outputs untouched, and begin equal to end writes
// nothing.
void deinterleaveFrames(const float* input, float* const* outputs, int inChannels, int outChannels,
                        unsigned int begin, unsigned int end) noexcept
{
    if (inChannels < 1 || outChannels < 1 || inChannels > kRow || outChannels > kRow)
        return;
    // Gives the same samples as the identity matrix without building it or multiplying.
    if (inChannels == outChannels) {
        for (int c = 0; c < outChannels; ++c) {
            float* y = outputs[c];
            for (unsigned int k = begin; k < end; ++k)
                y[k] = input[static_cast<size_t>(k) * inChannels + c];
        }
        return;
    }
    deinterleaveGeneric(input, outputs, inChannels, outChannels, begin, end);
}

} // namespace Kernels
} // namespace Zevo
