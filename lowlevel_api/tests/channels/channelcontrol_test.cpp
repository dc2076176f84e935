// Operations of the channel-control base, exercised on channel groups of a live engine instance.
#include "channel_test_support.h"

#include "zevo_dsp_fader.h"
#include "zevo_globals.h"
#include "zevo_memory.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace Zevo;

namespace ChannelTest {

namespace {

// Exercises the channel-control calls of a group: DSP chain edits, gain modifiers, mix matrix,
// pan, delay, scalar settings and 3D settings, with their refusals. ControlTest gives each test a
// fresh group under the master group; tests attach units from makeUnit to it and compare the order
// that chain() reads back. Calls go through the group's methods, while results are often read from
// its fields or from mixed samples, so stored state and audible effect are both covered. TearDown
// has to empty the chain before the base fixture cleans up. The closing flag test needs no engine
// and works on bare ChannelI objects.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A unit that reports a gain modifier (scale, offset) through a data parameter of data type -1.
float gModifier[2] = { 0.5f, 0.1f };

// Hands out the address of gModifier itself, with a length of 8 bytes for the two floats. The
// array therefore has to be a global that outlives the call.
ZEVO_RESULT modifierGetData(ZEVO_DSP_STATE*, int, void** data, unsigned int* length, char*)
{
    *data = gModifier;
    *length = sizeof(gModifier);
    return ZEVO_OK;
}

ZEVO_DSP_DESCRIPTION gModifierDescription = gainModifierDescription("gain modifier", 110, modifierGetData);

class ControlTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before s is used.
        if (HasFatalFailure())
            return;
        group = makeGroup("group", s->mMasterChannelGroup);
        ASSERT_NE(group, nullptr);
    }

    // Creates a unit from the description, or a built-in one of type 1 when none is given, and
    // records it in units for the fixture to release. The checks are EXPECTs because ASSERT cannot
    // be used in a function that returns a value; after a failure the caller may get null.
    DSPI* makeUnit(ZEVO_DSP_DESCRIPTION* description = nullptr)
    {
        DSPI* unit = nullptr;
        if (description) {
            EXPECT_EQ(s->createDSP(description, &unit), ZEVO_OK);
        } else {
            EXPECT_EQ(s->createDSPByType(1, &unit), ZEVO_OK);
        }
        if (unit)
            units.push_back(unit);
        return unit;
    }

    // Detaches whatever a test left in the chain, so that the base TearDown meets units that no
    // chain holds. removeDSP(nullptr) leaves the fader in place. The group is null when SetUp
    // stopped early, hence the check.
    void TearDown() override
    {
        if (group) {
            EXPECT_EQ(group->removeDSP(nullptr), ZEVO_OK);
        }
        ChannelFixture::TearDown();
    }

    // Reads the chain from head to tail through getNumDSPs and getDSP, so one vector comparison
    // checks count, order and index lookup together. A failed lookup leaves null in the vector,
    // which then fails the comparison too.
    std::vector<DSPI*> chain()
    {
        std::vector<DSPI*> out;
        int count = 0;
        EXPECT_EQ(group->getNumDSPs(&count), ZEVO_OK);
        for (int i = 0; i < count; i++) {
            DSPI* unit = nullptr;
            EXPECT_EQ(group->getDSP(i, &unit), ZEVO_OK);
            out.push_back(unit);
        }
        return out;
    }

    // Stays null until SetUp has made the group; TearDown relies on that.
    ChannelGroupI* group = nullptr;
};

// With the fader alone, head, tail and fader are one unit, so the three special negative indices
// and index 0 give the same pointer. Index 1 is well formed but past the end and is reported as
// not found, whereas -4 names no position and is a bad parameter.
TEST_F(ControlTest, SpecialIndicesWithOnlyTheFader)
{
    DSPI* fader = group->mDSPFader;
    for (int index : { -1, -2, -3, 0 }) {
        DSPI* unit = nullptr;
        EXPECT_EQ(group->getDSP(index, &unit), ZEVO_OK) << index;
        EXPECT_EQ(unit, fader) << index;
    }
    DSPI* unit = nullptr;
    EXPECT_EQ(group->getDSP(1, &unit), ZEVO_ERR_DSP_NOTFOUND);
    EXPECT_EQ(group->getDSP(-4, &unit), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->getDSP(0, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->removeDSP(nullptr), ZEVO_OK) << "nothing but the fader: nothing to do";
}

// mDSPHead and mDSPTail have to agree with the chain order after each edit, including edits that
// move a unit already in the chain. Each step starts from the chain the previous one left, so the
// order of the steps matters.
TEST_F(ControlTest, ChainEditsKeepHeadTailAndFaderInStep)
{
    DSPI* fader = group->mDSPFader;
    DSPI* a = makeUnit();
    DSPI* b = makeUnit();
    DSPI* c = makeUnit();
    ASSERT_EQ(group->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, a), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { a, fader }));
    EXPECT_EQ(group->mDSPHead, a);
    EXPECT_EQ(group->mDSPTail, fader);

    ASSERT_EQ(group->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, b), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { a, fader, b }));
    EXPECT_EQ(group->mDSPTail, b);

    ASSERT_EQ(group->addDSP(ZEVO_CHANNELCONTROL_DSP_FADER, c), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { a, c, fader, b })) << "the fader moves one place towards the tail";

    // b was the tail. Moving it to the front must hand the tail back to the fader, or mDSPTail
    // would go on naming a unit that is now the head.
    ASSERT_EQ(group->addDSP(0, b), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { b, a, c, fader })) << "adding a unit of the chain moves it";
    EXPECT_EQ(group->mDSPTail, fader);

    int index = -1;
    EXPECT_EQ(group->getDSPIndex(c, &index), ZEVO_OK);
    EXPECT_EQ(index, 2);
    // c goes from index 2 to 0 and the units it passes shift by one: { b, a, c, fader } becomes {
    // c, b, a, fader }.
    ASSERT_EQ(group->setDSPIndex(c, 0), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { c, b, a, fader }));
    EXPECT_EQ(group->mDSPHead, c);
    ASSERT_EQ(group->setDSPIndex(c, ZEVO_CHANNELCONTROL_DSP_TAIL), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { b, a, fader, c }));
    EXPECT_EQ(group->mDSPTail, c);
    // Four units have indices 0 to 3, so 4 is one past the end and is refused.
    EXPECT_EQ(group->setDSPIndex(c, 4), ZEVO_ERR_INVALID_PARAM);

    // The fader is a permanent member of the chain and cannot be taken out by name; removing
    // everything with null skips it as well.
    EXPECT_EQ(group->removeDSP(fader), ZEVO_ERR_DSP_RESERVED);
    ASSERT_EQ(group->removeDSP(a), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { b, fader, c }));
    // a left the chain two lines up, so a second removal finds nothing and reports that instead of
    // succeeding quietly.
    EXPECT_EQ(group->removeDSP(a), ZEVO_ERR_DSP_NOTFOUND);
    ASSERT_EQ(group->removeDSP(nullptr), ZEVO_OK);
    EXPECT_EQ(chain(), (std::vector<DSPI*> { fader }));
    EXPECT_EQ(group->mDSPHead, fader);
    EXPECT_EQ(group->mDSPTail, fader);
    // No list is kept for a chain of one: the head and tail pointers alone describe it.
    EXPECT_EQ(group->mDSPList, nullptr);

    // Only the fader is left, so 5 lies beyond the end, and -7 is none of the special positions. A
    // null unit is refused too, although null has a meaning for removeDSP.
    EXPECT_EQ(group->addDSP(5, a), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->addDSP(-7, a), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->addDSP(0, nullptr), ZEVO_ERR_INVALID_PARAM);
}

// The generator gives 0.5 and the group's volume is 0.5, so 0.25 is expected. The extra unit has
// to pass the signal on unaltered; a break in the connections around it would show as silence.
TEST_F(ControlTest, UnitsAddedToTheChainCarryTheSignal)
{
    Generator generator;
    generator.value = 0.5f;
    ChannelI* voice = play(makeGenerator(&generator), group);
    ASSERT_NE(voice, nullptr);
    DSPI* extra = makeUnit();
    ASSERT_EQ(group->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, extra), ZEVO_OK);
    ASSERT_EQ(group->setVolume(0.5f, false), ZEVO_OK);
    // This block is thrown away, so that the one examined is mixed wholly after the chain and
    // volume changes.
    mix(256);
    std::vector<float> block = mix(256);
    EXPECT_NEAR(block[0], 0.25f, 1e-5f);
    ASSERT_EQ(group->removeDSP(extra), ZEVO_OK);
    mix(256);
    block = mix(256);
    EXPECT_NEAR(block[0], 0.25f, 1e-5f) << "the chain closes again around the removed unit";
}

// Gain is tracked as a scale and an offset, and the order of the units decides how the offset
// comes out. The fader multiplies what comes before it; the modifier multiplies by 0.5 and then
// adds 0.1.
TEST_F(ControlTest, GainModifiersFollowTheirChainPosition)
{
    ASSERT_EQ(group->setVolume(0.8f, false), ZEVO_OK);
    DSPI* modifier = makeUnit(&gModifierDescription);
    // After the fader: the fader's level and volume apply first, then (0.5, 0.1).
    ASSERT_EQ(group->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, modifier), ZEVO_OK);
    ASSERT_EQ(group->updateGainModifiers(true), ZEVO_OK);
    // Scale 0.8 x 0.5 = 0.4. The offset is added after the fader and stays 0.1, and the audibility
    // is their sum, 0.5.
    EXPECT_NEAR(group->mGainScale, 0.4f, 1e-6f);
    EXPECT_NEAR(group->mGainOffset, 0.1f, 1e-6f);
    EXPECT_NEAR(group->mAudibility, 0.5f, 1e-6f);
    // Before the fader: the modifier applies first and the fader scales its offset.
    ASSERT_EQ(group->setDSPIndex(modifier, 0), ZEVO_OK);
    ASSERT_EQ(group->removeDSP(modifier), ZEVO_OK);
    ASSERT_EQ(group->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, modifier), ZEVO_OK);
    ASSERT_EQ(group->updateGainModifiers(false), ZEVO_OK);
    // The scale is 0.4 in either order, but the offset now passes through the fader: 0.1 x 0.8 =
    // 0.08.
    EXPECT_NEAR(group->mGainScale, 0.4f, 1e-6f);
    EXPECT_NEAR(group->mGainOffset, 0.08f, 1e-6f);
    ASSERT_EQ(group->removeDSP(modifier), ZEVO_OK);
    ASSERT_EQ(group->updateGainModifiers(false), ZEVO_OK);
    // Without the modifier the fader's volume is left alone, and the offset is exactly 0 with no
    // remainder, hence the exact comparison.
    EXPECT_NEAR(group->mGainScale, 0.8f, 1e-6f);
    EXPECT_EQ(group->mGainOffset, 0.0f);
}

// A group released with a gain-modifying unit still in its chain lets go of the unit and frees the node that
// tracked it: what the release leaves allocated is the same as for a group with nothing in its chain.
TEST_F(ControlTest, AGroupReleasedWithAGainModifierInItsChainFreesItsNode)
{
    DSPI* modifier = makeUnit(&gModifierDescription);
    ASSERT_NE(modifier, nullptr);
    // Returns how much the memory pool grew over making and releasing one group. The modifier is
    // created outside, so its own memory is not counted. The early return is written 0u because
    // both returns of the lambda must have the same type, unsigned int.
    auto leftOver = [&](bool withModifier) {
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        ChannelGroupI* other = makeGroup("other", s->mMasterChannelGroup);
        EXPECT_NE(other, nullptr);
        if (!other)
            return 0u;
        if (withModifier) {
            EXPECT_EQ(other->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, modifier), ZEVO_OK);
        }
        EXPECT_EQ(other->release(), ZEVO_OK);
        return gGlobals->mMemPool->getCurrentAlloced() - before;
    };
    // The empty group is the yardstick: the growth need not be zero, only equal in both runs, so
    // whatever a released group normally leaves behind does not disturb the result.
    const unsigned int empty = leftOver(false);
    EXPECT_EQ(leftOver(true), empty);
    EXPECT_FALSE(modifier->flags() & DSP_FLAG_ATTACHED) << "the group let go of the unit; the fixture releases it";
}

// A unit is in one chain at a time: another chain, or another chain's own fader, is refused without a change, and
// a unit taken out of its chain can go into another.
TEST_F(ControlTest, AUnitIsInOneChainAtATime)
{
    ChannelGroupI* other = makeGroup("other", s->mMasterChannelGroup);
    ASSERT_NE(other, nullptr);
    DSPI* unit = makeUnit();
    ASSERT_EQ(group->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, unit), ZEVO_OK);
    // Tries a unit that sits in the first group's chain, then that group's own fader. After each
    // refusal the second chain must still be its fader alone.
    for (DSPI* taken : { unit, group->mDSPFader }) {
        EXPECT_EQ(other->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, taken), ZEVO_ERR_DSP_IN_GRAPH);
        int count = 0;
        EXPECT_EQ(other->getNumDSPs(&count), ZEVO_OK);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(other->mDSPHead, other->mDSPFader);
    }
    EXPECT_EQ(chain(), (std::vector<DSPI*> { unit, group->mDSPFader }));
    ASSERT_EQ(group->removeDSP(unit), ZEVO_OK);
    EXPECT_EQ(other->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, unit), ZEVO_OK);
    EXPECT_EQ(other->mDSPHead, unit);
    // Released with the unit still in its chain: the group must detach the unit, not destroy it,
    // because its flags are read next and the fixture still holds it.
    EXPECT_EQ(other->release(), ZEVO_OK);
    EXPECT_FALSE(unit->flags() & DSP_FLAG_ATTACHED) << "the released group let go of the unit";
}

// Matrices are row by row, one row per output. The two counts passed to getMixMatrix are read as
// the wanted size and can also be filled in by the call.
TEST_F(ControlTest, StoredMixMatrix)
{
    float out[4] = {};
    int outputs = 2, inputs = 2;
    ASSERT_EQ(group->getMixMatrix(out, &outputs, &inputs, 0), ZEVO_OK);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float> { 1, 0, 0, 1 })) << "identity when none stored";

    const float oneByTwo[2] = { 0.25f, 0.75f };
    ASSERT_EQ(group->setMixMatrix(oneByTwo, 1, 2, 0, true), ZEVO_OK);
    EXPECT_EQ(group->mMixMatrix.mNumOut, 1);
    EXPECT_EQ(group->mMixMatrix.mNumIn, 2);
    // Two outputs from one input are widened to 2 x 2, the missing input being a column of zeros:
    // { 0.5, 0.125 } is stored as { 0.5, 0, 0.125, 0 }.
    const float twoByOne[2] = { 0.5f, 0.125f };
    ASSERT_EQ(group->setMixMatrix(twoByOne, 2, 1, 0, true), ZEVO_OK);
    EXPECT_EQ(group->mMixMatrix.mNumOut, 2);
    EXPECT_EQ(group->mMixMatrix.mNumIn, 2) << "stored as outputs x max(outputs, inputs)";
    EXPECT_EQ(std::vector<float>(group->mMixMatrix.mData, group->mMixMatrix.mData + 4),
              (std::vector<float> { 0.5f, 0, 0.125f, 0 }));

    // Asking for one input packs the rows one float apart, so out[1] is the second row's 0.125 and
    // not the stored zero beside 0.5.
    outputs = 2;
    inputs = 1;
    ASSERT_EQ(group->getMixMatrix(out, &outputs, &inputs, 0), ZEVO_OK);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.125f) << "the first column, rows one input apart";

    // A null matrix with both counts at zero asks only for the stored size.
    outputs = 0;
    inputs = 0;
    ASSERT_EQ(group->getMixMatrix(nullptr, &outputs, &inputs, 0), ZEVO_OK);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(group->getMixMatrix(nullptr, nullptr, nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    // 33 outputs is over the limit. The refusal has to come before anything is copied, as out has
    // room for four floats.
    outputs = 33;
    EXPECT_EQ(group->getMixMatrix(out, &outputs, &inputs, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->getMixMatrix(out, nullptr, &inputs, 0), ZEVO_ERR_INVALID_PARAM);

    // The NaN is the first element, so a copy made before the check would already have overwritten
    // the 0.5 that is read back.
    const float bad[2] = { kNaN, 1.0f };
    EXPECT_EQ(group->setMixMatrix(bad, 1, 2, 0, true), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(group->mMixMatrix.mData[0], 0.5f) << "a refused matrix changes nothing";
}

// At the centre each side gets sqrt(0.5), about 0.707, so the squares add up to 1. Positions
// beyond the ends are clamped, 7 to 1 and -3 to -1, while an infinite one is refused.
TEST_F(ControlTest, PanIsConstantPower)
{
    struct Case
    {
        float pan, left, right;
    };
    const Case cases[] = {
        { 0.0f, std::sqrt(0.5f), std::sqrt(0.5f) },
        { -1.0f, 1.0f, 0.0f },
        { 7.0f, 0.0f, 1.0f },
        { -3.0f, 1.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        ASSERT_EQ(group->setPan(c.pan), ZEVO_OK);
        float m[4] = {};
        int outputs = 2, inputs = 2;
        ASSERT_EQ(group->getMixMatrix(m, &outputs, &inputs, 0), ZEVO_OK);
        // In a 2 x 2 matrix element 0 is left to left and element 3 is right to right.
        EXPECT_NEAR(m[0], c.left, 1e-6f);
        EXPECT_NEAR(m[3], c.right, 1e-6f);
    }
    EXPECT_EQ(group->setPan(kInf), ZEVO_ERR_INVALID_FLOAT);
}

// Follows the pan through to samples: the block is interleaved, so elements 0 and 1 are left and
// right of the first frame.
TEST_F(ControlTest, PanReachesTheMixedOutput)
{
    Generator generator;
    ChannelI* voice = play(makeGenerator(&generator), group);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(group->setPan(-1.0f), ZEVO_OK);
    mix(256);
    std::vector<float> block = mix(256);
    EXPECT_NEAR(block[0], 1.0f, 1e-5f);
    EXPECT_NEAR(block[1], 0.0f, 1e-5f);
}

TEST_F(ControlTest, ScalarSettersAndGetters)
{
    ASSERT_EQ(group->setPitch(-2.0f), ZEVO_OK);
    // Starts at 1 so that the 0 read back must have been written by the getter.
    float pitch = 1.0f;
    EXPECT_EQ(group->getPitch(&pitch), ZEVO_OK);
    EXPECT_EQ(pitch, 0.0f) << "a negative pitch is stored as 0";
    EXPECT_EQ(group->setPitch(kNaN), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(group->getPitch(nullptr), ZEVO_ERR_INVALID_PARAM);

    float wet = 0.0f;
    // Reverb instances run from 0 to 3, so 4 and -1 fall just outside on either side.
    EXPECT_EQ(group->getReverbProperties(4, &wet), ZEVO_ERR_REVERB_INSTANCE);
    EXPECT_EQ(group->getReverbProperties(0, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->setReverbProperties(-1, 0.5f), ZEVO_ERR_REVERB_INSTANCE);
    EXPECT_EQ(group->setReverbProperties(0, kNaN), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(group->setReverbProperties(2, 0.5f), ZEVO_OK);
    EXPECT_EQ(group->getReverbProperties(2, &wet), ZEVO_OK);
    EXPECT_EQ(wet, 0.5f);
    EXPECT_EQ(s->mMasterChannelGroup->setReverbProperties(0, 0.5f), ZEVO_ERR_DSP_CONNECTION)
        << "the master group feeds the global reverb";

    bool enabled = false;
    EXPECT_EQ(group->getVolumeRamp(&enabled), ZEVO_OK);
    EXPECT_TRUE(enabled);
    ASSERT_EQ(group->setVolumeRamp(false), ZEVO_OK);
    EXPECT_EQ(group->getVolumeRamp(&enabled), ZEVO_OK);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(group->getVolumeRamp(nullptr), ZEVO_ERR_INVALID_PARAM);

    EXPECT_EQ(group->setVolume(kInf, false), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(group->setLowPassGain(kNaN), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(group->addFadePoint(0, kNaN), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(group->setFadePointRamp(0, kInf), ZEVO_ERR_INVALID_FLOAT);
    // The end of the range lies before its start.
    EXPECT_EQ(group->removeFadePoints(10, 5), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->getFadePoints(nullptr, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
}

// Clocks carry 20 fraction bits, so 100 << 20 is sample 100. The group remembers the delay, and
// the unit at the head of its chain carries it out.
TEST_F(ControlTest, DelayLivesOnTheHeadUnitAndMovesWithIt)
{
    const unsigned long long start = 100ull << 20;
    const unsigned long long end = 900ull << 20;
    ASSERT_EQ(group->setDelay(start, end, true), ZEVO_OK);
    unsigned long long a = 0, b = 0;
    bool stop = false;
    EXPECT_EQ(group->getDelay(&a, &b, &stop), ZEVO_OK);
    EXPECT_EQ(a, start);
    EXPECT_EQ(b, end);
    EXPECT_TRUE(stop);
    EXPECT_EQ(group->getDelay(nullptr, nullptr, nullptr), ZEVO_OK);
    // getDelay gives the new values at once, but the unit's own field is looked at only after the
    // queued DSP changes have been applied.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(group->mDSPHead->mDelayStart, start);

    DSPI* unit = makeUnit();
    ASSERT_EQ(group->addDSP(0, unit), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(unit->mDelayStart, start) << "the new head takes the delay";
    EXPECT_EQ(unit->mDelayEnd, end);
    EXPECT_EQ(group->mDSPFader->mDelayStart, 0u) << "the old head loses it";
}

TEST_F(ControlTest, ThreeDSettersNeedThreeDAndCheckTheirArguments)
{
    EXPECT_EQ(group->set3DMinMaxDistance(1, 2), ZEVO_ERR_NEEDS_3D);
    float spread = 0;
    EXPECT_EQ(group->get3DSpread(&spread), ZEVO_ERR_NEEDS_3D);
    ASSERT_EQ(group->setMode(CHANNEL_MODE_3D), ZEVO_OK);

    // Equal distances are allowed; only a minimum above the maximum is refused.
    EXPECT_EQ(group->set3DMinMaxDistance(5, 5), ZEVO_OK);
    EXPECT_EQ(group->set3DMinMaxDistance(6, 5), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->set3DMinMaxDistance(-1, 5), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->set3DMinMaxDistance(kNaN, 5), ZEVO_ERR_INVALID_FLOAT);

    // Both points lie at distance 1, but distances have to rise from point to point. The next
    // array breaks the other rule with a level of 1.5.
    ZEVO_VECTOR equal[2] = { { 1, 0.5f, 0 }, { 1, 0.2f, 0 } };
    EXPECT_EQ(group->set3DCustomRolloff(equal, 2), ZEVO_ERR_INVALID_PARAM);
    ZEVO_VECTOR loud[1] = { { 1, 1.5f, 0 } };
    EXPECT_EQ(group->set3DCustomRolloff(loud, 1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->set3DCustomRolloff(nullptr, 3), ZEVO_OK);
    EXPECT_EQ(group->set3DCustomRolloff(nullptr, -1), ZEVO_ERR_INVALID_PARAM);

    // A centre of 0 stands for the default, which is why it passes while 5 is refused below.
    EXPECT_EQ(group->set3DDistanceFilter(true, 0.5f, 0.0f), ZEVO_OK);
    float level = 0, centre = 0;
    bool custom = false;
    EXPECT_EQ(group->get3DDistanceFilter(&custom, &level, &centre), ZEVO_OK);
    EXPECT_TRUE(custom);
    EXPECT_EQ(centre, s->mAdvancedSettings.distanceFilterFrequency) << "0 takes the instance's default";
    EXPECT_EQ(group->set3DDistanceFilter(true, 0.5f, 5.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->set3DDistanceFilter(true, 1.5f, 1000.0f), ZEVO_ERR_INVALID_PARAM);

    // The inside angle may not exceed the outside one. The outside volume is treated more gently:
    // 3 is clamped to 1 and not refused.
    EXPECT_EQ(group->set3DConeSettings(90, 45, 0.5f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->set3DConeSettings(45, 90, 3.0f), ZEVO_OK);
    float inside = 0, outside = 0, volume = 0;
    EXPECT_EQ(group->get3DConeSettings(&inside, &outside, &volume), ZEVO_OK);
    EXPECT_EQ(volume, 1.0f) << "the outside volume is clamped";
    EXPECT_EQ(group->set3DConeOrientation(nullptr), ZEVO_ERR_INVALID_PARAM);

    EXPECT_EQ(group->set3DSpread(361), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->set3DLevel(1.5f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(group->set3DDopplerLevel(5.0f), ZEVO_OK);
    EXPECT_EQ(group->set3DDopplerLevel(5.5f), ZEVO_ERR_INVALID_PARAM);

    // Earlier calls may have left the flag set, so it is cleared first; otherwise the check below
    // could pass without set3DAttributes doing anything.
    group->mFlags &= ~(unsigned int)CHANNELCONTROL_FLAG_3D_CHANGED;
    const ZEVO_VECTOR position = { 1, 2, 3 };
    ASSERT_EQ(group->set3DAttributes(&position, nullptr), ZEVO_OK);
    EXPECT_TRUE(group->mFlags & CHANNELCONTROL_FLAG_3D_CHANGED);
    // One bad component is enough, and the velocity is checked even when no position is given.
    const ZEVO_VECTOR badVelocity = { 0, kInf, 0 };
    EXPECT_EQ(group->set3DAttributes(nullptr, &badVelocity), ZEVO_ERR_INVALID_FLOAT);
}

// Each case gives the word before, the bits and the word after, on a fresh channel. Cases with
// bits partly set tell apart a true set or clear from a toggle: clearing paused and muted from
// paused | start must leave start, where a toggle would switch muted on.
TEST(ControlFlags, SetAndClearChangeOnlyTheirBitsWhateverTheWordHolds)
{
    struct Case
    {
        const char* name;
        unsigned int before;
        bool set;
        unsigned int bits;
        unsigned int after;
    };
    const unsigned int paused = CHANNELCONTROL_FLAG_PAUSED, muted = CHANNELCONTROL_FLAG_MUTED;
    const unsigned int start = CHANNELCONTROL_FLAG_EMULATED_START, first = CHANNELCONTROL_FLAG_FIRST_3D;
    const Case cases[] = {
        { "set one bit on none", 0, true, paused, paused },
        { "set one bit already set", paused | start, true, paused, paused | start },
        { "set two bits, one already set", muted, true, paused | muted, paused | muted },
        { "set two bits, neither set", first, true, paused | start, paused | start | first },
        { "set two bits, both set", paused | muted | first, true, paused | muted, paused | muted | first },
        { "clear one bit that is set", paused | first, false, paused, first },
        { "clear one bit that is not set", first, false, paused, first },
        { "clear two bits, one set", paused | start, false, paused | muted, start },
        { "clear two bits, both set", paused | muted | first, false, paused | muted, first },
        { "clear two bits, neither set", start | first, false, paused | muted, start | first },
        { "clear every bit", paused | muted | start | first, false, ~0u, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelI channel;
        channel.mFlags = c.before;
        if (c.set)
            channel.setFlagBits(c.bits);
        else
            channel.clearFlagBits(c.bits);
        EXPECT_EQ(channel.loadFlags(), c.after);
    }
}

} // namespace

} // namespace ChannelTest
