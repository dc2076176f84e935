// Sample format conversion and channel reordering.
#include "zevo_dsp_convert.h"

#include "zevo_kernels.h"

namespace Zevo {

namespace {

// Truncates toward zero and limits to [low, high]; NaN gives 0.
int toInteger(float v, float low, float high)
{
    // NaN is the one value unequal to itself. It is caught first because it would fail both limit
    // tests and reach the cast.
    if (v != v)
        return 0;
    // The limits are tested before the cast, since converting a float outside the range of int is
    // undefined in C++.
    if (v <= low)
        return (int)low;
    if (v >= high)
        return (int)high;
    return (int)v;
}

// The three bytes are little-endian, and bit 23 is the sign. FF FF FF reads as 16777215, and
// subtracting 16777216 gives -1.
int32_t readPcm24(const uint8_t* p)
{
    int32_t v = (int32_t)p[0] | ((int32_t)p[1] << 8) | ((int32_t)p[2] << 16);
    return (v & 0x800000) ? v - 0x1000000 : v;
}

template <typename Read> void toFloat(float* d, int dstStride, unsigned int count, Read read)
{
    // The index is widened before the multiplication; an unsigned index times an int stride would
    // wrap at 32 bits and turn a negative stride into a huge offset.
    for (unsigned int i = 0; i < count; i++)
        d[(long long)i * dstStride] = read(i);
}

// Exchanges channels a and a + 1 with b and b + 1 in each frame. The pairs must not overlap, and
// both must lie inside the frame.
void swapPairs(float* buffer, unsigned int frames, int channels, int a, int b)
{
    for (unsigned int f = 0; f < frames; f++) {
        float* frame = buffer + (size_t)f * (size_t)channels;
        float t0 = frame[a];
        float t1 = frame[a + 1];
        frame[a] = frame[b];
        frame[a + 1] = frame[b + 1];
        frame[b] = t0;
        frame[b + 1] = t1;
    }
}

} // namespace

// One side must be float. Strides are given in samples, so packed 24-bit data multiplies them by 3
// to get bytes. The buffers need room for count samples at their strides, as nothing here checks
// it.
ZEVO_RESULT convertSampleFormat(void* destination, const void* source, int destinationFormat, int sourceFormat,
                                unsigned int count, int destinationStride, int sourceStride, float gain,
                                bool clip) noexcept
{
    if (destinationFormat == ZEVO_SOUND_FORMAT_PCMFLOAT) {
        float* d = (float*)destination;
        const int ss = sourceStride;
        switch (sourceFormat) {
        case ZEVO_SOUND_FORMAT_PCM8: {
            const int8_t* s = (const int8_t*)source;
            // Dividing by the magnitude of the most negative value maps -128 to exactly -1.0 and
            // 127 to about 0.992; the wider formats follow the same pattern.
            const float scale = gain / 128.0f;
            toFloat(d, destinationStride, count, [&](unsigned int i) { return scale * (float)s[(long long)i * ss]; });
            break;
        }
        case ZEVO_SOUND_FORMAT_PCM16: {
            const int16_t* s = (const int16_t*)source;
            const float scale = gain / 32768.0f;
            toFloat(d, destinationStride, count, [&](unsigned int i) { return scale * (float)s[(long long)i * ss]; });
            break;
        }
        case ZEVO_SOUND_FORMAT_PCM24: {
            const uint8_t* s = (const uint8_t*)source;
            const float scale = gain / 8388608.0f;
            toFloat(d, destinationStride, count,
                    [&](unsigned int i) { return scale * (float)readPcm24(s + (long long)i * ss * 3); });
            break;
        }
        case ZEVO_SOUND_FORMAT_PCM32: {
            const int32_t* s = (const int32_t*)source;
            const float scale = gain / 2147483648.0f;
            toFloat(d, destinationStride, count, [&](unsigned int i) { return scale * (float)s[(long long)i * ss]; });
            break;
        }
        case ZEVO_SOUND_FORMAT_PCMFLOAT: {
            const float* s = (const float*)source;
            toFloat(d, destinationStride, count, [&](unsigned int i) {
                float v = gain * s[(long long)i * ss];
                // Clipping applies to this case alone, so integer sources with a gain above 1 can
                // exceed full scale. A NaN fails both comparisons and passes through.
                if (clip)
                    v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
                return v;
            });
            break;
        }
        default:
            break;
        }
        return ZEVO_OK;
    }
    if (sourceFormat != ZEVO_SOUND_FORMAT_PCMFLOAT)
        return ZEVO_ERR_DSP_FORMAT;

    const float* s = (const float*)source;
    const long long ds = destinationStride;
    const long long ss = sourceStride;
    switch (destinationFormat) {
    case ZEVO_SOUND_FORMAT_PCM8: {
        int8_t* d = (int8_t*)destination;
        const float scale = gain * 128.0f;
        // Full scale is one step too large for the format: 1.0 becomes 128 and is limited to 127,
        // while -1.0 gives -128.
        for (unsigned int i = 0; i < count; i++)
            d[i * ds] = (int8_t)toInteger(scale * s[i * ss], -128.0f, 127.0f);
        break;
    }
    case ZEVO_SOUND_FORMAT_PCM16:
        gVectorKernels.convertFloatToPcm16((int16_t*)destination, s, count, destinationStride, sourceStride,
                                           gain * 32768.0f);
        break;
    case ZEVO_SOUND_FORMAT_PCM24: {
        uint8_t* d = (uint8_t*)destination;
        const float scale = gain * 8388608.0f;
        for (unsigned int i = 0; i < count; i++) {
            // Both limits are exact as floats, because 8388607 fits in the 24-bit significand.
            const int32_t v = toInteger(scale * s[i * ss], -8388608.0f, 8388607.0f);
            uint8_t* p = d + i * ds * 3;
            p[0] = (uint8_t)(v & 0xFF);
            p[1] = (uint8_t)((v >> 8) & 0xFF);
            p[2] = (uint8_t)((v >> 16) & 0xFF);
        }
        break;
    }
    case ZEVO_SOUND_FORMAT_PCM32: {
        int32_t* d = (int32_t*)destination;
        // toInteger does not fit here, since 2147483647 has no exact float and rounds up to
        // 2147483648. The tests therefore compare against that value and assign the integer limits
        // directly. The lower limit is -2147483647, so -1.0 and 1.0 give results of equal size.
        const float scale = gain * 2147483648.0f;
        for (unsigned int i = 0; i < count; i++) {
            const float v = scale * s[i * ss];
            int32_t out;
            if (v != v)
                out = 0;
            else if (v <= -2147483648.0f)
                out = -2147483647;
            else if (v >= 2147483648.0f)
                out = 2147483647;
            else
                out = (int32_t)v;
            d[i * ds] = out;
        }
        break;
    }
    default:
        break;
    }
    return ZEVO_OK;
}

ZEVO_RESULT reorderChannels(float* buffer, unsigned int frames, int channels, int order) noexcept
{
    if (!buffer)
        return ZEVO_OK;
    // The channel counts guarantee that both pairs exist. Order 1 turns channels 0 to 7 into 0 1 2
    // 3 6 7 4 5, and order 5 turns channels 0 to 5 into 0 1 4 5 2 3.
    if (order == 1 && channels == 8)
        swapPairs(buffer, frames, channels, 4, 6);
    else if (order == 5 && (channels == 6 || channels == 8))
        swapPairs(buffer, frames, channels, 2, 4);
    return ZEVO_OK;
}

} // namespace Zevo
