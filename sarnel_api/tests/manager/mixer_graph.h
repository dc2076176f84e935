// The small mixer and event graph that the handle tests edit.
#pragma once

#include "handle_test_support.h"

#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_vcamodel.h"

namespace HandleTest {

using RuntimeTest::guid;
using namespace Zevo;

const uint32_t kDistortion = 9;

/// A small mixer: master #1 with groups #2 #3 #4 (mixer buses); event #12 with master track #11 and group
/// #10; waveform instruments #20 #21, multi #90, spawning #91, event instrument #92, programmer #93; input bus #30; return bus #40; VCAs #50 #51 #52; distortions #60 #61, send
/// #62, side-chain #63; modulators #70 (envelope), #71 (ADSR) and #72 (random); parameter #80 with layouts
/// #81 #82, parameter #86 of type 2;
/// timeline #83; event #84 with nothing assigned.
struct MixerGraph
{
    ToolRuntime rt;
    MasterBusHandle master, eventMaster;
    GroupBusHandle a, b, c, eventGroup;
    WaveformInstrumentHandle instrument, second;
    MultiInstrumentHandle multi;
    SpawningInstrumentHandle spawning;
    EventInstrumentHandle player;
    ProgrammerInstrumentHandle programmer;
    InputBusHandle input;
    ReturnBusHandle ret;
    VCAHandle v0, v1, v2;
    BuiltInEffectHandle e0, e1;
    SendEffectHandle send;
    SideChainEffectHandle sideChain;
    ModulatorHandle envelope, adsr, random;
    EventHandle event, bare;
    ParameterHandle parameter, angle;
    ParameterLayoutHandle l0, l1;
    TimelineHandle timeline;

    MixerGraph()
    {
        if (!rt.ready())
            return;
        Manager* m = rt.m;
        EXPECT_EQ(m->createMasterBus(guid(1), true, &master), ZEVO_OK);
        EXPECT_EQ(m->createGroupBus(guid(2), true, &a), ZEVO_OK);
        EXPECT_EQ(m->createGroupBus(guid(3), true, &b), ZEVO_OK);
        EXPECT_EQ(m->createGroupBus(guid(4), true, &c), ZEVO_OK);
        EXPECT_EQ(m->createGroupBus(guid(10), false, &eventGroup), ZEVO_OK);
        EXPECT_EQ(m->createMasterBus(guid(11), false, &eventMaster), ZEVO_OK);
        EXPECT_EQ(m->createEvent(guid(12), &event), ZEVO_OK);
        EXPECT_EQ(event.assignMasterTrack(eventMaster), ZEVO_OK);
        EXPECT_EQ(m->createWaveformInstrument(guid(20), &instrument), ZEVO_OK);
        EXPECT_EQ(m->createWaveformInstrument(guid(21), &second), ZEVO_OK);
        EXPECT_EQ(m->createMultiInstrument(guid(90), &multi), ZEVO_OK);
        EXPECT_EQ(m->createSpawningInstrument(guid(91), &spawning), ZEVO_OK);
        EXPECT_EQ(m->createEventInstrument(guid(92), &player), ZEVO_OK);
        EXPECT_EQ(m->createProgrammerInstrument(guid(93), &programmer), ZEVO_OK);
        EXPECT_EQ(m->createInputBus(guid(30), &input), ZEVO_OK);
        EXPECT_EQ(m->createReturnBus(guid(40), true, &ret), ZEVO_OK);
        EXPECT_EQ(m->createVCA(guid(50), &v0), ZEVO_OK);
        EXPECT_EQ(m->createVCA(guid(51), &v1), ZEVO_OK);
        EXPECT_EQ(m->createVCA(guid(52), &v2), ZEVO_OK);
        EXPECT_EQ(m->createBuiltInEffect(guid(60), kDistortion, &e0), ZEVO_OK);
        EXPECT_EQ(m->createBuiltInEffect(guid(61), kDistortion, &e1), ZEVO_OK);
        EXPECT_EQ(m->createSendEffect(guid(62), &send), ZEVO_OK);
        EXPECT_EQ(m->createSideChainEffect(guid(63), &sideChain), ZEVO_OK);
        EXPECT_EQ(m->createEnvelopeModulator(guid(70), &envelope), ZEVO_OK);
        EXPECT_EQ(m->createADSRModulator(guid(71), &adsr), ZEVO_OK);
        EXPECT_EQ(m->createParameter(guid(80), false, 0, &parameter), ZEVO_OK);
        EXPECT_EQ(m->createParameter(guid(86), false, 2, &angle), ZEVO_OK);
        EXPECT_EQ(m->createRandomModulator(guid(72), &random), ZEVO_OK);
        EXPECT_EQ(m->createParameterLayout(guid(81), &l0), ZEVO_OK);
        EXPECT_EQ(m->createParameterLayout(guid(82), &l1), ZEVO_OK);
        EXPECT_EQ(m->createTimeline(guid(83), &timeline), ZEVO_OK);
        EXPECT_EQ(m->createEvent(guid(84), &bare), ZEVO_OK);
    }
    BusWithInputsHandle inputsOf(const ZEVO_GUID& bus) { return BusWithInputsHandle(bus, rt.lookup()); }
    template <typename T> T* find(const ZEVO_GUID& id) { return rt.models()->repository<T>().find(id, true); }
};

} // namespace HandleTest
