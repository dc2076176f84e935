// DSP unit: creation, parameters, channel format, connection checks, chains, release and metering.
#include "graph_test_support.h"

#include "zevo_dsp_queue.h"
#include "zevo_expandingpool.h"
#include "zevo_pluginfactory.h"
#include "zevo_test_support.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace Zevo;
using namespace GraphTest;

namespace {

// Helpers over the graph fixture for tests of single units and short chains. `s` is the engine's
// internal object, `system` its public side, and units made with `makeUnit` are kept in the
// fixture's `units`.
class Unit : public GraphFixture
{
protected:
    int inputsOf(DSPI* unit, bool standardOnly = false)
    {
        // Starts at -1 so that a failed call is not taken for a unit without inputs. The last
        // argument asks for a locked read, which also counts edits still waiting in the queue.
        int count = -1;
        EXPECT_EQ(unit->getNumInputs(&count, standardOnly, true), ZEVO_OK);
        return count;
    }
    DSPI* inputAt(DSPI* unit, int index)
    {
        DSPI* input = nullptr;
        EXPECT_EQ(unit->getInput(index, &input, nullptr, true, true), ZEVO_OK);
        return input;
    }
    // Sets by hand the flag of a unit on a group's chain, without a group. An attached unit
    // refuses release, so a test that uses this helper ends with `detach`.
    DSPI* chainUnit(TestUnit* config)
    {
        DSPI* unit = makeUnit(gainDescription(), config);
        unit->setFlags(DSP_FLAG_ATTACHED);
        return unit;
    }
    void detach()
    {
        for (DSPI* unit : units)
            unit->clearFlags(DSP_FLAG_ATTACHED);
    }
    // Connections taken from the engine's pool. Compared before and after a call it shows an edge
    // that was taken and not given back.
    int poolUsed()
    {
        int used = -1;
        EXPECT_EQ(s->mConnectionPool->getUsed(&used), ZEVO_OK);
        return used;
    }
};

TEST_F(Unit, CreationByDescriptionTypeAndPlugin)
{
    DSPI* unit = (DSPI*)1;
    EXPECT_EQ(s->createDSP(nullptr, &unit), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(unit, nullptr);
    EXPECT_EQ(s->createDSPByType(37, &unit), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(s->createDSPByType(0, &unit), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(s->createDSPByPlugin(12345, &unit), ZEVO_ERR_PLUGIN_UNAVAILABLE);

    DSPI* mixer = makeMixer();
    ASSERT_NE(mixer, nullptr);
    char name[32] = {};
    ASSERT_EQ(mixer->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Mixer unit");
    EXPECT_EQ(mixer->mClass.mDescription, nullptr);
    int type = 0;
    ASSERT_EQ(mixer->getType(&type), ZEVO_OK);
    EXPECT_EQ(type, 1);

    unsigned int handle = 0;
    ASSERT_EQ(system->registerDSP(gainDescription(), &handle), ZEVO_OK);
    // The node counts the units made from its description; `unloadPlugin` is refused until the
    // count is back at 0.
    DSPNode* node = nullptr;
    ASSERT_EQ(s->mPluginFactory->getDSP(handle, &node), ZEVO_OK);
    DSPI* plugged = nullptr;
    ASSERT_EQ(s->createDSPByPlugin(handle, &plugged), ZEVO_OK);
    EXPECT_EQ(node->mUnitCount, 1);
    EXPECT_TRUE(plugged->flags() & DSP_FLAG_FROM_PLUGIN);
    EXPECT_EQ(system->unloadPlugin(handle), ZEVO_ERR_DSP_IN_GRAPH) << "a live unit holds its description";
    ASSERT_EQ(plugged->release(), ZEVO_OK);
    // `release` queues the work: the flush lets the unit be detached and the second call frees it.
    // The count is 0 and the plug-in can be unloaded after both, so this order matters.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    ASSERT_EQ(s->releasePendingDSPs(), ZEVO_OK);
    EXPECT_EQ(node->mUnitCount, 0);
    EXPECT_EQ(system->unloadPlugin(handle), ZEVO_OK);
}

TEST_F(Unit, ParameterSettersCheckAndClamp)
{
    DSPI* unit = makeUnit(parameterDescription(), nullptr);
    // Infinity and NaN are refused before any clamping; infinity does not become the maximum of
    // 10.
    EXPECT_EQ(unit->setParameterFloat(0, std::numeric_limits<float>::infinity()), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(unit->setParameterFloat(0, std::nanf("")), ZEVO_ERR_INVALID_FLOAT);
    // Finite values out of range are clamped and accepted: 25 reaches the unit as 10, and the -4
    // below reaches it as 0.
    ASSERT_EQ(unit->setParameterFloat(0, 25.0f), ZEVO_OK);
    EXPECT_EQ(gParameterLog.lastFloat, 10.0f);
    ASSERT_EQ(unit->setParameterInt(1, -4), ZEVO_OK);
    EXPECT_EQ(gParameterLog.lastInt, 0);
    ASSERT_EQ(unit->setParameterBool(2, true), ZEVO_OK);
    EXPECT_TRUE(gParameterLog.lastBool);

    // The index and the type are both checked. Index 4 is in range, as the data lookup further
    // down finds it, and 5 is refused.
    EXPECT_EQ(unit->setParameterFloat(1, 1.0f), ZEVO_ERR_INVALID_PARAM) << "parameter 1 is an int";
    EXPECT_EQ(unit->setParameterInt(-1, 1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(unit->setParameterInt(5, 1), ZEVO_ERR_INVALID_PARAM);
    float f = 0.0f;
    EXPECT_EQ(unit->getParameterFloat(0, &f, nullptr, 0), ZEVO_ERR_UNSUPPORTED) << "no float getter";

    ASSERT_EQ(unit->setParameterInt(1, 3), ZEVO_OK);
    int value = 0;
    char text[5] = {};
    ASSERT_EQ(unit->getParameterInt(1, &value, text, sizeof(text)), ZEVO_OK);
    EXPECT_EQ(value, 3);
    EXPECT_STREQ(text, "mode") << "the value text is cut to the caller's length";

    int index = 0;
    EXPECT_EQ(unit->getDataParameterIndex(ZEVO_DSP_DATA_3DATTRIBUTES, &index), ZEVO_OK);
    EXPECT_EQ(index, 4);
    // A data type that no parameter has gives an error and sets the index to -1, not the 4 left
    // from the call before.
    EXPECT_EQ(unit->getDataParameterIndex(ZEVO_DSP_DATA_FFT, &index), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(index, -1);

    // Without parameter records values go to the unit unchecked.
    ZEVO_DSP_DESCRIPTION bare = *parameterDescription();
    bare.paramdesc = nullptr;
    DSPI* unchecked = makeUnit(&bare, nullptr);
    ASSERT_EQ(unchecked->setParameterFloat(0, 1000.0f), ZEVO_OK);
    EXPECT_EQ(gParameterLog.lastFloat, 1000.0f);
    ZEVO_DSP_PARAMETER_DESC* desc = nullptr;
    EXPECT_EQ(unchecked->getParameterInfo(0, &desc), ZEVO_ERR_PLUGIN);
}

TEST_F(Unit, NullDataOfAPlugInUnitIsIgnored)
{
    DSPI* unit = makeUnit(parameterDescription(), nullptr);
    const int calls = gParameterLog.dataCalls;
    EXPECT_EQ(unit->setParameterData(3, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(gParameterLog.dataCalls, calls);
    char bytes[4] = { 1, 2, 3, 4 };
    ASSERT_EQ(unit->setParameterData(3, bytes, 4), ZEVO_OK);
    // Compares addresses: the unit is handed the caller's own pointer.
    EXPECT_EQ(gParameterLog.lastData, bytes);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(unit->setParameterData(0, bytes, 4), ZEVO_ERR_INVALID_PARAM);
    // The message is the text of the failed condition, so renaming a member it mentions breaks
    // this line.
    EXPECT_TRUE(log.contains("mDescription.mDescription->paramdesc[index]->type == ZEVO_DSP_PARAMETER_TYPE_DATA"));
}

struct FormatCase
{
    unsigned int mask;
    int channels;
    int speakerMode;
    ZEVO_RESULT result;
    unsigned int wantMask;
    int wantChannels;
    int wantMode;
};

TEST_F(Unit, ChannelFormatForcesCountMaskAndMode)
{
    // A speaker mode makes the unit work out the channel count: 0x7 has three bits set, so the
    // count is 3 although the mode is 5.1, and quad without a mask gives 4. With no mode the count
    // stays as passed, so mask 0x3 with a count of 0 reads back 0.
    const FormatCase cases[] = {
        { 0x3, 0, 0, ZEVO_OK, 0x3, 0, 0 },
        { 0, 4, 0, ZEVO_OK, 0, 4, 0 },
        { 0x7, 0, ZEVO_SPEAKERMODE_5POINT1, ZEVO_OK, 0x7, 3, ZEVO_SPEAKERMODE_5POINT1 },
        { 0, 0, ZEVO_SPEAKERMODE_QUAD, ZEVO_OK, 0, 4, ZEVO_SPEAKERMODE_QUAD },
        { 0, 0, 0, ZEVO_OK, 0, 0, 0 },
    };
    DSPI* unit = makeUnit(gainDescription(), nullptr);
    // One unit takes the rows in turn, so the last row also shows that zeros clear what the quad
    // row set.
    for (const FormatCase& c : cases) {
        ASSERT_EQ(unit->setChannelFormat(c.mask, c.channels, c.speakerMode), c.result);
        unsigned int mask = 99;
        int channels = 99;
        int mode = 99;
        ASSERT_EQ(unit->getChannelFormat(&mask, &channels, &mode), ZEVO_OK);
        EXPECT_EQ(mask, c.wantMask) << c.mask << "/" << c.channels << "/" << c.speakerMode;
        EXPECT_EQ(channels, c.wantChannels) << c.mask << "/" << c.channels << "/" << c.speakerMode;
        EXPECT_EQ(mode, c.wantMode) << c.mask << "/" << c.channels << "/" << c.speakerMode;
    }
    EXPECT_EQ(unit->setChannelFormat(0, 33, 0), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(Unit, UnitsWithoutInputOrOutputBuffersRefuseConnections)
{
    TestUnit osc;
    DSPI* oscillator = makeUnit(noInputDescription(), &osc);
    DSPI* effect = makeUnit(gainDescription(), nullptr);
    const int used = poolUsed();
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // `addInput` is called on the reader and takes the source, so here the oscillator would have
    // to read the effect.
    EXPECT_EQ(oscillator->addInput(effect, nullptr, 0, true, nullptr), ZEVO_ERR_DSP_CONNECTION);
    EXPECT_TRUE(log.contains("ERROR - Tried to connect a unit (Test Gain) to a unit with 0 input buffers (Test Oscillator)"));
    EXPECT_EQ(poolUsed(), used) << "no connection was taken";

    ZEVO_DSP_DESCRIPTION sink = *gainDescription();
    strcpy(sink.name, "Test Sink");
    sink.numoutputbuffers = 0;
    DSPI* sinkUnit = makeUnit(&sink, nullptr);
    EXPECT_EQ(effect->addInput(sinkUnit, nullptr, 0, true, nullptr), ZEVO_ERR_DSP_CONNECTION);
    EXPECT_TRUE(log.contains("ERROR - Tried to connect a unit (Test Sink) with 0 output buffers to another unit (Test Gain)"));
    EXPECT_EQ(effect->addInput(nullptr, nullptr, 0, true, nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(Unit, QueuedConnectionIsHandedOutAtOnceAndCountedByLockedReads)
{
    DSPI* a = makeUnit(gainDescription(), nullptr);
    DSPI* b = makeUnit(gainDescription(), nullptr);
    DSPConnectionI* c = nullptr;
    ASSERT_EQ(b->addInput(a, &c, ZEVO_DSPCONNECTION_TYPE_SIDECHAIN, true, nullptr), ZEVO_OK);
    ASSERT_NE(c, nullptr);
    // Checked before the first `inputsOf`, so the count of 1 below is of an edge that was still
    // queued when the test got its connection.
    EXPECT_GT(s->mDSPQueueCmdOffset, 0) << "the edge is still a queued packet";
    EXPECT_EQ(inputsOf(b), 1);
    EXPECT_EQ(inputsOf(b, true), 0) << "a side-chain input is not a standard one";
    EXPECT_EQ(b->mNumSideChainInputs, 1);
    DSPI* input = nullptr;
    DSPConnectionI* found = nullptr;
    // With the fourth argument false the side-chain input is found too; the one input is at index
    // 0, so index 1 gives ZEVO_ERR_DSP_NOTFOUND and clears the output.
    ASSERT_EQ(b->getInput(0, &input, &found, false, true), ZEVO_OK);
    EXPECT_EQ(input, a);
    EXPECT_EQ(found, c);
    EXPECT_EQ(b->getInput(1, &input, &found, false, true), ZEVO_ERR_DSP_NOTFOUND);
    EXPECT_EQ(input, nullptr);

    ASSERT_EQ(b->disconnectFrom(a, nullptr), ZEVO_OK);
    EXPECT_EQ(inputsOf(b), 0);
    int outputs = -1;
    ASSERT_EQ(a->getNumOutputs(&outputs, false, true), ZEVO_OK);
    EXPECT_EQ(outputs, 0);
    EXPECT_EQ(b->disconnectFromInternal(a, nullptr, true), ZEVO_OK) << "nothing left to disconnect";
}

TEST_F(Unit, DisconnectAllRemovesBothSides)
{
    DSPI* a = makeUnit(gainDescription(), nullptr);
    DSPI* b = makeUnit(gainDescription(), nullptr);
    DSPI* c = makeUnit(gainDescription(), nullptr);
    ASSERT_EQ(b->addInput(a, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(c->addInput(b, nullptr, 0, true, nullptr), ZEVO_OK);
    // b sits in the middle of c <- b <- a, and the two flags take off its inputs and its outputs.
    // The pool is then back at its baseline, so both connections were returned.
    ASSERT_EQ(b->disconnectAll(true, true), ZEVO_OK);
    EXPECT_EQ(inputsOf(b), 0);
    EXPECT_EQ(inputsOf(c), 0);
    EXPECT_EQ(poolUsed(), poolBaseline());
}

TEST_F(Unit, GroupPlacedAtTheHeadOfAChain)
{
    // reader <- head <- source; the group top <- bottom goes in front of the head.
    DSPI* reader = chainUnit(nullptr);
    DSPI* head = chainUnit(nullptr);
    DSPI* source = chainUnit(nullptr);
    DSPI* top = chainUnit(nullptr);
    DSPI* bottom = chainUnit(nullptr);
    ASSERT_EQ(reader->addInput(head, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(head->addInput(source, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(top->addInput(bottom, nullptr, 0, true, nullptr), ZEVO_OK);
    // A recognisable clock on the old head; the new head must take it over to go on at the same
    // time.
    head->mDSPClock = 1234;
    // Index 0 and a count of 2: top and bottom go in as one group, and the existing edge from
    // reader to head is replaced, which is why the reader still has one input.
    ASSERT_EQ(head->addInputChainAt(top, -1, 0, 2, true), ZEVO_OK);
    EXPECT_EQ(inputAt(reader, 0), top) << "the old head's readers read the group's top";
    EXPECT_EQ(inputAt(top, 0), bottom);
    EXPECT_EQ(inputAt(bottom, 0), head) << "the group's bottom feeds from the old head";
    EXPECT_EQ(inputAt(head, 0), source);
    EXPECT_EQ(inputsOf(reader), 1);
    EXPECT_EQ(top->mDSPClock, 1234u);
    detach();
}

TEST_F(Unit, GroupPlacedInsideAChainAndTakenOutAgain)
{
    DSPI* head = chainUnit(nullptr);
    DSPI* second = chainUnit(nullptr);
    DSPI* third = chainUnit(nullptr);
    DSPI* added = chainUnit(nullptr);
    ASSERT_EQ(head->addInput(second, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(second->addInput(third, nullptr, 0, true, nullptr), ZEVO_OK);
    // Before the call head is at index 0, second at 1 and third at 2. The one added unit takes
    // index 2, so it lands between second and third.
    ASSERT_EQ(head->addInputChainAt(added, -1, 2, 1, true), ZEVO_OK);
    EXPECT_EQ(inputAt(second, 0), added);
    EXPECT_EQ(inputAt(added, 0), third);

    // With the same unit as both ends the group is one unit long; its neighbours are joined again
    // behind it.
    ASSERT_EQ(added->removeFromChain(added, true), ZEVO_OK);
    EXPECT_EQ(inputAt(second, 0), third);
    EXPECT_EQ(inputsOf(added), 0);
    int outputs = -1;
    ASSERT_EQ(added->getNumOutputs(&outputs, false, true), ZEVO_OK);
    EXPECT_EQ(outputs, 0);

    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // The internal function works on the linked graph, so the queued edits are run first. `second`
    // is at index 1, and the old index of 0 passed for it does not match.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(second->setIndexInChainInternal(head, second, 0, 1, 1), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("ERROR! Function was called on DSP (Test Gain) with incorrect old index."));
    detach();
}

TEST_F(Unit, TakingOutAGroupWithSeveralOutputsAndInputsIsRefused)
{
    // Two readers above the group and two sources below it leave no single way to join them once
    // it is gone. With one reader the same removal works, as a later test shows.
    DSPI* top = chainUnit(nullptr);
    DSPI* bottom = chainUnit(nullptr);
    DSPI* readers[2] = { chainUnit(nullptr), chainUnit(nullptr) };
    DSPI* sources[2] = { chainUnit(nullptr), chainUnit(nullptr) };
    ASSERT_EQ(top->addInput(bottom, nullptr, 0, true, nullptr), ZEVO_OK);
    for (DSPI* r : readers)
        ASSERT_EQ(r->addInput(top, nullptr, 0, true, nullptr), ZEVO_OK);
    for (DSPI* src : sources)
        ASSERT_EQ(bottom->addInput(src, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(top->removeFromChainInternal(top, bottom), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("ERROR! Function was called on DSP (Test Gain) with multiple outputs (2) AND inputs (2)."));
    EXPECT_EQ(inputsOf(readers[0]), 1) << "the graph is left as it was";
    detach();
}

TEST_F(Unit, ReleaseOfAnAttachedOrReservedUnitIsRefused)
{
    DSPI* unit = makeUnit(gainDescription(), nullptr);
    unit->setFlags(DSP_FLAG_ATTACHED);
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    EXPECT_EQ(unit->release(), ZEVO_ERR_DSP_IN_GRAPH);
    EXPECT_TRUE(log.contains("WARNING.  Failed to release because unit is still attached.  Use removeDSP function first."));
    DSPI* found = nullptr;
    EXPECT_EQ(DSPI::validate(DSPI::publicHandle(unit), &found, nullptr), ZEVO_OK);
    // Cleared before the reserved flag is set, so the second refusal can come from that flag
    // alone. Both flags are off at the end, which lets the unit be released.
    unit->clearFlags(DSP_FLAG_ATTACHED);
    unit->setFlags(DSP_FLAG_RESERVED);
    EXPECT_EQ(unit->release(), ZEVO_ERR_DSP_RESERVED);
    unit->clearFlags(DSP_FLAG_RESERVED);
}

TEST_F(Unit, QueuedReleaseInvalidatesAtOnceAndFreesInTheUpdate)
{
    DSPI* a = makeUnit(gainDescription(), nullptr);
    DSPI* b = makeUnit(gainDescription(), nullptr);
    ASSERT_EQ(b->addInput(a, nullptr, 0, true, nullptr), ZEVO_OK);
    // a was made first and is taken off the fixture's list, since the test releases it itself.
    units.erase(units.begin());
    DSP* handle = DSPI::publicHandle(a);
    ASSERT_EQ(a->release(), ZEVO_OK);
    DSPI* found = nullptr;
    EXPECT_EQ(DSPI::validate(handle, &found, nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(handle->setParameterFloat(0, 1.0f), ZEVO_ERR_INVALID_HANDLE);
    // Release goes in three steps: the handle dies at once, the flush detaches the unit and puts
    // it on the pending list, and `releasePendingDSPs` empties that list.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(s->mPendingReleaseHead.count(), 1) << "detached by the mixer, not yet freed";
    EXPECT_EQ(inputsOf(b), 0);
    ASSERT_EQ(s->releasePendingDSPs(), ZEVO_OK);
    EXPECT_TRUE(s->mPendingReleaseHead.isEmpty());
}

TEST_F(Unit, MeteringPublishesPeaksAndRmsOfTheOutput)
{
    // Two channels of a constant 0.5: for a constant signal the peak and the RMS are the same,
    // 0.5.
    TestUnit half;
    half.channels = 2;
    half.value = 0.5f;
    DSPI* gen = makeUnit(generatorDescription(), &half);
    DSPI* head = makeMixer();
    ASSERT_EQ(head->addInput(gen, nullptr, 0, true, nullptr), ZEVO_OK);
    // The first argument is the input side and the second the output side, so just the output is
    // metered. The engine keeps a count and a list of metered units, which the last lines of the
    // test find at 0 and empty.
    ASSERT_EQ(head->setMeteringEnabled(false, true), ZEVO_OK);
    EXPECT_EQ(s->mNumMeteringEnabled, 1);
    EXPECT_EQ(s->mMeteringHead.count(), 1);
    DspMeteringInfo in = {}, out = {};
    EXPECT_EQ(head->getMeteringInfo(&in, nullptr), ZEVO_ERR_BADCOMMAND_TYPE) << "the input side is not metered";
    mix(head, 256);
    ASSERT_EQ(head->updateMeteringInfo(1, pass), ZEVO_OK);
    ASSERT_EQ(head->getMeteringInfo(nullptr, &out), ZEVO_OK);
    EXPECT_EQ(out.numsamples, 256);
    EXPECT_EQ(out.numchannels, 2);
    EXPECT_FLOAT_EQ(out.peaklevel[0], 0.5f);
    EXPECT_NEAR(out.rmslevel[1], 0.5f, 1e-6f);
    // Three passes later without a measurement the published levels are cleared.
    ASSERT_EQ(head->updateMeteringInfo(1, pass + 3), ZEVO_OK);
    ASSERT_EQ(head->getMeteringInfo(nullptr, &out), ZEVO_OK);
    EXPECT_EQ(out.numsamples, 0);
    ASSERT_EQ(head->setMeteringEnabled(false, false), ZEVO_OK);
    EXPECT_EQ(s->mNumMeteringEnabled, 0);
    EXPECT_TRUE(s->mMeteringHead.isEmpty());
}

TEST_F(Unit, ChannelBufferEntriesRefuseMissingBuffers)
{
    float left[4] = { 1, 2, 3, 4 }, right[4] = { 5, 6, 7, 8 };
    const float* inputs[2] = { left, right };
    float interleaved[8] = {};
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    ASSERT_EQ(DSPI::interleave(inputs, interleaved, 2, 4), ZEVO_OK);
    // A sample lies at frame x channels + channel: index 1 is frame 0 of the right channel, 5, and
    // index 6 is 3 x 2 + 0, frame 3 of the left channel, 4.
    EXPECT_EQ(interleaved[1], 5.0f);
    EXPECT_EQ(interleaved[6], 4.0f);
    const float* missing[2] = { left, nullptr };
    EXPECT_EQ(DSPI::interleave(missing, interleaved, 2, 4), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("inbuffer[i]"));
    float* outputs[1] = { nullptr };
    EXPECT_EQ(DSPI::deinterleave(interleaved, outputs, 2, 1, 4), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("outbuffer[i]"));
    float a[4], b[4];
    float* both[2] = { a, b };
    // 2 to the power of 31 frames must be refused before anything is written, as the buffers hold
    // four floats each.
    EXPECT_EQ(DSPI::deinterleave(interleaved, both, 2, 2, 0x80000000u), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("length < 0x80000000"));
}

// An engine set up for right-handed 3D coordinates. The flag goes in at `init`, so this SetUp
// replaces the base fixture's and fills `system` and `s` itself.
class RightHanded : public GraphFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE | ZEVO_INIT_3D_RIGHTHANDED, nullptr), ZEVO_OK);
    }
};

TEST_F(RightHanded, AttributesAreConvertedOnlyForNewerDescriptions)
{
    // The two versions on either side of the change: a description of 108 gets the attributes as
    // passed, one of 109 gets z with its sign turned, 3 as -3. x stays the same in both.
    for (unsigned int version : { 108u, 109u }) {
        ZEVO_DSP_DESCRIPTION d = *parameterDescription();
        d.sdkversion = version;
        DSPI* unit = makeUnit(&d, nullptr);
        ZEVO_DSP_PARAMETER_3DATTRIBUTES attributes = {};
        attributes.relative.position = { 1.0f, 2.0f, 3.0f };
        attributes.absolute.forward = { 0.0f, 0.0f, 1.0f };
        ASSERT_EQ(unit->setParameterData(4, &attributes, sizeof(attributes)), ZEVO_OK);
        const float sign = version >= 109 ? -1.0f : 1.0f;
        EXPECT_EQ(gParameterLog.lastAttributes.relative.position.z, 3.0f * sign) << version;
        EXPECT_EQ(gParameterLog.lastAttributes.absolute.forward.z, 1.0f * sign) << version;
        EXPECT_EQ(gParameterLog.lastAttributes.relative.position.x, 1.0f);
        EXPECT_EQ(attributes.relative.position.z, 3.0f) << "the caller's record is not changed";
        if (version >= 109) {
            ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
            // The conversion needs a whole record, so a length of 12 is refused; this is asked of
            // the converting version only.
            EXPECT_EQ(unit->setParameterData(4, &attributes, 12), ZEVO_ERR_INVALID_PARAM);
            EXPECT_TRUE(log.contains("length == sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES)"));
        }
    }
}

} // namespace

namespace {

TEST_F(Unit, PublicHandlesCheckAndForward)
{
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(1, &dsp), ZEVO_OK);
    ASSERT_NE(dsp, nullptr);
    DSP* effect = nullptr;
    ASSERT_EQ(system->createDSP(parameterDescription(), &effect), ZEVO_OK);
    DSP* refused = (DSP*)1;
    EXPECT_EQ(system->createDSPByType(37, &refused), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(refused, nullptr);

    DSPConnection* connection = nullptr;
    ASSERT_EQ(dsp->addInput(effect, &connection, 0), ZEVO_OK);
    ASSERT_NE(connection, nullptr);
    float matrix[2] = { 0.5f, 0.5f };
    EXPECT_EQ(connection->setMixMatrix(matrix, 1, 2, 0), ZEVO_OK);
    System* owner = nullptr;
    ASSERT_EQ(effect->getSystemObject(&owner), ZEVO_OK);
    EXPECT_EQ(owner, system);
    ASSERT_EQ(effect->setParameterInt(1, 9), ZEVO_OK);
    EXPECT_EQ(gParameterLog.lastInt, 5);

    ZevoTest::ErrorCapture errors;
    ASSERT_EQ(effect->release(), ZEVO_OK);
    EXPECT_EQ(effect->setParameterFloat(0, 1.0f), ZEVO_ERR_INVALID_HANDLE) << "the handle is invalid at once";
    EXPECT_EQ(dsp->addInput(effect, nullptr, 0), ZEVO_ERR_INVALID_HANDLE);
    bool reported = false;
    for (const ZevoTest::ErrorReport& r : errors.reports())
        reported = reported || (r.function == "DSP::setParameterFloat" && r.result == ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(reported);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    // These units were made through the public calls and not by `makeUnit`, so the test runs their
    // queued release to the end itself.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(s->releasePendingDSPs(), ZEVO_OK);
}

} // namespace

namespace {

TEST_F(Unit, TakingOutAGroupWithSeveralInputsHandsThemToItsReader)
{
    DSPI* reader = chainUnit(nullptr);
    DSPI* top = chainUnit(nullptr);
    DSPI* bottom = chainUnit(nullptr);
    DSPI* sources[2] = { chainUnit(nullptr), chainUnit(nullptr) };
    ASSERT_EQ(reader->addInput(top, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(top->addInput(bottom, nullptr, 0, true, nullptr), ZEVO_OK);
    DSPConnectionI* kept = nullptr;
    ASSERT_EQ(bottom->addInput(sources[0], &kept, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(bottom->addInput(sources[1], nullptr, 0, true, nullptr), ZEVO_OK);
    // The edits are run before the volume is written straight into the connection, so nothing
    // queued is still to come for it.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    kept->mVolume = 0.25f;
    // top to bottom leaves as one group with one reader and two sources, so the reader takes over
    // both inputs in their order.
    ASSERT_EQ(top->removeFromChain(bottom, true), ZEVO_OK);
    EXPECT_EQ(inputsOf(reader), 2);
    EXPECT_EQ(inputAt(reader, 0), sources[0]);
    EXPECT_EQ(inputAt(reader, 1), sources[1]);
    DSPConnectionI* moved = nullptr;
    ASSERT_EQ(reader->getInput(0, nullptr, &moved, true, true), ZEVO_OK);
    EXPECT_EQ(moved, kept) << "the connection object and its mix move with the edge";
    EXPECT_EQ(moved->mVolume, 0.25f);
    EXPECT_EQ(inputsOf(top), 1) << "the group itself stays joined";
    EXPECT_EQ(inputsOf(bottom), 0);
    DSPI* out = nullptr;
    ASSERT_EQ(sources[1]->getOutput(0, &out, nullptr, true, true), ZEVO_OK);
    EXPECT_EQ(out, reader);
    detach();
}

} // namespace
