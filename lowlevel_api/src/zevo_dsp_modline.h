// The short 16-bit delay line (scale 16384) that the chorus and the flanger write their input into and read back
// at an LFO-swept, linearly interpolated position.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

class SystemI;

struct ModulatedLine
{
    int16_t* mLine;
    void* mMemory;
    int mLength;         // frames
    unsigned int mBytes;
    int mWrite;          // frame
    int mChannels;       // the channel count the line was built for

    /// (Re)builds a zero line of `ms` milliseconds plus up to one mixer block, in whole blocks and at least two,
    /// for `channels`; ZEVO_ERR_MEMORY leaves no line.
    ZEVO_RESULT allocate(SystemI* system, int rate, float ms, int channels) noexcept;
    void release() noexcept;
    /// Zeroes the samples and starts writing at frame 0.
    void clear() noexcept;
    /// The largest float below the length: read positions wrap into [0, wrapLimit].
    float wrapLimit() const noexcept;
    /// Writes `frames` interleaved frames from the write position on; they must not cross the end.
    void write(const float* input, unsigned int frames) noexcept;
    /// Channel `c` at `position` (in [0, length)), interpolated between the frame and the next.
    float read(float position, int c) const noexcept
    {
        const int i = (int)position;
        const float f = position - (float)i;
        const int next = i + 1 < mLength ? i + 1 : 0;
        const float s0 = (float)mLine[(size_t)i * (size_t)mChannels + (size_t)c];
        const float s1 = (float)mLine[(size_t)next * (size_t)mChannels + (size_t)c];
        return s0 * (1.0f / 16384.0f) * (1.0f - f) + s1 * (1.0f / 16384.0f) * f;
    }
    /// Wraps `position` once into the line by the wrap limit.
    static float wrapPosition(float position, float limit) noexcept
    {
        if (position < 0.0f)
            return position + limit;
        if (position > limit)
            return position - limit;
        return position;
    }
};

/// The line's conversion at scale 16384: saturating, NaN as 0.
int16_t modulatedLineSample(float x) noexcept;

} // namespace Zevo
