#include "zevo_effect.h"

#include "zevo.h"
#include "zevo_dsp.h"

#include <string.h>

namespace Zevo {

EffectModel::~EffectModel()
{
    mSideChainInputs.clear();
    mEffectObservers.detachAll();
    mLinks.removeNode();
}

ZEVO_RESULT EffectParameterFloat::setValue(float value)
{
    float lo = mDescription ? mDescription->floatdesc.min : 0.0f;
    float hi = mDescription ? mDescription->floatdesc.max : 0.0f;
    mValue = value < lo ? lo : (value > hi ? hi : value);
    return ZEVO_OK;
}

ZEVO_RESULT EffectParameterInt::setValue(int value)
{
    int lo = mDescription ? mDescription->intdesc.min : 0;
    int hi = mDescription ? mDescription->intdesc.max : 0;
    mValue = value < lo ? lo : (value > hi ? hi : value);
    return ZEVO_OK;
}

ZEVO_RESULT EffectParameterData::setValue(const void* data, int length)
{
    if (length <= 0 || !data) {
        mValue.clear();
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(mValue.resize(length));
    memcpy(mValue.data(), data, (size_t)length);
    return ZEVO_OK;
}

ParameterizedEffect::~ParameterizedEffect()
{
    for (int i = 0; i < mParameters.count(); i++)
        destroyParameter(i);
    mParameters.clear();
    mParameterizedEffectObservers.detachAll();
}

template <typename R> ZEVO_RESULT ParameterizedEffect::createParameter(int index, R** out)
{
    void* memory = ZEVO_Memory_Alloc(sizeof(R));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    R* record = new (memory) R();
    mParameters[index] = record;
    if (out)
        *out = record;
    return ZEVO_OK;
}

ZEVO_RESULT ParameterizedEffect::createFloatParameter(int index, EffectParameterFloat** out)
{
    return createParameter(index, out);
}
ZEVO_RESULT ParameterizedEffect::createIntParameter(int index, EffectParameterInt** out)
{
    return createParameter(index, out);
}
ZEVO_RESULT ParameterizedEffect::createBoolParameter(int index, EffectParameterBool** out)
{
    return createParameter(index, out);
}
ZEVO_RESULT ParameterizedEffect::createDataParameter(int index, EffectParameterData** out)
{
    return createParameter(index, out);
}

ZEVO_RESULT ParameterizedEffect::destroyParameter(int index)
{
    EffectParameterValue* record = mParameters[index];
    if (!record)
        return ZEVO_OK;
    record->~EffectParameterValue();
    ZEVO_Memory_Free(record);
    mParameters[index] = nullptr;
    ZEVO_CHECK_RESULT(removeProperty(PropertyIndex::FirstGenericIndex + (uint32_t)index));
    return ZEVO_OK;
}

EffectParameterValue* ParameterizedEffect::floatParameter(uint32_t index, ZEVO_RESULT* result)
{
    *result = ZEVO_ERR_INTERNAL;
    if (!ZEVO_ASSERT(index >= PropertyIndex::FirstGenericIndex))
        return nullptr;
    uint32_t parameterIndex = index - PropertyIndex::FirstGenericIndex;
    if (!ZEVO_ASSERT(parameterIndex < static_cast<unsigned int>(mParameters.count())))
        return nullptr;
    EffectParameterValue* parameter = mParameters[(int)parameterIndex];
    if (!ZEVO_ASSERT(parameter && parameter->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT))
        return nullptr;
    *result = ZEVO_OK;
    return parameter;
}

ZEVO_RESULT ParameterizedEffect::getDefaultValue(uint32_t index, float* value)
{
    ZEVO_RESULT result;
    EffectParameterValue* parameter = floatParameter(index, &result);
    if (parameter)
        *value = static_cast<EffectParameterFloat*>(parameter)->mValue;
    return result;
}

ZEVO_RESULT ParameterizedEffect::setDefaultValue(uint32_t index, float value)
{
    ZEVO_RESULT result;
    EffectParameterValue* parameter = floatParameter(index, &result);
    if (parameter)
        static_cast<EffectParameterFloat*>(parameter)->setValue(value);
    return result;
}

ZEVO_RESULT ParameterizedEffect::bindParameters(ZEVO_DSP_PARAMETER_DESC* const* descriptions, int count)
{
    int stored = mParameters.count();
    if (stored < count) {
        ZEVO_CHECK_RESULT(mParameters.resize(count));
        for (int i = stored; i < count; i++) {
            const ZEVO_DSP_PARAMETER_DESC* d = descriptions[i];
            ZEVO_RESULT result = ZEVO_OK;
            switch (d->type) {
            case ZEVO_DSP_PARAMETER_TYPE_FLOAT: {
                EffectParameterFloat* r = nullptr;
                result = createFloatParameter(i, &r);
                if (r)
                    r->mValue = d->floatdesc.defaultval;
                break;
            }
            case ZEVO_DSP_PARAMETER_TYPE_INT: {
                EffectParameterInt* r = nullptr;
                result = createIntParameter(i, &r);
                if (r)
                    r->mValue = d->intdesc.defaultval;
                break;
            }
            case ZEVO_DSP_PARAMETER_TYPE_BOOL: {
                EffectParameterBool* r = nullptr;
                result = createBoolParameter(i, &r);
                if (r)
                    r->mValue = d->booldesc.defaultval != 0 ? 1 : 0;
                break;
            }
            case ZEVO_DSP_PARAMETER_TYPE_DATA:
                result = createDataParameter(i, nullptr);
                break;
            default:
                ZEVO_ASSERT_FAILED("false");
                return ZEVO_ERR_INTERNAL;
            }
            ZEVO_CHECK_RESULT(result);
        }
    }
    for (int i = 0; i < count; i++) {
        EffectParameterValue* record = mParameters[i];
        if (!record || record->type() != (uint32_t)descriptions[i]->type)
            return ZEVO_ERR_PLUGIN;
        record->mDescription = descriptions[i];
    }
    mBoundParameterCount = (uint32_t)count;
    return ZEVO_OK;
}

ZEVO_RESULT ParameterizedEffect::applyParameters(DSP* dsp)
{
    for (int i = 0; i < mParameters.count(); i++) {
        EffectParameterValue* param = mParameters[i];
        if (!ZEVO_ASSERT(param))
            return ZEVO_ERR_INTERNAL;
        ZEVO_RESULT result;
        switch (param->type()) {
        case ZEVO_DSP_PARAMETER_TYPE_FLOAT:
            result = dsp->setParameterFloat(i, static_cast<EffectParameterFloat*>(param)->mValue);
            break;
        case ZEVO_DSP_PARAMETER_TYPE_INT:
            result = dsp->setParameterInt(i, static_cast<EffectParameterInt*>(param)->mValue);
            break;
        case ZEVO_DSP_PARAMETER_TYPE_BOOL:
            result = dsp->setParameterBool(i, static_cast<EffectParameterBool*>(param)->mValue != 0);
            break;
        case ZEVO_DSP_PARAMETER_TYPE_DATA: {
            EffectParameterData* data = static_cast<EffectParameterData*>(param);
            int length = data->mValue.count();
            result = dsp->setParameterData(i, length ? data->mValue.data() : nullptr, (unsigned int)length);
            break;
        }
        default:
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        if (result != ZEVO_OK && result != ZEVO_ERR_UNSUPPORTED) {
            traceResult(result, ZEVO_SRC, __LINE__);
            return result;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT BuiltInEffectModel::init(System* system)
{
    if (!ZEVO_ASSERT(system))
        return ZEVO_ERR_INVALID_PARAM;
    DSP* dsp = nullptr;
    ZEVO_CHECK_RESULT(system->createDSPByType((int)mDSPType, &dsp));
    int count = 0;
    ZEVO_RESULT result = dsp->getNumParameters(&count);
    ZEVO_DSP_PARAMETER_DESC* stackDescriptions[64];
    ZEVO_DSP_PARAMETER_DESC** descriptions = stackDescriptions;
    DynamicArray<ZEVO_DSP_PARAMETER_DESC*> heapDescriptions;
    if (result == ZEVO_OK && count > 64) {
        result = heapDescriptions.resize(count);
        descriptions = heapDescriptions.data();
    }
    for (int i = 0; result == ZEVO_OK && i < count; i++)
        result = dsp->getParameterInfo(i, &descriptions[i]);
    if (result == ZEVO_OK) {
        result = bindParameters(descriptions, count);
        if (result == ZEVO_ERR_PLUGIN) {
            char name[128] = {};
            dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr);
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "BuiltInEffectModel::init",
                     "DSP type '%s' (dsp index %d) has mismatched parameters to those in the bank\n", name,
                     (int)mDSPType);
        }
    }
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    dsp->release();
    return result;
}

PluginEffectModel::PluginEffectModel(const ZEVO_GUID& id, const char* pluginIdentifier)
    : ParameterizedEffect(ModelType_PluginEffect), mID(id)
{
    if (ZEVO_ASSERT(pluginIdentifier))
        mPluginIdentifier.assign(pluginIdentifier);
}

PluginEffectModel::~PluginEffectModel()
{
    mPluginIdentifier.clear();
    mName.clear();
    mPluginEffectObservers.detachAll();
}

ZEVO_RESULT PluginEffectModel::init(System* system)
{
    ZEVO_RESULT result = getDSPPluginHandle(system, pluginIdentifier(), &mPluginHandle);
    if (result == ZEVO_ERR_PLUGIN_UNAVAILABLE) {
        mPluginHandle = 0;
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PluginEffectModel::init", "Missing DSP plugin '%s'\n",
                 pluginIdentifier());
        return result;
    }
    ZEVO_CHECK_RESULT(result);
    const ZEVO_DSP_DESCRIPTION* description = nullptr;
    ZEVO_CHECK_RESULT(system->getDSPInfoByPlugin(mPluginHandle, &description));
    result = bindParameters(description->paramdesc, description->numparameters);
    // Parameters the bank sets that the plug-in does not have cannot reach it: as mismatched as a wrong type.
    if (result == ZEVO_OK && mParameters.count() > description->numparameters)
        result = ZEVO_ERR_PLUGIN;
    if (result == ZEVO_ERR_PLUGIN) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PluginEffectModel::init",
                 "DSP plugin '%s' has mismatched parameters to those in the bank\n", pluginIdentifier());
        // Left to a bank that tolerates missing plug-ins, the effect is a stub: it passes the signal on.
        mPluginHandle = 0;
        return result;
    }
    ZEVO_CHECK_RESULT(result);
    return ZEVO_OK;
}

ZEVO_RESULT getDSPPluginHandle(System* system, const char* name, unsigned int* handle_out)
{
    if (!ZEVO_ASSERT(system != 0) || !ZEVO_ASSERT(name != 0) || !ZEVO_ASSERT(handle_out != 0))
        return ZEVO_ERR_INTERNAL;
    int count = 0;
    ZEVO_CHECK_RESULT(system->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &count));
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        const ZEVO_DSP_DESCRIPTION* description = nullptr;
        ZEVO_CHECK_RESULT(system->getPluginHandle(ZEVO_PLUGINTYPE_DSP, i, &handle));
        ZEVO_CHECK_RESULT(system->getDSPInfoByPlugin(handle, &description));
        if (strncmp(description->name, name, 32) == 0) {
            *handle_out = handle;
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_PLUGIN_UNAVAILABLE;
}

SideChainEffectModel::~SideChainEffectModel()
{
    mTargetEffects.clear();
    mTargetModulators.clear();
    mSideChainEffectObservers.detachAll();
}

ZEVO_RESULT SendEffectModel::getDefaultValue(uint32_t index, float* value)
{
    if (!ZEVO_ASSERT(index == PropertyIndex::Volume))
        return ZEVO_ERR_INVALID_PARAM;
    *value = mLevel;
    return ZEVO_OK;
}

ZEVO_RESULT SendEffectModel::setDefaultValue(uint32_t index, float value)
{
    if (!ZEVO_ASSERT(index == PropertyIndex::Volume))
        return ZEVO_ERR_INVALID_PARAM;
    mLevel = value;
    return ZEVO_OK;
}

} // namespace Zevo
