// Helpers of the MPEG tests: PCM the tests write, encoded by lame or twolame, and libmpg123's float decode of
// the result as the reference (the engine never links libmpg123).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZevoTest {

/// A test signal: tones sweeping in pitch, bursts and silences (so encoders switch block types), 16-bit
/// interleaved.
std::vector<short> mpegTestSignal(
    unsigned int frames, unsigned int channels, unsigned int rate, unsigned int seed);

/// Writes the PCM as a 16-bit WAV file.
bool writePcmWav(
    const std::string& path, const std::vector<short>& pcm, unsigned int channels, unsigned int rate);

/// Runs `tool options 'in' 'out'` (lame or twolame, quietly); false when it fails.
bool encodeMpeg(
    const std::string& tool, const std::string& options, const std::string& in, const std::string& out);

/// libmpg123's decode of a file in float (gapless trimming off): interleaved samples, rate and channels.
struct MpegReference
{
    std::vector<float> samples;
    long rate = 0;
    int channels = 0;
    int frames = 0;
    bool ok = false;
};
MpegReference mpg123Decode(const std::string& path);

/// The frames of MPEG data as they follow each other: offset and size with the header, up to the first byte
/// that does not start a frame.
std::vector<std::pair<size_t, size_t>> mpegFrameList(const std::vector<uint8_t>& data);

} // namespace ZevoTest
