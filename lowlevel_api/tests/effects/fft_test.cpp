// The FFT analyser: its records, bin magnitudes of each window against a plain DFT, the dominant frequency, the
// refused window sizes, short windows over long blocks and the spectrum record.
#include "effects_test_support.h"

#include "zevo_dsp_fft.h"

#include <cmath>
#include <complex>
#include <cstring>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// Tests build an analyser with the fixture's makeUnit, push interleaved blocks through readBlock
// or readBlocks, and then look at the parameters or straight into mSpectrum, mDominant and
// mRingLength. Since the members are read directly, renaming them or changing their layout breaks
// these tests as well as the analyser.
class FFTAnalyserTest : public EffectFixture
{
protected:
    DSPFFT* makeAnalyser() { return (DSPFFT*)makeUnit(DSPFFT::getDescription()); }

    // Interleaved sine at 48 kHz with the same value on each channel. The phase is computed from
    // the frame index and starts at 0 on each call, so two calls with equal arguments give
    // identical samples and can be compared with ==.
    static std::vector<float> sine(size_t frames, int channels, double hz, double amplitude)
    {
        std::vector<float> v(frames * (size_t)channels);
        for (size_t f = 0; f < frames; f++)
            for (int c = 0; c < channels; c++)
                v[f * channels + (size_t)c] = (float)(amplitude * std::sin(2.0 * M_PI * hz * (double)f / 48000.0));
        return v;
    }
};

TEST_F(FFTAnalyserTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPFFT::getDescription();
    EXPECT_EQ(cls->mType, 29);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_STREQ(d->name, "Zevo FFT");
    ASSERT_EQ(d->numparameters, 4);
    EXPECT_EQ(d->paramdesc[0]->type, ZEVO_DSP_PARAMETER_TYPE_INT);
    EXPECT_STREQ(d->paramdesc[0]->name, "Size");
    EXPECT_STREQ(d->paramdesc[0]->description,
                 "FFT Window size. 128, 256, 512, 1024, 2048, 4096, 8192, 16384.  Default = ");
    EXPECT_EQ(d->paramdesc[0]->intdesc.min, 128);
    EXPECT_EQ(d->paramdesc[0]->intdesc.max, 16384);
    EXPECT_EQ(d->paramdesc[0]->intdesc.defaultval, 2048);
    EXPECT_STREQ(d->paramdesc[1]->name, "Type");
    EXPECT_EQ(d->paramdesc[1]->intdesc.defaultval, 2);
    EXPECT_EQ(d->paramdesc[2]->type, ZEVO_DSP_PARAMETER_TYPE_DATA);
    EXPECT_STREQ(d->paramdesc[2]->name, "Spectrum Data");
    EXPECT_EQ(d->paramdesc[2]->datadesc.datatype, -4);
    EXPECT_EQ(d->paramdesc[3]->type, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
    EXPECT_STREQ(d->paramdesc[3]->name, "Dominant Freq");
    EXPECT_EQ(d->paramdesc[3]->floatdesc.max, 5.0f);
    EXPECT_EQ(d->paramdesc[3]->floatdesc.defaultval, 2.0f);
    EXPECT_EQ(d->setparameterfloat, nullptr);
    // The record holds channel pointers, so its size depends on the pointer width; 264 holds for a
    // build with 8-byte pointers.
    EXPECT_EQ(sizeof(ZEVO_DSP_FFT_SPECTRUM), 264u);
}

TEST_F(FFTAnalyserTest, WindowSizesAndTypes)
{
    DSPFFT* a = makeAnalyser();
    // 1000 lies inside the range of 128 to 16384 but is not one of the listed sizes. It is
    // refused, and the read below shows that the refusal leaves the default of 2048 in place.
    EXPECT_EQ(a->setParameterInt(0, 1000), ZEVO_ERR_INVALID_PARAM);
    int size = 0;
    char text[32] = {};
    ASSERT_EQ(a->getParameterInt(0, &size, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_EQ(size, 2048);
    EXPECT_STREQ(text, "2048");
    EXPECT_EQ(a->setParameterInt(0, 1024), ZEVO_OK);
    EXPECT_EQ(a->setParameterFloat(3, 1.0f), ZEVO_ERR_UNSUPPORTED);
    // Window values at a quarter of the window.
    const float* t = a->mCosTable;
    // Type 0 is 1 everywhere, and type 1 is a triangle that has climbed to 0.5 at a quarter. Types
    // 2, 4 and 5 are checked at their peak in the middle, and type 3 at its zero edge.
    EXPECT_EQ(DSPFFT::window(t, 0, 0.25f), 1.0f);
    EXPECT_NEAR(DSPFFT::window(t, 1, 0.25f), 0.5f, 1e-6);
    EXPECT_NEAR(DSPFFT::window(t, 2, 0.5f), 1.0f, 1e-4);
    EXPECT_NEAR(DSPFFT::window(t, 3, 0.0f), 0.0f, 1e-6);
    EXPECT_NEAR(DSPFFT::window(t, 4, 0.5f), 1.0f, 1e-4);
    EXPECT_NEAR(DSPFFT::window(t, 5, 0.5f), 1.0f, 1e-4);
}

TEST_F(FFTAnalyserTest, BinMagnitudesMatchAPlainTransformOfTheWindow)
{
    for (int type : { 0, 2, 5 }) {
        SCOPED_TRACE(type);
        // Each pass starts from a new analyser, so no samples or settings of the previous window
        // type remain.
        releaseUnits();
        DSPFFT* a = makeAnalyser();
        ASSERT_EQ(a->setParameterInt(0, 512), ZEVO_OK);
        ASSERT_EQ(a->setParameterInt(1, type), ZEVO_OK);
        // The 3000 samples arrive as three blocks of 1000. The window under test is samples 2488
        // to 2999, the tail of the last block.
        std::vector<float> in(3000);
        for (size_t i = 0; i < in.size(); i++)
            in[i] = 0.6f * (float)std::sin(0.21 * (double)i) + 0.2f * (float)std::cos(0.9 * (double)i);
        readBlocks(a, in, 1, 1000);
        // The last 512 samples, windowed, transformed directly.
        const int n = 512;
        // The comparison covers bins 0 to 254, that is n / 2 - 1 bins for a window of 512.
        for (int k = 0; k < n / 2 - 1; k++) {
            std::complex<double> sum = 0;
            for (int j = 0; j < n; j++) {
                const double w = DSPFFT::window(a->mCosTable, type, (float)j / (float)n);
                // Each term is the windowed sample divided by n, so the sum doesn't grow with the
                // window size. The cast to double keeps the reference more precise than the float
                // result it judges.
                sum += w * in[in.size() - n + (size_t)j] / n * std::polar(1.0, -2.0 * M_PI * j * k / n);
            }
            // The analyser scales magnitudes by 2.5 and caps them at 1. With window type 0, a sine
            // of amplitude 0.6 centred on a bin sums to 0.3 and shows 0.75; amplitude 1 sums to
            // 0.5, scales to 1.25 and is capped.
            const double expected = std::min(1.0, 2.5 * std::abs(sum));
            ASSERT_NEAR(a->mSpectrum.spectrum[0][k], expected, 2e-4) << "bin " << k;
        }
    }
}

TEST_F(FFTAnalyserTest, DominantFrequencyWithinOneBinAndSilenceGivesZero)
{
    DSPFFT* a = makeAnalyser();
    ASSERT_EQ(a->setParameterInt(1, DSPFFT::WINDOW_BLACKMANHARRIS), ZEVO_OK);
    // One bin of the default 2048 window is 23.4375 Hz wide. 1000 Hz falls at bin 42.67, between
    // two bins, so one bin width is the tolerance.
    const double bin = 48000.0 / 2048.0;
    for (double hz : { 1000.0, 3000.0, 440.0 }) {
        SCOPED_TRACE(hz);
        // 4096 frames are twice the window, so the tone of the previous pass has left it before
        // the result is read.
        const std::vector<float> out = readBlocks(a, sine(4096, 2, hz, 0.8), 2, 1024);
        float dominant = 0.0f;
        char text[32] = {};
        ASSERT_EQ(a->getParameterFloat(3, &dominant, text, (int)sizeof(text)), ZEVO_OK);
        EXPECT_NEAR(dominant, hz, bin);
        EXPECT_NEAR(a->mDominant[1], hz, bin);
        EXPECT_EQ(out, sine(4096, 2, hz, 0.8)); // passes through
    }
    // Again two windows' worth of frames, here zeros, to push the last tone out completely.
    readBlocks(a, std::vector<float>(4096 * 2, 0.0f), 2, 1024);
    EXPECT_EQ(a->mDominant[0], 0.0f);
}

TEST_F(FFTAnalyserTest, SpectrumRecordAndShortWindows)
{
    DSPFFT* a = makeAnalyser();
    ASSERT_EQ(a->setParameterInt(0, 128), ZEVO_OK);
    ASSERT_EQ(a->setParameterInt(1, DSPFFT::WINDOW_RECT), ZEVO_OK);
    // A full-scale sine at bin 8 of a 128 window: clamped to 1 in its bin.
    std::vector<float> in(1024);
    // Eight whole cycles fit in 128 samples, so with the rectangular window the energy stays in
    // bin 8 and bin 20 sees next to nothing.
    for (size_t i = 0; i < in.size(); i++)
        in[i] = (float)std::sin(2.0 * M_PI * 8.0 * (double)i / 128.0);
    readBlock(a, in, 1);
    void* data = nullptr;
    unsigned int length = 0;
    char text[32] = {};
    ASSERT_EQ(a->getParameterData(2, &data, &length, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_EQ(length, 264u);
    EXPECT_STREQ(text, "spectrum data");
    const ZEVO_DSP_FFT_SPECTRUM* record = (const ZEVO_DSP_FFT_SPECTRUM*)data;
    EXPECT_EQ(record->length, 128);
    EXPECT_EQ(record->numchannels, 1);
    EXPECT_EQ(record->spectrum[0][8], 1.0f);
    EXPECT_LT(record->spectrum[0][20], 1e-3f);
    EXPECT_EQ(record->spectrum[1], nullptr);
    EXPECT_EQ(a->mRingLength, 1024); // the block is longer than the window
}

TEST_F(FFTAnalyserTest, NonFiniteInputShowsNoNonFiniteMagnitude)
{
    DSPFFT* a = makeAnalyser();
    std::vector<float> in = sine(2048, 1, 1000.0, 0.5);
    // The input is exactly one default window long, so sample 100 is still inside the window after
    // the second block.
    in[100] = NAN;
    readBlocks(a, in, 1, 1024);
    for (int k = 0; k < 1023; k++)
        ASSERT_TRUE(std::isfinite(a->mSpectrum.spectrum[0][k])) << k;
}

} // namespace
