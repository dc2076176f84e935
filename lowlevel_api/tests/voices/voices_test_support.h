// Shared pieces of the software-voice tests: an engine instance on the non-real-time silent output, signal
// generators and a frequency estimate.
#pragma once

#include "zevo.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <vector>

namespace VoicesTest {

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Zevo::System* system = nullptr;
    Zevo::SystemI* s = nullptr;
};

/// `frames` frames of a sine of `frequency` Hz at `rate`, amplitude `amplitude`, `channels` copies per frame.
std::vector<float> sine(double frequency, int rate, int frames, int channels = 1, float amplitude = 0.5f);
/// Estimated frequency of channel `channel` of an interleaved block from its rising zero crossings.
double measureFrequency(const std::vector<float>& block, int channels, int channel, int rate);
/// Amplitude of the component at `frequency` in channel 0 (single-bin DFT with a Hann window).
double toneAmplitude(const std::vector<float>& block, int channels, double frequency, int rate);

} // namespace VoicesTest
