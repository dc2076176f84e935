// The 3D step of a voice: distance gain per rolloff mode, cone, Doppler, the direction to the listener and the
// pan matrix it builds over the speakers, with the listener at the origin facing +z.
#include "engine_group_support.h"
#include "spatial_test_support.h"

#include "zevo_channelgroupi.h"

#include <math.h>

using namespace Zevo;
using namespace SpatialTest;

namespace {

// Sets up a 3D voice or group, runs an engine update and reads back the gains, angle, Doppler
// factor or pan matrix it produced. The setters have to come before the update, because the update
// runs the 3D step; a field read earlier would still hold the previous result. Pan results come
// through connectionMatrix as rows of 32 floats, one row per speaker, with the first input in
// column 0, so m[row * 32] is that speaker's gain. Tests that loop over cases stop each voice
// before the next one plays, so voices do not pile up in the shared engine.
const float kRoot2 = 1.41421356f;

class Channel3D : public ::testing::Test
{
protected:
    // Called by the tests instead of a SetUp because the speaker mode differs between them, and
    // the sound can be made only once the engine has started.
    void startIn(int speakerMode)
    {
        engine.start(speakerMode);
        engine.makeSound(std::vector<float>(4800, 0.25f));
    }
    /// A playing voice at `position`, its 3D step run once.
    ChannelI* voiceAt(const ZEVO_VECTOR& position)
    {
        ChannelI* voice = engine.play();
        // An ASSERT would not compile in a function that returns a value, so a failure is recorded
        // here and null is returned; callers assert on the pointer before using it.
        EXPECT_NE(voice, nullptr);
        if (!voice)
            return nullptr;
        EXPECT_EQ(voice->set3DAttributes(&position, nullptr), ZEVO_OK);
        engine.update();
        return voice;
    }
    Engine engine;
};

struct RolloffCase
{
    const char* name;
    // Holds just the rolloff bits; the test adds ZEVO_MODE_3D for setMode but passes them bare to
    // getRolloffGain.
    unsigned int mode;
    float distance;
    // Expected for a minimum distance of 1 and a maximum of 20, which the test sets for each case.
    float gain;
};

TEST_F(Channel3D, DistanceGainFollowsEachRolloffKind)
{
    startIn(ZEVO_SPEAKERMODE_STEREO);
    // With min 1 and max 20, linear at 5 gives (20 - 5) / (20 - 1) = 0.78947, and linear-squared
    // is that value squared, 0.62327. Inverse gives 1 / 5 = 0.2. At 40 the inverse curve holds at
    // 1 / 20 = 0.05 instead of falling on to 0.025, while linear reaches 0 at the maximum and
    // stays there. Closer than the minimum the gain is 1.
    const RolloffCase cases[] = {
        { "linear", CHANNEL_MODE_ROLLOFF_LINEAR, 5.0f, 0.78947f },
        { "linear-squared", CHANNEL_MODE_ROLLOFF_LINEARSQUARED, 5.0f, 0.62327f },
        { "inverse", CHANNEL_MODE_ROLLOFF_INVERSE, 5.0f, 0.2f },
        { "inverse beyond max keeps min/max", CHANNEL_MODE_ROLLOFF_INVERSE, 40.0f, 0.05f },
        { "linear beyond max", CHANNEL_MODE_ROLLOFF_LINEAR, 25.0f, 0.0f },
        { "inside min", CHANNEL_MODE_ROLLOFF_LINEAR, 0.5f, 1.0f },
    };
    for (const RolloffCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelI* voice = engine.play();
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(voice->setMode(ZEVO_MODE_3D | c.mode), ZEVO_OK);
        ASSERT_EQ(voice->set3DMinMaxDistance(1.0f, 20.0f), ZEVO_OK);
        // Straight ahead on the z axis, so the distance to the listener at the origin is exactly
        // the case's distance.
        const ZEVO_VECTOR at = vec(0.0f, 0.0f, c.distance);
        ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
        engine.update();
        EXPECT_NEAR(voice->mDistance, c.distance, 1e-5f);
        EXPECT_NEAR(voice->mDistanceGain, c.gain, 1e-4f);
        float direct = 0.0f;
        // Asks the curve directly with the same distance and bits, so a wrong stored gain can be
        // told apart from a wrong curve. The voice still supplies the min and max distance.
        EXPECT_EQ(voice->getRolloffGain(c.distance, c.mode, &direct), ZEVO_OK);
        EXPECT_NEAR(direct, c.gain, 1e-4f);
        ASSERT_EQ(voice->stop(), ZEVO_OK);
    }
    // Missing or combined rolloff bits fall back to the inverse curve.
    ChannelI* voice = engine.play();
    ASSERT_EQ(voice->set3DMinMaxDistance(1.0f, 20.0f), ZEVO_OK);
    // Neither value names exactly one curve. Both must give 1 / 5 = 0.2; a linear result would be
    // 0.78947 and a squared one 0.62327.
    for (unsigned int bits : { 0u, CHANNEL_MODE_ROLLOFF_LINEAR | CHANNEL_MODE_ROLLOFF_LINEARSQUARED }) {
        float gain = 0.0f;
        EXPECT_EQ(voice->getRolloffGain(5.0f, bits, &gain), ZEVO_OK);
        EXPECT_NEAR(gain, 0.2f, 1e-6f) << bits;
    }
}

TEST_F(Channel3D, CustomRolloffInterpolatesItsPoints)
{
    startIn(ZEVO_SPEAKERMODE_STEREO);
    // In each point x is the distance and y the gain, in rising distance order; z plays no part in
    // the expected values.
    ZEVO_VECTOR points[] = { vec(0.0f, 1.0f, 0.0f), vec(10.0f, 0.0f, 0.0f) };
    const struct
    {
        float distance;
        // On the line from (0, 1) to (10, 0) the gain is 1 - distance / 10, so 2.5 gives 0.75.
        // Past the last point the last gain holds, which is why 20 gives 0 and not -1.
        float gain;
    } cases[] = { { 5.0f, 0.5f }, { 2.5f, 0.75f }, { 10.0f, 0.0f }, { 20.0f, 0.0f } };
    for (const auto& c : cases) {
        ChannelI* voice = engine.play();
        ASSERT_EQ(voice->setMode(ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_CUSTOM), ZEVO_OK);
        ASSERT_EQ(voice->set3DCustomRolloff(points, 2), ZEVO_OK);
        const ZEVO_VECTOR at = vec(c.distance, 0.0f, 0.0f);
        ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
        engine.update();
        EXPECT_NEAR(voice->mDistanceGain, c.gain, 1e-5f) << c.distance;
        ASSERT_EQ(voice->stop(), ZEVO_OK);
    }
}

TEST_F(Channel3D, ConeGainByTheAngleToTheListener)
{
    startIn(ZEVO_SPEAKERMODE_STEREO);
    // Source 5 ahead; the cone's direction turned away from the listener by `turn` degrees.
    const struct
    {
        float turn;
        // The cone angles are full widths, so the inner 90 reaches 45 degrees to each side and the
        // outer 180 reaches 90. Up to 45 the gain is 1, from 90 on it is the outside gain 0.25,
        // and between them it falls linearly: 67.5 is halfway, giving 1 - 0.5 * 0.75 = 0.625.
        float gain;
    } cases[] = { { 0.0f, 1.0f }, { 40.0f, 1.0f }, { 45.0f, 1.0f }, { 67.5f, 0.625f }, { 90.0f, 0.25f },
                  { 180.0f, 0.25f } };
    for (const auto& c : cases) {
        ChannelI* voice = engine.play();
        ASSERT_EQ(voice->set3DConeSettings(90.0f, 180.0f, 0.25f), ZEVO_OK);
        const float r = c.turn * 3.14159265f / 180.0f;
        // At turn 0 this is (0, 0, -1), which points from the source at z = 5 back to the
        // listener. Larger turns swing it towards +x and keep its length at 1.
        ZEVO_VECTOR orientation = vec(sinf(r), 0.0f, -cosf(r));
        ASSERT_EQ(voice->set3DConeOrientation(&orientation), ZEVO_OK);
        const ZEVO_VECTOR at = vec(0.0f, 0.0f, 5.0f);
        ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
        engine.update();
        // The 45 and 90 degree cases lie right on the cone edges, where rounding may fall on
        // either side. The gain changes by about 0.017 per degree there, so such an error stays
        // far inside the tolerance.
        EXPECT_NEAR(voice->mConeGain, c.gain, 1e-3f) << c.turn;
        ASSERT_EQ(voice->stop(), ZEVO_OK);
    }
}

TEST_F(Channel3D, ListenerAngleAndStereoGains)
{
    startIn(ZEVO_SPEAKERMODE_STEREO);
    const struct
    {
        ZEVO_VECTOR at;
        // Measured from straight ahead without a sign: sources on the left and on the right both
        // give 90, and only the pan tells them apart.
        float angle;
        // Hard left or right feeds one speaker fully. Ahead and behind give the same equal-power
        // pair, 0.7071 each, because stereo cannot show front from back.
        float left;
        float right;
    } cases[] = {
        { vec(1.0f, 0.0f, 0.0f), 90.0f, 0.0f, 1.0f },
        { vec(-3.0f, 0.0f, 0.0f), 90.0f, 1.0f, 0.0f },
        { vec(0.0f, 0.0f, 5.0f), 0.0f, 0.70710677f, 0.70710677f },
        { vec(0.0f, 0.0f, -5.0f), 180.0f, 0.70710677f, 0.70710677f },
    };
    for (const auto& c : cases) {
        ChannelI* voice = voiceAt(c.at);
        ASSERT_NE(voice, nullptr);
        EXPECT_NEAR(voice->mListenerAngle, c.angle, 1e-3f);
        float m[8 * 32];
        int outputs = 0, inputs = 0;
        connectionMatrix(voice, m, &outputs, &inputs);
        EXPECT_EQ(outputs, 2);
        EXPECT_NEAR(m[0], c.left, 1e-4f) << c.at.x << "," << c.at.z;
        EXPECT_NEAR(m[32], c.right, 1e-4f) << c.at.x << "," << c.at.z;
        ASSERT_EQ(voice->stop(), ZEVO_OK);
    }
}

TEST_F(Channel3D, SurroundGainsAreOneOnASpeakerAndUnitPowerBetween)
{
    startIn(ZEVO_SPEAKERMODE_5POINT1);
    // 5.1 rows: FL 0, FR 1, C 2, LFE 3, SL 4, SR 5 (surrounds at +-110).
    const struct
    {
        float degrees;
        int row;
    } onSpeaker[] = { { -30.0f, 0 }, { 30.0f, 1 }, { 0.0f, 2 }, { -110.0f, 4 }, { 110.0f, 5 } };
    for (const auto& c : onSpeaker) {
        const float r = c.degrees * 3.14159265f / 180.0f;
        // Sine goes to x and cosine to z because angles count from +z towards +x, so 30 degrees is
        // ahead and to the right. The radius of 10 does not matter to the pan.
        ChannelI* voice = voiceAt(vec(10.0f * sinf(r), 0.0f, 10.0f * cosf(r)));
        ASSERT_NE(voice, nullptr);
        float m[8 * 32];
        int outputs = 0, inputs = 0;
        connectionMatrix(voice, m, &outputs, &inputs);
        ASSERT_EQ(outputs, 6);
        // A source exactly in a speaker's direction must not leak into the neighbours, so the
        // other five rows are checked for 0 as well.
        for (int row = 0; row < 6; row++)
            EXPECT_NEAR(m[row * 32], row == c.row ? 1.0f : 0.0f, 1e-4f) << c.degrees << " row " << row;
        ASSERT_EQ(voice->stop(), ZEVO_OK);
    }
    // The angles fall between different neighbours: -15 between FL and C, 20 between C and FR, 70
    // between FR and SR, -60 between SL and FL. 150 and 180 lie in the rear gap from 110 round to
    // -110, which tests the wrap past 180.
    for (float degrees : { -15.0f, 20.0f, 70.0f, -60.0f, 180.0f, 150.0f }) {
        const float r = degrees * 3.14159265f / 180.0f;
        ChannelI* voice = voiceAt(vec(10.0f * sinf(r), 0.0f, 10.0f * cosf(r)));
        ASSERT_NE(voice, nullptr);
        float m[8 * 32];
        int outputs = 0, inputs = 0;
        connectionMatrix(voice, m, &outputs, &inputs);
        float power = 0.0f;
        int fed = 0;
        for (int row = 0; row < 6; row++) {
            power += m[row * 32] * m[row * 32];
            // Adds 1 for each row that is not exactly 0, so speakers outside the chosen pair must
            // be left at a true zero, not at a tiny rounding value.
            fed += m[row * 32] != 0.0f;
            EXPECT_GE(m[row * 32], 0.0f) << degrees;
        }
        EXPECT_NEAR(power, 1.0f, 1e-4f) << degrees;
        EXPECT_EQ(fed, 2) << degrees;
        EXPECT_EQ(m[3 * 32], 0.0f) << "LFE stays out of the pan";
        ASSERT_EQ(voice->stop(), ZEVO_OK);
    }
}

TEST_F(Channel3D, SourceAtTheListenerSpreadsOverEverySpeaker)
{
    startIn(ZEVO_SPEAKERMODE_5POINT1);
    ChannelI* voice = engine.play();
    ASSERT_NE(voice, nullptr);
    // The outside gain is 0, so a cone wrongly applied to this voice would silence it. At distance
    // 0 there is no direction to the listener to compare with the cone, hence the expected gain of
    // 1.
    ASSERT_EQ(voice->set3DConeSettings(30.0f, 60.0f, 0.0f), ZEVO_OK);
    const ZEVO_VECTOR velocity = vec(0.0f, 0.0f, 10.0f);
    const ZEVO_VECTOR at = vec(0.0f, 0.0f, 0.0f);
    ASSERT_EQ(voice->set3DAttributes(&at, &velocity), ZEVO_OK);
    engine.update();
    EXPECT_EQ(voice->mDistance, 0.0f);
    EXPECT_EQ(voice->mConeGain, 1.0f);
    // The velocity of 10 has no part towards or away from the listener when both are at the same
    // point, so the factor stays exactly 1.
    EXPECT_EQ(voice->mDopplerFactor, 1.0f);
    float m[8 * 32];
    int outputs = 0, inputs = 0;
    connectionMatrix(voice, m, &outputs, &inputs);
    // Each of the five full-range speakers gets 1.41421 / 5 = 0.28284; row 3, the LFE, is left out
    // of the list and checked for 0 below.
    for (int row : { 0, 1, 2, 4, 5 })
        EXPECT_NEAR(m[row * 32], kRoot2 / 5.0f, 1e-5f) << row;
    EXPECT_EQ(m[3 * 32], 0.0f);
}

TEST_F(Channel3D, TwoListenersCentreThePanAndKeepTheDoppler)
{
    startIn(ZEVO_SPEAKERMODE_STEREO);
    ChannelI* voice = engine.play();
    const ZEVO_VECTOR velocity = vec(0.0f, 0.0f, -34.0f);
    const ZEVO_VECTOR at = vec(4.0f, 0.0f, 10.0f);
    ASSERT_EQ(voice->set3DAttributes(&at, &velocity), ZEVO_OK);
    engine.update();
    // Only the speed along the line to the listener counts. The source is sqrt(116) = 10.77 away,
    // so 34 * 10 / 10.77 = 31.57 of the speed is approach, and the factor is 1 + 31.57 / 340 =
    // 1.0929.
    EXPECT_NEAR(voice->mDopplerFactor, 1.0f + 34.0f * 10.0f / sqrtf(116.0f) / 340.0f, 1e-5f);
    const float before = voice->mDopplerFactor;
    ASSERT_EQ(engine.system->set3DNumListeners(2), ZEVO_OK);
    const ZEVO_VECTOR second = vec(100.0f, 0.0f, 0.0f);
    ASSERT_EQ(engine.system->set3DListenerAttributes(1, &second, nullptr, nullptr, nullptr), ZEVO_OK);
    const ZEVO_VECTOR moved = vec(4.0f, 0.0f, 5.0f);
    ASSERT_EQ(voice->set3DAttributes(&moved, nullptr), ZEVO_OK);
    engine.update();
    // Worked out anew from the moved position with the same velocity, the factor would be about
    // 1.0781, so exact equality shows that the earlier value was kept.
    EXPECT_EQ(voice->mDopplerFactor, before);
    // The first listener is sqrt(16 + 25) = 6.40 away and the second about 96.1.
    EXPECT_NEAR(voice->mDistance, sqrtf(41.0f), 1e-5f) << "the nearer listener decides";
    float m[8 * 32];
    int outputs = 0, inputs = 0;
    connectionMatrix(voice, m, &outputs, &inputs);
    // A single listener at the origin would hear this source to the right; with two, both sides
    // get the same 0.7071.
    EXPECT_NEAR(m[0], kRoot2 / 2.0f, 1e-5f);
    EXPECT_NEAR(m[32], kRoot2 / 2.0f, 1e-5f);
}

TEST_F(Channel3D, DopplerFactorOfASourceLeavingAtTheSpeedOfSoundBottomsOut)
{
    startIn(ZEVO_SPEAKERMODE_STEREO);
    ChannelI* voice = engine.play();
    const ZEVO_VECTOR velocity = vec(0.0f, 0.0f, 340.0f);
    const ZEVO_VECTOR at = vec(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(voice->set3DAttributes(&at, &velocity), ZEVO_OK);
    engine.update();
    // The plain formula gives 1 - 340 / 340 = 0, and the factor is held at this small positive
    // floor instead.
    EXPECT_EQ(voice->mDopplerFactor, 0.000001f);
}

// 3D level 0 gives the 2D matrix; 0.5 blends. A source and its mirror image get mirrored rows, in quad (rows FL,
// FR, SL, SR) and 5.0 (FL, FR, C, SL, SR) alike.
struct LevelCase
{
    const char* name;
    int speakerMode;
    int outputs;
    // mirror[row] is the row of the speaker on the opposite side; the centre maps to itself. The
    // -1 fills the slot quad lacks and is never used as an index, since the row loop stops at
    // outputs.
    int mirror[5];
};

TEST_F(Channel3D, ThreeDLevelBlendsEveryRowSymmetrically)
{
    const LevelCase cases[] = {
        { "quad", ZEVO_SPEAKERMODE_QUAD, 4, { 1, 0, 3, 2, -1 } },
        { "5.0", ZEVO_SPEAKERMODE_SURROUND, 5, { 1, 0, 2, 4, 3 } },
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own engine because the speaker mode is chosen at start; the
        // fixture's engine stays unstarted in this test.
        Engine e;
        e.start(c.speakerMode);
        e.makeSound(std::vector<float>(4800, 0.25f));
        for (float level : { 0.0f, 0.5f }) {
            float left[8 * 32], right[8 * 32];
            int outputs = 0, inputs = 0;
            for (int side = 0; side < 2; side++) {
                ChannelI* voice = e.play();
                ASSERT_NE(voice, nullptr);
                ASSERT_EQ(voice->set3DLevel(level), ZEVO_OK);
                // Side 0 is on the left and side 1 on the right, both slightly behind the
                // listener, so the two matrices should differ only by swapping left and right
                // rows.
                const ZEVO_VECTOR at = vec(side ? 7.0f : -7.0f, 0.0f, -2.0f);
                ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
                e.update();
                connectionMatrix(voice, side ? right : left, &outputs, &inputs);
                ASSERT_EQ(outputs, c.outputs);
                ASSERT_EQ(voice->stop(), ZEVO_OK);
            }
            for (int row = 0; row < c.outputs; row++) {
                EXPECT_NEAR(left[row * 32], right[c.mirror[row] * 32], 1e-5f) << "level " << level << " row " << row;
                if (level == 0.0f) {
                    // At level 0 the position has no influence: the front pair carries 0.7071 each
                    // and the remaining rows, including the centre in 5.0, are silent.
                    EXPECT_NEAR(left[row * 32], row < 2 ? 0.70710677f : 0.0f, 1e-6f) << "row " << row;
                }
            }
            if (level == 0.5f) {
                // Half of the 2D front pair plus half of the 3D pan, which puts nothing in front for this source.
                EXPECT_GT(left[0], 0.35f);
                // The left surround is row 2 in quad but row 3 in 5.0, where the centre takes row
                // 2.
                EXPECT_GT(left[c.speakerMode == ZEVO_SPEAKERMODE_QUAD ? 2 * 32 : 3 * 32], 0.3f);
            }
        }
    }
}

TEST_F(Channel3D, GroupIn3DAttenuatesItsFader)
{
    startIn(ZEVO_SPEAKERMODE_STEREO);
    ChannelGroupI* group = nullptr;
    ASSERT_EQ(ZevoTest::createEngineGroup(engine.system, "spatial", &group), ZEVO_OK);
    ASSERT_EQ(group->setMode(ZEVO_MODE_3D | ZEVO_3D_ROLLOFF_LINEAR), ZEVO_OK);
    ASSERT_EQ(group->set3DMinMaxDistance(1.0f, 20.0f), ZEVO_OK);
    const ZEVO_VECTOR at = vec(0.0f, 0.0f, 5.0f);
    ASSERT_EQ(group->set3DAttributes(&at, nullptr), ZEVO_OK);
    engine.update();
    // Same numbers as the voice's linear case: (20 - 5) / 19 = 0.78947.
    EXPECT_NEAR(group->mDistanceGain, 0.78947f, 1e-4f);
    EXPECT_NEAR(group->mListenerAngle, 0.0f, 1e-4f);
}

} // namespace
