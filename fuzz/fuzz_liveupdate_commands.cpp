// Live-update command packets into a runtime model side (no engine) holding a small model graph: the first
// two bytes are the type index, the rest the payload. Whatever arrives must be refused or applied without
// harm. A fresh model side per input keeps every run independent of the ones before it.
#include "test_ids.h"
#include "zevo_liveupdate_cmd_base.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_factories.h"
#include "zevo_playbacksystem.h"

#include <stdlib.h>

namespace {

using RuntimeTest::guid;

/// Buses #1-#4, an event #12 with master track #11, instruments #20 (waveform) and #90 (multi), VCA #50,
/// send #62 and side-chain #63 (built-in effects need an engine), modulator #70, parameter #80 with layout #81, timeline #83, controller #84, curve #85
/// and mapping #87: the ids the seeds name.
bool buildGraph(Zevo::ManagerModels* m)
{
    using namespace Zevo;
    return m->mMasterBusFactory->create(guid(1), true, nullptr) == ZEVO_OK &&
        m->mGroupBusFactory->create(guid(2), true, nullptr) == ZEVO_OK &&
        m->mGroupBusFactory->create(guid(3), true, nullptr) == ZEVO_OK &&
        m->mGroupBusFactory->create(guid(4), true, nullptr) == ZEVO_OK &&
        m->mMasterBusFactory->create(guid(11), false, nullptr) == ZEVO_OK &&
        m->mEventFactory->create(guid(12), NULL_GUID, nullptr) == ZEVO_OK &&
        EventHandle(guid(12), m->lookup()).assignMasterTrack(MasterBusHandle(guid(11), m->lookup())) == ZEVO_OK &&
        m->mWaveformInstrumentFactory.create(guid(20), nullptr) == ZEVO_OK &&
        m->mMultiInstrumentFactory.create(guid(90), nullptr) == ZEVO_OK &&
        m->mVCAFactory->create(guid(50), nullptr) == ZEVO_OK &&
        m->mSendEffectFactory->create(guid(62), nullptr) == ZEVO_OK &&
        m->mSideChainEffectFactory->create(guid(63), nullptr) == ZEVO_OK &&
        m->mModulatorFactory->create(guid(70), 2, nullptr) == ZEVO_OK &&
        m->mParameterFactory->create(guid(80), false, 0, nullptr) == ZEVO_OK &&
        m->mParameterLayoutFactory->create(guid(81), nullptr) == ZEVO_OK &&
        m->mTimelineFactory->create(guid(83), nullptr) == ZEVO_OK &&
        m->mControllerFactory->create(guid(84), nullptr) == ZEVO_OK &&
        m->mCurveFactory->create(guid(85), guid(84), nullptr) == ZEVO_OK &&
        m->mMappingFactory->create(guid(87), nullptr) == ZEVO_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static Zevo::PlaybackSystem playback;
    Zevo::ManagerModels* models = new Zevo::ManagerModels();
    if (models->init(nullptr, &playback) != ZEVO_OK || !buildGraph(models))
        abort();
    const int32_t type = (int32_t)(data[0] | (data[1] << 8)) - 1;
    Zevo::DynamicArray<uint8_t> scratch;
    const ZEVO_RESULT result =
        Zevo::receiveLiveUpdateCommand(models->lookup(), type, data + 2, (unsigned int)(size - 2), &scratch);
    // Refusals are the reading's results; anything else means a check let a bad payload through.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF && result != ZEVO_ERR_FILE_BAD &&
        result != ZEVO_ERR_INTERNAL && result != ZEVO_ERR_MEMORY)
        abort();
    scratch.clear();
    delete models;
    return 0;
}
