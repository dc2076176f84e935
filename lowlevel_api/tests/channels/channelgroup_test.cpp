// Channel group tree operations: adding, walking, releasing, propagation and the update list.
#include "channel_test_support.h"

#include "zevo_dsp_fader.h"

#include <string.h>

#include <string>

using namespace Zevo;

namespace ChannelTest {

namespace {

// Checks the tree of channel groups: how groups and voices are added, moved and released, how
// pitch, volume and occlusion are combined downwards, and which groups the engine's update walks.
// Tests build small trees under the master group, change one node and read the effect on its
// relatives. Several steps depend on queued DSP changes, which are flushed before connections are
// counted. The idle-group tests add a gain-reporting unit whose value they alter between updates,
// so a stale gain shows whether a group was walked. The last tests follow reverb sends from a
// group into a slot's unit.
class GroupTest : public ChannelFixture
{
protected:
    ChannelGroupI* master() const { return s->mMasterChannelGroup; }
};

TEST_F(GroupTest, NewGroupsStartUnderTheMasterWithTheirOwnFader)
{
    ChannelGroupI* group = makeGroup("group", nullptr);
    ASSERT_NE(group, nullptr);
    ChannelGroupI* parent = nullptr;
    // No parent was named, so the group lands under the master.
    EXPECT_EQ(group->getParentGroup(&parent), ZEVO_OK);
    EXPECT_EQ(parent, master());
    EXPECT_STREQ(group->mDSPFader->getName(), "ChanGroup Fader");
    EXPECT_EQ(group->mDSPHead, group->mDSPFader);
    EXPECT_EQ(group->mMaxDistance, 10000.0f);
    char name[16] = {};
    EXPECT_EQ(group->getName(name, sizeof(name)), ZEVO_OK);
    EXPECT_STREQ(name, "group");
    EXPECT_EQ(master()->mDSPFader->mClass.mDescription->numoutputbuffers, 0)
        << "the master fader can never be another unit's input";
    // The return-bus flag follows from the name given at creation: "group" does not get it,
    // "ReturnBus 1" does.
    EXPECT_FALSE(group->mFlags & CHANNELCONTROL_FLAG_RETURN_BUS);
    ChannelGroupI* returnBus = makeGroup("ReturnBus 1", nullptr);
    EXPECT_TRUE(returnBus->mFlags & CHANNELCONTROL_FLAG_RETURN_BUS);
}

// The tree is master > a > b > c. A move that would make a group its own ancestor has to be
// refused, because walks up or down the tree would then never end.
TEST_F(GroupTest, AddGroupRules)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    ChannelGroupI* b = makeGroup("b", a);
    ChannelGroupI* c = makeGroup("c", b);
    EXPECT_EQ(a->addGroup(b, true, nullptr), ZEVO_OK) << "already the parent: nothing to do";
    EXPECT_EQ(a->addGroup(a, true, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(a->addGroup(nullptr, true, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(c->addGroup(a, true, nullptr), ZEVO_ERR_INVALID_PARAM) << "a group cannot go below its descendant";
    // The refused move must not have taken a out of its old place.
    EXPECT_EQ(a->mParent, master());

    // Only direct children count: b and c lie deeper, so the master has one.
    int count = 0;
    EXPECT_EQ(master()->getNumGroups(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
    ChannelGroupI* found = nullptr;
    EXPECT_EQ(a->getGroup(0, &found), ZEVO_OK);
    EXPECT_EQ(found, b);
    EXPECT_EQ(a->getGroup(1, &found), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(a->getGroup(-1, &found), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(a->getGroup(0, nullptr), ZEVO_ERR_INVALID_PARAM);

    // Moving c directly under the master: it leaves b's list and its head feeds the master's tail.
    DSPConnectionI* connection = nullptr;
    ASSERT_EQ(master()->addGroup(c, true, &connection), ZEVO_OK);
    EXPECT_NE(connection, nullptr);
    EXPECT_EQ(b->getNumGroups(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(master()->getNumGroups(&count), ZEVO_OK);
    EXPECT_EQ(count, 2);
    // Connection changes are queued; without the flush b's tail could still show c as an input.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    int inputs = 0;
    EXPECT_EQ(b->mDSPTail->getNumInputs(&inputs, true, true), ZEVO_OK);
    EXPECT_EQ(inputs, 0);
}

// The handle is validated afterwards to show that the refusal came before any teardown: the master
// is still registered and usable.
TEST_F(GroupTest, MasterCannotBeReleased)
{
    EXPECT_EQ(master()->release(), ZEVO_ERR_INVALID_HANDLE);
    ChannelGroupI* found = nullptr;
    EXPECT_EQ(ChannelGroupI::validate(master()->publicHandle(), &found, nullptr), ZEVO_OK);
}

// b sits between a and c and holds a voice. What it held goes to the master and not to a, its
// former parent, so a ends up with no children.
TEST_F(GroupTest, ReleaseMovesChannelsAndChildrenToTheMaster)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    ChannelGroupI* b = makeGroup("b", a);
    ChannelGroupI* c = makeGroup("c", b);
    Generator g;
    ChannelI* voice = play(makeGenerator(&g), b);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(b->release(), ZEVO_OK);
    EXPECT_EQ(c->mParent, master());
    EXPECT_EQ(voice->mParent, master());
    int count = 0;
    EXPECT_EQ(master()->getNumChannels(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(a->getNumGroups(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(a->releaseInternal(true), ZEVO_OK);
}

// The runtime reads its groups' clocks through readOwnPublicDSPClock each update: it must give what the
// public getDSPClock gives, the group's last unit's clock and its parent's, in output samples, with the group's own
// clock standing for the parent's where there is none.
TEST_F(GroupTest, TheOwnersClockReadGivesWhatThePublicReadGives)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    ChannelGroupI* b = makeGroup("b", a);
    ChannelGroupI* c = makeGroup("c", b);
    const unsigned long long fraction = 12345; // below one sample: dropped
    // Each group gets a different clock, so a value read from the wrong group is noticed.
    // advanceDSPClock takes the new clock and not a step: c is given 200 again below after its
    // move and reads 200.
    master()->mDSPTail->advanceDSPClock((500ull << 20) + fraction);
    a->mDSPTail->advanceDSPClock((400ull << 20) + fraction);
    b->mDSPTail->advanceDSPClock((300ull << 20) + fraction);
    c->mDSPTail->advanceDSPClock((200ull << 20) + fraction);
    struct Case
    {
        const char* what;
        ChannelGroupI* group;
        unsigned long long clock, parentClock;
    };
    // Compares the owner's read with the expected clocks, then repeats it with each pointer null
    // in turn, since either output may be left out, and last compares the public read. An ASSERT
    // that fails here leaves only the lambda, so the cases after it still run.
    const auto check = [](const Case& k) {
        SCOPED_TRACE(k.what);
        unsigned long long clock = 0, parentClock = 0;
        ASSERT_EQ(k.group->readOwnPublicDSPClock(&clock, &parentClock), ZEVO_OK);
        EXPECT_EQ(clock, k.clock);
        EXPECT_EQ(parentClock, k.parentClock);
        unsigned long long only = 0;
        ASSERT_EQ(k.group->readOwnPublicDSPClock(nullptr, &only), ZEVO_OK);
        EXPECT_EQ(only, k.parentClock);
        ASSERT_EQ(k.group->readOwnPublicDSPClock(&only, nullptr), ZEVO_OK);
        EXPECT_EQ(only, k.clock);
        unsigned long long publicClock = 0, publicParent = 0;
        ASSERT_EQ(k.group->publicHandle()->getDSPClock(&publicClock, &publicParent), ZEVO_OK);
        EXPECT_EQ(publicClock, clock);
        EXPECT_EQ(publicParent, parentClock);
    };
    for (const Case& k : { Case{ "below a group", c, 200, 300 }, Case{ "below the master", a, 400, 500 },
                           Case{ "the master, with no parent", master(), 500, 500 } })
        check(k);
    // A released parent hands its child to the master, whose clock the child then reads as its parent's.
    // (The move starts the child's units at the master's clock; the mixer then moves it on.)
    ASSERT_EQ(b->release(), ZEVO_OK);
    c->mDSPTail->advanceDSPClock((200ull << 20) + fraction);
    // The parent clock is now the master's 500, where the released parent gave 300.
    check(Case{ "after its parent was released", c, 200, 500 });
    ASSERT_EQ(a->releaseInternal(true), ZEVO_OK);
    ASSERT_EQ(c->releaseInternal(true), ZEVO_OK);
}

// The engine's list of groups must shrink by exactly two, a and b, which shows that the child was
// released and not handed to the master as a plain release would do.
TEST_F(GroupTest, RecursiveReleaseTakesTheWholeSubtree)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    makeGroup("b", a);
    const int before = s->mChannelGroupHead.count();
    ASSERT_EQ(a->releaseInternal(true), ZEVO_OK);
    EXPECT_EQ(s->mChannelGroupHead.count(), before - 2);
    // Starts at -1 so that 0 must come from the call.
    int count = -1;
    EXPECT_EQ(master()->getNumGroups(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
}

// The search may not stop at the first channel or child that is silent. Each stage therefore puts
// a silent one first and the playing one second.
TEST_F(GroupTest, IsPlayingLooksAtChannelsThenChildren)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    Generator g1, g2;
    ChannelI* first = play(makeGenerator(&g1), a);
    ChannelI* second = play(makeGenerator(&g2), a);
    ASSERT_NE(second, nullptr);
    // Marks the first voice as stopped by hand, so the group's answer depends on the second one
    // alone.
    first->mRealChannel->setFlagBits(CHANNELREAL_FLAG_STOPPED);
    first->mRealChannel->clearFlagBits(CHANNELREAL_FLAG_PLAYING);
    bool playing = false;
    EXPECT_EQ(a->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing) << "the second channel plays";
    // Only the stopped mark is lifted; the playing flag stays clear, so a still counts as playing
    // through its second voice.
    first->mRealChannel->clearFlagBits(CHANNELREAL_FLAG_STOPPED);

    // The parent has no channels of its own, and its first child is empty. The answer has to come
    // from a, the second child.
    ChannelGroupI* parent = makeGroup("parent", nullptr);
    makeGroup("silent", parent);
    ASSERT_EQ(parent->addGroup(a, true, nullptr), ZEVO_OK);
    EXPECT_EQ(parent->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing) << "a group without channels whose second child plays";

    ASSERT_EQ(a->stop(), ZEVO_OK);
    EXPECT_EQ(parent->isPlaying(&playing), ZEVO_OK);
    EXPECT_FALSE(playing);
    EXPECT_EQ(parent->isPlaying(nullptr), ZEVO_ERR_INVALID_PARAM);
}

// Channels are indexed in the order they joined the group, from 0. With two voices, index 2 is the
// first bad one.
TEST_F(GroupTest, ChannelWalk)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    Generator g1, g2;
    ChannelI* first = play(makeGenerator(&g1), a);
    ChannelI* second = play(makeGenerator(&g2), a);
    ChannelI* found = nullptr;
    EXPECT_EQ(a->getChannel(1, &found), ZEVO_OK);
    EXPECT_EQ(found, second);
    EXPECT_EQ(a->getChannel(0, &found), ZEVO_OK);
    EXPECT_EQ(found, first);
    // found still holds the first voice here, so a failed call that left it alone would give the
    // caller a valid-looking but wrong channel.
    EXPECT_EQ(a->getChannel(2, &found), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(found, nullptr) << "null is written first";
    int count = 0;
    EXPECT_EQ(a->getNumChannels(&count), ZEVO_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(a->getNumChannels(nullptr), ZEVO_ERR_INVALID_PARAM);
}

// Modes are bits, some of which exclude each other. When two rolloffs are given together the
// inverse one is kept and the linear one dropped, and 2D and 3D replace one another.
TEST_F(GroupTest, ModeBits)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    ASSERT_EQ(a->setMode(CHANNEL_MODE_ROLLOFF_INVERSE | CHANNEL_MODE_ROLLOFF_LINEAR | CHANNELGROUP_MODE_INTERNAL),
              ZEVO_OK);
    unsigned int mode = 0;
    ASSERT_EQ(a->getMode(&mode), ZEVO_OK);
    EXPECT_TRUE(mode & CHANNEL_MODE_ROLLOFF_INVERSE);
    EXPECT_FALSE(mode & CHANNEL_MODE_ROLLOFF_LINEAR);
    EXPECT_FALSE(mode & CHANNELGROUP_MODE_INTERNAL) << "the internal bit is never shown";
    EXPECT_TRUE(a->mMode & CHANNELGROUP_MODE_INTERNAL);

    ASSERT_EQ(a->setMode(CHANNEL_MODE_3D), ZEVO_OK);
    int channels = 0;
    EXPECT_EQ(a->getNumSourceChannels(&channels), ZEVO_OK);
    EXPECT_EQ(channels, 1) << "a 3D group is mixed down to one channel";
    // Plants an attenuation by hand. Going back to 2D has to reset it to 1, or the group would
    // stay quieter by a distance that no longer applies.
    a->mDistanceGain = 0.5f;
    ASSERT_EQ(a->setMode(CHANNEL_MODE_2D), ZEVO_OK);
    EXPECT_EQ(a->mDistanceGain, 1.0f);
    ASSERT_EQ(a->getMode(&mode), ZEVO_OK);
    EXPECT_TRUE(mode & CHANNEL_MODE_2D);
    EXPECT_FALSE(mode & CHANNEL_MODE_3D);
}

// Each group stores the product of its own value and those above it. The master's pitch is set
// last, so the change has to travel through a to reach b.
TEST_F(GroupTest, PitchAndVolumePropagateDownTheTree)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    ChannelGroupI* b = makeGroup("b", a);
    ASSERT_EQ(a->setPitch(2.0f), ZEVO_OK);
    ASSERT_EQ(b->setPitch(0.5f), ZEVO_OK);
    ASSERT_EQ(master()->setPitch(3.0f), ZEVO_OK);
    // b: 0.5 x 2 x 3 = 3. a: 2 x 3 = 6.
    EXPECT_FLOAT_EQ(b->mCombinedPitch, 3.0f);
    EXPECT_FLOAT_EQ(a->mCombinedPitch, 6.0f);

    ASSERT_EQ(a->setVolume(0.5f, false), ZEVO_OK);
    ASSERT_EQ(b->setVolume(0.5f, false), ZEVO_OK);
    // 0.5 of its own x 0.5 from a.
    EXPECT_FLOAT_EQ(b->mCombinedVolume, 0.25f);
    EXPECT_FLOAT_EQ(b->mAudibility, 0.25f);
    ASSERT_EQ(a->setMute(true), ZEVO_OK);
    EXPECT_EQ(a->mCombinedVolume, 0.0f);
    EXPECT_EQ(b->mAudibility, 0.0f) << "a muted parent silences its children's audibility";
    float audibility = 1.0f;
    EXPECT_EQ(b->getAudibility(&audibility), ZEVO_OK);
    EXPECT_EQ(audibility, 0.0f);
    EXPECT_EQ(b->getAudibility(nullptr), ZEVO_ERR_INVALID_PARAM);
}

// Occlusion is stored as the part let through, and factors multiply on the way down. b has none of
// its own, so it takes over a's factors unchanged.
TEST_F(GroupTest, OcclusionFactorsMultiplyDownTheTree)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    ChannelGroupI* b = makeGroup("b", a);
    ASSERT_EQ(a->setOcclusion(0.5f, 0.25f), ZEVO_OK);
    // a: (1 - 0.5) from geometry (the user's values) x (1 - 0.5) own.
    EXPECT_FLOAT_EQ(a->mDirectOcclusionFactor, 0.25f);
    EXPECT_FLOAT_EQ(b->mDirectOcclusionFactor, 0.25f);
    // The reverb side works like the direct one: (1 - 0.25) counted twice gives 0.5625.
    EXPECT_FLOAT_EQ(b->mReverbOcclusionFactor, 0.75f * 0.75f);
    // Values outside 0 to 1 are clamped without an error: 2 reads back as 1 and -1 as 0.
    ASSERT_EQ(a->setOcclusion(2.0f, -1.0f), ZEVO_OK);
    float direct = 0, reverb = 0;
    EXPECT_EQ(a->getOcclusion(&direct, &reverb), ZEVO_OK);
    EXPECT_EQ(direct, 1.0f);
    EXPECT_EQ(reverb, 0.0f);
}

// A group asks for updates by joining a list. The keep-updating flag holds it there through one
// check, so the first checkUpdateList leaves it linked and the second takes it off.
TEST_F(GroupTest, UpdateListKeepsAGroupOneMorePass)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    Generator tone;
    ASSERT_NE(play(makeGenerator(&tone), a), nullptr) << "a group with a voice";
    // Starts unlinked, so that the link seen below is made by addToUpdateList.
    a->mUpdateNode.removeNode();
    ASSERT_EQ(a->addToUpdateList(), ZEVO_OK);
    EXPECT_TRUE(a->mUpdateNode.isLinked());
    EXPECT_TRUE(a->mFlags & CHANNELCONTROL_FLAG_KEEP_UPDATING);
    ASSERT_EQ(a->checkUpdateList(), ZEVO_OK);
    EXPECT_TRUE(a->mUpdateNode.isLinked()) << "one more pass";
    ASSERT_EQ(a->checkUpdateList(), ZEVO_OK);
    EXPECT_FALSE(a->mUpdateNode.isLinked());

    ASSERT_EQ(a->addFadePoint(1000ull << 20, 0.5f), ZEVO_OK);
    EXPECT_TRUE(a->mUpdateNode.isLinked());
    // Two updates would be enough to drop a group with nothing pending; the fade point at sample
    // 1000 must prevent that.
    ASSERT_EQ(a->update(16, false), ZEVO_OK);
    ASSERT_EQ(a->update(16, false), ZEVO_OK);
    EXPECT_TRUE(a->mUpdateNode.isLinked()) << "fade points still to run keep it listed";
}

// A unit that reports a gain modifier (a scale the test sets, offset 0) through its overall-gain data
// parameter, as a panner reports its distance attenuation.
float gHalfGain[2] = { 0.5f, 0.0f };

// Gives out the address of gHalfGain, so a test that writes a new scale changes what the next read
// of this parameter finds, with no call that would tell the engine. That is what lets these tests
// see whether a group was walked.
ZEVO_RESULT halfGainData(ZEVO_DSP_STATE*, int, void** data, unsigned int* length, char*)
{
    *data = gHalfGain;
    *length = sizeof(gHalfGain);
    return ZEVO_OK;
}

ZEVO_DSP_DESCRIPTION gHalfGainDescription = gainModifierDescription("half gain", ZEVO_PLUGIN_SDK_VERSION, halfGainData);

class IdleGroupTest : public GroupTest
{
protected:
    // Tells whether the group's node is in the engine's update list. The list is circular with its
    // head as a marker that holds no group, so the walk ends on coming back to the head.
    bool listed(ChannelGroupI* group) const
    {
        for (LinkedListNode* n = s->mChannelGroupUpdateHead.getNext(); n != &s->mChannelGroupUpdateHead;
             n = n->getNext())
            if (n->getData() == group)
                return true;
        return false;
    }
    // Units made here are not recorded in the fixture's units, unlike those of makeUnit in the
    // channel-control tests. Each test has to take them out of their chain and release them
    // itself.
    DSPI* unitOf(ZEVO_DSP_DESCRIPTION* description, int type = 0)
    {
        DSPI* unit = nullptr;
        const ZEVO_RESULT made
            = description ? s->createDSP(description, &unit) : s->createDSPByType(type, &unit);
        EXPECT_EQ(made, ZEVO_OK);
        return unit;
    }
};

// Groups with per-update work (a gain modifier, a fade) but no voice below them are not walked by the update;
// a voice that starts anywhere below brings every group above it back, with its gains taken at once, and a
// group whose last voice leaves goes off the walk again. Each way a voice reaches a group: started in it,
// moved into it, its group moved below.
TEST_F(IdleGroupTest, AGroupThatPlaysNothingIsNotWalked)
{
    // The ways a voice can come to be below inner; each has to bring back inner and outer.
    enum Arrival
    {
        Started,
        Moved,
        GroupMoved
    };
    for (Arrival arrival : { Started, Moved, GroupMoved }) {
        SCOPED_TRACE(arrival == Started ? "started" : arrival == Moved ? "moved in" : "group moved below");
        // The array is global and the previous round left 0.125 in it.
        gHalfGain[0] = 0.5f;
        ChannelGroupI* outer = makeGroup("outer", master());
        ChannelGroupI* inner = makeGroup("inner", outer);
        ChannelGroupI* elsewhere = makeGroup("elsewhere", master());
        DSPI* modifier = unitOf(&gHalfGainDescription);
        ASSERT_EQ(outer->addDSP(0, modifier), ZEVO_OK);
        // A fade that holds its level, far ahead.
        ASSERT_EQ(inner->addFadePoint(inner->mDSPTail->dspClock(), 1.0f), ZEVO_OK);
        ASSERT_EQ(inner->addFadePoint(inner->mDSPTail->dspClock() + (1ull << 40), 1.0f), ZEVO_OK);
        ASSERT_EQ(outer->setVolume(0.8f, false), ZEVO_OK);
        // Three updates, since a group may stay listed for one pass more after a change.
        for (int u = 0; u < 3; u++) {
            ASSERT_EQ(s->update(false), ZEVO_OK);
            EXPECT_FALSE(listed(outer));
            EXPECT_FALSE(listed(inner));
        }
        // The panner's attenuation moves while nothing plays.
        gHalfGain[0] = 0.25f;

        Generator tone;
        ChannelI* voice = nullptr;
        switch (arrival) {
        case Started:
            voice = play(makeGenerator(&tone), inner);
            break;
        case Moved:
            // The voice first plays beside outer and not below it, which must leave outer off the
            // walk; only the move into inner brings it back.
            voice = play(makeGenerator(&tone), elsewhere);
            ASSERT_NE(voice, nullptr);
            EXPECT_FALSE(listed(outer));
            ASSERT_EQ(voice->setChannelGroup(inner), ZEVO_OK);
            break;
        case GroupMoved: {
            // Here the voice stays in holder and the whole group moves, so the groups above must
            // learn of a voice they receive indirectly.
            ChannelGroupI* holder = makeGroup("holder", elsewhere);
            voice = play(makeGenerator(&tone), holder);
            ASSERT_NE(voice, nullptr);
            ASSERT_EQ(inner->addGroup(holder, true, nullptr), ZEVO_OK);
            break;
        }
        }
        ASSERT_NE(voice, nullptr);
        EXPECT_TRUE(listed(outer)) << "back on the walk before the next update";
        EXPECT_TRUE(listed(inner));
        EXPECT_FALSE(listed(elsewhere)) << "the group the voice left plays nothing";
        // The gains as they are, before any update: the modifier's and the volume.
        EXPECT_FLOAT_EQ(outer->mAudibility, 0.2f);
        EXPECT_FLOAT_EQ(inner->mAudibility, 0.2f);
        // The voice's parent is inner or, in the last case, holder; either way it has the same
        // combined gain.
        EXPECT_FLOAT_EQ(voice->mParent->mAudibility, 0.2f);
        ASSERT_EQ(s->update(false), ZEVO_OK);
        EXPECT_TRUE(listed(outer)) << "walked while it has work";
        EXPECT_TRUE(listed(inner));

        ASSERT_EQ(voice->stop(), ZEVO_OK);
        ASSERT_EQ(s->update(false), ZEVO_OK);
        EXPECT_FALSE(listed(outer)) << "its last voice gone, the group is off the walk";
        EXPECT_FALSE(listed(inner));
        // Changed again with the groups off the walk, so a stored audibility would give 0.2.
        // getAudibility has to work it out anew: 0.125 x 0.8 = 0.1.
        gHalfGain[0] = 0.125f;
        float audibility = 0.0f;
        ASSERT_EQ(inner->getAudibility(&audibility), ZEVO_OK);
        EXPECT_FLOAT_EQ(audibility, 0.1f) << "asked for, an idle group's audibility is what its gains make";

        // The unit leaves the chain before it is released, and outer goes last, taking inner and
        // any holder below with it.
        ASSERT_EQ(outer->removeDSP(modifier), ZEVO_OK);
        ASSERT_EQ(modifier->release(), ZEVO_OK);
        ASSERT_EQ(outer->releaseInternal(true), ZEVO_OK);
        ASSERT_EQ(elsewhere->releaseInternal(true), ZEVO_OK);
    }
}

// A change on a group that plays nothing, which the update would have taken on its next walk (a gain modifier
// removed), is taken when a voice starts below it, at whatever depth.
TEST_F(IdleGroupTest, AGroupThatComesToLifeTakesWhatChangedWhileIdle)
{
    // Depth 0 puts the voice in the group itself; 1 and 3 put that many groups on the way, each of
    // which has to pass the news upwards and the gain downwards.
    for (int depth : { 0, 1, 3 }) {
        SCOPED_TRACE("voice " + std::to_string(depth) + " groups below");
        gHalfGain[0] = 0.5f;
        ChannelGroupI* group = makeGroup("group", master());
        ChannelGroupI* bottom = group;
        for (int i = 0; i < depth; i++)
            bottom = makeGroup("below", bottom);
        DSPI* modifier = unitOf(&gHalfGainDescription);
        ASSERT_EQ(group->addDSP(0, modifier), ZEVO_OK);
        ASSERT_EQ(group->setVolume(0.8f, false), ZEVO_OK);
        Generator tone;
        ChannelI* voice = play(makeGenerator(&tone), bottom);
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(s->update(false), ZEVO_OK);
        // 0.5 x 0.8 = 0.4 with the modifier in place.
        EXPECT_FLOAT_EQ(bottom->mAudibility, 0.4f);
        ASSERT_EQ(voice->stop(), ZEVO_OK);
        ASSERT_EQ(s->update(false), ZEVO_OK);
        // Needs to be true for the rest to mean anything: a group still on the walk would take the
        // removal by itself.
        ASSERT_FALSE(listed(group));

        // Taking the modifier out does not refresh the stored gains at once, so 0.4 is kept
        // although 0.8 would now be right.
        ASSERT_EQ(group->removeDSP(modifier), ZEVO_OK);
        EXPECT_FLOAT_EQ(bottom->mAudibility, 0.4f) << "nothing walks the idle group";
        voice = play(makeGenerator(&tone), bottom);
        ASSERT_NE(voice, nullptr);
        EXPECT_FLOAT_EQ(bottom->mAudibility, 0.8f) << "taken as the voice starts";
        ASSERT_EQ(s->update(false), ZEVO_OK);
        EXPECT_FLOAT_EQ(bottom->mAudibility, 0.8f);
        ASSERT_EQ(voice->stop(), ZEVO_OK);
        ASSERT_EQ(modifier->release(), ZEVO_OK);
        ASSERT_EQ(group->releaseInternal(true), ZEVO_OK);
    }
}

// A group whose own update work does not depend on its voices is walked with none: the master, a return bus,
// 3D panning, an object panner fed the parent's volume; and the group above it is walked with it.
TEST_F(IdleGroupTest, AGroupWithWorkOfItsOwnIsWalkedWithoutVoices)
{
    enum Kind
    {
        ReturnBus,
        ThreeD,
        ObjectPanner
    };
    gHalfGain[0] = 0.5f;
    EXPECT_TRUE(master()->mLive);
    for (Kind kind : { ReturnBus, ThreeD, ObjectPanner }) {
        SCOPED_TRACE(kind == ReturnBus ? "return bus" : kind == ThreeD ? "3D" : "object panner");
        ChannelGroupI* outer = makeGroup("outer", master());
        DSPI* modifier = unitOf(&gHalfGainDescription);
        ASSERT_EQ(outer->addDSP(0, modifier), ZEVO_OK);
        ASSERT_EQ(s->update(false), ZEVO_OK);
        EXPECT_FALSE(listed(outer));
        // A null parent puts inner under the master at first, so its own state can be checked
        // before it joins outer.
        ChannelGroupI* inner = makeGroup(kind == ReturnBus ? "ReturnBus 1" : "inner", nullptr);
        DSPI* panner = nullptr;
        if (kind == ThreeD) {
            ASSERT_EQ(inner->setMode(CHANNEL_MODE_3D), ZEVO_OK);
        }
        if (kind == ObjectPanner) {
            panner = unitOf(nullptr, ZEVO_DSP_TYPE_OBJECTPAN);
            ASSERT_NE(panner, nullptr);
            ASSERT_EQ(inner->addDSP(0, panner), ZEVO_OK);
        }
        EXPECT_TRUE(inner->mLive);
        // Moving a live group must make its new parent walked too, as a starting voice would.
        ASSERT_EQ(outer->addGroup(inner, true, nullptr), ZEVO_OK);
        gHalfGain[0] = 0.25f;
        ASSERT_EQ(s->update(false), ZEVO_OK);
        EXPECT_TRUE(listed(outer)) << "the group below it has work of its own";
        // The volume is untouched at 1, so the audibility is the modifier's 0.25.
        EXPECT_FLOAT_EQ(outer->mAudibility, 0.25f) << "walked: its modifier's gain taken";

        // Without that work the pair plays nothing again.
        if (kind == ThreeD) {
            ASSERT_EQ(inner->setMode(CHANNEL_MODE_2D), ZEVO_OK);
        }
        if (kind == ObjectPanner) {
            ASSERT_EQ(inner->removeDSP(panner), ZEVO_OK);
        }
        ASSERT_EQ(s->update(false), ZEVO_OK);
        // A return bus is one by its name and cannot lose that work, so only the other two kinds
        // can fall idle again.
        if (kind != ReturnBus) {
            EXPECT_FALSE(listed(outer));
            EXPECT_FALSE(listed(inner));
        }
        if (panner) {
            ASSERT_EQ(panner->release(), ZEVO_OK);
        }
        ASSERT_EQ(outer->removeDSP(modifier), ZEVO_OK);
        ASSERT_EQ(modifier->release(), ZEVO_OK);
        ASSERT_EQ(outer->releaseInternal(true), ZEVO_OK);
    }
}

// With no unit in a slot there is nothing to feed: the call succeeds but makes no connection, and
// rebuilding the sends of another slot is accepted as well.
TEST_F(GroupTest, ReverbSendsAreForgottenWithoutGlobalReverbs)
{
    ChannelGroupI* a = makeGroup("a", nullptr);
    ASSERT_EQ(a->setReverbProperties(0, 0.5f), ZEVO_OK);
    EXPECT_EQ(a->mReverbConnection[0], nullptr);
    ASSERT_EQ(a->updateReverbInstanceTree(1), ZEVO_OK);
}

// Stands in a reverb slot: passes on what its inputs (the sends) bring.
ZEVO_RESULT passRead(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int*)
{
    // Widened before multiplying, so the product is not formed in a narrower type.
    const size_t n = (size_t)length * (size_t)inChannels;
    // Without an input buffer silence is written, as otherwise old contents of out would be passed
    // on.
    for (size_t i = 0; i < n; i++)
        out[i] = in ? in[i] : 0.0f;
    return ZEVO_OK;
}

TEST_F(GroupTest, ReverbSendsFeedTheSlotsUnitFromTheGroupsFaderAtTheWetLevel)
{
    ZEVO_DSP_DESCRIPTION description;
    // Zeroed first, so callbacks and parameters that are not set below read as absent.
    memset(&description, 0, sizeof(description));
    description.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(description.name, "Test reverb slot");
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    description.read = passRead;
    DSP* created = nullptr;
    ASSERT_EQ(system->createDSP(&description, &created), ZEVO_OK);
    DSPI* reverb = nullptr;
    ASSERT_EQ(DSPI::validate(created, &reverb, nullptr), ZEVO_OK);
    // The slot's unit feeds the master's tail, which makes it audible. For the same reason the
    // master cannot send to it: that would close a loop.
    ASSERT_EQ(master()->mDSPTail->addInput(reverb, nullptr, 0, false, nullptr), ZEVO_OK);
    ASSERT_EQ(reverb->setActive(true, true), ZEVO_OK);
    // Put into the slot by hand, so it also has to be taken out by hand at the end.
    s->mReverbGlobal[1].mDSP = reverb;

    ChannelGroupI* a = makeGroup("a", nullptr);
    Generator constant;
    constant.value = 0.8f;
    play(makeGenerator(&constant), a);
    // Counts the sends that reach the slot's unit. Connections are queued, so they are flushed
    // first, and the -1 would show a count that was never written.
    auto sendInputs = [&] {
        int inputs = -1;
        EXPECT_EQ(s->flushDSPQueue(true), ZEVO_OK);
        EXPECT_EQ(reverb->getNumInputs(&inputs, false, true), ZEVO_OK);
        return inputs;
    };
    // The master hears the group (0.8) and the slot's unit, which passes on what the send brings.
    auto lastHeard = [&] {
        // Mixes three blocks and takes the very last sample, when a changed send level has reached
        // its target.
        std::vector<float> block;
        for (int i = 0; i < 3; i++) // past the send's ramp
            block = mix(256);
        return block.back();
    };

    EXPECT_EQ(sendInputs(), 0);
    EXPECT_NEAR(lastHeard(), 0.8f, 1e-6f);
    ASSERT_EQ(a->setReverbProperties(1, 0.5f), ZEVO_OK);
    ASSERT_NE(a->mReverbConnection[1], nullptr);
    EXPECT_EQ(sendInputs(), 1);
    // The direct 0.8 plus the send, 0.8 x 0.5 = 0.4, makes 1.2; the mix is not limited to 1 here.
    EXPECT_NEAR(lastHeard(), 0.8f + 0.4f, 1e-6f);
    ASSERT_EQ(a->setReverbProperties(1, 0.25f), ZEVO_OK);
    // A second send made beside the first would count 2 here and add both levels.
    EXPECT_EQ(sendInputs(), 1) << "a new level keeps the one send";
    EXPECT_NEAR(lastHeard(), 0.8f + 0.2f, 1e-6f);

    // Wet level 0 removes the send; a new level makes a new one.
    ASSERT_EQ(a->setReverbProperties(1, 0.0f), ZEVO_OK);
    EXPECT_EQ(a->mReverbConnection[1], nullptr);
    EXPECT_EQ(sendInputs(), 0);
    EXPECT_NEAR(lastHeard(), 0.8f, 1e-6f);
    ASSERT_EQ(a->setReverbProperties(1, 1.0f), ZEVO_OK);
    EXPECT_EQ(sendInputs(), 1);
    EXPECT_NEAR(lastHeard(), 0.8f + 0.8f, 1e-6f);

    // Errors: the master cannot send into what feeds it; slots run 0 to 3.
    EXPECT_EQ(master()->setReverbProperties(1, 0.5f), ZEVO_ERR_DSP_CONNECTION);
    EXPECT_EQ(a->setReverbProperties(4, 0.5f), ZEVO_ERR_REVERB_INSTANCE);

    // A released group takes its send with it.
    ASSERT_EQ(a->release(), ZEVO_OK);
    EXPECT_EQ(sendInputs(), 0);
    // The slot is emptied and the unit disconnected before its release, so neither the engine nor
    // the master is left pointing to a freed unit.
    s->mReverbGlobal[1].mDSP = nullptr;
    ASSERT_EQ(master()->mDSPTail->disconnectFrom(reverb, nullptr), ZEVO_OK);
    ASSERT_EQ(reverb->release(), ZEVO_OK);
}

} // namespace

} // namespace ChannelTest
