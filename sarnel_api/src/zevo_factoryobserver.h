// Observers of model creation and final destruction (every factory carries one list), and live update's
// connection observer. Operations in slot order; the defaults answer ZEVO_OK.
#pragma once

#include "zevo_observer.h"

namespace Zevo {

// Names alone are enough, since the operations below only pass pointers to these models. That
// keeps the model headers out of each observer, but an override that reads a model must include
// its header itself.
class InputBusModel;
class GroupBusModel;
class MasterBusModel;
class ReturnBusModel;
class BuiltInEffectModel;
class PluginEffectModel;
class SendEffectModel;
class SideChainEffectModel;
class VCAModel;
class EventInstrumentModel;
class WaveformInstrumentModel;
class MultiInstrumentModel;
class SpawningInstrumentModel;
class ProgrammerInstrumentModel;
class EffectInstrumentModel;
class LooseWaveformResourceModel;
class BankWaveformResourceModel;
class EventModel;
class SnapshotModel;
class TimelineModel;
class ControllerModel;
class CurveModel;
class ParameterModel;
class ParameterLayoutModel;
class MappingModel;
class ToolBankModel;
class ModulatorModel;

// The variadic part holds the whole parameter list, commas included. onCreateCurve, for example,
// becomes a virtual function taking two ids with a body that returns ZEVO_OK. The macro is
// undefined after the class, so it cannot leak into including files.
#define ZEVO_FACTORY_OP(name, ...)                                                                           \
    virtual ZEVO_RESULT name(__VA_ARGS__) { return ZEVO_OK; }

// Creation operations pass ids and run after the model is registered and wired, so it can be
// looked up. Destruction operations pass the model itself and run before it leaves the repository;
// the pointer must not be kept, as destruction follows. TypedFactory::addModel announces nothing,
// so an observer can be told of the end of a model whose creation it never heard of. An error that
// notify hands back ends the create or release at that step, so an override that merely listens
// should answer ZEVO_OK.
class FactoryObserver : public ObserverBase
{
public:
    // Virtual, so that deleting an observer through this base runs the derived destructor.
    virtual ~FactoryObserver() = default;
    // The factories hold pointers to these operations, so a signature has to match its sender.
    // Id-only creates fit PlainFactory::CreateMethod; one with further arguments needs a factory
    // with its own create, as curves and parameters have. Destroy operations take exactly the
    // factory's T*, which is why a modulator of whatever mode arrives as ModulatorModel*.
    // Inserting an operation between others shifts the virtual slots after it, so everything using
    // this class must be rebuilt together.
    ZEVO_FACTORY_OP(onCreateInputBus, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyInputBus, InputBusModel* model)
    ZEVO_FACTORY_OP(onCreateGroupBus, const ZEVO_GUID& id, bool isGlobal)
    ZEVO_FACTORY_OP(onDestroyGroupBus, GroupBusModel* model)
    ZEVO_FACTORY_OP(onCreateMasterBus, const ZEVO_GUID& id, bool isGlobal)
    ZEVO_FACTORY_OP(onDestroyMasterBus, MasterBusModel* model)
    ZEVO_FACTORY_OP(onCreateReturnBus, const ZEVO_GUID& id, bool isGlobal)
    ZEVO_FACTORY_OP(onDestroyReturnBus, ReturnBusModel* model)
    ZEVO_FACTORY_OP(onCreateBuiltInEffect, const ZEVO_GUID& id, int dspType)
    ZEVO_FACTORY_OP(onDestroyBuiltInEffect, BuiltInEffectModel* model)
    ZEVO_FACTORY_OP(onCreatePluginEffect, const ZEVO_GUID& id, const char* pluginName)
    ZEVO_FACTORY_OP(onDestroyPluginEffect, PluginEffectModel* model)
    ZEVO_FACTORY_OP(onCreateSendEffect, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroySendEffect, SendEffectModel* model)
    ZEVO_FACTORY_OP(onCreateSideChainEffect, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroySideChainEffect, SideChainEffectModel* model)
    ZEVO_FACTORY_OP(onCreateVCA, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyVCA, VCAModel* model)
    ZEVO_FACTORY_OP(onCreateEventInstrument, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyEventInstrument, EventInstrumentModel* model)
    ZEVO_FACTORY_OP(onCreateWaveformInstrument, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyWaveformInstrument, WaveformInstrumentModel* model)
    ZEVO_FACTORY_OP(onCreateMultiInstrument, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyMultiInstrument, MultiInstrumentModel* model)
    ZEVO_FACTORY_OP(onCreateSpawningInstrument, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroySpawningInstrument, SpawningInstrumentModel* model)
    ZEVO_FACTORY_OP(onCreateProgrammerInstrument, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyProgrammerInstrument, ProgrammerInstrumentModel* model)
    ZEVO_FACTORY_OP(onCreateEffectInstrument, const ZEVO_GUID& id, const ZEVO_GUID& effect)
    ZEVO_FACTORY_OP(onDestroyEffectInstrument, EffectInstrumentModel* model)
    ZEVO_FACTORY_OP(onCreateLooseWaveformResource, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyLooseWaveformResource, LooseWaveformResourceModel* model)
    ZEVO_FACTORY_OP(onCreateBankWaveformResource, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyBankWaveformResource, BankWaveformResourceModel* model)
    ZEVO_FACTORY_OP(onCreateEvent, const ZEVO_GUID& id, const ZEVO_GUID& snapshot)
    ZEVO_FACTORY_OP(onDestroyEvent, EventModel* model)
    ZEVO_FACTORY_OP(onCreateSnapshot, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroySnapshot, SnapshotModel* model)
    ZEVO_FACTORY_OP(onCreateTimeline, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyTimeline, TimelineModel* model)
    ZEVO_FACTORY_OP(onCreateController, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyController, ControllerModel* model)
    ZEVO_FACTORY_OP(onCreateCurve, const ZEVO_GUID& id, const ZEVO_GUID& owner)
    ZEVO_FACTORY_OP(onDestroyCurve, CurveModel* model)
    ZEVO_FACTORY_OP(onCreateParameter, const ZEVO_GUID& id, bool isGlobal, int type)
    ZEVO_FACTORY_OP(onDestroyParameter, ParameterModel* model)
    ZEVO_FACTORY_OP(onCreateParameterLayout, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyParameterLayout, ParameterLayoutModel* model)
    ZEVO_FACTORY_OP(onCreateMapping, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyMapping, MappingModel* model)
    ZEVO_FACTORY_OP(onCreateToolBank, const ZEVO_GUID& id)
    ZEVO_FACTORY_OP(onDestroyToolBank, ToolBankModel* model)
    ZEVO_FACTORY_OP(onCreateModulator, const ZEVO_GUID& id, int mode)
    ZEVO_FACTORY_OP(onDestroyModulator, ModulatorModel* model)
};

#undef ZEVO_FACTORY_OP

} // namespace Zevo
