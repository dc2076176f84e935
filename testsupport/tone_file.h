// A sound file of our own for the tests: a 16-bit mono WAV file at 48 kHz of a tone, or of the samples `sample`
// gives for each frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZevoTest {

template <typename Sample> std::vector<char> toneFile(int frames, Sample sample)
{
    std::vector<char> bytes(44 + size_t(frames) * 2);
    auto put = [&](size_t at, uint32_t value, int size) { std::memcpy(bytes.data() + at, &value, size_t(size)); };
    std::memcpy(bytes.data(), "RIFF", 4);
    put(4, uint32_t(bytes.size() - 8), 4);
    std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 1, 2);
    put(24, 48000, 4);
    put(28, 96000, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::memcpy(bytes.data() + 36, "data", 4);
    put(40, uint32_t(frames * 2), 4);
    for (int n = 0; n < frames; n++) {
        const int16_t v = sample(n);
        std::memcpy(bytes.data() + 44 + size_t(n) * 2, &v, 2);
    }
    return bytes;
}

inline std::vector<char> toneFile(int frames)
{
    return toneFile(frames, [](int n) { return int16_t(8000.0 * std::sin(double(n) * 0.05)); });
}

} // namespace ZevoTest
