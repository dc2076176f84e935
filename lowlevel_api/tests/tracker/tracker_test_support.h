// Test support of the tracker songs: an engine at 48 kHz, songs opened from memory, rendering through the
// codec and measurements of pitch and level over windows of the rendered mix.
#pragma once

#include "tracker_song_writer.h"
#include "zevo_music.h"

#include <gtest/gtest.h>

namespace Zevo {
class System;
class SoundI;
}

namespace TrackerTest {

constexpr int kRate = 48000;
/// Samples of one tick at 125 BPM and 48 kHz: 48000 / (125 × 0.4).
constexpr unsigned int kTick = 960;

class TrackerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Opens module bytes from memory as a stream (with `extraMode`, e.g. ZEVO_ACCURATETIME).
    ZEVO_RESULT open(const Bytes& bytes, unsigned int extraMode, Zevo::SoundI** sound);
    /// The opened sound's song (the codec of the sound).
    static Zevo::TrackerSong* song(Zevo::SoundI* sound);
    /// Renders `frames` stereo float frames from the song's current position.
    std::vector<float> render(Zevo::SoundI* sound, unsigned int frames);
    /// Rewinds (a PCM seek to 0) and renders.
    std::vector<float> renderFromStart(Zevo::SoundI* sound, unsigned int frames);
    /// Opens module bytes as a stream and renders `ticks` ticks of 125 BPM from the start.
    std::vector<float> playBytes(const Bytes& bytes, int ticks, Zevo::SoundI** out = nullptr);
    /// The PCM length of module bytes opened with accurate time.
    unsigned int lengthOfBytes(const Bytes& bytes);

    Zevo::System* mSystem = nullptr;
    std::vector<Zevo::SoundI*> mSounds;
};

/// Frequency of one channel (0 left, 1 right) of interleaved stereo `mix` over frames [from, to), from the
/// interpolated rising zero crossings; 0 when there are fewer than two.
double measureFrequency(const std::vector<float>& mix, int channel, unsigned int from, unsigned int to);
/// Peak magnitude of a channel over frames [from, to).
float peak(const std::vector<float>& mix, int channel, unsigned int from, unsigned int to);
/// Frequency during tick `tick` (its first frames still carry the crossing from the previous pitch).
double tickHz(const std::vector<float>& mix, int tick, int channel = 0);
/// Peak during tick `tick` once the engine's volume ramp is over.
float tickPeak(const std::vector<float>& mix, int tick, int channel = 0);

/// A song of `channels` channels with one pattern of 64 empty rows, order list {0} and a looped cycle sample
/// of `cycleLength` frames (sample 1).
Song basicSong(int channels = 4, int cycleLength = 16);

} // namespace TrackerTest
