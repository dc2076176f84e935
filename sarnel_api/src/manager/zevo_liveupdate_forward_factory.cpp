// Forwarding of model creation and destruction: every command names the factory of its kind (the receiver's
// own), the new model's id and its creation arguments, or the destroyed model. Waveform resources made while a
// bank loads and tool banks are the receiver's own business and are not forwarded.
#include "zevo_liveupdate_forwarding.h"

namespace Zevo {

using namespace Forwarding;

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateInputBus(const ZEVO_GUID& id)
{
    return send<CreateInputBusCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyInputBus(InputBusModel* model)
{
    return send<DestroyInputBusCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateGroupBus(const ZEVO_GUID& id, bool isGlobal)
{
    return send<CreateGroupBusCommand>(mLiveUpdate, id, isGlobal);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyGroupBus(GroupBusModel* model)
{
    return send<DestroyGroupBusCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateMasterBus(const ZEVO_GUID& id, bool isGlobal)
{
    return send<CreateMasterBusCommand>(mLiveUpdate, id, isGlobal);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyMasterBus(MasterBusModel* model)
{
    return send<DestroyMasterBusCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateReturnBus(const ZEVO_GUID& id, bool isGlobal)
{
    return send<CreateReturnBusCommand>(mLiveUpdate, id, isGlobal);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyReturnBus(ReturnBusModel* model)
{
    return send<DestroyReturnBusCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateBuiltInEffect(const ZEVO_GUID& id, int dspType)
{
    return send<CreateBuiltInEffectCommand>(mLiveUpdate, id, dspType);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyBuiltInEffect(BuiltInEffectModel* model)
{
    return send<DestroyBuiltInEffectCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreatePluginEffect(const ZEVO_GUID& id, const char* pluginName)
{
    return send<CreatePluginEffectCommand>(mLiveUpdate, id, text(pluginName));
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyPluginEffect(PluginEffectModel* model)
{
    return send<DestroyPluginEffectCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateSendEffect(const ZEVO_GUID& id)
{
    return send<CreateSendEffectCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroySendEffect(SendEffectModel* model)
{
    return send<DestroySendEffectCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateSideChainEffect(const ZEVO_GUID& id)
{
    return send<CreateSideChainEffectCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroySideChainEffect(SideChainEffectModel* model)
{
    return send<DestroySideChainEffectCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateVCA(const ZEVO_GUID& id)
{
    return send<CreateVCACommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyVCA(VCAModel* model)
{
    return send<DestroyVCACommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateEventInstrument(const ZEVO_GUID& id)
{
    return send<CreateEventInstrumentCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyEventInstrument(EventInstrumentModel* model)
{
    return send<DestroyEventInstrumentCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateWaveformInstrument(const ZEVO_GUID& id)
{
    return send<CreateWaveformInstrumentCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyWaveformInstrument(WaveformInstrumentModel* model)
{
    return send<DestroyWaveformInstrumentCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateMultiInstrument(const ZEVO_GUID& id)
{
    return send<CreateMultiInstrumentCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyMultiInstrument(MultiInstrumentModel* model)
{
    return send<DestroyMultiInstrumentCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateSpawningInstrument(const ZEVO_GUID& id)
{
    return send<CreateSpawningInstrumentCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroySpawningInstrument(SpawningInstrumentModel* model)
{
    return send<DestroySpawningInstrumentCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateProgrammerInstrument(const ZEVO_GUID& id)
{
    return send<CreateProgrammerInstrumentCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyProgrammerInstrument(ProgrammerInstrumentModel* model)
{
    return send<DestroyProgrammerInstrumentCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateEffectInstrument(const ZEVO_GUID& id, const ZEVO_GUID& effect)
{
    return send<CreateEffectInstrumentCommand>(mLiveUpdate, id, effect);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyEffectInstrument(EffectInstrumentModel* model)
{
    return send<DestroyEffectInstrumentCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateLooseWaveformResource(const ZEVO_GUID& id)
{
    return send<CreateLooseWaveformResourceCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyLooseWaveformResource(LooseWaveformResourceModel* model)
{
    return send<DestroyLooseWaveformResourceCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateEvent(const ZEVO_GUID& id, const ZEVO_GUID& snapshot)
{
    return send<CreateEventCommand>(mLiveUpdate, id, snapshot);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyEvent(EventModel* model)
{
    return send<DestroyEventCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateSnapshot(const ZEVO_GUID& id)
{
    return send<CreateSnapshotCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroySnapshot(SnapshotModel* model)
{
    return send<DestroySnapshotCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateTimeline(const ZEVO_GUID& id)
{
    return send<CreateTimelineCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyTimeline(TimelineModel* model)
{
    return send<DestroyTimelineCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateController(const ZEVO_GUID& id)
{
    return send<CreateControllerCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyController(ControllerModel* model)
{
    return send<DestroyControllerCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateCurve(const ZEVO_GUID& id, const ZEVO_GUID& owner)
{
    return send<CreateCurveCommand>(mLiveUpdate, id, owner);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyCurve(CurveModel* model)
{
    return send<DestroyCurveCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateParameter(const ZEVO_GUID& id, bool isGlobal, int type)
{
    return send<CreateParameterCommand>(mLiveUpdate, id, isGlobal, type);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyParameter(ParameterModel* model)
{
    return send<DestroyParameterCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateParameterLayout(const ZEVO_GUID& id)
{
    return send<CreateParameterLayoutCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyParameterLayout(ParameterLayoutModel* model)
{
    return send<DestroyParameterLayoutCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateMapping(const ZEVO_GUID& id)
{
    return send<CreateMappingCommand>(mLiveUpdate, id);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyMapping(MappingModel* model)
{
    return send<DestroyMappingCommand>(mLiveUpdate, model);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onCreateModulator(const ZEVO_GUID& id, int mode)
{
    return send<CreateModulatorCommand>(mLiveUpdate, id, mode);
}

ZEVO_RESULT LiveUpdateFactoryObserver::onDestroyModulator(ModulatorModel* model)
{
    return send<DestroyModulatorCommand>(mLiveUpdate, model);
}

} // namespace Zevo
