// A bus instance's effect chain: the model's pre-fader effects in front of the fader and its post-fader
// effects behind it, each an effect instance whose unit sits in the bus's channel group.
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_held.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playbacksystem.h"

namespace Zevo {

namespace {

/// Creates the effect `id` for `bus`, appends it to `chain` and adds its unit at `position` in the group.
ZEVO_RESULT addEffect(BusInstance* bus, const ZEVO_GUID& id, DynamicArray<EffectInstance*>* chain, int position)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    EffectInstanceFactory* factory = bus->mPlayback->effectFactory();
    EffectInstance* effect = nullptr;
    ZEVO_CHECK_RESULT(factory->create(id, bus->mIndex, bus->mParentEvent, bus, &effect));
    ZEVO_RESULT result = chain->add(effect);
    if (result != ZEVO_OK) {
        factory->destroy(effect);
        return ZEVO_TRACE(result);
    }
    ZEVO_CHECK_RESULT(bus->mChannelGroup->addDSP(position, effect->mDSP));
    return ZEVO_TRACE(effect->fireCreatedCallback());
}

ZEVO_RESULT faderPosition(ChannelGroup* group, int* position)
{
    DSP* fader = nullptr;
    ZEVO_CHECK_RESULT(group->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    return ZEVO_TRACE(group->getDSPIndex(fader, position));
}

/// The built-in pan effect's float parameter `index` as the model stores it.
ZEVO_RESULT modelPanValue(EffectInstance* effect, int index, float* value)
{
    BuiltInEffectModel* model = static_cast<BuiltInEffectModel*>(effect->effectModel());
    EffectParameterValue* parameter = index < model->parameterCount() ? model->parameter(index) : nullptr;
    if (!parameter || parameter->type() != ZEVO_DSP_PARAMETER_TYPE_FLOAT) {
        ZEVO_ASSERT_FAILED("param && param->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT");
        return ZEVO_ERR_INTERNAL;
    }
    *value = static_cast<EffectParameterFloat*>(parameter)->mValue;
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT BusInstance::buildEffects()
{
    const int pre = mModel->mPreFaderEffects.count();
    const int post = mModel->mPostFaderEffects.count();
    if (pre == 0 && post == 0)
        return ZEVO_OK;
    // The engine mixes from the highest position towards 0: pre-fader effects go just above the fader in
    // model order, post-fader ones at the fader's place, which pushes it up.
    int fader = 0;
    ZEVO_CHECK_RESULT(faderPosition(mChannelGroup, &fader));
    ZEVO_CHECK_RESULT(mPreFaderEffects.reserve(pre));
    for (int i = 0; i < pre; i++)
        ZEVO_CHECK_RESULT(addEffect(this, mModel->mPreFaderEffects[i], &mPreFaderEffects, fader + 1));
    ZEVO_CHECK_RESULT(mPostFaderEffects.reserve(post));
    for (int i = 0; i < post; i++)
        ZEVO_CHECK_RESULT(addEffect(this, mModel->mPostFaderEffects[i], &mPostFaderEffects, fader));
    return ZEVO_OK;
}

void BusInstance::destroyEffects()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    DynamicArray<EffectInstance*>* chains[2] = { &mPreFaderEffects, &mPostFaderEffects };
    for (DynamicArray<EffectInstance*>* chain : chains) {
        for (int i = 0; i < chain->count(); i++) {
            EffectInstance* effect = (*chain)[i];
            if (effect->fireDestroyedCallback() != ZEVO_OK)
                ZEVO_ASSERT_FAILED("effect->fireDestroyedCallback() == ZEVO_OK");
            if (mChannelGroup && effect->mDSP)
                mChannelGroup->removeDSP(effect->mDSP);
            if (mPlayback->effectFactory()->destroy(effect) != ZEVO_OK)
                ZEVO_ASSERT_FAILED("mPlayback->effectFactory()->destroy(effect) == ZEVO_OK");
        }
        chain->clear();
    }
}

ZEVO_RESULT BusInstance::insertEffect(bool postFader, int index, const ZEVO_GUID& id)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    DynamicArray<EffectInstance*>& chain = postFader ? mPostFaderEffects : mPreFaderEffects;
    if (!mChannelGroup || index < 0 || !(index == 0 || index <= chain.count())) {
        ZEVO_ASSERT_FAILED("(index >= 0) && (index == 0 || index <= mEffects.count())");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(applyMetering(false));
    EffectInstanceFactory* factory = mPlayback->effectFactory();
    EffectInstance* effect = nullptr;
    ZEVO_CHECK_RESULT(factory->create(id, mIndex, mParentEvent, this, &effect));
    ZEVO_RESULT result = chain.insert(index, effect);
    if (result != ZEVO_OK) {
        factory->destroy(effect);
        return ZEVO_TRACE(result);
    }
    // Pre-fader units sit above the fader, the first highest; post-fader ones below it, the first nearest.
    int fader = 0;
    ZEVO_CHECK_RESULT(faderPosition(mChannelGroup, &fader));
    const int position = postFader ? fader - index : chain.count() + fader - index;
    ZEVO_CHECK_RESULT(mChannelGroup->addDSP(position, effect->mDSP));
    ZEVO_CHECK_RESULT(effect->setOwnerMuted(isMuted()));
    ZEVO_CHECK_RESULT(updateFormatAndMetering());
    return ZEVO_TRACE(effect->fireCreatedCallback());
}

ZEVO_RESULT BusInstance::removeEffect(bool postFader, int index, const ZEVO_GUID& id)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    DynamicArray<EffectInstance*>& chain = postFader ? mPostFaderEffects : mPreFaderEffects;
    if (index < 0 || index >= chain.count()) {
        ZEVO_ASSERT_FAILED("(index >= 0) && (index < mEffects.count())");
        return ZEVO_ERR_INTERNAL;
    }
    EffectInstance* effect = chain[index];
    if (!(effect->effectModel()->id() == id)) {
        ZEVO_ASSERT_FAILED("effectInstance->model()->id() == effectID");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(effect->fireDestroyedCallback());
    ZEVO_CHECK_RESULT(applyMetering(false));
    if (mChannelGroup && effect->mDSP)
        ZEVO_CHECK_RESULT(mChannelGroup->removeDSP(effect->mDSP));
    ZEVO_CHECK_RESULT(mPlayback->effectFactory()->destroy(effect));
    ZEVO_CHECK_RESULT(chain.erase(index));
    return ZEVO_TRACE(updateFormatAndMetering());
}

ZEVO_RESULT BusInstance::onAddPreFaderEffect(BusModel*, int index, const ZEVO_GUID& effect)
{
    return ZEVO_TRACE(insertEffect(false, index, effect));
}

ZEVO_RESULT BusInstance::onRemovePreFaderEffect(BusModel*, int index, const ZEVO_GUID& effect)
{
    return ZEVO_TRACE(removeEffect(false, index, effect));
}

ZEVO_RESULT BusInstance::onAddPostFaderEffect(BusModel*, int index, const ZEVO_GUID& effect)
{
    return ZEVO_TRACE(insertEffect(true, index, effect));
}

ZEVO_RESULT BusInstance::onRemovePostFaderEffect(BusModel*, int index, const ZEVO_GUID& effect)
{
    return ZEVO_TRACE(removeEffect(true, index, effect));
}

ZEVO_RESULT BusInstance::setParentEvent(EventInstance* event)
{
    mParentEvent = event;
    for (int i = 0; i < mPreFaderEffects.count(); i++)
        ZEVO_CHECK_RESULT(mPreFaderEffects[i]->setParentEvent(event));
    for (int i = 0; i < mPostFaderEffects.count(); i++)
        ZEVO_CHECK_RESULT(mPostFaderEffects[i]->setParentEvent(event));
    for (int i = 0; i < mInputs.count(); i++)
        ZEVO_CHECK_RESULT(mInputs[i]->setParentEvent(event));
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::fireEffectCallbacks(bool created)
{
    DynamicArray<EffectInstance*>* chains[2] = { &mPreFaderEffects, &mPostFaderEffects };
    for (DynamicArray<EffectInstance*>* chain : chains)
        for (int i = 0; i < chain->count(); i++)
            ZEVO_CHECK_RESULT(created ? (*chain)[i]->fireCreatedCallback() : (*chain)[i]->fireDestroyedCallback());
    for (int i = 0; i < mInputs.count(); i++)
        ZEVO_CHECK_RESULT(mInputs[i]->fireEffectCallbacks(created));
    return ZEVO_OK;
}

void BusInstance::detachEffectsFromEvent()
{
    if (fireEffectCallbacks(false) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("fireEffectCallbacks(false) == ZEVO_OK");
    if (setParentEvent(nullptr) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("setParentEvent(nullptr) == ZEVO_OK");
}

ZEVO_RESULT BusInstance::setPannerDistance(int parameterIndex, float value)
{
    DynamicArray<EffectInstance*>* chains[2] = { &mPreFaderEffects, &mPostFaderEffects };
    for (DynamicArray<EffectInstance*>* chain : chains) {
        for (int i = 0; i < chain->count(); i++) {
            EffectInstance* effect = (*chain)[i];
            EffectModel* model = effect->effectModel();
            if (model->type() != ModelType_BuiltInEffect ||
                static_cast<BuiltInEffectModel*>(model)->mDSPType != ZEVO_DSP_TYPE_PAN)
                continue;
            float v = value;
            if (v < 0.0f)
                ZEVO_CHECK_RESULT(modelPanValue(effect, parameterIndex, &v));
            // A unit that refuses the distance keeps its own.
            effect->mDSP->setParameterFloat(parameterIndex, v);
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
