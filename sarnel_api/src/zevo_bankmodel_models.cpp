// Entering a loaded bank's models into the shared factories, and giving them back at unload.
#include "zevo_bankmodel.h"

#include "zevo_factory.h"
#include "zevo_manager_models.h"
#include "zevo_resourcemodel.h"

namespace Zevo {

namespace {

// Events come last: their timelines, instruments and parameters must be live when events are entered.
const ModelType CREATE_ORDER[] = {
    ModelType_InputBus,           ModelType_GroupBus,           ModelType_ReturnBus,
    ModelType_MasterBus,          ModelType_BuiltInEffect,      ModelType_PluginEffect,
    ModelType_SendEffect,         ModelType_SideChainEffect,    ModelType_VCA,
    ModelType_Timeline,           ModelType_EventInstrument,    ModelType_WaveformInstrument,
    ModelType_EffectInstrument,   ModelType_LooseWaveformResource, ModelType_BankWaveformResource,
    ModelType_MultiInstrument,    ModelType_SpawningInstrument, ModelType_ProgrammerInstrument,
    ModelType_Controller,         ModelType_Modulator,          ModelType_Parameter,
    ModelType_ParameterLayout,    ModelType_Curve,              ModelType_Mapping,
    ModelType_Snapshot,           ModelType_Event,
};
const int LIST_COUNT = (int)(sizeof(CREATE_ORDER) / sizeof(CREATE_ORDER[0]));

} // namespace

ZEVO_RESULT RuntimeBankModel::createModels(DynamicArray<ModelBase*>* added)
{
    if (!ZEVO_ASSERT(mManager))
        return ZEVO_ERR_INTERNAL;
    for (int t = 0; t < LIST_COUNT; t++) {
        ModelType type = CREATE_ORDER[t];
        ModelFactory* factory = mManager->factoryFor(type);
        if (!factory) {
            ZEVO_ASSERT_FAILED("factory != 0");
            return ZEVO_ERR_INTERNAL;
        }
        DynamicArray<ModelBase*>& list = mModels[type];
        for (int i = 0; i < list.count(); i++) {
            ModelBase* model = list[i];
            ModelBase* live = nullptr;
            ZEVO_RESULT result = factory->addModel(model, &live);
            if (live) {
                // The live model's count was raised for this bank: list it so that unloading gives it
                // back, even when folding the copy into it failed.
                destroyModel(model);
                list[i] = live;
            }
            ZEVO_CHECK_RESULT(result);
            if (!live && added)
                ZEVO_CHECK_RESULT(added->add(model));
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT RuntimeBankModel::releaseModels()
{
    if (!ZEVO_ASSERT(mManager))
        return ZEVO_ERR_INTERNAL;
    // Every model is given back even when one step fails (the first failure is returned): the bank goes with
    // its unload, and a model it still held would outlive it unlisted.
    ZEVO_RESULT result = ZEVO_OK;
    for (int t = -1; t < LIST_COUNT - 1; t++) {
        ModelType type = t < 0 ? ModelType_Event : CREATE_ORDER[t];
        DynamicArray<ModelBase*>& list = mModels[type];
        ModelFactory* factory = mManager->factoryFor(type);
        if (list.count() && !factory) {
            ZEVO_ASSERT_FAILED("factory != 0");
            result = result != ZEVO_OK ? result : ZEVO_ERR_INTERNAL;
            continue;
        }
        for (int i = 0; i < list.count(); i++) {
            ZEVO_RESULT step = ZEVO_OK;
            if (type == ModelType_BankWaveformResource)
                step = ZEVO_TRACE(static_cast<BankWaveformResourceModel*>(list[i])->removeBank(this));
            const ZEVO_RESULT released = ZEVO_TRACE(factory->release(list[i], nullptr));
            step = step != ZEVO_OK ? step : released;
            result = result != ZEVO_OK ? result : step;
        }
        list.clear();
    }
    return result;
}

} // namespace Zevo
