// The public channel classes: handle checks, error reports and clocks in samples.
#include "channel_test_support.h"

#include "zevo_test_support.h"

#include <limits>

using namespace Zevo;

namespace ChannelTest {

namespace {

// Holds the same voice and group both as internal objects and as public handles, so a value set on
// one side can be checked on the other, for instance a clock given in samples against the stored
// fixed-point one.
class PublicChannelTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
        group = makeGroup("group", nullptr);
        publicGroup = group->publicHandle();
        voice = play(makeGenerator(&generator), group);
        ASSERT_NE(voice, nullptr);
    }

    // The public pointer is the handle value itself, not the address of a voice. It is read anew
    // on each call, so a copy kept earlier goes stale once the voice starts again.
    Channel* publicVoice() const { return (Channel*)(uintptr_t)voice->mHandleCurrent; }

    Generator generator;
    ChannelGroup* master = nullptr;
    ChannelGroupI* group = nullptr;
    ChannelGroup* publicGroup = nullptr;
    ChannelI* voice = nullptr;
};

TEST_F(PublicChannelTest, FadePointClocksAreInSamples)
{
    ASSERT_EQ(publicGroup->addFadePoint(480, 0.5f), ZEVO_OK);
    unsigned long long clocks[2] = {};
    float volumes[2] = {};
    // Goes in as the room in the arrays and comes back as the number of points found: 2 in, 1 out.
    unsigned int count = 2;
    ASSERT_EQ(publicGroup->getFadePoints(&count, clocks, volumes), ZEVO_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(clocks[0], 480u);
    EXPECT_EQ(volumes[0], 0.5f);
    unsigned long long internal = 0;
    count = 1;
    ASSERT_EQ(group->getFadePoints(&count, &internal, nullptr), ZEVO_OK);
    // The internal side keeps 20 fraction bits: sample 480 is stored as 480 * 1048576 = 503316480.
    EXPECT_EQ(internal, 480ull << 20);
    ASSERT_EQ(publicGroup->removeFadePoints(0, 1000), ZEVO_OK);
    // Both arrays may be null when just the count is wanted.
    ASSERT_EQ(publicGroup->getFadePoints(&count, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(count, 0u);

    ASSERT_EQ(publicGroup->setDelay(100, 200, false), ZEVO_OK);
    unsigned long long start = 0, end = 0;
    ASSERT_EQ(publicGroup->getDelay(&start, &end, nullptr), ZEVO_OK);
    EXPECT_EQ(start, 100u);
    EXPECT_EQ(end, 200u);
    EXPECT_EQ(group->mDelayStart, 100ull << 20);
}

TEST_F(PublicChannelTest, TreeThroughThePublicGroup)
{
    ChannelGroupI* child = makeGroup("child", nullptr);
    DSPConnection* connection = nullptr;
    ASSERT_EQ(publicGroup->addGroup(child->publicHandle(), true, &connection), ZEVO_OK);
    EXPECT_NE(connection, nullptr);
    ChannelGroup* found = nullptr;
    ASSERT_EQ(publicGroup->getGroup(0, &found), ZEVO_OK);
    EXPECT_EQ(found, child->publicHandle());
    Channel* channel = nullptr;
    ASSERT_EQ(publicGroup->getChannel(0, &channel), ZEVO_OK);
    EXPECT_EQ(channel, publicVoice()) << "a group hands out the voice's handle";
    // A voice handle has its lowest bit set, which the address of an aligned object never has.
    EXPECT_EQ((uintptr_t)channel & 1u, 1u);
    char name[32] = {};
    ASSERT_EQ(publicGroup->getName(name, sizeof(name)), ZEVO_OK);
    EXPECT_STREQ(name, "group");
    ChannelGroup* parent = nullptr;
    ASSERT_EQ(publicVoice()->getChannelGroup(&parent), ZEVO_OK);
    EXPECT_EQ(parent, publicGroup);
    ASSERT_EQ(publicVoice()->setChannelGroup(nullptr), ZEVO_OK);
    ASSERT_EQ(publicVoice()->getChannelGroup(&parent), ZEVO_OK);
    EXPECT_EQ(parent, master) << "null means the master group";
}

TEST_F(PublicChannelTest, FailuresAreReportedWithTheObjectType)
{
    // Must exist before the failing calls, since it collects what they report; the reports come in
    // call order.
    ZevoTest::ErrorCapture errors;
    EXPECT_EQ(publicVoice()->setPriority(257), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(publicVoice()->setPriority(-1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(publicGroup->setVolume(std::numeric_limits<float>::quiet_NaN()), ZEVO_ERR_INVALID_FLOAT);
    auto reports = errors.reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].objectType, ZEVO_ERROR_OBJECT_CHANNEL);
    EXPECT_EQ(reports[0].function, "Channel::setPriority");
    // setVolume was called on a group, yet the report names the control base class and its object
    // type, not the group.
    EXPECT_EQ(reports[2].objectType, ZEVO_ERROR_OBJECT_CHANNELCONTROL);
    EXPECT_EQ(reports[2].function, "ChannelControl::setVolume");
}

TEST_F(PublicChannelTest, StaleAndReusedHandles)
{
    // Kept by value: the same handle is tried while the voice plays, after it stops and after its
    // slot plays again, and gives a different result each time.
    Channel* first = publicVoice();
    float volume = 0;
    ASSERT_EQ(first->getVolume(&volume), ZEVO_OK);
    ASSERT_EQ(first->stop(), ZEVO_OK);
    EXPECT_EQ(first->getVolume(&volume), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(first->setPaused(true), ZEVO_ERR_INVALID_HANDLE);
    // Puts the voice at the head of the free list so that the next play takes this very object;
    // reuse could not be checked if another one came up.
    s->mChannelFreeHead.addHead(&voice->mNode);
    Generator other;
    ChannelI* again = play(makeGenerator(&other), group);
    ASSERT_EQ(again, voice);
    EXPECT_EQ(first->getVolume(&volume), ZEVO_ERR_CHANNEL_REUSED);
    EXPECT_EQ(publicVoice()->getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(volume, 1.0f) << "a new start resets the volume";
}

TEST_F(PublicChannelTest, VoiceOperations)
{
    Channel* channel = publicVoice();
    ASSERT_EQ(channel->setVolume(0.5f), ZEVO_OK);
    ASSERT_EQ(channel->setMute(true), ZEVO_OK);
    bool muted = false;
    ASSERT_EQ(channel->getMute(&muted), ZEVO_OK);
    EXPECT_TRUE(muted);
    float audibility = 1.0f;
    // The mute decides here: the volume is still 0.5, but a muted voice reports 0.
    ASSERT_EQ(channel->getAudibility(&audibility), ZEVO_OK);
    EXPECT_EQ(audibility, 0.0f);
    bool playing = false;
    ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    int index = -1;
    ASSERT_EQ(channel->getIndex(&index), ZEVO_OK);
    EXPECT_EQ(index, voice->mIndex);
    DSP* current = nullptr;
    ASSERT_EQ(channel->getCurrentDSP(&current), ZEVO_OK);
    EXPECT_EQ(DSPI::resolve(current), units.back());
    DSP* fader = nullptr;
    ASSERT_EQ(channel->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
    EXPECT_EQ(DSPI::resolve(fader), voice->mDSPFader);
    EXPECT_EQ(channel->removeDSP(fader), ZEVO_OK) << "only the fader in the chain: nothing to remove";
    // A null unit fails as a bad handle, not as a bad parameter.
    EXPECT_EQ(channel->addDSP(0, nullptr), ZEVO_ERR_INVALID_HANDLE);
    unsigned long long clock = 0, parentClock = 0;
    // A block is mixed first so that the comparison is of clocks that have run, not of their
    // starting values.
    mix(256);
    ASSERT_EQ(channel->getDSPClock(&clock, &parentClock), ZEVO_OK);
    EXPECT_EQ(parentClock, clock) << "a unit and its group's tail run on the same clock";
}

} // namespace

} // namespace ChannelTest
