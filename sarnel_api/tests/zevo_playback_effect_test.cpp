// Effect instances on an event's master track: the chain order around the fader, one instance per model and
// index, the plug-in stub, the property paths of each kind, metering requests, and the 3D records, distance
// gain and Doppler pitch an event hands its position-dependent effects.
#include "playback_test_support.h"
#include "runtime_test_support.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_dspi.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_factories.h"
#include "zevo_modelhandle.h"
#include "zevo_monitoring_builder.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <math.h>
#include <string.h>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;
using RuntimeTest::guid;

namespace {

// ---- A plug-in that records what it is given: float 0, single 3D data 1, multi 3D data 2, gain data 3.

struct Recorded
{
    // Index and value of each float set, in order of arrival. Units may be sent floats while they
    // are set up, so a test that counts calls clears this list after creating its instance.
    std::vector<std::pair<int, float>> floats;
    // Holds every index passed to recSetData, even one whose data was not stored, so back() tells
    // which 3D parameter the last update wrote.
    std::vector<int> dataIndices;
    ZEVO_DSP_PARAMETER_3DATTRIBUTES single;
    ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI multi;
    // What the unit reports as its overall gain through data index 3. The two values differ, so a
    // test can tell which one was read: m3DGain is expected to be the first, 0.25.
    ZEVO_DSP_PARAMETER_OVERALLGAIN gain { 0.25f, 0.5f };
};
// The callbacks ignore their ZEVO_DSP_STATE and write here, so all units of all recording plug-ins
// share this one record. A test that reads it should have just one such unit alive, or the calls
// of several would mix. SetUp resets it.
Recorded sRecorded;

// Create and release keep no state for a unit, as everything recorded goes to sRecorded.
ZEVO_RESULT recCreate(ZEVO_DSP_STATE*) { return ZEVO_OK; }
ZEVO_RESULT recRelease(ZEVO_DSP_STATE*) { return ZEVO_OK; }
ZEVO_RESULT recSetFloat(ZEVO_DSP_STATE*, int index, float value)
{
    sRecorded.floats.push_back({ index, value });
    return ZEVO_OK;
}
// The structures are copied, so a test can read them after the call that delivered them has
// returned. The index is logged before the length is looked at: a block of another size shows up
// in dataIndices but leaves the stored record as it was.
ZEVO_RESULT recSetData(ZEVO_DSP_STATE*, int index, void* data, unsigned int length)
{
    sRecorded.dataIndices.push_back(index);
    // The length must match exactly, which keeps memcpy inside the record and stops a
    // single-listener block from being stored half filled.
    if (index == 1 && length == sizeof(sRecorded.single))
        memcpy(&sRecorded.single, data, length);
    if (index == 2 && length == sizeof(sRecorded.multi))
        memcpy(&sRecorded.multi, data, length);
    return ZEVO_OK;
}
// Hands out a pointer into sRecorded instead of a copy. That storage is static, so the pointer
// stays valid however long the caller keeps it. Index 3 is the only data that can be read back;
// the 3D parameters can only be set.
ZEVO_RESULT recGetData(ZEVO_DSP_STATE*, int index, void** data, unsigned int* length, char*)
{
    if (index != 3)
        return ZEVO_ERR_INVALID_PARAM;
    *data = &sRecorded.gain;
    *length = sizeof(sRecorded.gain);
    return ZEVO_OK;
}

// The description points at params, and params points at the four descriptors beside it. A copied
// object would still point into the one it was copied from, so it is built in place and passed by
// reference.
struct RecordingPlugin
{
    ZEVO_DSP_PARAMETER_DESC level, single, multi, gain;
    ZEVO_DSP_PARAMETER_DESC* params[4];
    ZEVO_DSP_DESCRIPTION description;

    /// With `withSingle` false the plug-in has no single-listener parameter (index 1 is then a plain float).
    explicit RecordingPlugin(bool withSingle)
    {
        // Must come first, as it would wipe anything set earlier. It leaves every callback that is
        // not assigned below null and every unused description field zero. This works because all
        // members are plain structures and pointers.
        memset(this, 0, sizeof(*this));
        level.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
        level.floatdesc.min = -80.0f;
        level.floatdesc.max = 10.0f;
        // Copied once the range of level is filled in, so that index 1 is a complete float
        // parameter from -80 to 10 if the branch below does not turn it into 3D data.
        single = level;
        if (withSingle) {
            single.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
            single.datadesc.datatype = ZEVO_DSP_DATA_3DATTRIBUTES;
        }
        multi.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
        multi.datadesc.datatype = ZEVO_DSP_DATA_3DATTRIBUTES_MULTI;
        gain.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
        gain.datadesc.datatype = ZEVO_DSP_DATA_OVERALLGAIN;
        // The order here fixes the parameter indices: 0 level, 1 single, 2 multi, 3 gain.
        // recSetData and recGetData compare against these numbers, so reordering the array means
        // changing them too.
        params[0] = &level;
        params[1] = &single;
        params[2] = &multi;
        params[3] = &gain;
        description.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        // The plug-in model is created by this name, so the two variants need different ones to be
        // told apart once both are registered.
        strcpy(description.name, withSingle ? "Recording 3D" : "Recording Multi");
        description.numinputbuffers = 1;
        description.numoutputbuffers = 1;
        description.create = recCreate;
        description.release = recRelease;
        description.numparameters = 4;
        description.paramdesc = params;
        description.setparameterfloat = recSetFloat;
        description.setparameterdata = recSetData;
        description.getparameterdata = recGetData;
    }
};

// Each test first edits the models of the event's master track and then calls createInstance,
// which builds the effect instances from them. Changes meant to reach an instance that already
// plays go through the list and bus handles instead of the fixture's helpers.
class EffectInstances : public ::testing::Test
{
protected:
    EffectInstances() : mRuntime(48000, false) { }

    void SetUp() override
    {
        // The record is static and outlives a single test, so without this reset the calls of an
        // earlier test would still be in it.
        sRecorded = Recorded();
        // A fatal failure here makes the framework skip the test body, so the bodies can use the
        // pointers set below without checking them again.
        ASSERT_TRUE(mRuntime.loadEventBank());
        mModels = &mRuntime.manager()->models();
        mPlayback = mRuntime.playback();
        EventModel* event = mModels->lookup()->get<EventModel>(eventId(0));
        ASSERT_NE(event, nullptr);
        mMasterTrack = mModels->lookup()->get<BusModel>(event->masterTrack());
        ASSERT_NE(mMasterTrack, nullptr);
    }

    // Creates the model under guid(n) and appends that id to the chosen chain, so the order of
    // calls is the order in the chain. Each n must be new within a test, because the model stays
    // registered after the chain is cleared. A failed create is reported and gives null.
    BuiltInEffectModel* addBuiltIn(uint32_t n, uint32_t type, bool preFader = true)
    {
        BuiltInEffectModel* effect = nullptr;
        EXPECT_EQ(mModels->mBuiltInEffectFactory->create(guid(n), type, &effect), ZEVO_OK);
        place(guid(n), preFader);
        return effect;
    }

    // The plug-in is registered with the engine first, because the model factory is given nothing
    // but its name. The effect goes to the end of the pre-fader chain.
    PluginEffectModel* addPlugin(uint32_t n, const RecordingPlugin& plugin)
    {
        unsigned int handle = 0;
        EXPECT_EQ(mPlayback->mSystem->registerDSP(&plugin.description, &handle), ZEVO_OK);
        PluginEffectModel* effect = nullptr;
        EXPECT_EQ(mModels->mPluginEffectFactory->create(guid(n), plugin.description.name, &effect), ZEVO_OK);
        place(guid(n), true);
        return effect;
    }

    // Only puts the id in the model's list. It does not set mParentBus on the effect, so a test
    // that later removes the effect through a chain handle has to set that itself.
    void place(const ZEVO_GUID& id, bool preFader)
    {
        (preFader ? mMasterTrack->mPreFaderEffects : mMasterTrack->mPostFaderEffects).add(id);
    }

    // Failure is recorded without ending the test and null comes back, so callers assert on the
    // result before they use it.
    EventInstance* createInstance()
    {
        EventInstance* instance = nullptr;
        EXPECT_EQ(mPlayback->createEventInstance(eventId(0), &instance), ZEVO_OK);
        return instance;
    }

    // Position of a unit in the channel group of the instance's master track. It stays -1, below
    // every real position, if the group does not hold the unit.
    int dspIndex(EventInstance* instance, DSP* dsp)
    {
        int index = -1;
        EXPECT_EQ(instance->masterTrack()->channelGroup()->getDSPIndex(dsp, &index), ZEVO_OK);
        return index;
    }

    // Owns the engine, the models and the playback system. The pointers below only borrow from it
    // and are filled in by SetUp.
    PlaybackRuntime mRuntime;
    ManagerModels* mModels = nullptr;
    PlaybackSystem* mPlayback = nullptr;
    BusModel* mMasterTrack = nullptr;
};

TEST_F(EffectInstances, ChainRunsPreFaderEffectsThenFaderThenPostFaderEffectsAndGoesWithTheTrack)
{
    addBuiltIn(1, ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
    addBuiltIn(2, ZEVO_DSP_TYPE_HIGHPASS_SIMPLE);
    addBuiltIn(3, ZEVO_DSP_TYPE_DISTORTION, false);
    addBuiltIn(4, ZEVO_DSP_TYPE_ECHO, false);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    BusInstance* track = instance->masterTrack();
    ASSERT_EQ(track->mPreFaderEffects.count(), 2);
    ASSERT_EQ(track->mPostFaderEffects.count(), 2);
    EXPECT_EQ(mPlayback->effectInstanceCount(), 4);
    // An effect instance is keyed by the id of its model and the index of the event instance it
    // belongs to. The second pre-fader effect must therefore be found under guid(2) and this
    // instance's index.
    EXPECT_EQ(mPlayback->effectFactory()->find(guid(2), instance->index()), track->mPreFaderEffects[1]);

    // The engine mixes from the highest position down to 0: signal order is descending position.
    DSP* fader = nullptr;
    ASSERT_EQ(track->channelGroup()->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
    const int pre1 = dspIndex(instance, track->mPreFaderEffects[0]->mDSP);
    const int pre2 = dspIndex(instance, track->mPreFaderEffects[1]->mDSP);
    const int faderAt = dspIndex(instance, fader);
    const int post1 = dspIndex(instance, track->mPostFaderEffects[0]->mDSP);
    const int post2 = dspIndex(instance, track->mPostFaderEffects[1]->mDSP);
    // Four strict comparisons tie the five units into one falling sequence: both pre-fader effects
    // in list order, the fader, then both post-fader effects in list order.
    EXPECT_GT(pre1, pre2);
    EXPECT_GT(pre2, faderAt);
    EXPECT_GT(faderAt, post1);
    EXPECT_GT(post1, post2);
    int type = 0;
    // The positions alone would also fit a swapped list, so the type confirms that entry 0 of the
    // post-fader chain is the distortion that was added first.
    ASSERT_EQ(track->mPostFaderEffects[0]->mDSP->getType(&type), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_DSP_TYPE_DISTORTION);

    // A second instance has its own effects; releasing one takes its effects out of the repository.
    EventInstance* other = createInstance();
    ASSERT_NE(other, nullptr);
    // Four effects for each of two instances make 8. Destroying the first must bring the count to
    // 4 and destroying the second to 0.
    EXPECT_EQ(mPlayback->effectInstanceCount(), 8);
    EXPECT_NE(other->masterTrack()->mPreFaderEffects[0], track->mPreFaderEffects[0]);
    // Read before destroy, since the instance cannot be asked for its index afterwards and the
    // lookup below needs it.
    const int index = instance->index();
    ASSERT_EQ(instance->destroy(), ZEVO_OK);
    EXPECT_EQ(mPlayback->effectInstanceCount(), 4);
    EXPECT_EQ(mPlayback->effectFactory()->find(guid(1), index), nullptr);
    ASSERT_EQ(other->destroy(), ZEVO_OK);
    EXPECT_EQ(mPlayback->effectInstanceCount(), 0);
}

TEST_F(EffectInstances, FactoryRefusesUnknownModelsAndSecondInstancesOfAPair)
{
    BuiltInEffectModel* model = addBuiltIn(5, ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
    // Takes the effect out of the chain but leaves its model registered, so the factory can be
    // called directly. No event instance exists here, so the index 77 collides with nothing.
    mMasterTrack->mPreFaderEffects.clear();
    (void)model;
    EffectInstanceFactory* factory = mPlayback->effectFactory();
    EffectInstance* first = nullptr;
    ASSERT_EQ(factory->create(guid(5), 77, nullptr, nullptr, &first), ZEVO_OK);
    ASSERT_NE(first, nullptr);

    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    // Starts as a valid pointer so that the null check below proves that the factory clears its
    // output on failure instead of leaving it alone.
    EffectInstance* second = first;
    EXPECT_EQ(factory->create(guid(5), 77, nullptr, nullptr, &second), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(second, nullptr);
    // The log carries the text of the failed condition, so rewording that condition in the factory
    // also means changing the string here.
    EXPECT_TRUE(log.contains("!contains(key, value->index())"));
    EXPECT_EQ(factory->find(guid(5), 77), first) << "the first instance stays";
    EffectInstance* unknown = first;
    EXPECT_EQ(factory->create(guid(424242), 77, nullptr, nullptr, &unknown), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_TRUE(log.contains("'model'"));

    EXPECT_EQ(factory->destroy(first), ZEVO_OK);
    EXPECT_EQ(factory->find(guid(5), 77), nullptr);
}

TEST_F(EffectInstances, MissingPluginPlaysThroughAStubThatIgnoresParameters)
{
    // The model is built and added by hand under a name that is not registered as a plug-in, which
    // makes it a stub. Going through addPlugin would register the plug-in first.
    PluginEffectModel* stub = allocModel<PluginEffectModel>(ZEVO_SRC, __LINE__, guid(6), "Gone Plugin");
    stub->mName.assign("Gone Plugin");
    ASSERT_EQ(mModels->mPluginEffectFactory->addModel(stub, nullptr), ZEVO_OK);
    ASSERT_TRUE(stub->isStub());
    place(guid(6), true);
    // Opened before the instance is created, because the message is written while the stub's unit
    // is being made. The count of 1 also shows that it is not repeated for the same effect.
    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(log.count("Creating stub DSP for plugin 'Gone Plugin'"), 1);
    EffectInstance* effect = instance->masterTrack()->mPreFaderEffects[0];
    int type = 0;
    ASSERT_EQ(effect->mDSP->getType(&type), ZEVO_OK);
    // A plain mixer unit stands in the chain in place of the plug-in. Setting property 1000, which
    // would be parameter 0 of a real plug-in, succeeds without any effect.
    EXPECT_EQ(type, ZEVO_DSP_TYPE_MIXER);
    EXPECT_EQ(effect->applyPropertyValue(1000, 3.0f, false), ZEVO_OK);
    EXPECT_FALSE(effect->isPositionDependent());
}

/// The linear level the send unit of `effect` feeds its return with.
float sendGain(EffectInstance* effect)
{
    // A gain is never negative here, so -1 in a failure message means that the level was not read
    // at all.
    float gain = -1.0f;
    DSPI* unit = nullptr;
    EXPECT_EQ(DSPI::validate(effect->mDSP, &unit, nullptr), ZEVO_OK);
    EXPECT_EQ(unit->getParameterFloat(1, &gain, nullptr, 0), ZEVO_OK);
    return gain;
}

TEST_F(EffectInstances, ChainEditsOfTheModelReachThePlayingTrack)
{
    // Placed as the model's chain handle places it, so that the handle can take it out again.
    addBuiltIn(1, ZEVO_DSP_TYPE_LOWPASS_SIMPLE)->mParentBus = mMasterTrack->id();
    // Placed without a parent bus, because this effect stays in the chain for the whole test and
    // no handle removes it.
    addBuiltIn(3, ZEVO_DSP_TYPE_DISTORTION, false);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    BusInstance* track = instance->masterTrack();
    ObjectLookup* lookup = mModels->lookup();
    BuiltInEffectModel* added = nullptr;
    // The factory only registers the new models. They join a chain, and the playing track, through
    // the handles below.
    ASSERT_EQ(mModels->mBuiltInEffectFactory->create(guid(2), ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, &added), ZEVO_OK);
    BuiltInEffectModel* addedPost = nullptr;
    ASSERT_EQ(mModels->mBuiltInEffectFactory->create(guid(4), ZEVO_DSP_TYPE_ECHO, &addedPost), ZEVO_OK);
    PreFaderEffectListHandle pre(mMasterTrack->id(), lookup);
    PostFaderEffectListHandle post(mMasterTrack->id(), lookup);

    // Added first in each chain: before the other pre-fader effect, and right after the fader.
    ASSERT_EQ(pre.add(0, BuiltInEffectHandle(guid(2), lookup)), ZEVO_OK);
    ASSERT_EQ(post.add(0, BuiltInEffectHandle(guid(4), lookup)), ZEVO_OK);
    ASSERT_EQ(track->mPreFaderEffects.count(), 2);
    ASSERT_EQ(track->mPostFaderEffects.count(), 2);
    EXPECT_EQ(track->mPreFaderEffects[0]->effectModel(), added);
    EXPECT_EQ(track->mPostFaderEffects[0]->effectModel(), addedPost);
    EXPECT_EQ(mPlayback->effectInstanceCount(), 4);
    DSP* fader = nullptr;
    ASSERT_EQ(track->channelGroup()->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
    // In signal order this is the added high-pass, the first low-pass, the fader, the added echo
    // and the first distortion. Each must sit at a lower position than the one before it.
    const std::vector<int> order = { dspIndex(instance, track->mPreFaderEffects[0]->mDSP),
                                     dspIndex(instance, track->mPreFaderEffects[1]->mDSP), dspIndex(instance, fader),
                                     dspIndex(instance, track->mPostFaderEffects[0]->mDSP),
                                     dspIndex(instance, track->mPostFaderEffects[1]->mDSP) };
    for (size_t i = 1; i < order.size(); i++)
        EXPECT_GT(order[i - 1], order[i]) << "signal order runs down the positions, step " << i;

    // Removed: its unit leaves the group and its instance is destroyed.
    DSP* removed = track->mPreFaderEffects[1]->mDSP;
    // The unit's pointer was fetched before this call, because afterwards the effect instance that
    // held it is gone. From here on it serves only as a key for the lookup in the group.
    ASSERT_EQ(pre.remove(BuiltInEffectHandle(guid(1), lookup)), ZEVO_OK);
    ASSERT_EQ(track->mPreFaderEffects.count(), 1);
    EXPECT_EQ(track->mPreFaderEffects[0]->effectModel(), added);
    EXPECT_EQ(mPlayback->effectInstanceCount(), 3);
    int at = -1;
    EXPECT_NE(track->channelGroup()->getDSPIndex(removed, &at), ZEVO_OK);
    // The fader is still found, so the failed lookup above comes from the missing unit and not
    // from a broken group.
    EXPECT_EQ(track->channelGroup()->getDSPIndex(fader, &at), ZEVO_OK);
}

TEST_F(EffectInstances, AMutedTrackSilencesItsSendsUnlessSoloed)
{
    SendEffectModel* send = nullptr;
    ASSERT_EQ(mModels->mSendEffectFactory->create(guid(8), &send), ZEVO_OK);
    // -6 dB is 10 to the power of -6/20, or 0.50119 as a linear level, the value expected whenever
    // the send is audible.
    send->mLevel = -6.0f;
    place(guid(8), false);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    BusInstance* track = instance->masterTrack();
    EffectInstance* sendFx = track->mPostFaderEffects[0];
    MasterBusHandle bus(mMasterTrack->id(), mModels->lookup());
    EXPECT_NEAR(sendGain(sendFx), 0.50119f, 1e-4f);

    struct Case
    {
        bool muted, solo;
        float gain;
    } cases[] = { { true, false, 0.0f }, { true, true, 0.50119f }, { false, false, 0.50119f } };
    for (const Case& c : cases) {
        // Written straight into the model, which tells no instance about it. The mute calls that
        // follow make the send work out its level again with the new flag.
        send->mSolo = c.solo ? 1 : 0;
        // The opposite state is set first, so the second call is a real change in every row, even
        // where the wanted state equals that of the row before, as with the two muted rows.
        ASSERT_EQ(bus.setMute(!c.muted), ZEVO_OK);
        ASSERT_EQ(bus.setMute(c.muted), ZEVO_OK);
        EXPECT_NEAR(sendGain(sendFx), c.gain, 1e-4f) << "muted " << c.muted << " solo " << c.solo;
        // Starts as the opposite of the expected value, so the comparison fails if getMute leaves
        // it untouched. The group itself is muted even in the solo row, where only the send goes
        // on.
        bool groupMuted = !c.muted;
        ASSERT_EQ(track->channelGroup()->getMute(&groupMuted), ZEVO_OK);
        EXPECT_EQ(groupMuted, c.muted);
    }

    // A send added to a muted track starts silent.
    ASSERT_EQ(bus.setMute(true), ZEVO_OK);
    SendEffectModel* second = nullptr;
    ASSERT_EQ(mModels->mSendEffectFactory->create(guid(9), &second), ZEVO_OK);
    // 0 dB is a linear level of 1.0, so the 0 read while the track is muted can only come from the
    // mute. Once the mute is lifted the full 1.0 must appear.
    second->mLevel = 0.0f;
    PostFaderEffectListHandle post(mMasterTrack->id(), mModels->lookup());
    ASSERT_EQ(post.add(1, SendEffectHandle(guid(9), mModels->lookup())), ZEVO_OK);
    ASSERT_EQ(track->mPostFaderEffects.count(), 2);
    EXPECT_EQ(sendGain(track->mPostFaderEffects[1]), 0.0f);
    ASSERT_EQ(bus.setMute(false), ZEVO_OK);
    EXPECT_NEAR(sendGain(track->mPostFaderEffects[1]), 1.0f, 1e-6f);
}

TEST_F(EffectInstances, PropertyValuesReachTheUnitByKind)
{
    RecordingPlugin plugin(true);
    addPlugin(7, plugin);
    SendEffectModel* send = nullptr;
    ASSERT_EQ(mModels->mSendEffectFactory->create(guid(8), &send), ZEVO_OK);
    send->mLevel = -6.0f;
    place(guid(8), false);
    SideChainEffectModel* sideChain = nullptr;
    ASSERT_EQ(mModels->mSideChainEffectFactory->create(guid(9), &sideChain), ZEVO_OK);
    place(guid(9), false);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EffectInstance* pluginFx = instance->masterTrack()->mPreFaderEffects[0];
    EffectInstance* sendFx = instance->masterTrack()->mPostFaderEffects[0];
    EffectInstance* sideFx = instance->masterTrack()->mPostFaderEffects[1];

    // A plug-in float parameter is property 1000 + index; indices past the model's parameters are ignored.
    sRecorded.floats.clear();
    // 1000 maps to parameter 0 and reaches the plug-in. 1004 maps to index 4, one past the last of
    // the four parameters: it is accepted, but no call arrives, so the list holds a single pair.
    EXPECT_EQ(pluginFx->applyPropertyValue(1000, -12.0f, false), ZEVO_OK);
    EXPECT_EQ(pluginFx->applyPropertyValue(1000 + 4, 1.0f, false), ZEVO_OK);
    EXPECT_EQ(sRecorded.floats, (std::vector<std::pair<int, float>> { { 0, -12.0f } }));
    {
        ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
        // Property 3 is below the plug-in range and gives the index 3 - 1000 = -997, which fails
        // the check on the index. It is refused with an internal error, unlike an index that is
        // too high.
        EXPECT_EQ(pluginFx->applyPropertyValue(3, 1.0f, false), ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains("parameterIndex >= 0"));
    }

    // The send's level: the model's at creation, an override through property 0, no clamp above unity.
    struct Case
    {
        float decibels;
        bool muted, solo;
        float gain;
    };
    // The decibel values convert as 10 to the power of dB/20: -6 gives 0.50119, and 12 gives
    // 3.98107, which shows that levels above 1 pass through. -80 comes out as silence within the
    // tolerance. The last two rows repeat -6 dB on a muted owner, without and with solo.
    const Case cases[] = {
        { -6.0f, false, false, 0.50119f }, { 12.0f, false, false, 3.98107f }, { -80.0f, false, false, 0.0f },
        { -6.0f, true, false, 0.0f },      { -6.0f, true, true, 0.50119f },
    };
    for (const Case& c : cases) {
        // The solo flag and the owner's mute are set before the level, so the gain read back
        // reflects all three values of the row.
        send->mSolo = c.solo ? 1 : 0;
        EXPECT_EQ(sendFx->setOwnerMuted(c.muted), ZEVO_OK);
        EXPECT_EQ(sendFx->applyPropertyValue(0, c.decibels, false), ZEVO_OK);
        // The send unit's level is a float parameter the engine reads back as text-free data.
        float gain = -1.0f;
        DSPI* unit = nullptr;
        ASSERT_EQ(DSPI::validate(sendFx->mDSP, &unit, nullptr), ZEVO_OK);
        ASSERT_EQ(unit->getParameterFloat(1, &gain, nullptr, 0), ZEVO_OK);
        EXPECT_NEAR(gain, c.gain, 1e-4f) << c.decibels << " dB muted " << c.muted << " solo " << c.solo;
    }
    {
        ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
        // A send has no property 1. Unlike the side-chain below, which accepts any property and
        // ignores it, the send reports an internal error.
        EXPECT_EQ(sendFx->applyPropertyValue(1, 0.0f, false), ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains("'false'"));
    }
    // A side-chain takes no property values.
    EXPECT_EQ(sideFx->applyPropertyValue(0, 1.0f, false), ZEVO_OK);
    EXPECT_EQ(sideFx->applyPropertyValue(1005, 1.0f, false), ZEVO_OK);
}

/// Whether the unit meters its input (side 0) or output (side 1): reading an unmetered side fails.
bool meters(DSP* dsp, int side)
{
    // Only a place for the engine to write to; its contents are not used. The null passed for the
    // other side leaves that side out of the result.
    DspMeteringInfo info;
    return dsp->getMeteringInfo(side == 0 ? &info : nullptr, side == 1 ? &info : nullptr) == ZEVO_OK;
}

TEST_F(EffectInstances, MeteringFollowsTheRequestsAndTheObjectPanner)
{
    addBuiltIn(10, ZEVO_DSP_TYPE_OBJECTPAN);
    addBuiltIn(11, ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EffectInstance* panner = instance->masterTrack()->mPreFaderEffects[0];
    EffectInstance* plain = instance->masterTrack()->mPreFaderEffects[1];
    struct Case
    {
        bool monitoring, modulator, meterAll;
        bool pannerIn, pannerOut, plainIn, plainOut;
    };
    // The columns show two rules. A plain effect is metered on its output for any kind of request.
    // The object panner is metered on its input for monitoring, but on its output for a modulator
    // or when everything is metered.
    const Case cases[] = {
        { false, false, false, false, false, false, false },
        { true, false, false, true, false, false, true },
        { false, true, false, false, true, false, true },
        { false, false, true, false, true, false, true },
    };
    for (const Case& c : cases) {
        // A bare field, so writing it informs no effect. The call to updateMetering below is what
        // brings it to the units that already exist.
        mPlayback->mMeterAll = c.meterAll;
        for (EffectInstance* effect : { panner, plain }) {
            ASSERT_EQ(effect->setMonitoringMetering(c.monitoring), ZEVO_OK);
            ASSERT_EQ(effect->setModulatorMetering(c.modulator), ZEVO_OK);
            ASSERT_EQ(effect->updateMetering(), ZEVO_OK);
        }
        EXPECT_EQ(meters(panner->mDSP, 0), c.pannerIn);
        EXPECT_EQ(meters(panner->mDSP, 1), c.pannerOut);
        EXPECT_EQ(meters(plain->mDSP, 0), c.plainIn);
        EXPECT_EQ(meters(plain->mDSP, 1), c.plainOut);
    }
    mPlayback->mMeterAll = false;
}

/// The speaker mode the unit's output is set to (0 = its input's).
int speakerModeOf(DSP* dsp)
{
    DSPI* unit = nullptr;
    EXPECT_EQ(DSPI::validate(dsp, &unit, nullptr), ZEVO_OK);
    // -1 is no expected speaker mode, so it cannot be mistaken for 0, which is a real answer here.
    int mode = -1;
    EXPECT_EQ(unit->getChannelFormat(nullptr, nullptr, &mode), ZEVO_OK);
    return mode;
}

TEST_F(EffectInstances, TheFaderMixesInTheBusFormatUnlessPreFaderEffectsSetIt)
{
    ZEVO_SPEAKERMODE software = ZEVO_SPEAKERMODE_DEFAULT;
    ASSERT_EQ(mPlayback->mSystem->getSoftwareFormat(nullptr, &software, nullptr), ZEVO_OK);
    // The rows with a bus format expect 5.1. If the engine mixed in 5.1 as well, they could not
    // show that the bus's format was used.
    ASSERT_NE(software, ZEVO_SPEAKERMODE_5POINT1);
    struct Case
    {
        const char* name;
        uint32_t layout;
        bool preFader, postFader;
        // Expected mode of the fader. A layout of 0 means that the bus has no format of its own
        // and the engine's applies. An expected 0 means that the fader takes over whatever its
        // input delivers, so the pre-fader effect's format passes through.
        int fader;
    } cases[] = {
        { "no effects, the engine's format", 0, false, false, (int)software },
        { "no effects, the bus's own format", ZEVO_SPEAKERMODE_5POINT1, false, false, ZEVO_SPEAKERMODE_5POINT1 },
        { "post-fader effects only", ZEVO_SPEAKERMODE_5POINT1, false, true, ZEVO_SPEAKERMODE_5POINT1 },
        { "a pre-fader effect decides", ZEVO_SPEAKERMODE_5POINT1, true, false, 0 },
    };
    for (const Case& c : cases) {
        // All rows use the same master track model, so the chains of the row before are emptied
        // first. The effect models stay registered all the same.
        mMasterTrack->mPreFaderEffects.clear();
        mMasterTrack->mPostFaderEffects.clear();
        mMasterTrack->mInputChannelLayout = c.layout;
        // Two ids per row keep the models apart: row 0 uses 20 and 21, row 3 uses 26 and 27.
        const uint32_t id = 20 + 2 * (uint32_t)(&c - cases);
        if (c.preFader)
            addBuiltIn(id, ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
        if (c.postFader)
            addBuiltIn(id + 1, ZEVO_DSP_TYPE_DISTORTION, false);
        EventInstance* instance = createInstance();
        ASSERT_NE(instance, nullptr) << c.name;
        DSP* fader = nullptr;
        ASSERT_EQ(instance->masterTrack()->channelGroup()->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
        EXPECT_EQ(speakerModeOf(fader), c.fader) << c.name;
        ASSERT_EQ(instance->destroy(), ZEVO_OK);
    }
}

TEST_F(EffectInstances, FormatEditsAndPreFaderChainEditsReachThePlayingFader)
{
    // Set directly on the model, which is enough because no instance exists yet. The later edit
    // goes through the bus handle so that it reaches the fader that is already playing.
    mMasterTrack->mInputChannelLayout = ZEVO_SPEAKERMODE_STEREO;
    BuiltInEffectModel* effect = nullptr;
    // Created but not placed, so the instance starts with an empty pre-fader chain and its fader
    // uses the bus's stereo format.
    ASSERT_EQ(mModels->mBuiltInEffectFactory->create(guid(1), ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &effect), ZEVO_OK);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    DSP* fader = nullptr;
    ASSERT_EQ(instance->masterTrack()->channelGroup()->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
    EXPECT_EQ(speakerModeOf(fader), ZEVO_SPEAKERMODE_STEREO);

    ObjectLookup* lookup = mModels->lookup();
    MasterBusHandle bus(mMasterTrack->id(), lookup);
    ASSERT_EQ(bus.setInputChannelLayout(ZEVO_SPEAKERMODE_QUAD), ZEVO_OK);
    EXPECT_EQ(speakerModeOf(fader), ZEVO_SPEAKERMODE_QUAD) << "a format edit";
    PreFaderEffectListHandle pre(mMasterTrack->id(), lookup);
    ASSERT_EQ(pre.add(0, BuiltInEffectHandle(guid(1), lookup)), ZEVO_OK);
    EXPECT_EQ(speakerModeOf(fader), 0) << "the added pre-fader effect decides";
    // With the chain empty again the fader returns to quad, the format set by the edit, and not to
    // the stereo it was created with.
    ASSERT_EQ(pre.remove(BuiltInEffectHandle(guid(1), lookup)), ZEVO_OK);
    EXPECT_EQ(speakerModeOf(fader), ZEVO_SPEAKERMODE_QUAD) << "the bus's format again";
}

TEST_F(EffectInstances, BusMeteringSitsOnTheFirstAndLastUnitsOfTheChain)
{
    struct Case
    {
        const char* name;
        bool effects, enabled, meterAll;
        // Input and output metering of the first unit, then of the last (the same unit without effects).
        bool firstIn, firstOut, lastIn, lastOut;
    } cases[] = {
        { "fader alone, off", false, false, false, false, false, false, false },
        { "fader alone, on", false, true, false, true, true, true, true },
        { "fader alone, meter all", false, false, true, false, true, false, true },
        { "chain, off", true, false, false, false, false, false, false },
        { "chain, on", true, true, false, true, false, false, true },
        { "chain, meter all", true, false, true, false, true, false, true },
    };
    for (const Case& c : cases) {
        mMasterTrack->mPreFaderEffects.clear();
        mMasterTrack->mPostFaderEffects.clear();
        if (c.effects) {
            // Ids start at 30 and move by two per row, so row 5 uses 40 and 41. Rows without
            // effects leave theirs unused.
            const uint32_t id = 30 + 2 * (uint32_t)(&c - cases);
            addBuiltIn(id, ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
            addBuiltIn(id + 1, ZEVO_DSP_TYPE_DISTORTION, false);
        }
        mPlayback->mMeterAll = c.meterAll;
        EventInstance* instance = createInstance();
        ASSERT_NE(instance, nullptr) << c.name;
        BusInstance* track = instance->masterTrack();
        ASSERT_EQ(track->setMeteringEnabled(c.enabled), ZEVO_OK);
        DSP* fader = nullptr;
        ASSERT_EQ(track->channelGroup()->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
        DSP* first = c.effects ? track->mPreFaderEffects[0]->mDSP : fader;
        DSP* last = c.effects ? track->mPostFaderEffects[0]->mDSP : fader;
        EXPECT_EQ(meters(first, 0), c.firstIn) << c.name;
        EXPECT_EQ(meters(first, 1), c.firstOut) << c.name;
        EXPECT_EQ(meters(last, 0), c.lastIn) << c.name;
        EXPECT_EQ(meters(last, 1), c.lastOut) << c.name;
        // The row that meters everything is left out, as the table says nothing about the fader in
        // that case.
        if (c.effects && !c.meterAll) {
            EXPECT_FALSE(meters(fader, 0) || meters(fader, 1)) << c.name << ": the fader between them";
        }
        DspMeteringInfo in, out;
        // Reading the bus asks for both sides at once, so it succeeds only if the first unit
        // meters its input and the last its output. Metering everything does not turn on the
        // input, so the read fails there although the output is available.
        EXPECT_EQ(track->getMeteringInfo(&in, &out) == ZEVO_OK, c.firstIn && c.lastOut) << c.name;
        ASSERT_EQ(instance->destroy(), ZEVO_OK);
    }
    mPlayback->mMeterAll = false;
}

// The mixer record reads a bus the way the bus meters itself: what enters on its first unit, what leaves on
// its last, and each effect's own output; it turns on no other side.
TEST_F(EffectInstances, TheMixerRecordReadsABusThroughItsOwnMetering)
{
    addBuiltIn(40, ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
    addBuiltIn(41, ZEVO_DSP_TYPE_DISTORTION, false);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    BusInstance* track = instance->masterTrack();
    DSP* fader = nullptr;
    ASSERT_EQ(track->channelGroup()->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
    DSP* first = track->mPreFaderEffects[0]->mDSP;
    DSP* last = track->mPostFaderEffects[0]->mDSP;

    Monitoring::BusDataBuilder builder;
    builder.init(0, true);
    // Nothing has enabled metering on this track before, so the sides found on below were turned
    // on by adding the bus to the record.
    ASSERT_EQ(builder.addBus(track), ZEVO_OK);
    ASSERT_EQ(builder.mData.buses.count(), 1);
    EXPECT_EQ(builder.mData.buses[0].busId, track->id());
    ASSERT_EQ(builder.mData.effects.count(), 2);
    EXPECT_TRUE(meters(first, 0)) << "what enters the bus";
    EXPECT_TRUE(meters(last, 1)) << "what leaves it";
    EXPECT_TRUE(meters(first, 1)) << "the first effect's own level";
    // The last effect's output serves both as its own level and as what leaves the bus, so its
    // input is not needed and stays off.
    EXPECT_FALSE(meters(last, 0));
    EXPECT_FALSE(meters(fader, 0) || meters(fader, 1)) << "the fader between them";
    builder.release();
    ASSERT_EQ(instance->destroy(), ZEVO_OK);
}

// An event whose master track holds the 3D object panner is reported as one record under its input bus: no
// input block, no own time, each channel's peak the largest of its instances' panner readings and its RMS the
// root of the sum of their squares. Without the panner the input bus's own instance is reported instead.
TEST_F(EffectInstances, AnObjectPannedEventIsReportedAsOneAccumulatedRecordUnderItsInputBus)
{
    addBuiltIn(50, ZEVO_DSP_TYPE_OBJECTPAN);
    // Index of the panner in the pre-fader chain, where it is the only entry. The helper does not
    // set this field, and -1 further down stands for no panner.
    mMasterTrack->mObjectPannerPosition = 0;
    EventModel* event = mModels->lookup()->get<EventModel>(eventId(0));
    ASSERT_TRUE(guidIsValid(event->inputBus())) << "the event plays into an input bus";
    ASSERT_NE(mRuntime.holdWaveform(0), nullptr);
    EventInstance* a = createInstance();
    EventInstance* b = createInstance();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->start(), ZEVO_OK);
    ASSERT_EQ(b->start(), ZEVO_OK);
    // Instance b is moved 20 units along x, so the two panners do not work from the same position
    // when their levels are combined.
    ZEVO_3D_ATTRIBUTES away = b->attributes();
    away.position.x = 20.0f;
    ASSERT_EQ(b->set3DAttributes(away), ZEVO_OK);

    Monitoring::BusDataBuilder builder;
    // Starts the record afresh and visits the buses again, which can leave pointers into the
    // previous record invalid. The assertion inside returns from the lambda only, so a failure is
    // reported but the test goes on.
    auto build = [&]() {
        builder.init(0, true);
        ASSERT_EQ(Monitoring::visitBuses(mPlayback, mModels->lookup(), &builder), ZEVO_OK);
    };
    build(); // asks for the panners' metering
    mRuntime.update(2); // within the event's sound
    build();
    const BusData* record = nullptr;
    int records = 0;
    // Counts every match instead of stopping at the first, so that a second record for the same
    // bus, say one for each instance, would be noticed.
    for (int i = 0; i < builder.mData.buses.count(); i++)
        if (builder.mData.buses[i].busId == event->inputBus()) {
            record = &builder.mData.buses[i];
            records++;
        }
    ASSERT_EQ(records, 1);
    EXPECT_EQ(record->instanceHandle, 0u);
    EXPECT_EQ(record->ownProcessingTime, 0);
    EXPECT_EQ(record->inputLevels.numchannels, 0);

    // Read without another update after the second build, so these are the same readings that went
    // into the record.
    DspMeteringInfo levels[2];
    for (int i = 0; i < 2; i++) {
        EffectInstance* panner = (i == 0 ? a : b)->masterTrack()->mPreFaderEffects[0];
        ASSERT_EQ(panner->getMeteringInfo(&levels[i]), ZEVO_OK);
    }
    // The record is as wide as the widest panner. An instance with fewer channels adds nothing to
    // the ones it lacks.
    const int channels = std::max(levels[0].numchannels, levels[1].numchannels);
    ASSERT_GT(channels, 0);
    ASSERT_EQ(record->outputLevels.numchannels, channels);
    bool heard = false;
    for (int c = 0; c < channels; c++) {
        // Peaks combine by maximum and RMS values by energy. With peaks of 0.3 and 0.6 the record
        // shows 0.6, and with RMS values of 0.3 and 0.4 it shows the root of 0.09 + 0.16, which is
        // 0.5.
        float peak = 0.0f, squares = 0.0f;
        for (const DspMeteringInfo& l : levels)
            if (c < l.numchannels) {
                peak = std::max(peak, l.peaklevel[c]);
                squares += l.rmslevel[c] * l.rmslevel[c];
            }
        EXPECT_FLOAT_EQ(record->outputLevels.peaklevel[c], peak) << c;
        EXPECT_NEAR(record->outputLevels.rmslevel[c], sqrtf(squares), 1e-6f) << c;
        // Two silent instances would satisfy every comparison with zeros, so at least one channel
        // must carry sound.
        heard = heard || peak > 0.0f;
    }
    EXPECT_TRUE(heard) << "the instances play";

    // Without the panner: the input bus's own instance, read like any bus, and no accumulated record.
    mMasterTrack->mObjectPannerPosition = -1;
    build();
    // The input bus may have no instance of its own. Then no record is expected, because the
    // accumulated one is gone as well.
    BusInstance* input = mPlayback->findBusInstance(event->inputBus(), -1);
    records = 0;
    for (int i = 0; i < builder.mData.buses.count(); i++)
        if (builder.mData.buses[i].busId == event->inputBus())
            records++;
    EXPECT_EQ(records, input ? 1 : 0);
    builder.release();
    ASSERT_EQ(a->destroy(), ZEVO_OK);
    ASSERT_EQ(b->destroy(), ZEVO_OK);
}

TEST_F(EffectInstances, GainDefaultsToUnityWithoutAGainParameter)
{
    addBuiltIn(12, ZEVO_DSP_TYPE_LOWPASS_SIMPLE);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EffectInstance* effect = instance->masterTrack()->mPreFaderEffects[0];
    // Starts at 0 so that the 1.0 checked below must have been written by the call.
    float gain = 0.0f;
    EXPECT_EQ(effect->getOverallGain(&gain), ZEVO_OK);
    EXPECT_EQ(gain, 1.0f);
    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    EXPECT_EQ(effect->getOverallGain(nullptr), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("gain_out"));
}

// ---- The event's side.

ZEVO_3D_ATTRIBUTES at(float x, float y, float z)
{
    // Position as given, at rest, facing along positive z with y up. Forward and up are unit
    // vectors at right angles to each other.
    return ZEVO_3D_ATTRIBUTES { { x, y, z }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };
}

TEST_F(EffectInstances, PositionDependentEffectsHearTheActiveListeners)
{
    RecordingPlugin plugin(true);
    addPlugin(13, plugin);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EffectInstance* effect = instance->masterTrack()->mPreFaderEffects[0];
    ASSERT_TRUE(effect->isPositionDependent());
    EXPECT_EQ(instance->positionDependentEffectCount(), 1);

    // One listener: the multi record has it with its weight, the single one its relative view.
    ASSERT_EQ(instance->set3DAttributes(at(0, 0, 5)), ZEVO_OK);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    // The plug-in declares both kinds of 3D parameter, at index 1 and index 2, so the last index
    // written shows which of them was chosen.
    EXPECT_EQ(sRecorded.dataIndices.back(), 2) << "a unit with a multi-listener parameter takes only that";
    EXPECT_EQ(sRecorded.multi.numlisteners, 1);
    EXPECT_EQ(sRecorded.multi.weight[0], 1.0f);
    EXPECT_NEAR(sRecorded.multi.relative[0].position.z, 5.0f, 1e-5f);
    EXPECT_NEAR(sRecorded.multi.absolute.position.z, 5.0f, 1e-5f);
    EXPECT_NEAR(instance->m3DGain, 0.25f, 1e-6f) << "the unit's overall gain";

    // Three listeners, mask 0b101: listeners 0 and 2 packed into slots 0 and 1.
    ASSERT_EQ(mPlayback->setNumListeners(3), ZEVO_OK);
    ASSERT_EQ(mPlayback->setListenerAttributes(0, at(0, 0, 0)), ZEVO_OK);
    ASSERT_EQ(mPlayback->setListenerAttributes(1, at(0, 0, 4)), ZEVO_OK);
    ASSERT_EQ(mPlayback->setListenerAttributes(2, at(0, 0, 2)), ZEVO_OK);
    ASSERT_EQ(mPlayback->setListenerWeight(2, 0.5f), ZEVO_OK);
    // Bits 0 and 2 are set, which leaves out listener 1 at z 4. With the event at z 5, the
    // relative distances are 5 - 0 = 5 in slot 0 and 5 - 2 = 3 in slot 1. Slot 1 must also carry
    // the weight of listener 2, not that of listener 1.
    ASSERT_EQ(instance->setListenerMask(0x5), ZEVO_OK);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(sRecorded.multi.numlisteners, 2);
    EXPECT_NEAR(sRecorded.multi.relative[0].position.z, 5.0f, 1e-5f);
    EXPECT_NEAR(sRecorded.multi.relative[1].position.z, 3.0f, 1e-5f);
    EXPECT_EQ(sRecorded.multi.weight[1], 0.5f);

    // No active listener: an error line; the unit keeps its last view and the instance falls silent.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // Only bit 3 is set, while the three listeners use bits 0 to 2, so the mask selects nobody.
    ASSERT_EQ(instance->setListenerMask(0x8), ZEVO_OK);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    EXPECT_TRUE(log.contains("Event has a listener mask with no active listeners."));
    EXPECT_EQ(sRecorded.multi.numlisteners, 2) << "no record without a listener";
    EXPECT_EQ(instance->m3DGain, 0.0f);
    EXPECT_EQ(instance->masterTrack()->mListenerGain, 0.0f);
    ASSERT_EQ(instance->setListenerMask(0x1), ZEVO_OK);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(sRecorded.multi.numlisteners, 1);
    EXPECT_EQ(instance->masterTrack()->mListenerGain, 1.0f) << "heard again";

    // Removing an effect twice: the second time it is not there.
    ASSERT_EQ(instance->removePositionDependentEffect(effect), ZEVO_OK);
    EXPECT_EQ(instance->removePositionDependentEffect(effect), ZEVO_ERR_OBJECT_NOTFOUND);
    EXPECT_TRUE(log.contains("mPositionDependentEffects.contains(effectInstance)"));
    // Listed again, as it was when the instance was created, before the instance is torn down.
    ASSERT_EQ(instance->addPositionDependentEffect(effect), ZEVO_OK);
}

TEST_F(EffectInstances, SingleListenerUnitsGetTheNearestListenersDistance)
{
    RecordingPlugin plugin(true);
    // A unit with only the single-listener parameter: built by taking away the multi one.
    plugin.multi = plugin.level;
    // The multi descriptor has been replaced by a float before this call, so the plug-in is
    // registered with the single-listener parameter at index 1 as its only 3D input.
    addPlugin(14, plugin);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(mPlayback->setNumListeners(3), ZEVO_OK);
    ASSERT_EQ(mPlayback->setListenerAttributes(0, at(0, 0, 0)), ZEVO_OK);
    ASSERT_EQ(mPlayback->setListenerAttributes(1, at(0, 0, 9)), ZEVO_OK);
    ASSERT_EQ(mPlayback->setListenerAttributes(2, at(0, 0, 7)), ZEVO_OK);
    ASSERT_EQ(instance->set3DAttributes(at(0, 0, 10)), ZEVO_OK);
    // With the event at z 10 the distances are 10 to listener 0, 1 to listener 1 and 3 to listener
    // 2. Listener 1 is the nearest but is masked out, so a result of 1 would mean that the mask
    // was ignored.
    ASSERT_EQ(instance->setListenerMask(0x5), ZEVO_OK);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(sRecorded.dataIndices.back(), 1);
    EXPECT_NEAR(sRecorded.single.relative.position.z, 3.0f, 1e-5f) << "listener 2 is nearer than listener 0";
    EXPECT_EQ(sRecorded.single.relative.position.x, 0.0f);
    EXPECT_EQ(sRecorded.single.relative.forward.z, 1.0f);
    EXPECT_NEAR(sRecorded.single.absolute.position.z, 10.0f, 1e-5f);

    ASSERT_EQ(instance->setListenerMask(0x0), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    EXPECT_NEAR(sRecorded.single.relative.position.z, 3.0f, 1e-5f) << "no listener: the last view stays";
    EXPECT_EQ(instance->m3DGain, 0.0f);
}

float masterPitch(EventInstance* instance)
{
    float pitch = -1.0f;
    EXPECT_EQ(instance->masterTrack()->channelGroup()->getPitch(&pitch), ZEVO_OK);
    return pitch;
}

TEST_F(EffectInstances, DopplerFactorJoinsTheCallersPitchOnTheMasterTrack)
{
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ZEVO_3D_ATTRIBUTES moving = at(0, 0, 10);
    moving.velocity = ZEVO_VECTOR { 0, 0, -34.0f };
    ASSERT_EQ(instance->set3DAttributes(moving), ZEVO_OK);
    // The expected factors further down hold only for an engine Doppler scale and a distance
    // factor of 1, so both are confirmed first.
    float dopplerScale = 0, distanceFactor = 0, rolloffScale = 0;
    ASSERT_EQ(mPlayback->mSystem->get3DSettings(&dopplerScale, &distanceFactor, &rolloffScale), ZEVO_OK);
    ASSERT_EQ(dopplerScale, 1.0f);
    ASSERT_EQ(distanceFactor, 1.0f);

    // Scale 0: no Doppler whatever the velocities.
    ASSERT_EQ(instance->setDopplerScale(0.0f), ZEVO_OK);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(instance->mDopplerFactor, 1.0f);
    EXPECT_NEAR(masterPitch(instance), 1.0f, 1e-6f);

    // Scale 100, approaching a still listener at a tenth of the speed of sound.
    ASSERT_EQ(instance->setDopplerScale(100.0f), ZEVO_OK);
    // The scale is given in percent, so 100 applies the full effect. With sound at 340 and an
    // approach at 34, the factor is 340 / (340 - 34) = 1.1111. No update is called in between, so
    // setting the scale must recompute the factor itself.
    EXPECT_NEAR(instance->mDopplerFactor, 340.0f / 306.0f, 1e-5f);
    EXPECT_NEAR(masterPitch(instance), 340.0f / 306.0f, 1e-5f);
    ASSERT_EQ(instance->setPitch(0.5f), ZEVO_OK);
    EXPECT_NEAR(masterPitch(instance), 0.5f * 340.0f / 306.0f, 1e-5f);

    // The caller's pitch times the factor is held to [0, 100].
    ASSERT_EQ(instance->setPitch(200.0f), ZEVO_OK);
    // 200 times 1.1111 is about 222, which is cut to 100. Below, -3 gives about -3.33 and is
    // raised to 0, so the limits apply to the product.
    EXPECT_NEAR(masterPitch(instance), 100.0f, 1e-4f);
    ASSERT_EQ(instance->setPitch(-3.0f), ZEVO_OK);
    EXPECT_EQ(masterPitch(instance), 0.0f);
    ASSERT_EQ(instance->setPitch(1.0f), ZEVO_OK);

    // An event approaching at the speed of sound makes the denominator 0: that listener adds nothing.
    moving.velocity = ZEVO_VECTOR { 0, 0, 340.0f };
    // At z -10 and moving along positive z, the event heads for the listener at the origin. The
    // denominator is 340 - 340 = 0, so the only listener is skipped and the factor ends at 0, not
    // at the neutral 1.
    moving.position = ZEVO_VECTOR { 0, 0, -10.0f };
    ASSERT_EQ(instance->set3DAttributes(moving), ZEVO_OK);
    ASSERT_EQ(instance->update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(instance->mDopplerFactor, 0.0f);
}

TEST_F(EffectInstances, EventPropertyDistancesReachThePanEffects)
{
    BuiltInEffectModel* pan = addBuiltIn(15, ZEVO_DSP_TYPE_PAN);
    // Guards the access by index below, and the cast after it relies on parameter 12 being a float
    // parameter.
    ASSERT_GT(pan->parameterCount(), 13);
    // The effect's own minimum distance, set before the instance is created. It differs from the
    // 6.0 given to the event, so the two sources can be told apart when the unit is read.
    static_cast<EffectParameterFloat*>(pan->parameter(12))->mValue = 2.0f;
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    DSPI* unit = nullptr;
    ASSERT_EQ(DSPI::validate(instance->masterTrack()->mPreFaderEffects[0]->mDSP, &unit, nullptr), ZEVO_OK);
    float value = 0.0f;
    ASSERT_EQ(instance->setProperty(ZEVO_SARNEL_EVENT_PROPERTY_MINIMUM_DISTANCE, 6.0f), ZEVO_OK);
    ASSERT_EQ(unit->getParameterFloat(12, &value, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(value, 6.0f);
    // A negative value withdraws the event's override, so the unit must go from 6.0 back to the
    // 2.0 stored in the model and not receive -1.
    ASSERT_EQ(instance->setProperty(ZEVO_SARNEL_EVENT_PROPERTY_MINIMUM_DISTANCE, -1.0f), ZEVO_OK);
    ASSERT_EQ(unit->getParameterFloat(12, &value, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(value, 2.0f) << "a negative distance restores the effect's own";
}

} // namespace
