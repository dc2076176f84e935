// The factory of each model type (included by zevo_factory.h).
#pragma once

#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

namespace Zevo {

class InputBusFactory : public PlainFactory<InputBusModel>
{
public:
    explicit InputBusFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

/// Group and return buses: a global bus's last release runs under the command-queue lock.
template <typename T> class GlobalBusFactory : public TypedFactory<T>
{
public:
    typedef ZEVO_RESULT (FactoryObserver::*CreateMethod)(const ZEVO_GUID&, bool);
    GlobalBusFactory(ManagerModels* models, Repository<T>* repository, typename TypedFactory<T>::DestroyMethod destroy,
                     CreateMethod create)
        : TypedFactory<T>(models, repository, destroy), mCreateMethod(create)
    {
    }
    ZEVO_RESULT create(const ZEVO_GUID& id, bool isGlobal, T** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;

protected:
    ZEVO_RESULT prepareFinalRelease(T* obj, CommandQueueLock* lock) override;

private:
    CreateMethod mCreateMethod;
};

class GroupBusFactory : public GlobalBusFactory<GroupBusModel>
{
public:
    explicit GroupBusFactory(ManagerModels* models);
};

class ReturnBusFactory : public GlobalBusFactory<ReturnBusModel>
{
public:
    explicit ReturnBusFactory(ManagerModels* models);
};

/// At most one global master bus exists; it is the runtime's global master bus.
class MasterBusFactory : public GlobalBusFactory<MasterBusModel>
{
public:
    explicit MasterBusFactory(ManagerModels* models);
    ZEVO_RESULT create(const ZEVO_GUID& id, bool isGlobal, MasterBusModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
    int32_t globalCount() const { return mGlobalCount; }

protected:
    ZEVO_RESULT prepareFinalRelease(MasterBusModel* obj, CommandQueueLock* lock) override;

private:
    int32_t mGlobalCount = 0;
};

class BuiltInEffectFactory : public TypedFactory<BuiltInEffectModel>
{
public:
    BuiltInEffectFactory(ManagerModels* models, System* system);
    /// The effect is bound to the engine's description of `dspType` before it is registered.
    ZEVO_RESULT create(const ZEVO_GUID& id, uint32_t dspType, BuiltInEffectModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;

private:
    System* mSystem;
};

class PluginEffectFactory : public TypedFactory<PluginEffectModel>
{
public:
    PluginEffectFactory(ManagerModels* models, System* system);
    ZEVO_RESULT create(const ZEVO_GUID& id, const char* pluginName, PluginEffectModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;

private:
    System* mSystem;
};

class SendEffectFactory : public PlainFactory<SendEffectModel>
{
public:
    explicit SendEffectFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class SideChainEffectFactory : public PlainFactory<SideChainEffectModel>
{
public:
    explicit SideChainEffectFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class VCAFactory : public PlainFactory<VCAModel>
{
public:
    explicit VCAFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;

protected:
    ZEVO_RESULT prepareFinalRelease(VCAModel* obj, CommandQueueLock* lock) override;
};

/// Instruments created from the id alone, wired through the instrument wiring of their layer.
template <typename T> class InstrumentFactory : public PlainFactory<T>
{
public:
    using PlainFactory<T>::PlainFactory;
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class EventInstrumentFactory : public InstrumentFactory<EventInstrumentModel>
{
public:
    explicit EventInstrumentFactory(ManagerModels* models);
};
class WaveformInstrumentFactory : public InstrumentFactory<WaveformInstrumentModel>
{
public:
    explicit WaveformInstrumentFactory(ManagerModels* models);
};
class MultiInstrumentFactory : public InstrumentFactory<MultiInstrumentModel>
{
public:
    explicit MultiInstrumentFactory(ManagerModels* models);
};
class SpawningInstrumentFactory : public InstrumentFactory<SpawningInstrumentModel>
{
public:
    explicit SpawningInstrumentFactory(ManagerModels* models);
};
class ProgrammerInstrumentFactory : public InstrumentFactory<ProgrammerInstrumentModel>
{
public:
    explicit ProgrammerInstrumentFactory(ManagerModels* models);
};

class EffectInstrumentFactory : public TypedFactory<EffectInstrumentModel>
{
public:
    explicit EffectInstrumentFactory(ManagerModels* models);
    ZEVO_RESULT create(const ZEVO_GUID& id, const ZEVO_GUID& effect, EffectInstrumentModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

/// Resources: the last release detaches the loaded instance first.
template <typename T> class ResourceFactory : public TypedFactory<T>
{
public:
    using TypedFactory<T>::TypedFactory;

protected:
    ZEVO_RESULT prepareFinalRelease(T* obj, CommandQueueLock* lock) override;
};

class LooseWaveformResourceFactory : public ResourceFactory<LooseWaveformResourceModel>
{
public:
    explicit LooseWaveformResourceFactory(ManagerModels* models);
    ZEVO_RESULT create(const ZEVO_GUID& id, LooseWaveformResourceModel** out);
};

/// Only banks bring these; a copy from a further bank adds its source to the registered resource.
class BankWaveformResourceFactory : public ResourceFactory<BankWaveformResourceModel>
{
public:
    explicit BankWaveformResourceFactory(ManagerModels* models);
    ZEVO_RESULT onModelShared(ModelBase* model, ModelBase* registered) override;
};

class EventFactory : public TypedFactory<EventModel>
{
public:
    explicit EventFactory(ManagerModels* models);
    ZEVO_RESULT create(const ZEVO_GUID& id, const ZEVO_GUID& snapshot, EventModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
    /// Releases the event, then its timeline and master track once each (the handles' and live update's road).
    ZEVO_RESULT releaseCascading(EventModel* event, bool* destroyed);

protected:
    ZEVO_RESULT prepareFinalRelease(EventModel* obj, CommandQueueLock* lock) override;
    ZEVO_RESULT notifyDestroying(EventModel* obj) override;
};

class SnapshotFactory : public PlainFactory<SnapshotModel>
{
public:
    explicit SnapshotFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class TimelineFactory : public PlainFactory<TimelineModel>
{
public:
    explicit TimelineFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class ControllerFactory : public PlainFactory<ControllerModel>
{
public:
    explicit ControllerFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class CurveFactory : public TypedFactory<CurveModel>
{
public:
    explicit CurveFactory(ManagerModels* models);
    ZEVO_RESULT create(const ZEVO_GUID& id, const ZEVO_GUID& owner, CurveModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class ParameterFactory : public TypedFactory<ParameterModel>
{
public:
    explicit ParameterFactory(ManagerModels* models);
    ZEVO_RESULT create(const ZEVO_GUID& id, bool isGlobal, uint32_t type, ParameterModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class ParameterLayoutFactory : public PlainFactory<ParameterLayoutModel>
{
public:
    explicit ParameterLayoutFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class MappingFactory : public PlainFactory<MappingModel>
{
public:
    explicit MappingFactory(ManagerModels* models);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

class ModulatorFactory : public TypedFactory<ModulatorModel>
{
public:
    explicit ModulatorFactory(ManagerModels* models);
    /// The class follows the mode (0 ADSR, 1 random, 2 envelope); another mode gives 38 after "model".
    ZEVO_RESULT create(const ZEVO_GUID& id, uint32_t mode, ModulatorModel** out);
    ZEVO_RESULT onModelAdded(ModelBase* model) override;
};

/// Tool banks are not counted: created once, destroyed at once by release.
class ToolBankFactory
{
public:
    explicit ToolBankFactory(ManagerModels* models);
    virtual ~ToolBankFactory();
    virtual ZEVO_RESULT create(const ZEVO_GUID& id, ToolBankModel** out);
    virtual ZEVO_RESULT release(ToolBankModel* obj);

    Observable<FactoryObserver> mObservers;

private:
    ManagerModels* mModels;
};

/// Loaded banks: created empty, registered when loading has finished, destroyed at unload.
class BankModelFactory
{
public:
    explicit BankModelFactory(ManagerModels* models) : mModels(models) { }
    virtual ~BankModelFactory() = default;
    virtual ZEVO_RESULT create(RuntimeBankModel** obj);
    ZEVO_RESULT add(RuntimeBankModel* obj);
    virtual ZEVO_RESULT release(RuntimeBankModel* obj);
    ManagerModels* models() const { return mModels; }

private:
    ManagerModels* mModels;
};

} // namespace Zevo
