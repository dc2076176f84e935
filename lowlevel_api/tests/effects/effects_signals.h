// Test signals and level measures shared by the effect tests that listen to a unit's output.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace EffectsTest {

/// A sine of `amplitude` at `hz`, the same in each of `channels` interleaved channels.
inline std::vector<float> sine(double hz, size_t frames, double amplitude = 0.5, int channels = 1,
                               int rate = 48000)
{
    std::vector<float> out(frames * (size_t)channels);
    for (size_t i = 0; i < frames; i++) {
        const float v = (float)(amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * (double)i / rate));
        for (int c = 0; c < channels; c++)
            out[i * (size_t)channels + (size_t)c] = v;
    }
    return out;
}

/// RMS of frames [from, to) of one channel of an interleaved block.
inline double rms(const std::vector<float>& x, size_t from, size_t to, int channels = 1, int channel = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < to; i++) {
        const double v = x[i * (size_t)channels + (size_t)channel];
        sum += v * v;
    }
    return std::sqrt(sum / (double)(to - from));
}

inline double dB(double ratio) { return 20.0 * std::log10(ratio); }

} // namespace EffectsTest
