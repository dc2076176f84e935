// Scalar equaliser, echo and linked-compressor kernels (entries 24 to 26 and 28 to 32).

#include "zevo_kernels_effects_math.h"
#include "zevo_kernels_internal.h"

namespace Zevo {
namespace Kernels {

namespace {

// Channels is the compile-time count for the specialised paths, 0 for the general loop.
template <int Channels>
void echoFrames(float* output, const float* input, int16_t* line, int& read, int& write, int lineLength, float wet,
                float dry, float feedback, int length, int channelCount) noexcept
{
    // In the specialised paths this is a constant and channelCount is not read.
    const int c = Channels ? Channels : channelCount;
    int remaining = length;
    // Both positions must lie in [0, lineLength) on entry, as echoBlock ensures; otherwise a
    // segment could be zero or negative and the loop would not advance.
    while (remaining > 0) {
        // Segments end where either position wraps, so none crosses the end of the line.
        int segment = remaining;
        // With a line of 100 frames, read 90, write 40 and 30 frames to do, the first segment is
        // 10 frames and the second 20, from read 0 and write 50.
        if (lineLength - read < segment)
            segment = lineLength - read;
        if (lineLength - write < segment)
            segment = lineLength - write;
        const int16_t* from = line + (ptrdiff_t)read * c;
        int16_t* to = line + (ptrdiff_t)write * c;
        const size_t samples = (size_t)segment * (size_t)c;
        // Samples must go strictly in order, each read before its write. With equal positions the
        // old value is heard before it is replaced, a delay of the whole line; with write a few
        // frames ahead of read, later samples read what this same loop stored.
        for (size_t k = 0; k < samples; ++k) {
            const float d = (float)from[k] * kEchoLineScale;
            // Copied before output is written, so input and output may be the same buffer.
            const float x = input[k];
            output[k] = d * wet + x * dry;
            to[k] = echoSaturate(d * feedback + x);
        }
        input += samples;
        output += samples;
        remaining -= segment;
        read += segment;
        write += segment;
        // A segment can reach the end of the line but not pass it, so resetting to 0 loses no
        // frames.
        if (read >= lineLength)
            read = 0;
        if (write >= lineLength)
            write = 0;
    }
}

// Runs on local copies of the two envelope stages and writes them back at the end, so consecutive
// blocks continue the same envelope.
template <int Channels>
void compressFrames(const float* input, float* output, const float* sideChain, int length, float* firstStage,
                    float* envelope, float exponent, float makeUpGain, float attack, float release, float threshold,
                    float inverseThreshold) noexcept
{
    float f = *firstStage;
    float e = *envelope;
    if (!sideChain)
        sideChain = input;
    for (int i = 0; i < length; ++i) {
        const float* sc = sideChain + (ptrdiff_t)i * Channels;
        // The power is the sum over the channels, not their mean: a stereo frame of 0.6 and 0.8
        // gives 1.0.
        float p = 0.0f;
        for (int k = 0; k < Channels; ++k)
            p += sc[k] * sc[k];
        // Updates f and e by reference. From zero state, p = 1 with attack 0.5 gives f = 0.5 and e
        // = 0.25; with threshold 0.125, its inverse 8, exponent -0.5 and make-up gain 1, the gain
        // is 2^-0.5, about 0.707.
        const float g =
            compressorGain(p, f, e, exponent, makeUpGain, attack, release, threshold, inverseThreshold);
        // One gain for the whole frame keeps the balance between channels. The power was read
        // first, so output may overwrite input.
        for (int k = 0; k < Channels; ++k)
            output[(ptrdiff_t)i * Channels + k] = g * input[(ptrdiff_t)i * Channels + k];
    }
    *firstStage = f;
    *envelope = e;
}

} // namespace

namespace Scalar {

void threeEq12dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept
{
    threeEqChannel<1, true>(output, input, length, stride, channel, pathA, pathC, pathB, pathD, gain1, gain2,
                                gain3, biquadStep);
}
void threeEq24dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept
{
    threeEqChannel<2, false>(output, input, length, stride, channel, pathA, pathC, pathB, pathD, gain1, gain2,
                                gain3, biquadStep);
}
// Four stages per path; stage s of a channel lives at index channel + 32 * s, so each path array
// must reach channel + 96.
void threeEq48dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept
{
    threeEqChannel<4, false>(output, input, length, stride, channel, pathA, pathC, pathB, pathD, gain1, gain2,
                                gain3, biquadStep);
}

void echoBlock(ZEVO_ECHO_KERNEL_ARGS) noexcept
{
    int read = readPosition;
    int write = writePosition;
    // The positions are handed back as they came in, without the range check of the other branch.
    if (delayLength <= 0 || !delayLine) {
        // Without a line only the dry signal passes.
        const size_t samples = (size_t)(length > 0 ? length : 0) * (size_t)(channels > 0 ? channels : 0);
        for (size_t k = 0; k < samples; ++k)
            output[k] = input[k] * dryGain;
    } else {
        // An out-of-range position restarts at the beginning of the line, which the segment
        // lengths in echoFrames rely on.
        if (read < 0 || read >= delayLength)
            read = 0;
        if (write < 0 || write >= delayLength)
            write = 0;
        switch (channels) {
        case 1:
            echoFrames<1>(output, input, delayLine, read, write, delayLength, wetGain, dryGain, feedback, length, 1);
            break;
        case 2:
            echoFrames<2>(output, input, delayLine, read, write, delayLength, wetGain, dryGain, feedback, length, 2);
            break;
        case 6:
            echoFrames<6>(output, input, delayLine, read, write, delayLength, wetGain, dryGain, feedback, length, 6);
            break;
        case 8:
            echoFrames<8>(output, input, delayLine, read, write, delayLength, wetGain, dryGain, feedback, length, 8);
            break;
        default:
            // With no channels, output and line stay untouched, but the checked positions are
            // still reported below.
            if (channels > 0)
                echoFrames<0>(output, input, delayLine, read, write, delayLength, wetGain, dryGain, feedback,
                              length, channels);
            break;
        }
    }
    if (readPositionOut)
        *readPositionOut = read;
    if (writePositionOut)
        *writePositionOut = write;
}

void compressLinkedMono(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<1>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}
void compressLinkedStereo(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<2>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}
void compressLinked6(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<6>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}
// Summed power grows with the channel count: eight channels at 0.5 reach 2.0, against 0.25 for
// mono, and the threshold is compared with that sum's envelope.
void compressLinked8(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<8>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}

} // namespace Scalar
} // namespace Kernels
} // namespace Zevo
