// Downmixers: known blocks fold to the expected device channels through the matrix, and the two matrix-surround
// variants encode 5.1 into a stereo pair in their kit's channel order, refusing the rates their kits lack.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_downmix.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zevo;

namespace {

// Feeds small known blocks through the plain matrix downmixer and the two surround encoders and
// compares the result with sums written out by hand. Input comes from repeatFrames, which scales
// each frame differently, and output buffers mostly start at 999 so that unwritten samples stand
// out. The encoder tests share a fixture whose system is created but not initialized; they pass it
// to init and set its flags directly beforehand. Downmixers are held in DownMixPtr, so they are
// released when they leave scope, before TearDown releases the system.
const float kTol = 1e-4f;

// One 5.1 frame whose channels are powers of two, so that a wrong routing shows in every sum.
const float kFrame51[6] = { 1, 2, 4, 8, 16, 32 };

// Ends a downmixer through its release() method, where a plain unique_ptr would use delete.
struct DownMixDeleter
{
    void operator()(DownMix* d) const
    {
        if (d)
            d->release();
    }
};
typedef std::unique_ptr<DownMix, DownMixDeleter> DownMixPtr;

// The growing scale reveals frames that are swapped or repeated: { 1, 2 } over two frames gives 1,
// 2, 2, 4.
std::vector<float> repeatFrames(const float* frame, int channels, int frames)
{
    std::vector<float> out;
    // Frame k is the frame scaled by k + 1.
    for (int k = 0; k < frames; k++)
        for (int c = 0; c < channels; c++)
            out.push_back(frame[c] * (float)(k + 1));
    return out;
}

TEST(DownMixMatrix, FoldsKnownBlocks)
{
    struct Case
    {
        const char* name;
        int inMode, inChannels, outMode, outChannels;
        std::vector<float> frame;
        // One value per device channel for the unscaled frame. For 5.1 to stereo the left sum is 1
        // + 2.8284 + 11.3136 = 15.142. The fourth channel, 8, appears in no 5.1 or 7.1 sum, so any
        // leak of it shows.
        std::vector<float> expected;
    } cases[] = {
        { "5.1_to_stereo", ZEVO_SPEAKERMODE_5POINT1, 6, ZEVO_SPEAKERMODE_STEREO, 2, { 1, 2, 4, 8, 16, 32 },
          { 1 + 0.7071f * 4 + 0.7071f * 16, 2 + 0.7071f * 4 + 0.7071f * 32 } },
        { "5.1_to_quad", ZEVO_SPEAKERMODE_5POINT1, 6, ZEVO_SPEAKERMODE_QUAD, 4, { 1, 2, 4, 8, 16, 32 },
          { 1 + 0.7071f * 4, 2 + 0.7071f * 4, 16, 32 } },
        { "quad_to_stereo", ZEVO_SPEAKERMODE_QUAD, 4, ZEVO_SPEAKERMODE_STEREO, 2, { 1, 2, 16, 32 },
          { 1 + 0.7071f * 16, 2 + 0.7071f * 32 } },
        { "7.1_to_stereo", ZEVO_SPEAKERMODE_7POINT1, 8, ZEVO_SPEAKERMODE_STEREO, 2, { 1, 2, 4, 8, 16, 32, 64, 128 },
          { 1 + 0.7071f * 4 + 0.7071f * 16 + 0.596f * 64, 2 + 0.7071f * 4 + 0.7071f * 32 + 0.596f * 128 } },
        { "stereo_to_stereo", ZEVO_SPEAKERMODE_STEREO, 2, ZEVO_SPEAKERMODE_STEREO, 2, { 3, 5 }, { 3, 5 } },
        // Raw channels pass straight through; what the device lacks is dropped.
        { "raw_3_to_stereo", ZEVO_SPEAKERMODE_RAW, 3, ZEVO_SPEAKERMODE_STEREO, 2, { 3, 5, 7 }, { 3, 5 } },
        { "raw_2_to_4", ZEVO_SPEAKERMODE_RAW, 2, ZEVO_SPEAKERMODE_RAW, 4, { 3, 5 }, { 3, 5, 0, 0 } },
    };
    const int frames = 3;
    for (const Case& c : cases) {
        DownMixPtr d(ZEVO_NEW(DownMix));
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->init(nullptr, 1024, 48000, c.inMode, c.inChannels, c.outMode, c.outChannels, 0), ZEVO_OK) << c.name;
        // Counts are asserted as well as samples, since the caller sizes its buffers by them.
        EXPECT_EQ(d->getInputChannels(), c.inChannels) << c.name;
        EXPECT_EQ(d->getOutputChannels(), c.outChannels) << c.name;
        std::vector<float> in = repeatFrames(c.frame.data(), c.inChannels, frames);
        // The output is written, whatever it held before.
        std::vector<float> out((size_t)frames * c.outChannels, 999.0f);
        ASSERT_EQ(d->process(in.data(), out.data(), frames), ZEVO_OK);
        // Expected values grow with k + 1 and the tolerance grows along: 0.01 for the first frame,
        // 0.03 for the third.
        for (int k = 0; k < frames; k++)
            for (int o = 0; o < c.outChannels; o++)
                EXPECT_NEAR(out[(size_t)k * c.outChannels + o], c.expected[o] * (float)(k + 1), kTol * (k + 1) * 100)
                    << c.name << " frame " << k << " channel " << o;
    }
}

TEST(DownMixMatrix, RefusesChannelCountsOutsideTheMatrix)
{
    // Each bad count is tried first as input and then as output, with a valid stereo pair on the
    // other side, so the refusal has a single cause.
    for (int bad : { 0, -1, 33 }) {
        DownMixPtr d(ZEVO_NEW(DownMix));
        EXPECT_EQ(d->init(nullptr, 1024, 48000, ZEVO_SPEAKERMODE_RAW, bad, ZEVO_SPEAKERMODE_STEREO, 2, 0),
                  ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(d->init(nullptr, 1024, 48000, ZEVO_SPEAKERMODE_STEREO, 2, ZEVO_SPEAKERMODE_RAW, bad, 0),
                  ZEVO_ERR_INVALID_PARAM);
    }
}

// The passive matrix of both kits with the surround band limit off.
void expectMatrixEncoded(const float* in, const float* out, float scale, const char* what)
{
    // The surrounds enter the left sum negative and the right sum positive, each stronger on its
    // own side. For kFrame51 this gives 1 + 2.8284 - 13.9488 - 15.6768 = -25.797 on the left and
    // 40.564 on the right. in[3] is left out of both.
    float lt = in[0] + 0.7071f * in[2] - 0.8718f * in[4] - 0.4899f * in[5];
    float rt = in[1] + 0.7071f * in[2] + 0.4899f * in[4] + 0.8718f * in[5];
    EXPECT_NEAR(out[0], lt * scale, 1e-3f) << what;
    EXPECT_NEAR(out[1], rt * scale, 1e-3f) << what;
}

class MatrixSurroundDownMix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        mSystemI = (SystemI*)mSystem;
    }
    void TearDown() override
    {
        // TearDown runs even if SetUp failed, and then there may be no system to release.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    System* mSystem = nullptr;
    SystemI* mSystemI = nullptr;
};

TEST_F(MatrixSurroundDownMix, CircleSurroundKeepsItsRateCheck)
{
    struct Case
    {
        int rate;
        ZEVO_RESULT expected;
    } cases[] = { { 44100, ZEVO_OK }, { 48000, ZEVO_OK }, { 96000, ZEVO_OK }, { 32000, ZEVO_ERR_OUTPUT_INIT },
                  { 22050, ZEVO_ERR_OUTPUT_INIT } };
    for (const Case& c : cases) {
        // A new capture for each row, so a message logged for an earlier rate cannot satisfy this
        // one.
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_LOG);
        DownMixPtr d(ZEVO_NEW(DownMixCircleSurround));
        // Modes and channel counts are passed as 0, yet the checks below expect 6 in and 2 out:
        // this variant fixes its own layout.
        EXPECT_EQ(d->init(mSystemI, 1024, c.rate, 0, 0, 0, 0, 0), c.expected) << c.rate;
        EXPECT_EQ(log.contains("ERROR.  Output rate must be 44100, 48000 or 96000\n"), c.expected != ZEVO_OK) << c.rate;
        // Expected for refused rates as well, so the line must be logged whether or not init
        // succeeds.
        EXPECT_EQ(log.contains("dspbuffersize: 1024  rate: " + std::to_string(c.rate) + ".\n"), true);
        // Holds after a failed init too, since the refused rates run through the same checks.
        EXPECT_EQ(d->getInputChannels(), 6);
        EXPECT_EQ(d->getOutputChannels(), 2);
    }
}

TEST_F(MatrixSurroundDownMix, CircleSurroundEncodesInKitOrder)
{
    mSystemI->mFlags = 0x00400000u; // surround band limit off: plain matrix gains
    DownMixPtr d(ZEVO_NEW(DownMixCircleSurround));
    ASSERT_EQ(d->init(mSystemI, 256, 48000, 0, 0, 0, 0, 0), ZEVO_OK);
    // Needed to reach mKitState. The setting read from it proves that the flag above reached the
    // encoder, and a return of 0 means the query worked.
    DownMixCircleSurround* cs = static_cast<DownMixCircleSurround*>(d.get());
    int setting = -1;
    ASSERT_EQ(MatrixSurround::frameEncoderGetSetting(cs->mKitState, MatrixSurround::FRAME_SETTING_SURROUND_FILTER,
                                                     &setting),
              0);
    EXPECT_EQ(setting, 0);

    std::vector<float> in = repeatFrames(kFrame51, 6, 4);
    std::vector<float> out(8, 999.0f);
    ASSERT_EQ(d->process(in.data(), out.data(), 4), ZEVO_OK);
    // With the filter off no frame depends on the one before, so each output is simply the first
    // one times k + 1.
    for (int k = 0; k < 4; k++)
        expectMatrixEncoded(kFrame51, &out[(size_t)k * 2], (float)(k + 1), "circle surround");
}

TEST_F(MatrixSurroundDownMix, CircleSurroundBandLimitsSurroundsByDefault)
{
    mSystemI->mFlags = 0;
    DownMixPtr d(ZEVO_NEW(DownMixCircleSurround));
    ASSERT_EQ(d->init(mSystemI, 256, 48000, 0, 0, 0, 0, 0), ZEVO_OK);
    // A step on the left surround only: the first frame carries part of it, a steady one all of it.
    const float step[6] = { 0, 0, 0, 0, 1, 0 };
    std::vector<float> in;
    // A constant 1 on the left surround for 200 frames, long enough for the filter to settle.
    for (int k = 0; k < 200; k++)
        in.insert(in.end(), step, step + 6);
    std::vector<float> out(400);
    ASSERT_EQ(d->process(in.data(), out.data(), 200), ZEVO_OK);
    // The first output must be negative but weaker than 90% of the full gain, that is between
    // -0.7846 and 0. Without the filter it would be -0.8718 at once.
    EXPECT_GT(out[0], -0.8718f * 0.9f);
    EXPECT_LT(out[0], 0.0f);
    // Samples 398 and 399 are the left and right of the last frame, number 199, where the full
    // matrix gains must have been reached.
    EXPECT_NEAR(out[398], -0.8718f, 1e-3f);
    EXPECT_NEAR(out[399], 0.4899f, 1e-3f);
}

TEST_F(MatrixSurroundDownMix, ProLogicKeepsItsRateCheckAndFallsBack)
{
    struct Case
    {
        // The accepted rates differ from the other encoder's: 32000 passes here and 96000 is
        // refused.
        int rate;
        ZEVO_RESULT expected;
    } cases[] = { { 48000, ZEVO_OK }, { 44100, ZEVO_OK }, { 32000, ZEVO_OK }, { 96000, ZEVO_ERR_OUTPUT_INIT } };
    for (const Case& c : cases) {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        DownMixPtr d(ZEVO_NEW(DownMixPL2));
        EXPECT_EQ(d->init(mSystemI, 1024, c.rate, 0, 0, 0, 0, 0), c.expected) << c.rate;
        EXPECT_EQ(log.contains("Output rate must be 48KHz, 44.1KHz or 32KHz\n"), c.expected != ZEVO_OK) << c.rate;
    }
    // What the engine does when the kit refuses: a matrix downmixer for the same counts.
    DownMixPtr fallback(ZEVO_NEW(DownMix));
    ASSERT_EQ(fallback->init(mSystemI, 1024, 96000, ZEVO_SPEAKERMODE_5POINT1, 6, ZEVO_SPEAKERMODE_STEREO, 2, 0),
              ZEVO_OK);
    float out[2];
    ASSERT_EQ(fallback->process(kFrame51, out, 1), ZEVO_OK);
    EXPECT_NEAR(out[0], 1 + 0.7071f * 4 + 0.7071f * 16, kTol * 100);
}

TEST_F(MatrixSurroundDownMix, ProLogicEncodesOneBlockInKitOrder)
{
    const unsigned int block = 16;
    DownMixPtr d(ZEVO_NEW(DownMixPL2));
    // The block length is the same 16 frames that process gets below.
    ASSERT_EQ(d->init(mSystemI, block, 48000, 0, 0, 0, 0, 0), ZEVO_OK);
    std::vector<float> in = repeatFrames(kFrame51, 6, (int)block);
    std::vector<float> out(block * 2, 999.0f);
    ASSERT_EQ(d->process(in.data(), out.data(), block), ZEVO_OK);
    for (unsigned int k = 0; k < block; k++)
        expectMatrixEncoded(kFrame51, &out[(size_t)k * 2], (float)(k + 1), "pro logic");

    // A shorter block is encoded only as far as it goes.
    std::vector<float> shortOut(block * 2, 999.0f);
    // Five frames from an encoder set up for 16. The last one is frame 4, found at sample 8 and
    // scaled by 5.
    ASSERT_EQ(d->process(in.data(), shortOut.data(), 5), ZEVO_OK);
    expectMatrixEncoded(kFrame51, &shortOut[8], 5.0f, "pro logic short block");
    // Five stereo frames end at sample 10, and from there on the fill value must survive.
    for (size_t i = 10; i < shortOut.size(); i++)
        EXPECT_EQ(shortOut[i], 999.0f) << "sample " << i << " lies past the block";
}

} // namespace
