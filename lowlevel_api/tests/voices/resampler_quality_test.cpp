// Resampler quality figures: swept tones through each interpolation kind at pitch 0.5, 1.01 and 1.99. The
// figures (passband gain, residual distortion, alias level) are printed for the record; the checks only hold
// the low-frequency passband and the ordering that the kernels must keep.
#include "voices_test_support.h"
#include "zevo_dsp_resampler.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

using namespace Zevo;
using namespace VoicesTest;

namespace {

struct FloatSource
{
    std::vector<float> samples;
    size_t offset = 0;
    static ZEVO_RESULT read(void* context, void* buffer, unsigned int frames, unsigned int* got)
    {
        FloatSource* self = (FloatSource*)context;
        size_t n = self->samples.size() - self->offset;
        if (n > frames)
            n = frames;
        memcpy(buffer, self->samples.data() + self->offset, n * sizeof(float));
        self->offset += n;
        *got = (unsigned int)n;
        return n < frames ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
};

double db(double x) { return 20.0 * log10(x > 1e-12 ? x : 1e-12); }

/// Least-squares fit of a sinusoid of known frequency: its amplitude and the RMS of what it leaves.
void fitTone(const std::vector<float>& x, double hz, int rate, double* amplitude, double* residualRms)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t i = 0; i < x.size(); i++) {
        const double w = 2.0 * M_PI * hz * (double)i / rate;
        const double sn = sin(w), cs = cos(w);
        ss += sn * sn;
        cc += cs * cs;
        sc += sn * cs;
        xs += x[i] * sn;
        xc += x[i] * cs;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    double r = 0.0;
    for (size_t i = 0; i < x.size(); i++) {
        const double w = 2.0 * M_PI * hz * (double)i / rate;
        const double e = x[i] - (a * sin(w) + b * cos(w));
        r += e * e;
    }
    *amplitude = sqrt(a * a + b * b);
    *residualRms = sqrt(r / (double)x.size());
}

class ResamplerQuality : public EngineFixture
{
protected:
    /// Output of a tone of `fraction` x the source Nyquist frequency played at `pitch`.
    std::vector<float> render(int kind, double pitch, double fraction, double* toneHz)
    {
        const int rate = s->mSampleRate;
        *toneHz = fraction * rate * 0.5;
        FloatSource src;
        src.samples = sine(*toneHz, rate, (int)(rate * pitch) + 4096, 1, 0.5f);
        DSPResamplerParams params = {1024, 1, RESAMPLER_FORMAT_FLOAT, 1};
        DSPResampler* r = nullptr;
        EXPECT_EQ(DSPResampler::create(s, &params, &r), ZEVO_OK);
        std::vector<float> out(8192);
        if (!r)
            return out;
        r->mInterpolation = kind;
        r->setReadFunction(FloatSource::read, &src);
        r->setFrequency((float)(rate * pitch));
        // Skip the start-up frames, then take one long block.
        std::vector<float> warm(64);
        int ch = 1;
        EXPECT_EQ(r->read(warm.data(), 64, &ch), ZEVO_OK);
        EXPECT_EQ(r->read(out.data(), (unsigned int)out.size(), &ch), ZEVO_OK);
        EXPECT_EQ(r->release(), ZEVO_OK);
        return out;
    }
};

TEST_F(ResamplerQuality, SweptTonesThroughEachKind)
{
    const int rate = s->mSampleRate;
    const char* names[] = {"", "none", "linear", "cubic", "spline"};
    const double fractions[] = {0.05, 0.2, 0.4, 0.6, 0.8, 0.9};
    double lowGain[5] = {};
    double highResidual[5] = {};
    printf("kind    pitch  tone(xNyq)  out Hz    gain dB  residual dB  | alias Hz  alias dB\n");
    for (int kind = 1; kind <= 4; kind++) {
        for (double pitch : {0.5, 1.01, 1.99}) {
            for (double fraction : fractions) {
                double toneHz = 0.0;
                std::vector<float> out = render(kind, pitch, fraction, &toneHz);
                const double outHz = toneHz * pitch;
                if (outHz < rate * 0.5) {
                    double a = 0.0, residual = 0.0;
                    fitTone(out, outHz, rate, &a, &residual);
                    const double gain = db(a / 0.5);
                    // Residual relative to the tone's RMS.
                    const double residualDb = db(residual / (a / sqrt(2.0)));
                    printf("%-7s %5.2f  %9.2f  %8.0f  %8.2f  %11.1f  |\n", names[kind], pitch, fraction, outHz, gain,
                           residualDb);
                    if (pitch == 1.01 && fraction == 0.05)
                        lowGain[kind] = gain;
                    if (pitch == 1.01 && fraction == 0.4)
                        highResidual[kind] = residualDb;
                } else {
                    // Above the output's Nyquist frequency the tone can only come back as an alias.
                    const double alias = rate - outHz;
                    double a = 0.0, residual = 0.0;
                    fitTone(out, alias, rate, &a, &residual);
                    printf("%-7s %5.2f  %9.2f  %8.0f  %8s  %11s  | %8.0f  %8.2f\n", names[kind], pitch, fraction, outHz,
                           "-", "-", alias, db(a / 0.5));
                }
            }
        }
    }
    for (int kind = 1; kind <= 4; kind++)
        EXPECT_NEAR(lowGain[kind], 0.0, 0.5) << names[kind];
    // Interpolating kernels leave less distortion than picking the nearest frame.
    EXPECT_LT(highResidual[2], highResidual[1]);
    EXPECT_LT(highResidual[3], highResidual[1]);
    EXPECT_LT(highResidual[4], highResidual[1]);
}

} // namespace
