/*
 * Holds the default property values, the teardown and the effect chain lookups of the mixer
 * models. A bus keeps its effects as two lists of ids, and chain positions count through the
 * pre-fader list first, then the post-fader list. The recorded panner position is a snapshot of
 * those lists, so it has to be updated again after either one changes.
 */
#include "zevo_busmodel.h"

#include "zevo_effect.h"
#include "zevo_objectlookup.h"

namespace Zevo {

/// Engine DSP type of the 3D object panner.
static const uint32_t OBJECT_PANNER_DSP_TYPE = 35;

MixerStrip::~MixerStrip()
{
    mVCAList.clear();
    mMixerStripObservers.detachAll();
}

// An index other than volume or pitch is refused and leaves `*value` untouched.
ZEVO_RESULT MixerStrip::getDefaultValue(uint32_t index, float* value)
{
    if (index == PropertyIndex::Volume)
        *value = mVolume;
    else if (index == PropertyIndex::Pitch)
        *value = mPitch;
    else
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

ZEVO_RESULT MixerStrip::setDefaultValue(uint32_t index, float value)
{
    if (index == PropertyIndex::Volume)
        mVolume = value;
    else if (index == PropertyIndex::Pitch)
        mPitch = value;
    else
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

Routable::~Routable() { mRoutableObservers.detachAll(); }

BusModel::BusModel(ModelType type, bool isGlobal)
    : MixerStrip(type), mGlobalShadowInstance(nullptr), mGameVolume(1.0f), mGamePaused(0), mGameMute(0),
      mInputChannelLayout(0), mMute(0), mIsGlobal(isGlobal ? 1 : 0), mObjectPannerPosition(-1),
      mMaximumPolyphony(POLYPHONY_UNLIMITED), mPolyphonyLimitBehavior(0)
{
}

BusModel::~BusModel()
{
    // Released while the bus is still whole, since the base destructors run after this body. A
    // destructor cannot return the result, so a failure is only asserted.
    if (mGlobalShadowInstance) {
        ZEVO_RESULT result = releaseGlobalShadowInstance(mGlobalShadowInstance);
        ZEVO_ASSERT(result == ZEVO_OK);
        mGlobalShadowInstance = nullptr;
    }
    mPreFaderEffects.clear();
    mPostFaderEffects.clear();
    mBusObservers.detachAll();
    mRoutableObservers.detachAll();
}

static bool isObjectPanner(ObjectLookup* lookup, const ZEVO_GUID& id)
{
    EffectModel* effect = lookup->get<EffectModel>(id);
    // An id that resolves to nothing counts as no panner. The type test must come before the cast
    // below, which is valid for built-in effects only.
    if (!effect || effect->type() != ModelType_BuiltInEffect)
        return false;
    return static_cast<BuiltInEffectModel*>(effect)->mDSPType == OBJECT_PANNER_DSP_TYPE;
}

ZEVO_RESULT BusModel::updateEffectPosition(ObjectLookup* lookup)
{
    int position = -1;
    for (int i = 0; i < mPreFaderEffects.count(); i++) {
        if (isObjectPanner(lookup, mPreFaderEffects[i])) {
            position = i;
            break;
        }
    }
    // Runs even after a pre-fader match, so a post-fader panner takes precedence. With 3 pre-fader
    // effects, a panner at post-fader index 1 gives position 1 + 3 = 4.
    for (int j = 0; j < mPostFaderEffects.count(); j++) {
        if (isObjectPanner(lookup, mPostFaderEffects[j])) {
            position = j + mPreFaderEffects.count();
            break;
        }
    }
    mObjectPannerPosition = position;
    return ZEVO_OK;
}

// Bounds check shared by both lists; on a bad index `*id` keeps its old value.
static ZEVO_RESULT effectAt(const DynamicArray<ZEVO_GUID>& list, int index, ZEVO_GUID* id)
{
    if (index < 0 || index >= list.count()) {
        ZEVO_ASSERT_FAILED("it.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *id = list[index];
    return ZEVO_OK;
}

ZEVO_RESULT BusModel::preFaderEffect(int index, ZEVO_GUID* id) const { return effectAt(mPreFaderEffects, index, id); }
ZEVO_RESULT BusModel::postFaderEffect(int index, ZEVO_GUID* id) const { return effectAt(mPostFaderEffects, index, id); }

} // namespace Zevo
