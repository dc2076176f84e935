#include "voices_test_support.h"
#include "zevo_dsp_resampler.h"
#include "zevo_output.h"

#include <atomic>
#include <math.h>
#include <string.h>
#include <thread>

using namespace Zevo;
using namespace VoicesTest;

namespace {

/// A source of raw frames in one format, read block by block; ends with ZEVO_ERR_FILE_EOF.
struct RawSource
{
    std::vector<uint8_t> bytes;
    int frameBytes = 4;
    size_t offset = 0;
    int reads = 0;

    static ZEVO_RESULT read(void* context, void* buffer, unsigned int frames, unsigned int* got)
    {
        RawSource* self = (RawSource*)context;
        self->reads++;
        const size_t want = (size_t)frames * self->frameBytes;
        const size_t left = self->bytes.size() - self->offset;
        const size_t n = want < left ? want : left;
        memcpy(buffer, self->bytes.data() + self->offset, n);
        self->offset += n;
        *got = (unsigned int)(n / self->frameBytes);
        return n < want ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
};

RawSource floatSource(const std::vector<float>& samples, int channels)
{
    RawSource src;
    src.frameBytes = 4 * channels;
    src.bytes.resize(samples.size() * 4);
    memcpy(src.bytes.data(), samples.data(), src.bytes.size());
    return src;
}

class ResamplerTest : public EngineFixture
{
protected:
    DSPResampler* make(int format, int channels, int blockLength = 256)
    {
        DSPResamplerParams params = {blockLength, channels, format, 1};
        DSPResampler* r = nullptr;
        EXPECT_EQ(DSPResampler::create(s, &params, &r), ZEVO_OK);
        if (r)
            made.push_back(r);
        return r;
    }
    void TearDown() override
    {
        for (DSPResampler* r : made)
            EXPECT_EQ(r->release(), ZEVO_OK);
        EngineFixture::TearDown();
    }
    std::vector<float> run(DSPResampler* r, unsigned int frames, int channels, unsigned int block = 512)
    {
        std::vector<float> out((size_t)frames * channels);
        for (unsigned int done = 0; done < frames; done += block) {
            const unsigned int n = frames - done < block ? frames - done : block;
            int ch = channels;
            EXPECT_EQ(r->read(out.data() + (size_t)done * channels, n, &ch), ZEVO_OK);
            EXPECT_EQ(ch, channels);
        }
        return out;
    }
    std::vector<DSPResampler*> made;
};

TEST_F(ResamplerTest, CreationChecksBlockLengthAndFormat)
{
    struct Case
    {
        int blockLength, format;
        ZEVO_RESULT expected;
    } cases[] = {
        {7, RESAMPLER_FORMAT_PCM16, ZEVO_ERR_INTERNAL},
        {8, RESAMPLER_FORMAT_PCM16, ZEVO_OK},
        {256, 6, ZEVO_ERR_FORMAT},
        {256, 0, ZEVO_OK},
    };
    for (const Case& tc : cases) {
        DSPResamplerParams params = {tc.blockLength, 2, tc.format, 1};
        DSPResampler* r = nullptr;
        EXPECT_EQ(DSPResampler::create(s, &params, &r), tc.expected) << tc.blockLength << "/" << tc.format;
        if (r) {
            EXPECT_EQ(r->mSourceFormat, RESAMPLER_FORMAT_PCM16 == tc.format ? tc.format : RESAMPLER_FORMAT_FLOAT);
            made.push_back(r);
        } else {
            EXPECT_NE(tc.expected, ZEVO_OK);
        }
    }
}

TEST_F(ResamplerTest, MixerRateCopiesFramesEvenWithSpline)
{
    std::vector<float> ramp(2000);
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = (float)((i * 37) % 101) / 101.0f - 0.5f;
    RawSource src = floatSource(ramp, 1);
    DSPResampler* r = make(RESAMPLER_FORMAT_FLOAT, 1);
    ASSERT_NE(r, nullptr);
    r->mInterpolation = RESAMPLER_INTERP_SPLINE;
    r->setReadFunction(RawSource::read, &src);
    r->setFrequency((float)s->mSampleRate);
    std::vector<float> out = run(r, 1500, 1, 300);
    for (size_t i = 0; i < out.size(); i++)
        ASSERT_EQ(out[i], ramp[i]) << i;
}

class ResamplerKinds : public ResamplerTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ResamplerKinds, PitchTwoDoublesASine)
{
    const int rate = s->mSampleRate;
    for (int format : {RESAMPLER_FORMAT_PCM16, RESAMPLER_FORMAT_FLOAT}) {
        for (int channels : {1, 2}) {
            std::vector<float> tone = sine(1000.0, rate, rate, channels);
            RawSource src;
            if (format == RESAMPLER_FORMAT_FLOAT) {
                src = floatSource(tone, channels);
            } else {
                src.frameBytes = 2 * channels;
                src.bytes.resize(tone.size() * 2);
                int16_t* p = (int16_t*)src.bytes.data();
                for (size_t i = 0; i < tone.size(); i++)
                    p[i] = (int16_t)lrintf(tone[i] * 32767.0f);
            }
            DSPResampler* r = make(format, channels);
            ASSERT_NE(r, nullptr);
            r->mInterpolation = GetParam();
            r->setReadFunction(RawSource::read, &src);
            r->setFrequency(rate * 2.0f);
            std::vector<float> out = run(r, (unsigned int)rate / 4, channels);
            for (int c = 0; c < channels; c++)
                EXPECT_NEAR(measureFrequency(out, channels, c, rate), 2000.0, 2.0)
                    << "format " << format << " channels " << channels;
            EXPECT_NEAR(toneAmplitude(out, channels, 2000.0, rate), 0.5, 0.01);
            // The sound position moved twice as fast as the output.
            EXPECT_EQ(r->getResamplerPosition(), (unsigned int)rate / 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Interpolation, ResamplerKinds,
                         ::testing::Values(RESAMPLER_INTERP_NONE, RESAMPLER_INTERP_LINEAR, RESAMPLER_INTERP_CUBIC,
                                           RESAMPLER_INTERP_SPLINE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == RESAMPLER_INTERP_NONE     ? "None"
                                                    : info.param == RESAMPLER_INTERP_LINEAR ? "Linear"
                                                    : info.param == RESAMPLER_INTERP_CUBIC  ? "Cubic"
                                                                                            : "Spline");
                         });

TEST_F(ResamplerTest, IntegerFormatsScaleToUnitRange)
{
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes; // two frames
        float first, second;
    } cases[] = {
        {RESAMPLER_FORMAT_PCM8, {0x40, 0x80}, 0.5f, -1.0f},
        {RESAMPLER_FORMAT_PCM16, {0x00, 0x40, 0x00, 0xC0}, 0.5f, -0.5f},
        {RESAMPLER_FORMAT_PCM24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xE0}, 0.5f, -0.25f},
        {RESAMPLER_FORMAT_PCM32, {0, 0, 0, 0x40, 0, 0, 0, 0x80}, 0.5f, -1.0f},
    };
    for (const Case& tc : cases) {
        RawSource src;
        src.frameBytes = resamplerBytesPerSample(tc.format);
        src.bytes = tc.bytes;
        DSPResampler* r = make(tc.format, 1, 64);
        ASSERT_NE(r, nullptr);
        r->setReadFunction(RawSource::read, &src);
        r->setFrequency((float)s->mSampleRate);
        std::vector<float> out = run(r, 4, 1);
        EXPECT_FLOAT_EQ(out[0], tc.first) << tc.format;
        EXPECT_FLOAT_EQ(out[1], tc.second) << tc.format;
        EXPECT_EQ(out[2], 0.0f);
    }
}

TEST_F(ResamplerTest, SourceEndingMidBlockGivesZerosAndFinishesAfterTheNextTick)
{
    std::vector<float> data(300, 0.25f);
    RawSource src = floatSource(data, 1);
    DSPResampler* r = make(RESAMPLER_FORMAT_FLOAT, 1, 128);
    ASSERT_NE(r, nullptr);
    r->setReadFunction(RawSource::read, &src);
    r->setFrequency((float)s->mSampleRate);
    r->setFinished(false, false);
    std::vector<float> out = run(r, 512, 1);
    for (int i = 0; i < 300; i++)
        ASSERT_EQ(out[i], 0.25f) << i;
    for (int i = 300; i < 512; i++)
        ASSERT_EQ(out[i], 0.0f) << i;
    ASSERT_NE(s->mOutput, nullptr);
    EXPECT_FALSE(r->isFinished());
    s->mOutput->mMixTick++;
    EXPECT_TRUE(r->isFinished());
    // Later reads stay silent without asking the source again.
    const int reads = src.reads;
    std::vector<float> more = run(r, 256, 1);
    for (float v : more)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(src.reads, reads);
}

// The mixer thread sets the end of the source while the update thread asks whether the voice still plays; a
// checked build (ThreadSanitizer) reports an unordered read of the finished tick.
TEST_F(ResamplerTest, TheEndSetWhileMixingIsReadOnAnotherThread)
{
    std::vector<float> data(300, 0.25f);
    RawSource src = floatSource(data, 1);
    DSPResampler* r = make(RESAMPLER_FORMAT_FLOAT, 1, 128);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(s->mOutput, nullptr);
    r->setReadFunction(RawSource::read, &src);
    r->setFrequency((float)s->mSampleRate);
    std::atomic<bool> done { false };
    std::thread mixer([&] {
        for (int round = 0; round < 200; round++) {
            src.offset = 0;
            EXPECT_EQ(r->setResamplerPosition(0), ZEVO_OK);
            r->setFinished(false, false);
            std::vector<float> out = run(r, 512, 1, 128);
            EXPECT_EQ(out[299], 0.25f) << round;
            EXPECT_EQ(out[300], 0.0f) << round;
            __atomic_fetch_add(&s->mOutput->mMixTick, 1u, __ATOMIC_RELAXED);
        }
        done.store(true, std::memory_order_release);
    });
    int finishedSeen = 0;
    while (!done.load(std::memory_order_acquire))
        finishedSeen += r->isFinished() ? 1 : 0;
    mixer.join();
    EXPECT_TRUE(r->isFinished()) << "the last round ended a tick ago (" << finishedSeen << " polls saw an end)";
}

TEST_F(ResamplerTest, SoundPositionFollowsLoopsBothWays)
{
    std::vector<float> data(100000, 0.1f);
    RawSource src = floatSource(data, 1);
    DSPResampler* r = make(RESAMPLER_FORMAT_FLOAT, 1, 256);
    ASSERT_NE(r, nullptr);
    r->setReadFunction(RawSource::read, &src);
    r->setSourceLength(1000, -1);
    r->state()->mFlags = 2;
    r->state()->mLoopStart = 200;
    r->state()->mLoopLength = 400;
    r->setFrequency((float)s->mSampleRate);
    run(r, 700, 1, 700); // 700 frames forwards: past the loop end 599, back by 400
    EXPECT_EQ(r->getResamplerPosition(), 300u);
    r->setFrequency(-(float)s->mSampleRate);
    EXPECT_EQ(r->mDirection, 1);
    EXPECT_FLOAT_EQ(r->getFrequency(), (float)s->mSampleRate);
    run(r, 150, 1, 150); // 300 - 150 = 150, at or before the loop start: forward by the loop length
    EXPECT_EQ(r->getResamplerPosition(), 550u);
    // A loop running past the sound is cut to its end.
    r->state()->mLoopLength = 5000;
    run(r, 1, 1, 1);
    EXPECT_EQ(r->state()->mLoopLength, 800u);
}

TEST_F(ResamplerTest, QueryReportsTheSourceChannelsAndMask)
{
    std::vector<float> data(64, 0.0f);
    RawSource src = floatSource(data, 2);
    DSPResampler* r = make(RESAMPLER_FORMAT_FLOAT, 2, 64);
    ASSERT_NE(r, nullptr);
    r->setReadFunction(RawSource::read, &src);
    int channels = 0;
    unsigned int mask = 0;
    float* buffer = nullptr;
    ZEVO_DSP_BUFFER_ARRAY out = {1, &channels, &mask, &buffer, 0};
    EXPECT_EQ(r->mProcess(&r->mState, 64, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_OK);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(mask, 3u);
    // A resampler without read function or input does not run.
    r->setReadFunction(nullptr, nullptr);
    EXPECT_EQ(r->mProcess(&r->mState, 64, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_ERR_DSP_DONTPROCESS);
    // A stopped unit with nothing to do reports itself finished.
    r->mEnded = 1;
    EXPECT_EQ(r->mProcess(&r->mState, 0, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_ERR_DSP_NOTFOUND);
    EXPECT_EQ(r->mEnded, 0);
    s->mOutput->mMixTick++;
    EXPECT_TRUE(r->isFinished());
}

} // namespace
