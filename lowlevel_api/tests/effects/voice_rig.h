// An engine instance whose voices play on software channels of a pool of our own, for the tests of what a
// software channel puts between its source and the voice: filters and reverb sends.
#pragma once

#include "zevo.h"
#include "zevo_channel_software.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EffectsTest {

class VoiceRig
{
public:
    /// Starts an instance on the non-real-time silent output with `initFlags`.
    void start(unsigned int initFlags);
    /// Stops every voice and releases everything `start` made.
    void finish();
    ~VoiceRig() { finish(); }

    /// A looping mono float sample of one second: the sum of the given tones (Hz, amplitude).
    Zevo::SoundI* loadTones(const std::vector<std::pair<double, double>>& tones);
    Zevo::ChannelI* play(Zevo::SoundI* sound);
    /// Mixes `length` frames of the master group in blocks of 512; interleaved stereo.
    std::vector<float> mix(unsigned int length);
    /// Runs the graph edits queued so far.
    void flush();

    Zevo::System* system = nullptr;
    Zevo::SystemI* s = nullptr;
    Zevo::ChannelPool* pool = nullptr;
    Zevo::ChannelSoftware channels[4];
    std::vector<Zevo::SoundI*> sounds;
    std::vector<std::string> files;
    std::string folder;
    int rate = 48000;
    int pass = 0;
};

/// Amplitude of the component at `hz` in channel `channel` of an interleaved block (a whole number of periods).
double amplitudeAt(const std::vector<float>& block, int channels, int channel, double hz, int rate);
/// Interleaved frames [from, to) of a block.
std::vector<float> frames(const std::vector<float>& block, int channels, size_t from, size_t to);

} // namespace EffectsTest
