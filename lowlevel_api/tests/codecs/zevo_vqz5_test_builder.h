// A writer of the tests' own sample-bank containers of 16-bit PCM sub-sounds, little-endian and without names or
// chunks: the header, one format word per sub-sound, and the data of each padded to 32 bytes.
#pragma once

#include "zevo_codec_test_support.h"

#include <stdint.h>
#include <string.h>
#include <vector>

namespace ZevoTest {

/// The container of `subs`, each interleaved 16-bit frames of `channels` (1 or 2) at `rate` (one of the
/// format's table rates); empty for another rate or channel count.
inline Bytes pcmContainer(const std::vector<std::vector<short>>& subs, int channels, int rate)
{
    static const int kRates[] = { 4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000 };
    int rateIndex = -1;
    for (int i = 0; i < 11; i++)
        if (kRates[i] == rate)
            rateIndex = i;
    if (rateIndex < 0 || (channels != 1 && channels != 2))
        return {};
    Bytes area, data;
    for (const std::vector<short>& pcm : subs) {
        const uint64_t frames = pcm.size() / (size_t)channels;
        const uint64_t word = ((uint64_t)rateIndex << 1) | ((uint64_t)(channels - 1) << 5)
            | ((uint64_t)(data.size() / 32) << 7) | (frames << 34);
        putLE32(area, (uint32_t)word);
        putLE32(area, (uint32_t)(word >> 32));
        for (short v : pcm) {
            data.push_back((uint8_t)(uint16_t)v);
            data.push_back((uint8_t)((uint16_t)v >> 8));
        }
        while (data.size() % 32)
            data.push_back(0);
    }
    while ((60 + area.size()) % 32)
        area.push_back(0);
    Bytes file(60, 0);
    memcpy(file.data(), "VQZ5", 4);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[at + (size_t)i] = (uint8_t)(v >> (8 * i));
    };
    put(4, 1);
    put(8, (uint32_t)subs.size());
    put(12, (uint32_t)area.size());
    put(20, (uint32_t)data.size());
    put(24, 2); // 16-bit PCM
    append(file, area);
    append(file, data);
    return file;
}

} // namespace ZevoTest
