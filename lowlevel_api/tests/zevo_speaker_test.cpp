// Speaker modes, layouts, positions, the clockwise speaker ring and the downmix choice.
#include "zevo.h"
#include "zevo_downmix.h"
#include "zevo_output.h"
#include "zevo_pan.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Zevo::SystemI;

// Modes 0 and 1 have no fixed channel count and the values 8 and 9 lie past the last mode, so
// these four give 0, while 1000 gives 2.
TEST(SpeakerModes, ChannelCounts)
{
    const int channels[] = { 0, 0, 1, 2, 4, 5, 6, 8, 0, 0 };
    for (int mode = 0; mode < 10; mode++)
        EXPECT_EQ(Zevo::getChannelsFromSpeakerMode(mode), channels[mode]) << mode;
    EXPECT_EQ(Zevo::getChannelsFromSpeakerMode(1000), 2);
    // The way back is not an exact inverse: a count that no layout has, such as 3 or 7, falls back
    // to mode 1 (raw), while 6 gives mode 6 and 8 gives mode 7.
    const int modes[] = { 1, 2, 3, 1, 4, 5, 6, 1, 7, 1 };
    for (int c = 0; c < 10; c++)
        EXPECT_EQ(Zevo::getSpeakerModeFromChannels(c), modes[c]) << c;
}

// The pseudo angle grows clockwise from 0 at the front-left diagonal, 2 for a quarter turn, which
// is enough to put directions in order: ahead is 1, right 3, behind 5, left 7. The point (-1, 2)
// gives 0.5, between the diagonal and straight ahead. The origin has no direction and gives 0.
TEST(SpeakerModes, PseudoAngle)
{
    struct Case
    {
        float x, z, angle;
    };
    const Case cases[] = { { 0, 0, 0 }, { 0, 1, 1 }, { 1, 1, 2 }, { 1, 0, 3 }, { 0, -1, 5 }, { -1, 0, 7 }, { -1, 2, 0.5f }, { -1, 1, 0 } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Zevo::speakerPseudoAngle(c.x, c.z), c.angle) << c.x << "," << c.z;
}

// Runs a test on a live instance that start makes and TearDown releases. The tests reach through s
// into internal state, so start records what the output looked like after init and TearDown puts
// it back before closing.
class Speakers : public ::testing::Test
{
protected:
    // Mixing from update: the tests change output and speaker state between steps, with no mixer thread
    // reading it meanwhile.
    void start(int mode, int raw = 0, unsigned int flags = ZEVO_INIT_STREAM_FROM_UPDATE | ZEVO_INIT_MIX_FROM_UPDATE)
    {
        ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(system->setSoftwareFormat(48000, mode, raw), ZEVO_OK);
        ASSERT_EQ(system->init(0, flags, nullptr), ZEVO_OK);
        mStartMode = mode;
        mStartRaw = raw;
        mOutputMode = s->mOutput->mSpeakerMode;
        mOutputChannels = s->mOutput->mChannels;
        mOutputMask = s->mOutput->mChannelMask;
        mFlags = s->mFlags;
    }
    // The output's fields and the flags go back first, since setSpeakerModeInternal picks the
    // downmix from them. That call then rebuilds the speaker state for the restored layout before
    // release. The null check covers a createSystem that failed.
    void TearDown() override
    {
        if (system) {
            // Tests change the output's layout by hand: back to the real one, so that the last mix at close
            // fits the output's buffers.
            s->mOutput->mSpeakerMode = mOutputMode;
            s->mOutput->mChannels = mOutputChannels;
            s->mOutput->mChannelMask = mOutputMask;
            s->mFlags = mFlags;
            EXPECT_EQ(s->setSpeakerModeInternal(mStartMode, mStartRaw), ZEVO_OK);
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    Zevo::System* system = nullptr;
    SystemI* s = nullptr;

private:
    int mStartMode = 0;
    int mStartRaw = 0;
    ZEVO_SPEAKERMODE mOutputMode = ZEVO_SPEAKERMODE_DEFAULT;
    int mOutputChannels = 0;
    unsigned int mOutputMask = 0;
    unsigned int mFlags = 0;
};

TEST_F(Speakers, LayoutsAreBuilt)
{
    start(ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(s->mNumChannelLayouts, ZEVO_SPEAKERMODE_MAX);
    const char* names[] = { nullptr, "Raw", "Mono", "Stereo", "Quad", "5.0", "5.1", "7.1" };
    const int counts[] = { 0, 0, 1, 2, 4, 5, 6, 8 };
    // Mode 0 has no layout name of its own, so the walk starts at 1. Raw does have a layout, but
    // one with zero channels, so a non-null layout is not proof of a usable one.
    for (int mode = 1; mode < ZEVO_SPEAKERMODE_MAX; mode++) {
        Zevo::Pan* layout = nullptr;
        ASSERT_EQ(s->getChannelLayout(mode, &layout), ZEVO_OK);
        ASSERT_NE(layout, nullptr);
        EXPECT_STREQ(layout->getName(), names[mode]);
        EXPECT_EQ(layout->getChannels(), counts[mode]);
        int channels = -1;
        ASSERT_EQ(system->getSpeakerModeChannels(mode, &channels), ZEVO_OK);
        EXPECT_EQ(channels, counts[mode]);
    }
    int channels = -1;
    ASSERT_EQ(system->getSpeakerModeChannels(0, &channels), ZEVO_OK);
    EXPECT_EQ(channels, 2) << "mode 0 is the software mode";
    EXPECT_EQ(system->getSpeakerModeChannels(8, &channels), ZEVO_ERR_INVALID_PARAM);
    Zevo::Pan* layout = nullptr;
    ASSERT_EQ(s->getChannelLayout(0, &layout), ZEVO_OK);
    EXPECT_EQ(layout->getChannels(), 2);
}

TEST_F(Speakers, DefaultPositionsFollowTheMode)
{
    start(ZEVO_SPEAKERMODE_7POINT1);
    struct Case
    {
        int speaker;
        float degrees;
    };
    const Case cases[] = { { 0, -30 }, { 1, 30 }, { 2, 0 }, { 3, 0 }, { 4, -90 }, { 5, 90 }, { 6, -150 }, { 7, 150 } };
    for (const Case& c : cases) {
        float x = 0, y = 0;
        bool active = false;
        ASSERT_EQ(system->getSpeakerPosition(c.speaker, &x, &y, &active), ZEVO_OK);
        // Angles run clockwise from straight ahead, so x is the sine and y the cosine. Speaker 0
        // at -30 degrees lands at about (-0.5, 0.866), left of ahead.
        float radians = c.degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(x, sinf(radians), 1e-5f) << c.speaker;
        EXPECT_NEAR(y, cosf(radians), 1e-5f) << c.speaker;
        EXPECT_TRUE(active);
    }
    EXPECT_EQ(system->getSpeakerPosition(8, nullptr, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(Speakers, QuadMapsSpeakersToRecords)
{
    start(ZEVO_SPEAKERMODE_QUAD);
    // Quad has neither speaker 2 nor speaker 3, so both are refused. Records are packed without
    // holes, which puts speaker 4 in record 2: an index into mSpeakers is not a speaker number.
    EXPECT_EQ(s->setSpeakerPosition(2, 0, 1, true), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(s->setSpeakerPosition(3, 0, 1, true), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(s->setSpeakerPosition(4, -0.5f, -0.5f, true), ZEVO_OK);
    EXPECT_EQ(s->mSpeakers[2].mSpeaker, 4);
    EXPECT_EQ(s->mSpeakers[2].mX, -0.5f);
    EXPECT_EQ(s->setSpeakerPosition(0, INFINITY, 0, true), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(s->setSpeakerPosition(0, 0, NAN, true), ZEVO_ERR_INVALID_FLOAT);
}

TEST_F(Speakers, SurroundHasNoLfe)
{
    start(ZEVO_SPEAKERMODE_SURROUND);
    EXPECT_EQ(s->setSpeakerPosition(3, 0, 1, true), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(s->setSpeakerPosition(5, 0.9f, -0.4f, true), ZEVO_OK);
    EXPECT_EQ(s->mSpeakers[4].mSpeaker, 5);
}

TEST_F(Speakers, StereoRingFacesSideways)
{
    start(ZEVO_SPEAKERMODE_STEREO);
    Zevo::Speaker* first = s->getSpeakerRing(0);
    Zevo::Speaker* second = s->getSpeakerRing(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(s->getSpeakerRing(2), nullptr);
    // Sorted clockwise: left (-30) first. The half-turn gap then turns the pair to exactly left and right.
    EXPECT_EQ(first->mSpeaker, 0);
    EXPECT_EQ(second->mSpeaker, 1);
    // Going clockwise, the gap from 30 round to -30 is 300 degrees, well over half a turn, so the
    // ring does not keep the default angles of this pair.
    EXPECT_NEAR(second->mAngle, 90.0f, 1e-4f);
    EXPECT_NEAR(first->mAngle, -90.0f, 1e-4f);
}

TEST_F(Speakers, SurroundRingSkipsLfeAndSortsClockwise)
{
    start(ZEVO_SPEAKERMODE_5POINT1);
    // Clockwise from just left of ahead: front left (-30), centre, front right, surround right, surround left.
    const int expected[] = { 0, 2, 1, 5, 4 };
    for (int i = 0; i < 5; i++) {
        ASSERT_NE(s->getSpeakerRing(i), nullptr) << i;
        EXPECT_EQ(s->getSpeakerRing(i)->mSpeaker, expected[i]) << i;
    }
    EXPECT_EQ(s->getSpeakerRing(5), nullptr);
    // No gap of half a turn: directions are unchanged; every neighbour pair is flagged as a gap.
    EXPECT_NEAR(s->getSpeakerRing(3)->mAngle, 110.0f, 1e-3f);
    // Clockwise, the gaps between the five neighbours are 30, 30, 80, 140 and 80 degrees, so even
    // the widest one, behind the listener, stays below 180.
    EXPECT_NEAR(s->getSpeakerRing(4)->mAngle, -110.0f, 1e-3f);
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(s->getSpeakerRing(i)->mGap);
    // Front left to centre: next.Z * this.X - next.X * this.Z = 1 * -0.5 < 0.
    EXPECT_EQ(s->getSpeakerRing(0)->mGapWinding, -1.0f);
}

TEST_F(Speakers, RawModePlacesNothing)
{
    start(ZEVO_SPEAKERMODE_RAW, 3);
    EXPECT_EQ(s->mSpeakerModeChannels, 3);
    EXPECT_EQ(s->getSpeakerRing(0), nullptr);
    // Starts true so that the false below must have been written by the call. The query itself
    // succeeds in raw mode, so a caller has to look at the active flag to learn that the speaker
    // has no place.
    bool active = true;
    ASSERT_EQ(system->getSpeakerPosition(0, nullptr, nullptr, &active), ZEVO_OK);
    EXPECT_FALSE(active);
}

TEST_F(Speakers, DownmixChoice)
{
    start(ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(s->mDownMix, nullptr) << "equal channel counts need none";
    struct Case
    {
        int outputMode, outputChannels, software;
        unsigned int flags;
        int kind; // -1 none
    };
    const Case cases[] = {
        { ZEVO_SPEAKERMODE_STEREO, 2, ZEVO_SPEAKERMODE_5POINT1, 0, Zevo::DownMix::KIND_CIRCLE_SURROUND },
        { ZEVO_SPEAKERMODE_STEREO, 2, ZEVO_SPEAKERMODE_5POINT1, ZEVO_INIT_PREFER_DOLBY_DOWNMIX, Zevo::DownMix::KIND_PL2 },
        { ZEVO_SPEAKERMODE_QUAD, 4, ZEVO_SPEAKERMODE_5POINT1, 0, Zevo::DownMix::KIND_PLAIN },
        { ZEVO_SPEAKERMODE_5POINT1, 6, ZEVO_SPEAKERMODE_5POINT1, 0, -1 },
    };
    // Output layout and flags are changed first because setSpeakerModeInternal reads them when it
    // picks the unit. The last case has 6 channels on both sides and follows one that made a unit,
    // so it also shows that the old choice is dropped.
    for (const Case& c : cases) {
        s->mOutput->mSpeakerMode = (ZEVO_SPEAKERMODE)c.outputMode;
        s->mOutput->mChannels = c.outputChannels;
        s->mFlags = c.flags;
        ASSERT_EQ(s->setSpeakerModeInternal(c.software, 0), ZEVO_OK);
        if (c.kind < 0) {
            EXPECT_EQ(s->mDownMix, nullptr);
        } else {
            ASSERT_NE(s->mDownMix, nullptr);
            EXPECT_EQ(s->mDownMix->getKind(), c.kind);
        }
    }
}

TEST_F(Speakers, FivePointOneSurroundsFollowTheOutputMask)
{
    start(ZEVO_SPEAKERMODE_STEREO);
    s->mOutput->mSpeakerMode = ZEVO_SPEAKERMODE_5POINT1;
    s->mOutput->mChannels = 6;
    // Either bit alone is enough to move the surrounds from 110 to 150 degrees, so the bits are
    // tried one at a time, with 0 as the plain case.
    for (unsigned int mask : { 0x0u, 0x40u, 0x80u }) {
        s->mOutput->mChannelMask = mask;
        ASSERT_EQ(s->setSpeakerModeInternal(ZEVO_SPEAKERMODE_5POINT1, 0), ZEVO_OK);
        float x = 0, y = 0;
        ASSERT_EQ(s->getSpeakerPosition(5, &x, &y, nullptr), ZEVO_OK);
        float expected = mask ? 150.0f : 110.0f;
        EXPECT_NEAR(atan2f(x, y) * 180.0f / 3.14159265f, expected, 1e-3f) << mask;
    }
}

TEST_F(Speakers, DefaultMixMatrixClearsItsTargetFirst)
{
    start(ZEVO_SPEAKERMODE_STEREO);
    // The buffer is larger than the result and filled with 9, so leftovers in the first two floats
    // or a write into the third would both show.
    float matrix[8];
    for (float& f : matrix)
        f = 9.0f;
    // Mono to stereo: the cleared matrix gets the centre pan, 0.7071 to each side.
    EXPECT_EQ(system->getDefaultMixMatrix(ZEVO_SPEAKERMODE_MONO, ZEVO_SPEAKERMODE_STEREO, matrix, 0), ZEVO_OK);
    EXPECT_NEAR(matrix[0], 0.70710677f, 1e-6f);
    EXPECT_NEAR(matrix[1], 0.70710677f, 1e-6f);
    EXPECT_EQ(matrix[2], 9.0f) << "2 x 1 floats for mono to stereo with hop 0";
    EXPECT_EQ(system->getDefaultMixMatrix(ZEVO_SPEAKERMODE_MONO, ZEVO_SPEAKERMODE_STEREO, nullptr, 0),
              ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->getDefaultMixMatrix(ZEVO_SPEAKERMODE_MONO, ZEVO_SPEAKERMODE_STEREO, matrix, 33),
              ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->getDefaultMixMatrix(ZEVO_SPEAKERMODE_RAW, ZEVO_SPEAKERMODE_STEREO, matrix, 0),
              ZEVO_ERR_INVALID_PARAM) << "a layout without channels";
}

} // namespace
