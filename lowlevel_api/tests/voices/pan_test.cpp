/*
 * Tests the pan unit by setting parameters on a DSPPan and reading back the gain matrix, processed
 * samples, stored state or queue offset that result. The fixture creates one unit on the engine
 * `s` and marks it mixer owned, so a changed parameter reaches the mixer-side copy without a
 * queued command. Most tests then follow one path: set parameters, call DSPPan::updateChanged,
 * recompute, and compare the built matrix with gains worked out by hand. The last two tests use
 * units without that mark, where changes have to travel through the DSP queue, and watch the
 * queue's write offset instead.
 */
#include "voices_test_support.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_pan.h"
#include "zevo_pan.h"
#include "zevo_test_support.h"

#include <math.h>
#include <string.h>

using namespace Zevo;
using namespace VoicesTest;

namespace {

// The square root of one half: the gain of each of two speakers that share a mono signal at equal
// power, since h * h + h * h = 1.
const float h = 0.70710677f;

// Gives each test a fresh unit with default parameters, plus helpers for the update-to-matrix path
// and for placing listeners. Tests that need the queued route clear the mixer-owned flag or create
// another unit.
class PanUnitTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The engine has to exist first: `s`, which create takes, belongs to the base fixture.
        EngineFixture::SetUp();
        ASSERT_EQ(DSPPan::create(s, &pan), ZEVO_OK);
        // Parameter changes apply at once, as for a unit the mixer owns.
        pan->setFlags(DSP_FLAG_MIXER_OWNED);
    }
    void TearDown() override
    {
        // Stays null when create failed in SetUp, and teardown still runs then. The unit is
        // released before the base fixture takes the engine down.
        if (pan) {
            EXPECT_EQ(pan->release(), ZEVO_OK);
        }
        EngineFixture::TearDown();
    }
    /// Applies the changed parameters for input speaker mode `inputMode` and returns the 8-column matrix.
    std::vector<float> matrixFor(int inputMode, bool* has = nullptr)
    {
        // Set directly on the unit, with no connected input to supply the channel format.
        pan->mInputSpeakerModeRequested = inputMode;
        // The order matters: the update moves the changed values to the mixer side, recompute
        // derives the pan state from them, and buildMatrix reads that state.
        EXPECT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
        EXPECT_EQ(pan->recompute(nullptr, true), ZEVO_OK);
        // Room for 32 output rows with a stride of 8 input columns, so the gain from input c to
        // output r is m[r * 8 + c]. Zero filled, so cells the unit leaves alone read as silence.
        std::vector<float> m(32 * 8, 0.0f);
        bool hasMatrix = false;
        EXPECT_EQ(pan->buildMatrix(m.data(), &hasMatrix), ZEVO_OK);
        if (has)
            *has = hasMatrix;
        return m;
    }
    // Replaces the whole listener set in one call. The list must fit the fixed arrays of the
    // record.
    void set3D(std::vector<std::pair<float, float>> listeners) // (distance ahead, weight)
    {
        ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI data;
        // Leaves every field not set below at zero, so each source lies exactly on the z axis and
        // its distance equals position.z.
        memset(&data, 0, sizeof(data));
        data.numlisteners = (int)listeners.size();
        for (size_t i = 0; i < listeners.size(); i++) {
            data.relative[i].position.z = listeners[i].first;
            data.relative[i].forward.z = 1.0f;
            data.weight[i] = listeners[i].second;
        }
        ASSERT_EQ(pan->setParameterData(ZEVO_DSP_PAN_3D_POSITION, &data, sizeof(data)), ZEVO_OK);
    }
    // Sum of the squared gains over the first `rows` outputs and `cols` inputs. For one input it
    // is the total output power for a unit signal, so 1 means the pan kept the loudness.
    static float power(const std::vector<float>& m, int rows, int cols)
    {
        float p = 0.0f;
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++)
                p += m[(size_t)r * 8 + c] * m[(size_t)r * 8 + c];
        return p;
    }

    // Owned by the fixture: created in SetUp and released in TearDown.
    DSPPan* pan = nullptr;
};

// Uses raw parameter indices rather than the named constants, so the numbering is pinned along
// with the defaults. Other tests lean on these values, such as the distances 1 and 20 at indices
// 12 and 13.
TEST_F(PanUnitTest, StartsWithTheDefaults)
{
    struct FloatCase
    {
        int index;
        float value;
    } floats[] = {{1, 0}, {2, 0}, {3, 360}, {4, 0}, {5, 0}, {7, 60}, {8, 0}, {12, 1}, {13, 20}, {15, 0}, {16, 0}, {17, 0}};
    for (const FloatCase& tc : floats) {
        // No expected default is -1, so a getter that succeeds without writing the value still
        // fails the comparison.
        float v = -1;
        EXPECT_EQ(pan->getParameterFloat(tc.index, &v, nullptr, 0), ZEVO_OK) << tc.index;
        EXPECT_EQ(v, tc.value) << tc.index;
    }
    struct IntCase
    {
        int index, value;
    } ints[] = {{0, 2}, {6, 1}, {9, 4095}, {11, 0}, {14, 0}, {18, 0}, {20, 0}};
    for (const IntCase& tc : ints) {
        int v = -1;
        EXPECT_EQ(pan->getParameterInt(tc.index, &v, nullptr, 0), ZEVO_OK) << tc.index;
        EXPECT_EQ(v, tc.value) << tc.index;
    }
    float f = 0;
    int i = 0;
    // Index 0 is an integer parameter and index 1 a float one: a getter of the wrong type must
    // refuse instead of converting.
    EXPECT_EQ(pan->getParameterFloat(0, &f, nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(pan->getParameterInt(1, &i, nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    // Before any 3D position is set there is already one listener at full weight, so the 3D part
    // has something to work from.
    EXPECT_EQ(pan->mParamApi.mNumListeners, 1);
    EXPECT_EQ(pan->mParamApi.mListeners[0].mWeight, 1.0f);
}

// One row of the matrix table: the parameters to set and the gains they must give. The shape of
// `rows` is checked too, its length against the output channel count and each row's length against
// the input channel count.
struct PanUnitCase
{
    const char* name;
    int inputMode;
    int panMode;
    // Set in every case, but the expected row counts follow it only when panMode is 2: panMode 0
    // gives one output row and panMode 1 gives two.
    int outputMode;
    float stereoPosition, direction, extent;
    std::vector<std::vector<float>> rows; // expected rows, the input channels as columns
};

// The gains mostly follow from constant power. Mono spread over five speakers gets 1 / sqrt(5) =
// 0.4472136 in each, whose squares sum to 1. Stereo panned hard right drops the left input and
// raises the right one to sqrt(2), so the squares still sum to 2, as for two inputs at gain 1. An
// extent of 0 at a speaker's own angle puts everything in that one speaker.
const PanUnitCase kPanUnitCases[] = {
    {"MonoStereoHardLeft", ZEVO_SPEAKERMODE_MONO, 1, 0, -100, 0, 360, {{1}, {0}}},
    {"MonoStereoCentre", ZEVO_SPEAKERMODE_MONO, 1, 0, 0, 0, 360, {{h}, {h}}},
    {"StereoInStereoRight", ZEVO_SPEAKERMODE_STEREO, 1, 0, 100, 0, 360, {{0, 0}, {0, 1.4142135f}}},
    {"MonoSurroundCentreOn51", ZEVO_SPEAKERMODE_MONO, 2, ZEVO_SPEAKERMODE_5POINT1, 0, 0, 0,
     {{0}, {0}, {1}, {0}, {0}, {0}}},
    {"MonoSurroundLeftOnQuad", ZEVO_SPEAKERMODE_MONO, 2, ZEVO_SPEAKERMODE_QUAD, 0, -45, 0, {{1}, {0}, {0}, {0}}},
    {"MonoSurroundRearOn71", ZEVO_SPEAKERMODE_MONO, 2, ZEVO_SPEAKERMODE_7POINT1, 0, 150, 0,
     {{0}, {0}, {0}, {0}, {0}, {0}, {0}, {1}}},
    {"MonoSurroundEverywhereOnSurround", ZEVO_SPEAKERMODE_MONO, 2, ZEVO_SPEAKERMODE_SURROUND, 0, 0, 360,
     {{0.4472136f}, {0.4472136f}, {0.4472136f}, {0.4472136f}, {0.4472136f}}},
    {"MonoSurroundOnStereo", ZEVO_SPEAKERMODE_MONO, 2, ZEVO_SPEAKERMODE_STEREO, 0, -90, 0, {{1}, {0}}},
    {"StereoSplitOn51", ZEVO_SPEAKERMODE_STEREO, 2, ZEVO_SPEAKERMODE_5POINT1, 0, 0, 360,
     {{1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"FiveOneIdentity", ZEVO_SPEAKERMODE_5POINT1, 2, ZEVO_SPEAKERMODE_5POINT1, 0, 0, 360,
     {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0},
      {0, 0, 0, 0, 0, 1}}},
    {"FiveOneToMono", ZEVO_SPEAKERMODE_5POINT1, 0, 0, 0, 0, 360,
     {{0.4472136f, 0.4472136f, 0.4472136f, 0.4472136f, 0.4472136f, 0.4472136f}}},
};

class PanUnitMatrix : public PanUnitTest, public ::testing::WithParamInterface<PanUnitCase>
{
};

TEST_P(PanUnitMatrix, BuildsTheMatrixForTheSpeakerModes)
{
    const PanUnitCase& tc = GetParam();
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_MODE, tc.panMode), ZEVO_OK);
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_SURROUND_SPEAKER_MODE, tc.outputMode), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_STEREO_POSITION, tc.stereoPosition), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_DIRECTION, tc.direction), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_EXTENT, tc.extent), ZEVO_OK);
    bool has = false;
    std::vector<float> m = matrixFor(tc.inputMode, &has);
    // Without a matrix the buffer would be all zeros and the comparison would mean nothing.
    ASSERT_TRUE(has);
    // Checked before the loops, together with the column count below, because the expected rows
    // decide which cells are compared.
    ASSERT_EQ(pan->mOutputChannelCount, (int)tc.rows.size());
    for (size_t r = 0; r < tc.rows.size(); r++) {
        ASSERT_EQ(pan->mInputChannelCount, (int)tc.rows[r].size());
        for (size_t c = 0; c < tc.rows[r].size(); c++)
            EXPECT_NEAR(m[r * 8 + c], tc.rows[r][c], 1e-4f) << tc.name << " row " << r << " column " << c;
    }
}

// The case name becomes part of the test name, so names in the table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, PanUnitMatrix, ::testing::ValuesIn(kPanUnitCases),
                         [](const ::testing::TestParamInfo<PanUnitCase>& info) { return std::string(info.param.name); });

// In contrast to 5.1 input, which needs explicit gains to become mono (the FiveOneToMono case),
// these two inputs must report no matrix at all.
TEST_F(PanUnitTest, MonoPanOfMonoOrStereoInputLeavesTheDefaultRouting)
{
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_MODE, 0), ZEVO_OK);
    for (int mode : {ZEVO_SPEAKERMODE_MONO, ZEVO_SPEAKERMODE_STEREO}) {
        bool has = true;
        matrixFor(mode, &has);
        EXPECT_FALSE(has) << mode;
    }
}

TEST_F(PanUnitTest, NeutralStereoPanSkipsProcessing)
{
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_MODE, 1), ZEVO_OK);
    pan->mInputSpeakerModeRequested = ZEVO_SPEAKERMODE_STEREO;
    ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
    // Takes the matrix off the connection so the query sees a unit with nothing to apply.
    pan->mConnection->removeMixMatrix(1.0f, false);
    // Starts at values the query must overwrite: 0 channels becomes 2 and mask 9 becomes 0, which
    // shows that the output format is filled in even when processing is declined.
    int channels = 0;
    unsigned int mask = 9;
    ZEVO_DSP_BUFFER_ARRAY out = {1, &channels, &mask, nullptr, 0};
    EXPECT_EQ(pan->mProcess(&pan->mState, 256, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_ERR_DSP_DONTPROCESS);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(mask, 0u);
    // Only the fifth argument differs from the query before: with it at 1 the answer changes from
    // "do not process" to silence.
    EXPECT_EQ(pan->mProcess(&pan->mState, 256, nullptr, &out, 1, ZEVO_DSP_PROCESS_QUERY), ZEVO_ERR_DSP_SILENCE);
    // Any offset from the centre ends the shortcut, so the same query now asks for processing.
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_STEREO_POSITION, -30), ZEVO_OK);
    ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
    EXPECT_EQ(pan->mProcess(&pan->mState, 256, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_OK);
}

// A place change ramps over 64 samples only where the block before it was heard: over a mono signal below
// hearing (a reverb's tail) the new place holds from the first sample, as after silence.
TEST_F(PanUnitTest, APlaceChangeRampsOverAHeardSignalAndStepsOverOneBelowHearing)
{
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_MODE, 1), ZEVO_OK);
    const unsigned int frames = 256;
    struct Case
    {
        const char* name;
        float level;
        bool heard;
    };
    // The threshold itself counts as heard, so the middle case must ramp, while one percent less
    // must step.
    const Case cases[] = { { "full scale", 1.0f, true }, { "just at the threshold", kInaudiblePeak, true },
        { "just below it", kInaudiblePeak * 0.99f, false } };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<float> input(frames, k.level), output(frames * 2, 0.0f);
        int inChannels = 1, outChannels = 2;
        unsigned int inMask = 0, outMask = 0;
        float* inBuffer = input.data();
        float* outBuffer = output.data();
        ZEVO_DSP_BUFFER_ARRAY in = { 1, &inChannels, &inMask, &inBuffer, ZEVO_SPEAKERMODE_MONO };
        ZEVO_DSP_BUFFER_ARRAY out = { 1, &outChannels, &outMask, &outBuffer, ZEVO_SPEAKERMODE_STEREO };
        // One block a mixer pass, the passes in a row, as the mixer runs them.
        int pass = 1;
        // Plays one whole block at `position`. The consecutive pass numbers matter: they tell the
        // unit that the previous block came directly before this one, so its level can decide
        // between ramp and step.
        const auto block = [&](float position) {
            pan->mBlockLength = frames;
            pan->noteMixedPass(pass++);
            pan->mInputSpeakerModeRequested = ZEVO_SPEAKERMODE_MONO;
            EXPECT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_STEREO_POSITION, position), ZEVO_OK);
            EXPECT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
            EXPECT_EQ(pan->mProcess(&pan->mState, frames, &in, &out, 0, ZEVO_DSP_PROCESS_PERFORM), ZEVO_OK);
        };
        // The pan law's gains round: within a ten-thousandth of the level.
        const float near = k.level * 1e-4f;
        // Played twice: the first block may still ramp from where the previous case left the unit
        // (hard right), and the second then starts settled at hard left.
        block(-100.0f);
        block(-100.0f);
        EXPECT_NEAR(output[2 * 10 + 1], 0.0f, near) << "hard left";
        block(100.0f);
        if (k.heard) {
            EXPECT_NEAR(output[0], k.level, near) << "the ramp starts where the signal was heard";
            // Frame 63 is the last one of the ramp, so the left channel must still carry something
            // there. A linear ramp would leave 1/64 of the level, far above the tolerance.
            EXPECT_GT(output[2 * 63], near) << "the ramp takes 64 samples";
        } else {
            EXPECT_NEAR(output[0], 0.0f, near) << "the new place holds from the first sample";
            EXPECT_NEAR(output[1], k.level, near);
        }
        // From frame 64 on, both kinds of change must have reached the same place: left silent,
        // right at the full level.
        for (unsigned int f = 64; f < frames; f++) {
            ASSERT_NEAR(output[2 * f], 0.0f, near) << "sample " << f;
            ASSERT_NEAR(output[2 * f + 1], k.level, near) << "sample " << f;
        }
    }
}

TEST_F(PanUnitTest, ThreeDimensionalPartFadesOutBeyondTheMaximumDistance)
{
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_SURROUND_SPEAKER_MODE, ZEVO_SPEAKERMODE_QUAD), ZEVO_OK);
    // With this rolloff the gain falls in a straight line from 1 at the default minimum distance 1
    // to 0 at the default maximum 20, so at distance d it is (20 - d) / 19.
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_3D_ROLLOFF, 1), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_EXTENT, 0), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_DIRECTION, -45), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_3D_PAN_BLEND, 0.5f), ZEVO_OK);
    // Distance 30 lies past the maximum of 20, so the 3D half of the blend contributes nothing.
    set3D({{30.0f, 1.0f}});
    std::vector<float> m = matrixFor(ZEVO_SPEAKERMODE_MONO);
    // Only the 2D part at half gain: front left.
    EXPECT_NEAR(m[0 * 8], 0.5f, 1e-5f);
    EXPECT_NEAR(power(m, 4, 1), 0.25f, 1e-5f);
    // Within range the 3D part adds its attenuated pan straight ahead (between the two fronts).
    set3D({{10.5f, 1.0f}});
    m = matrixFor(ZEVO_SPEAKERMODE_MONO);
    // At 10.5 the attenuation is 9.5 / 19 = 0.5, and the blend of 0.5 makes it 0.25. Shared
    // between two fronts, that adds 0.25 * h = 0.177 to each, so front left totals about 0.677.
    EXPECT_NEAR(m[0 * 8], 0.5f + 0.25f * h, 1e-4f);
    EXPECT_NEAR(m[1 * 8], 0.25f * h, 1e-4f);
}

TEST_F(PanUnitTest, SeveralListenersShareTheWeightUpToOne)
{
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_SURROUND_SPEAKER_MODE, ZEVO_SPEAKERMODE_QUAD), ZEVO_OK);
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_3D_ROLLOFF, 1), ZEVO_OK);
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_3D_EXTENT_MODE, 2), ZEVO_OK);
    // A full blend removes the 2D part, so the power measured below comes from the listeners
    // alone.
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_3D_PAN_BLEND, 1.0f), ZEVO_OK);
    // Attenuations 0.5 (10.5 away) and 0.25 (15.25 away); listed far first, sorted by distance.
    set3D({{15.25f, 0.7f}, {10.5f, 0.7f}});
    // Read before any update, so the sorting has to happen while the parameter is being set. Both
    // distances are exact in binary, which allows the exact comparison.
    EXPECT_EQ(pan->mParamApi.mListeners[0].mDistance, 10.5f);
    EXPECT_EQ(pan->mParamApi.mListeners[1].mDistance, 15.25f);
    std::vector<float> m = matrixFor(ZEVO_SPEAKERMODE_MONO);
    // S = 0.7 * 0.5 + min(0.7, 1 - 0.7) * 0.25
    EXPECT_NEAR(sqrtf(power(m, 4, 1)), 0.425f, 1e-4f);
}

TEST_F(PanUnitTest, DisabledSpeakerUsesACustomLayout)
{
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_SURROUND_SPEAKER_MODE, ZEVO_SPEAKERMODE_5POINT1), ZEVO_OK);
    // The default 4095 has all twelve speaker bits set; 4094 clears bit 0, the front left speaker
    // in row 0.
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_ENABLED_SPEAKERS, 4094), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_EXTENT, 0), ZEVO_OK);
    // This is front left's own angle in 5.1, as the last check shows with a gain of 1. Disabling
    // that speaker therefore forces the whole signal onto the others.
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_DIRECTION, -30), ZEVO_OK);
    std::vector<float> m = matrixFor(ZEVO_SPEAKERMODE_MONO);
    ASSERT_NE(pan->mSurroundChannelLayoutCustom, nullptr);
    EXPECT_EQ(pan->mSurroundChannelLayout, pan->mSurroundChannelLayoutCustom);
    EXPECT_EQ(m[0], 0.0f);
    // The remaining speakers take over the full power instead of losing the missing speaker's
    // share.
    EXPECT_NEAR(power(m, 6, 1), 1.0f, 1e-4f);
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_ENABLED_SPEAKERS, 4095), ZEVO_OK);
    m = matrixFor(ZEVO_SPEAKERMODE_MONO);
    // With every speaker enabled again the unit must stop using the custom layout, whether or not
    // it keeps it allocated.
    EXPECT_NE(pan->mSurroundChannelLayout, pan->mSurroundChannelLayoutCustom);
    EXPECT_NEAR(m[0], 1.0f, 1e-5f);
}

TEST_F(PanUnitTest, ThreeDPositionNeedsTheWholeRecord)
{
    // Has to exist before the failing call, whose message it collects.
    ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
    ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI data;
    memset(&data, 0, sizeof(data));
    data.numlisteners = 1;
    // One byte short is enough to be refused. The record is 468 bytes, which gives the 467 in the
    // message.
    EXPECT_EQ(pan->setParameterData(ZEVO_DSP_PAN_3D_POSITION, &data, sizeof(data) - 1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("Trying to set ZEVO_DSP_PAN_3D_POSITION with an invalid size = 467."));
    // Index 5 is a float parameter, so a data write to it is refused even with a complete record.
    EXPECT_EQ(pan->setParameterData(5, &data, sizeof(data)), ZEVO_ERR_INVALID_PARAM);
    // Writing the gain record is accepted at its size of 8 bytes, the two floats that the next
    // test reads back.
    EXPECT_EQ(pan->setParameterData(ZEVO_DSP_PAN_OVERALL_GAIN, &data, 8), ZEVO_OK);
}

TEST_F(PanUnitTest, OverallGainFollowsBlendAndFirstListener)
{
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_3D_ROLLOFF, 1), ZEVO_OK);
    set3D({{15.25f, 1.0f}});
    ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
    struct Case
    {
        // The expected gain mixes an unattenuated 2D part with the listener's attenuation, (20 -
        // 15.25) / 19 = 0.25. A blend of 0.5 gives 0.5 * 1 + 0.5 * 0.25 = 0.625.
        float blend, expected;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.25f}, {0.5f, 0.625f}};
    for (const Case& tc : cases) {
        ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_3D_PAN_BLEND, tc.blend), ZEVO_OK);
        // The gain is read after the update here, without building a matrix.
        ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
        void* data = nullptr;
        unsigned int length = 0;
        ASSERT_EQ(pan->getParameterData(ZEVO_DSP_PAN_OVERALL_GAIN, &data, &length, nullptr, 0), ZEVO_OK);
        ASSERT_EQ(length, 8u);
        EXPECT_NEAR(((float*)data)[0], tc.expected, 1e-5f) << tc.blend;
        EXPECT_EQ(((float*)data)[1], 0.0f);
    }
}

TEST_F(PanUnitTest, ChangesOnAnApiThreadTravelAsOneCommand)
{
    // Undoes the fixture's setting, so changes stay on the API side until an update queues them.
    pan->clearFlags(DSP_FLAG_MIXER_OWNED);
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_MODE, 1), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_STEREO_POSITION, 50), ZEVO_OK);
    // A flag rather than a count: two changed parameters still leave it at 1.
    EXPECT_EQ(pan->mParamsChanged, 1);
    // 2 is the default mode. It also stays in place after the update below until the queue is run,
    // which this test does not do.
    EXPECT_EQ(pan->mParam.mMode, 2) << "the mixer side waits for the command";
    const int before = s->mDSPQueueCmdOffset;
    ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
    EXPECT_EQ(pan->mParamsChanged, 0);
    EXPECT_GT(s->mDSPQueueCmdOffset, before);
    // A second update with nothing changed queues nothing.
    const int after = s->mDSPQueueCmdOffset;
    ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
    EXPECT_EQ(s->mDSPQueueCmdOffset, after);
}

// A unit released while its changed parameters wait for the update: the release goes to the mixer first, and
// whether the mixer has carried it out when the update sends the changes or not, nothing reaches the queue for
// the unit, which an update frees before the mixer would run such a command.
TEST_F(PanUnitTest, AChangeOfAReleasedUnitIsNotSentAfterItsRelease)
{
    for (bool mixerTookTheRelease : { true, false }) {
        SCOPED_TRACE(mixerTookTheRelease ? "the mixer carried out the release" : "the release still queued");
        DSPPan* released = nullptr;
        ASSERT_EQ(DSPPan::create(s, &released), ZEVO_OK);
        // This unit is not marked mixer owned, so the change is left waiting for the next update.
        ASSERT_EQ(released->setParameterFloat(ZEVO_DSP_PAN_2D_STEREO_POSITION, 50), ZEVO_OK);
        // From here on the test does not touch the pointer, since the engine may free the unit.
        ASSERT_EQ(released->release(), ZEVO_OK);
        if (mixerTookTheRelease) {
            ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
        }
        // Read after the optional flush, so only what the update itself queues can move the
        // offset.
        const int queued = s->mDSPQueueCmdOffset;
        ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
        EXPECT_EQ(s->mDSPQueueCmdOffset, queued) << "a command for the released unit";
        // The update frees what the mixer let go before the mixer runs the queue again.
        ASSERT_EQ(s->releasePendingDSPs(), ZEVO_OK);
        // Where the release was still queued, this run carries it out and the call after it frees
        // the unit, so neither round leaves a pending unit to the next.
        ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
        ASSERT_EQ(s->releasePendingDSPs(), ZEVO_OK);
    }
}

} // namespace
