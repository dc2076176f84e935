// Live-update command packets into a tool runtime holding a small model graph: the first two bytes are the
// type index, the rest the payload. Whatever arrives must be refused or applied without harm. A fresh
// runtime per input keeps every run independent of the ones before it.
#include "test_ids.h"
#include "zevo_array.h"
#include "zevo_liveupdate_cmd_base.h"
#include "zevo_runtime_manager.h"

#include <stdlib.h>

namespace {

using RuntimeTest::guid;

/// Buses #1-#4, an event #12 with master track #11, instruments #20 (waveform) and #90 (multi), VCA #50,
/// effects #60-#63, modulator #70, parameter #80 with layout #81, timeline #83, curve #85 and mapping #87:
/// the ids the seeds name.
void buildGraph(Zevo::Manager* m)
{
    using namespace Zevo;
    MasterBusHandle master, eventMaster;
    GroupBusHandle a, b, c;
    EventHandle event;
    WaveformInstrumentHandle instrument;
    MultiInstrumentHandle multi;
    VCAHandle vca;
    BuiltInEffectHandle e0, e1;
    SendEffectHandle send;
    SideChainEffectHandle sideChain;
    ModulatorHandle envelope;
    ParameterHandle parameter;
    ParameterLayoutHandle layout;
    TimelineHandle timeline;
    ControllerHandle controller;
    MappingHandle mapping;
    if (m->createMasterBus(guid(1), true, &master) != ZEVO_OK || m->createGroupBus(guid(2), true, &a) != ZEVO_OK ||
        m->createGroupBus(guid(3), true, &b) != ZEVO_OK || m->createGroupBus(guid(4), true, &c) != ZEVO_OK ||
        m->createMasterBus(guid(11), false, &eventMaster) != ZEVO_OK || m->createEvent(guid(12), &event) != ZEVO_OK ||
        event.assignMasterTrack(eventMaster) != ZEVO_OK || m->createWaveformInstrument(guid(20), &instrument) != ZEVO_OK ||
        m->createMultiInstrument(guid(90), &multi) != ZEVO_OK || m->createVCA(guid(50), &vca) != ZEVO_OK ||
        m->createBuiltInEffect(guid(60), 9, &e0) != ZEVO_OK || m->createBuiltInEffect(guid(61), 9, &e1) != ZEVO_OK ||
        m->createSendEffect(guid(62), &send) != ZEVO_OK || m->createSideChainEffect(guid(63), &sideChain) != ZEVO_OK ||
        m->createEnvelopeModulator(guid(70), &envelope) != ZEVO_OK ||
        m->createParameter(guid(80), false, 0, &parameter) != ZEVO_OK ||
        m->createParameterLayout(guid(81), &layout) != ZEVO_OK || m->createTimeline(guid(83), &timeline) != ZEVO_OK ||
        m->createController(guid(84), guid(85), &controller) != ZEVO_OK || m->createMapping(guid(87), &mapping) != ZEVO_OK)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Zevo::Manager* m = nullptr;
    if (Zevo::Manager::create(true, &m) != ZEVO_OK || m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK ||
        m->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr) != ZEVO_OK)
        abort();
    buildGraph(m);
    const int32_t type = (int32_t)(data[0] | (data[1] << 8)) - 1;
    Zevo::DynamicArray<uint8_t> scratch;
    const ZEVO_RESULT result =
        Zevo::receiveLiveUpdateCommand(m->models().lookup(), type, data + 2, (unsigned int)(size - 2), &scratch);
    // Refusals are the reading's results; anything else means a check let a bad payload through.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF && result != ZEVO_ERR_FILE_BAD && result != ZEVO_ERR_INTERNAL &&
        result != ZEVO_ERR_MEMORY)
        abort();
    scratch.clear();
    if (m->release() != ZEVO_OK)
        abort();
    return 0;
}
