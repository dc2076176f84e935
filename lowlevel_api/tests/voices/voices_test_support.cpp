/*
 * Starts and stops the engine under the voice tests, and supplies a sine source plus two
 * measurements of what comes out: frequency from zero crossings and amplitude from a single
 * frequency bin. Blocks are interleaved, and the frame count follows from block size and channel
 * count.
 */
#include "voices_test_support.h"

#include <math.h>

using namespace Zevo;

namespace VoicesTest {

void EngineFixture::SetUp()
{
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
}

void EngineFixture::TearDown()
{
    // gtest runs TearDown even after a fatal failure in SetUp, so the system may still be null.
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
}

std::vector<float> sine(double frequency, int rate, int frames, int channels, float amplitude)
{
    std::vector<float> out((size_t)frames * (size_t)channels);
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            out[(size_t)i * channels + c] = amplitude * (float)sin(2.0 * M_PI * frequency * i / rate);
    return out;
}

double measureFrequency(const std::vector<float>& block, int channels, int channel, int rate)
{
    const size_t frames = block.size() / (size_t)channels;
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < frames; i++) {
        const float a = block[(i - 1) * channels + channel];
        const float b = block[i * channels + channel];
        if (a < 0.0f && b >= 0.0f) {
            // Interpolates between two samples: a = -0.1 and b = 0.3 put the crossing a quarter
            // frame after i - 1.
            const double at = (double)(i - 1) + (double)(-a / (b - a));
            if (first < 0.0)
                first = at;
            else
                crossings++;
            last = at;
        }
    }
    // The first crossing only opens the span, so fewer than two leave no period to measure.
    if (crossings == 0)
        return 0.0;
    return crossings * (double)rate / (last - first);
}

double toneAmplitude(const std::vector<float>& block, int channels, double frequency, int rate)
{
    const size_t n = block.size() / (size_t)channels;
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < n; i++) {
        // The window falls to zero at both ends, which limits leakage when the block holds no
        // whole number of cycles. It needs at least two frames.
        const double w = 0.5 - 0.5 * cos(2.0 * M_PI * (double)i / (double)(n - 1));
        const double x = block[i * channels] * w;
        re += x * cos(2.0 * M_PI * frequency * (double)i / rate);
        im -= x * sin(2.0 * M_PI * frequency * (double)i / rate);
        wsum += w;
    }
    // Dividing by wsum undoes the window's gain, and the 2 adds the half of a real tone that lies
    // at the negative frequency.
    return 2.0 * sqrt(re * re + im * im) / wsum;
}

} // namespace VoicesTest
