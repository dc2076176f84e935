// Shared pieces of the 3D, occlusion and virtual-voice tests: an engine on a non-real-time output in a chosen
// speaker mode, a generated looping sound, and the pan matrix a voice hands to its connection.
#pragma once

#include "zevo.h"
#include "zevo_channeli.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SpatialTest {

struct Engine
{
    Zevo::System* system = nullptr;
    Zevo::SystemI* s = nullptr;
    Zevo::SoundI* sound = nullptr;
    ZevoTest::TempFolder folder;

    /// Starts an engine mixing one block per update into `output` (WAV writer: `wavPath`), 48 kHz.
    void start(int speakerMode, int maxChannels = 8, unsigned int flags = 0,
               int output = ZEVO_OUTPUTTYPE_NOSOUND_NRT, const std::string& wavPath = std::string());
    /// A looping sample of `samples` (mono, 48 kHz) in 3D (or 2D) mode; replaces the previous one.
    void makeSound(const std::vector<float>& samples, bool is3D = true);
    /// Plays the sound; the voice starts unpaused unless asked.
    Zevo::ChannelI* play(bool paused = false);
    void update(int times = 1);
    void stop();
    ~Engine() { stop(); }
};

/// The matrix the voice's fader connection holds: rows are outputs, `hop` 32.
void connectionMatrix(Zevo::ChannelI* voice, float matrix[8 * 32], int* outputs, int* inputs);

inline ZEVO_VECTOR vec(float x, float y, float z) { return ZEVO_VECTOR{ x, y, z }; }

} // namespace SpatialTest
