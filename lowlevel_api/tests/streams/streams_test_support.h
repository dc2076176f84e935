// Helpers of the stream tests: generated WAV files, a temporary folder and renders through the
// non-real-time WAV writer.
#pragma once

#include "zevo.h"
#include "zevo_test_support.h"

#include <string>
#include <vector>

namespace StreamTest {

using ZevoTest::readFloatData;
using ZevoTest::TempFolder;

constexpr int kRate = 48000;
constexpr unsigned int kBlock = 1024; // the engine's default mix block

/// Sample encodings of the generated files.
enum class Encoding
{
    Pcm16,
    Pcm24,
    Float
};

struct WavSpec
{
    Encoding encoding = Encoding::Pcm16;
    int channels = 2;
    unsigned int frames = 0;
    /// Loop region written as a "smpl" chunk (inclusive end); none when loopEnd is 0.
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
};

/// The value of frame `frame`, channel `channel` of the generated signal: a tone that differs per frame and
/// per channel, so that any misplaced frame shows.
float signalValue(unsigned int frame, int channel);
/// A 16-bit file whose frame i holds the value i (mod 32768) in every channel: frame indices read back exactly.
void writeIndexWav(const std::string& path, unsigned int frames, int channels, unsigned int loopStart = 0,
                   unsigned int loopEnd = 0);
/// Writes the generated signal in the given encoding.
void writeWav(const std::string& path, const WavSpec& spec);

/// What a render plays and how.
struct RenderSpec
{
    /// ZEVO_CREATESTREAM or ZEVO_CREATESAMPLE.
    unsigned int createMode = 0;
    /// Further mode bits (loop bits, 2D).
    unsigned int soundMode = 0;
    /// Init flags (ZEVO_INIT_STREAM_FROM_UPDATE or 0 for the stream thread).
    unsigned int initFlags = 0;
    /// Decode buffer of a stream in frames (0: the default).
    unsigned int decodeBuffer = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    /// The engine's interpolation (the advanced settings' default resampler); 0 leaves the engine's default.
    int resampler = 0;
    /// Loop count set on the channel; -2 leaves it.
    int loopCount = -2;
    /// Updates (mix blocks) to run.
    int updates = 8;
    /// The channel is paused before update `pauseAt` and resumed before update `resumeAt` (-1: never).
    int pauseAt = -1;
    int resumeAt = -1;
    /// With the stream thread: wait after each update for a whole pass of it, so that its timing is taken out.
    bool waitForStreamThread = true;
};

/// Plays `source` as `spec` says into `mix` and returns the written samples. Stream-thread renders wait after
/// each update until a whole pass of the stream service has run, so that the result does not depend on timing.
std::vector<float> render(const std::string& source, const std::string& mix, const RenderSpec& spec);

/// Waits until the stream service of `system` has completed two passes after the call (one whole pass began
/// after it). Gives false when that takes more than a few seconds.
bool waitForStreamPasses(Zevo::System* system);

} // namespace StreamTest
