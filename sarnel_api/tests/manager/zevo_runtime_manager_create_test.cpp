// The manager's creation family and tool operations on an initialised tool runtime: every operation makes
// its model class with the given arguments and names it in the handle; refusals leave the handle alone.
#include "runtime_test_support.h"
#include "zevo_runtime_encoder.h"
#include "zevo_runtime_manager.h"

#include "zevo_curvemodel.h"
#include "zevo_dsp_description.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"

#include <cstring>
#include <functional>
#include <string>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

// Googletest builds a new fixture object for each TEST_F, so every test starts with its own
// initialised manager and an empty set of models. That is why small ids such as guid(1) can be
// used again from test to test.
class ManagerCreate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first argument selects the tool runtime; passing false makes a game runtime, which
        // refuses tool operations such as pausing live update. ASSERT_ skips the test body when
        // any of these set-up steps fails.
        ASSERT_EQ(Manager::create(true, &m), ZEVO_OK);
        // The output type is chosen before init, so the engine comes up with the no-sound output
        // and the tests need no audio device.
        ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(m->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
    }
    void TearDown() override
    {
        // TearDown runs even after a fatal failure in SetUp, so m can still be null here if create
        // failed.
        if (m) {
            // The tests do not remove the models they make, so this also checks that release
            // succeeds while they still exist.
            EXPECT_EQ(m->release(), ZEVO_OK);
        }
    }
    // Gives the address that a filled handle must carry as its lookup; the table test compares
    // against it.
    ObjectLookup* lookup() { return m->models().lookup(); }

    Manager* m = nullptr;
};

/// One creation: runs it for an id and reports the handle's id and lookup; `check` looks at the model made.
struct CreateCase
{
    const char* name;
    // Arguments are the manager, the id to create, then the handle's id and lookup as they stand
    // after the call. Both outputs are written on failure too, which is how refusals are examined.
    std::function<ZEVO_RESULT(Manager*, const ZEVO_GUID&, ZEVO_GUID*, ObjectLookup**)> create;
    // Returns void because ASSERT_ macros expand to a bare return. A failed ASSERT_ inside a check
    // therefore leaves just that check, and the loop over the table goes on.
    std::function<void(Manager*, const ZEVO_GUID&)> check;
};

// Wraps a call that takes a typed handle H in the common signature of CreateCase::create, so
// operations with different handle types fit in one table. H is named by the caller and F is
// deduced; f is captured by value because the wrapper outlives this call.
template <typename H, typename F> auto run(F f)
{
    return [f](Manager* m, const ZEVO_GUID& id, ZEVO_GUID* outId, ObjectLookup** outLookup) {
        // A fresh handle is built for each call, preset to a marker id and a null lookup. After a
        // refusal the caller must read back guid(999) and null; after a success, the new id and
        // the manager's lookup.
        H handle(guid(999), nullptr);
        // The result is held back until the handle has been copied out, so a failing call reports
        // its handle as well.
        ZEVO_RESULT result = f(m, id, &handle);
        *outId = handle.id();
        *outLookup = handle.lookup();
        return result;
    };
}

// Searches just the repository of type T, so one id can yield different models for different
// types, as the controller case does. Callers rely on a null result when no T has that id.
template <typename T> T* found(Manager* m, const ZEVO_GUID& id)
{
    return m->models().repository<T>().find(id, true);
}

// All entries run in order against one manager, so each sees the models of those before it. The
// three modulator operations make the same ModulatorModel and are told apart by mMode: 0 for ADSR,
// 1 for random, 2 for envelope.
const CreateCase kCases[] = {
    {"input bus", run<InputBusHandle>([](Manager* m, const ZEVO_GUID& id, InputBusHandle* h) { return m->createInputBus(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<InputBusModel>(m, id), nullptr); }},
    {"group bus", run<GroupBusHandle>([](Manager* m, const ZEVO_GUID& id, GroupBusHandle* h) { return m->createGroupBus(id, true, h); }),
     [](Manager* m, const ZEVO_GUID& id) {
         GroupBusModel* b = found<GroupBusModel>(m, id);
         ASSERT_NE(b, nullptr);
         // The group bus is created with true and the return bus with false, so between them the
         // two cases show that the flag reaches the model rather than a fixed value.
         EXPECT_TRUE(b->isGlobal());
     }},
    {"return bus", run<ReturnBusHandle>([](Manager* m, const ZEVO_GUID& id, ReturnBusHandle* h) { return m->createReturnBus(id, false, h); }),
     [](Manager* m, const ZEVO_GUID& id) {
         ReturnBusModel* b = found<ReturnBusModel>(m, id);
         ASSERT_NE(b, nullptr);
         EXPECT_FALSE(b->isGlobal());
     }},
    {"master bus", run<MasterBusHandle>([](Manager* m, const ZEVO_GUID& id, MasterBusHandle* h) { return m->createMasterBus(id, true, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<MasterBusModel>(m, id), nullptr); }},
    {"built-in effect", run<BuiltInEffectHandle>([](Manager* m, const ZEVO_GUID& id, BuiltInEffectHandle* h) { return m->createBuiltInEffect(id, 9, h); }),
     [](Manager* m, const ZEVO_GUID& id) {
         BuiltInEffectModel* e = found<BuiltInEffectModel>(m, id);
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->mDSPType, 9u);
     }},
    {"send effect", run<SendEffectHandle>([](Manager* m, const ZEVO_GUID& id, SendEffectHandle* h) { return m->createSendEffect(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<SendEffectModel>(m, id), nullptr); }},
    {"side-chain effect", run<SideChainEffectHandle>([](Manager* m, const ZEVO_GUID& id, SideChainEffectHandle* h) { return m->createSideChainEffect(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<SideChainEffectModel>(m, id), nullptr); }},
    {"VCA", run<VCAHandle>([](Manager* m, const ZEVO_GUID& id, VCAHandle* h) { return m->createVCA(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<VCAModel>(m, id), nullptr); }},
    {"event", run<EventHandle>([](Manager* m, const ZEVO_GUID& id, EventHandle* h) { return m->createEvent(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) {
         EventModel* e = found<EventModel>(m, id);
         ASSERT_NE(e, nullptr);
         EXPECT_FALSE(guidIsValid(e->snapshot()));
         // Counts snapshots in the whole manager, so it also depends on no earlier entry making
         // one. An entry that creates a snapshot must come after this one.
         EXPECT_EQ(m->models().repository<SnapshotModel>().count(), 0) << "no snapshot without a snapshot id";
     }},
    {"timeline", run<TimelineHandle>([](Manager* m, const ZEVO_GUID& id, TimelineHandle* h) { return m->createTimeline(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<TimelineModel>(m, id), nullptr); }},
    {"parameter", run<ParameterHandle>([](Manager* m, const ZEVO_GUID& id, ParameterHandle* h) { return m->createParameter(id, true, 3, h); }),
     [](Manager* m, const ZEVO_GUID& id) {
         ParameterModel* p = found<ParameterModel>(m, id);
         ASSERT_NE(p, nullptr);
         EXPECT_TRUE(p->isGlobal());
         // The 3 passed to createParameter must arrive unchanged as the model's type.
         EXPECT_EQ(p->mType, 3u);
     }},
    {"parameter layout", run<ParameterLayoutHandle>([](Manager* m, const ZEVO_GUID& id, ParameterLayoutHandle* h) { return m->createParameterLayout(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<ParameterLayoutModel>(m, id), nullptr); }},
    {"controller", run<ControllerHandle>([](Manager* m, const ZEVO_GUID& id, ControllerHandle* h) { return m->createController(id, id, h); }),
     [](Manager* m, const ZEVO_GUID& id) {
         ControllerModel* c = found<ControllerModel>(m, id);
         ASSERT_NE(c, nullptr);
         // The same id is passed for both id arguments, and a controller and a curve are then
         // found under it, each in its own repository. The curve names its owner and the
         // controller names its curve, so the link is checked from both ends.
         CurveModel* curve = found<CurveModel>(m, id);
         ASSERT_NE(curve, nullptr) << "the controller's curve shares its id";
         EXPECT_TRUE(curve->owner() == id);
         EXPECT_TRUE(c->mCurve == id);
     }},
    {"random modulator", run<ModulatorHandle>([](Manager* m, const ZEVO_GUID& id, ModulatorHandle* h) { return m->createRandomModulator(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_EQ(found<ModulatorModel>(m, id)->mMode, 1u); }},
    {"ADSR modulator", run<ModulatorHandle>([](Manager* m, const ZEVO_GUID& id, ModulatorHandle* h) { return m->createADSRModulator(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_EQ(found<ModulatorModel>(m, id)->mMode, 0u); }},
    {"envelope modulator", run<ModulatorHandle>([](Manager* m, const ZEVO_GUID& id, ModulatorHandle* h) { return m->createEnvelopeModulator(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_EQ(found<ModulatorModel>(m, id)->mMode, 2u); }},
    {"mapping", run<MappingHandle>([](Manager* m, const ZEVO_GUID& id, MappingHandle* h) { return m->createMapping(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<MappingModel>(m, id), nullptr); }},
    {"tool bank", run<ToolBankHandle>([](Manager* m, const ZEVO_GUID& id, ToolBankHandle* h) { return m->createToolBank(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<ToolBankModel>(m, id), nullptr); }},
    {"event instrument", run<EventInstrumentHandle>([](Manager* m, const ZEVO_GUID& id, EventInstrumentHandle* h) { return m->createEventInstrument(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<EventInstrumentModel>(m, id), nullptr); }},
    {"effect instrument",
     run<EffectInstrumentHandle>([](Manager* m, const ZEVO_GUID& id, EffectInstrumentHandle* h) {
         // No effect with id guid(4242) is ever made. The case passes because creation records the
         // id from the handle without needing the effect to exist.
         return m->createEffectInstrument(id, PluginEffectHandle(guid(4242), m->models().lookup()), h);
     }),
     [](Manager* m, const ZEVO_GUID& id) {
         EffectInstrumentModel* i = found<EffectInstrumentModel>(m, id);
         ASSERT_NE(i, nullptr);
         EXPECT_TRUE(i->mEffect == guid(4242));
     }},
    {"multi instrument", run<MultiInstrumentHandle>([](Manager* m, const ZEVO_GUID& id, MultiInstrumentHandle* h) { return m->createMultiInstrument(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<MultiInstrumentModel>(m, id), nullptr); }},
    {"spawning instrument", run<SpawningInstrumentHandle>([](Manager* m, const ZEVO_GUID& id, SpawningInstrumentHandle* h) { return m->createSpawningInstrument(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<SpawningInstrumentModel>(m, id), nullptr); }},
    {"programmer instrument", run<ProgrammerInstrumentHandle>([](Manager* m, const ZEVO_GUID& id, ProgrammerInstrumentHandle* h) { return m->createProgrammerInstrument(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<ProgrammerInstrumentModel>(m, id), nullptr); }},
    {"waveform instrument", run<WaveformInstrumentHandle>([](Manager* m, const ZEVO_GUID& id, WaveformInstrumentHandle* h) { return m->createWaveformInstrument(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<WaveformInstrumentModel>(m, id), nullptr); }},
    {"loose waveform resource", run<LooseWaveformResourceHandle>([](Manager* m, const ZEVO_GUID& id, LooseWaveformResourceHandle* h) { return m->createLooseWaveformResource(id, h); }),
     [](Manager* m, const ZEVO_GUID& id) { EXPECT_NE(found<LooseWaveformResourceModel>(m, id), nullptr); }},
};

TEST_F(ManagerCreate, EveryOperationMakesItsModelAndNamesItInTheHandle)
{
    ZevoTest::LogCapture quiet(0);
    uint32_t n = 0;
    for (const CreateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Ids follow the table position: the input bus gets guid(100), the group bus guid(101),
        // the event, ninth in the table, guid(108). A table long enough to reach guid(999) would
        // collide with the handle marker.
        const ZEVO_GUID id = guid(100 + n++);
        ZEVO_GUID handleId = NULL_GUID;
        ObjectLookup* handleLookup = nullptr;
        // A failure here ends the whole test, since the later steps need the model to exist.
        ASSERT_EQ(c.create(m, id, &handleId, &handleLookup), ZEVO_OK);
        EXPECT_TRUE(handleId == id);
        EXPECT_EQ(handleLookup, lookup());
        c.check(m, id);

        // A null id (31) and a duplicate (28) leave the handle as it was.
        EXPECT_EQ(c.create(m, NULL_GUID, &handleId, &handleLookup), ZEVO_ERR_INVALID_PARAM);
        // handleId held the new id a moment ago, so reading the marker shows that it was written
        // again from this call's own handle, which the refusal did not touch.
        EXPECT_TRUE(handleId == guid(999));
        EXPECT_EQ(handleLookup, nullptr);
        // Must follow the successful creation above, which is what makes this id a duplicate.
        EXPECT_EQ(c.create(m, id, &handleId, &handleLookup), ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(handleId == guid(999));
    }
}

TEST_F(ManagerCreate, EffectsOfTypesTheEngineDoesNotDescribeAreRefused)
{
    // Types the engine has no unit for: never a silent success.
    ZevoTest::LogCapture quiet(0);
    // The counter runs on through both loops: the refused types use guid(500) and guid(501), the
    // accepted ones start at guid(502). A new id each time keeps a duplicate id from being the
    // cause of a refusal.
    uint32_t n = 500;
    for (uint32_t type : {16u, 23u}) {
        SCOPED_TRACE(type);
        BuiltInEffectHandle handle(guid(999), nullptr);
        // Any error will do; the exact code is not fixed by this test.
        EXPECT_NE(m->createBuiltInEffect(guid(n), type, &handle), ZEVO_OK);
        EXPECT_TRUE(handle.id() == guid(999));
        // A refused type must not leave a half-made model behind under its id.
        EXPECT_EQ(found<BuiltInEffectModel>(m, guid(n)), nullptr);
        n++;
    }
    // The ones the engine describes are made.
    for (uint32_t type : {3u, 5u, 6u, 7u, 8u, 9u, 11u, 12u, 13u, 14u, 17u, 18u, 19u, 20u, 22u, 26u, 27u, 28u, 30u,
                          31u, 32u, 33u, 35u, 36u}) {
        SCOPED_TRACE(type);
        BuiltInEffectHandle handle;
        EXPECT_EQ(m->createBuiltInEffect(guid(n), type, &handle), ZEVO_OK);
        EXPECT_NE(found<BuiltInEffectModel>(m, guid(n)), nullptr);
        n++;
    }
}

TEST_F(ManagerCreate, AnEventWithASnapshotIdMakesTheSnapshotFirst)
{
    EventHandle event;
    // This overload takes a snapshot id between the event's id and the handle; the table's event
    // case covers the one without it.
    ASSERT_EQ(m->createEvent(guid(1), guid(2), &event), ZEVO_OK);
    EventModel* e = found<EventModel>(m, guid(1));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->snapshot() == guid(2));
    EXPECT_NE(found<SnapshotModel>(m, guid(2)), nullptr);
    // The handle names the event, not the snapshot made along with it.
    EXPECT_TRUE(event.id() == guid(1));
}

// Builds a minimal description with one input and one output buffer. Callbacks stay null unless
// the caller sets them before registering, as the stereo plug-in does with process.
ZEVO_DSP_DESCRIPTION testPlugin(const char* name)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    // At most size minus one characters are copied into zeroed memory, so the last byte stays zero
    // and even a cut-off name is terminated.
    strncpy(d.name, name, sizeof(d.name) - 1);
    d.version = 0x10000;
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    return d;
}

/// A plug-in whose output is stereo whatever its input.
ZEVO_RESULT stereoProcess(ZEVO_DSP_STATE*, unsigned int, const ZEVO_DSP_BUFFER_ARRAY*, ZEVO_DSP_BUFFER_ARRAY* out, int,
                          ZEVO_DSP_PROCESS_OPERATION op)
{
    // During a query the plug-in states its output format: two channels in its single output
    // buffer, and stereo mode. The input array is not looked at, so mono, stereo and 5.1 get the
    // same answer.
    if (op == ZEVO_DSP_PROCESS_QUERY && out) {
        out->buffernumchannels[0] = 2;
        out->speakermode = ZEVO_SPEAKERMODE_STEREO;
    }
    return ZEVO_OK;
}

TEST_F(ManagerCreate, PluginsRegisterAgainAsSuccessAndUnregisterByName)
{
    ZEVO_DSP_DESCRIPTION d = testPlugin("Test Gain");
    unsigned int handle = 0;
    ASSERT_EQ(m->registerDSP(&d, &handle), ZEVO_OK);
    EXPECT_NE(handle, 0u);
    unsigned int again = 0;
    // Asking the engine directly shows its own refusal of a second registration; the manager call
    // that follows turns the same situation into success.
    EXPECT_EQ(m->system()->registerDSP(&d, &again), ZEVO_ERR_DSP_IN_GRAPH) << "the engine reports 8";
    EXPECT_EQ(m->registerDSP(&d, &again), ZEVO_OK);

    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(m->unregisterPlugin(nullptr), ZEVO_ERR_INVALID_PARAM);
    // The logged text contains the condition that failed, so renaming that parameter in the
    // manager would break this check.
    EXPECT_TRUE(log.contains("name != 0"));
    EXPECT_EQ(m->unregisterPlugin("No Such Plugin"), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    // Two registrations succeeded, yet one removal is enough: the repeated one adds no count that
    // would keep the plug-in registered.
    EXPECT_EQ(m->unregisterPlugin("Test Gain"), ZEVO_OK);
    EXPECT_EQ(m->unregisterPlugin("Test Gain"), ZEVO_ERR_PLUGIN_UNAVAILABLE) << "gone";
}

TEST_F(ManagerCreate, OutputLayoutFollowsTheInputOrIsTheEffectsOwn)
{
    BuiltInEffectHandle distortion;
    ASSERT_EQ(m->createBuiltInEffect(guid(1), 9, &distortion), ZEVO_OK);
    for (int mode : {(int)ZEVO_SPEAKERMODE_MONO, (int)ZEVO_SPEAKERMODE_STEREO, (int)ZEVO_SPEAKERMODE_5POINT1}) {
        SCOPED_TRACE(mode);
        int out = -1;
        ASSERT_EQ(m->getOutputChannelLayoutForInputChannelLayout(guid(1), mode, &out), ZEVO_OK);
        // ZEVO_SPEAKERMODE_DEFAULT stands for "same as the input" here: the answer is equal for
        // all three modes, not the mode that was passed in.
        EXPECT_EQ(out, (int)ZEVO_SPEAKERMODE_DEFAULT);
    }

    ZEVO_DSP_DESCRIPTION d = testPlugin("Stereo Maker");
    // Set before registerDSP, so that the registered description already includes the callback.
    d.process = stereoProcess;
    unsigned int handle = 0;
    ASSERT_EQ(m->registerDSP(&d, &handle), ZEVO_OK);
    PluginEffectHandle plugin;
    ASSERT_EQ(m->createPluginEffect(guid(2), "Stereo Maker", &plugin), ZEVO_OK);
    int out = -1;
    // Also when the input already has the fixed layout.
    for (int mode : {(int)ZEVO_SPEAKERMODE_MONO, (int)ZEVO_SPEAKERMODE_STEREO, (int)ZEVO_SPEAKERMODE_5POINT1}) {
        SCOPED_TRACE(mode);
        // Reset on each pass, so a stereo answer left from the previous mode cannot pass for a new
        // one.
        out = -1;
        ASSERT_EQ(m->getOutputChannelLayoutForInputChannelLayout(guid(2), mode, &out), ZEVO_OK);
        EXPECT_EQ(out, (int)ZEVO_SPEAKERMODE_STEREO);
    }

    // An effect whose plug-in was unloaded since: 54, output 0. One never loaded cannot be made at all.
    PluginEffectHandle missing;
    // The refusal must leave guid(3) free, because the creation below uses it again and a
    // duplicate id would be refused.
    EXPECT_EQ(m->createPluginEffect(guid(3), "Not Loaded", &missing), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    ZEVO_DSP_DESCRIPTION passing = testPlugin("Passing");
    // The plug-in handle is optional; null is accepted when the caller works by name.
    ASSERT_EQ(m->registerDSP(&passing, nullptr), ZEVO_OK);
    ASSERT_EQ(m->createPluginEffect(guid(3), "Passing", &missing), ZEVO_OK);
    // Unregistering succeeds although an effect model still refers to the plug-in. The model
    // stays, so the next query finds the effect but not its plug-in.
    ASSERT_EQ(m->unregisterPlugin("Passing"), ZEVO_OK);
    EXPECT_EQ(m->getOutputChannelLayoutForInputChannelLayout(guid(3), ZEVO_SPEAKERMODE_MONO, &out),
              ZEVO_ERR_PLUGIN_UNAVAILABLE);
    // Before the call out held stereo from the last loop pass, so 0 shows that the failing query
    // wrote it.
    EXPECT_EQ(out, 0);

    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // No effect has this id, which gives a different error from a known effect whose plug-in is
    // gone.
    EXPECT_EQ(m->getOutputChannelLayoutForInputChannelLayout(guid(77), ZEVO_SPEAKERMODE_MONO, &out),
              ZEVO_ERR_INTERNAL);
    EXPECT_EQ(out, 0);
}

TEST_F(ManagerCreate, TheLayoutOfEachKindOfEffectIsFoundWithoutALookupWarning)
{
    BuiltInEffectHandle builtIn;
    ASSERT_EQ(m->createBuiltInEffect(guid(11), 9, &builtIn), ZEVO_OK);
    ZEVO_DSP_DESCRIPTION d = testPlugin("Quiet Plug-in");
    ASSERT_EQ(m->registerDSP(&d, nullptr), ZEVO_OK);
    PluginEffectHandle plugin;
    ASSERT_EQ(m->createPluginEffect(guid(12), "Quiet Plug-in", &plugin), ZEVO_OK);
    SendEffectHandle send;
    ASSERT_EQ(m->createSendEffect(guid(13), &send), ZEVO_OK);
    SideChainEffectHandle sideChain;
    ASSERT_EQ(m->createSideChainEffect(guid(14), &sideChain), ZEVO_OK);
    // Starts after the four effects are made, so just the layout queries are watched. Warnings are
    // included because the test is about messages logged while the queries still return ZEVO_OK.
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
    for (int id : { 11, 12, 13, 14 }) {
        SCOPED_TRACE(id);
        int out = -1;
        EXPECT_EQ(m->getOutputChannelLayoutForInputChannelLayout(guid(id), ZEVO_SPEAKERMODE_STEREO, &out), ZEVO_OK);
    }
    EXPECT_FALSE(log.contains("Lookup failed")) << "a kind that is not the effect's is no failure";
}

TEST_F(ManagerCreate, OnlyTheToolPausesLiveUpdate)
{
    ASSERT_EQ(m->setLiveUpdatePaused(true), ZEVO_OK);
    EXPECT_TRUE(m->liveUpdate()->mPaused);
    ASSERT_EQ(m->setLiveUpdatePaused(false), ZEVO_OK);
    EXPECT_FALSE(m->liveUpdate()->mPaused);

    // A second manager lives beside the fixture's tool manager. TearDown releases only m, so this
    // one is released at the end of the test.
    Manager* game = nullptr;
    ASSERT_EQ(Manager::create(false, &game), ZEVO_OK);
    ASSERT_EQ(game->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(game->init(8, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(game->setLiveUpdatePaused(true), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("!isGame()"));
    // The refusal comes before any change, so the flag keeps its earlier value.
    EXPECT_FALSE(game->liveUpdate()->mPaused);
    EXPECT_EQ(game->release(), ZEVO_OK);
}

TEST_F(ManagerCreate, EncoderInterfaceIsKept)
{
    // The methods are stubs that satisfy the interface; the test needs an object with an address,
    // not any encoding.
    struct Encoder : RuntimeAPI::EncoderInterface
    {
        ZEVO_RESULT getWaveformEncoding(const ZEVO_GUID&, int32_t*, int32_t*, float*, int32_t*) override { return ZEVO_OK; }
        ZEVO_RESULT getAudioTableEncoding(const ZEVO_GUID&, int32_t*, int32_t*, float*, int32_t*) override { return ZEVO_OK; }
        ZEVO_RESULT encodeSoundBank(const RuntimeAPI::SubSoundRecord*, int, int32_t, unsigned int, int, int,
                                    RuntimeAPI::OutputStream*) override
        {
            return ZEVO_OK;
        }
    } encoder;
    EXPECT_EQ(m->setEncoderInterface(&encoder), ZEVO_OK);
    // Compares addresses: the manager holds a pointer to the caller's object, not a copy of it.
    EXPECT_EQ(m->mEncoder, &encoder);
}

} // namespace
