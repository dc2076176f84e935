// Setters of the mixer and effects through handles: each resolves its model, writes the field and tells the
// model's observers; the marked ones do nothing when the value is unchanged.
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"

namespace Zevo {

namespace {

/// Equal for the setters that skip an unchanged value: an unordered compare, so a NaN counts as equal.
bool sameFloat(float a, float b) { return !(a < b) && !(a > b); }

} // namespace

// The stored flag is a number, so it is turned into a bool before the comparison. Setting the
// present state again returns ZEVO_OK without telling the observers.
ZEVO_RESULT BusHandle::setMute(bool mute)
{
    BusModel* bus = mixinModel();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    if ((bus->mMute != 0) == mute)
        return ZEVO_OK;
    bus->mMute = mute ? 1 : 0;
    ZEVO_CHECK_RESULT(bus->mBusObservers.notify(Functor::call(&BusModelObserver::onSetMute)(bus, mute)));
    return ZEVO_OK;
}

// Has no test for an unchanged value, so the observers are told even when the same layout is set
// again.
ZEVO_RESULT BusHandle::setInputChannelLayout(int layout)
{
    BusModel* bus = mixinModel();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    // The field is unsigned while the observers get the original int. A layout of -1 would be
    // stored as 4294967295 but announced as -1.
    bus->mInputChannelLayout = (uint32_t)layout;
    ZEVO_CHECK_RESULT(bus->mBusObservers.notify(Functor::call(&BusModelObserver::onSetInputChannelLayout)(bus, layout)));
    return ZEVO_OK;
}

// Stores the count as given, with no range check, and notifies on repeated values too.
ZEVO_RESULT BusHandle::setMaximumPolyphony(int count)
{
    BusModel* bus = mixinModel();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    bus->mMaximumPolyphony = count;
    ZEVO_CHECK_RESULT(bus->mBusObservers.notify(Functor::call(&BusModelObserver::onSetMaximumPolyphony)(bus, count)));
    return ZEVO_OK;
}

ZEVO_RESULT BusHandle::setPolyphonyLimitBehavior(int behavior)
{
    BusModel* bus = mixinModel();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    bus->mPolyphonyLimitBehavior = (uint32_t)behavior;
    // Sent after the field is written, so an observer that reads the bus sees the new behavior. An
    // observer's error is returned, but the field keeps the new value.
    ZEVO_CHECK_RESULT(
        bus->mBusObservers.notify(Functor::call(&BusModelObserver::onSetPolyphonyLimitBehavior)(bus, behavior)));
    return ZEVO_OK;
}

// Stores the volume without clamping it. A change from 0.5 to 0.5 ends early with ZEVO_OK and no
// notification.
ZEVO_RESULT MixerStripHandle::setVolume(float volume)
{
    MixerStrip* strip = mixinModel();
    ZEVO_HANDLE_CHECK(strip != 0, "strip != 0", ZEVO_ERR_INVALID_HANDLE);
    // Because sameFloat treats NaN as equal to anything, a NaN argument also returns here and
    // never reaches the field.
    if (sameFloat(strip->mVolume, volume))
        return ZEVO_OK;
    strip->mVolume = volume;
    ZEVO_CHECK_RESULT(strip->mMixerStripObservers.notify(Functor::call(&MixerStripObserver::onSetVolume)(strip, volume)));
    return ZEVO_OK;
}

// Follows the same path as setVolume, including the early return for an equal or NaN value.
ZEVO_RESULT MixerStripHandle::setPitch(float pitch)
{
    MixerStrip* strip = mixinModel();
    ZEVO_HANDLE_CHECK(strip != 0, "strip != 0", ZEVO_ERR_INVALID_HANDLE);
    if (sameFloat(strip->mPitch, pitch))
        return ZEVO_OK;
    strip->mPitch = pitch;
    ZEVO_CHECK_RESULT(strip->mMixerStripObservers.notify(Functor::call(&MixerStripObserver::onSetPitch)(strip, pitch)));
    return ZEVO_OK;
}

// Speaker mode and channel mask form one setting: both fields are written before the single
// notification, so observers never see a new mode with an old mask.
ZEVO_RESULT RoutableHandle::setOutputChannelLayout(int speakerMode, unsigned int channelMask)
{
    Routable* routable = mixinModel();
    ZEVO_HANDLE_CHECK(routable != 0, "routable != 0", ZEVO_ERR_INVALID_HANDLE);
    routable->mOutputSpeakerMode = (uint32_t)speakerMode;
    routable->mOutputChannelMask = channelMask;
    // The observer takes the mask as an int, so a mask with the top bit set arrives as a negative
    // number with the same bits.
    ZEVO_CHECK_RESULT(routable->mRoutableObservers.notify(
        Functor::call(&RoutableObserver::onSetOutputChannelLayout)(routable, speakerMode, (int)channelMask)));
    return ZEVO_OK;
}

// Compares as bools like BusHandle::setMute, so any nonzero stored value counts as bypassed.
ZEVO_RESULT EffectHandle::setBypass(bool bypass)
{
    EffectModel* effect = mixinModel();
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    if ((effect->mBypass != 0) == bypass)
        return ZEVO_OK;
    effect->mBypass = bypass ? 1 : 0;
    ZEVO_CHECK_RESULT(effect->mEffectObservers.notify(Functor::call(&EffectModelObserver::onSetBypass)(effect, bypass)));
    return ZEVO_OK;
}

// Like the layout setter of the bus, notifies on every successful write, changed or not.
ZEVO_RESULT EffectHandle::setInputChannelLayout(int layout)
{
    EffectModel* effect = mixinModel();
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    effect->mInputChannelLayout = (uint32_t)layout;
    ZEVO_CHECK_RESULT(
        effect->mEffectObservers.notify(Functor::call(&EffectModelObserver::onSetInputChannelLayout)(effect, layout)));
    return ZEVO_OK;
}

// Skips equal and NaN levels through sameFloat; other levels are stored as they come, without a
// range check.
ZEVO_RESULT SendEffectHandle::setSendLevel(float level)
{
    SendEffectModel* send = model();
    ZEVO_HANDLE_CHECK(send != 0, "send != 0", ZEVO_ERR_INVALID_HANDLE);
    if (sameFloat(send->mLevel, level))
        return ZEVO_OK;
    send->mLevel = level;
    ZEVO_CHECK_RESULT(
        send->mSendEffectObservers.notify(Functor::call(&SendEffectModelObserver::onSetSendLevel)(send, level)));
    return ZEVO_OK;
}

// Does nothing when the solo state is already the requested one, so observers hear of real changes
// only.
ZEVO_RESULT SendEffectHandle::setSolo(bool solo)
{
    SendEffectModel* send = model();
    ZEVO_HANDLE_CHECK(send != 0, "send != 0", ZEVO_ERR_INVALID_HANDLE);
    if ((send->mSolo != 0) == solo)
        return ZEVO_OK;
    send->mSolo = solo ? 1 : 0;
    ZEVO_CHECK_RESULT(send->mSendEffectObservers.notify(Functor::call(&SendEffectModelObserver::onSetSolo)(send, solo)));
    return ZEVO_OK;
}

ZEVO_RESULT SideChainEffectHandle::setSolo(bool solo)
{
    SideChainEffectModel* sideChain = model();
    ZEVO_HANDLE_CHECK(sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    if ((sideChain->mSolo != 0) == solo)
        return ZEVO_OK;
    sideChain->mSolo = solo ? 1 : 0;
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onSetSolo)(sideChain, solo)));
    return ZEVO_OK;
}

// Unlike setSolo above, this has no early return: enabling an effect that is already enabled
// notifies again.
ZEVO_RESULT SideChainEffectHandle::setEnabled(bool enabled)
{
    SideChainEffectModel* sideChain = model();
    ZEVO_HANDLE_CHECK(sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    sideChain->mActive = enabled ? 1 : 0;
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onSetEnabled)(sideChain, enabled)));
    return ZEVO_OK;
}

ZEVO_RESULT PluginEffectHandle::setName(const char* name)
{
    PluginEffectModel* effect = model();
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    // A null name is refused with the same code as a dead handle, so the result alone does not
    // tell the two apart.
    ZEVO_HANDLE_CHECK(name != 0, "name != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(effect->mName.assign(name));
    // Passes the effect's own name rather than the argument, so observers get what was stored. A
    // failed assign returns before this point.
    ZEVO_CHECK_RESULT(effect->mPluginEffectObservers.notify(
        Functor::call(&PluginEffectModelObserver::onSetName)(effect, effect->name())));
    return ZEVO_OK;
}

// Effect parameters.

EffectParameterHandle ParameterizedEffectHandle::parameter(int index) const
{
    // Only the effect is checked here. The index goes into the handle untested, and a bad one is
    // refused later, when resolve uses it.
    if (!mixinModel()) {
        ZEVO_ASSERT_FAILED("effect != 0");
        return EffectParameterHandle();
    }
    return EffectParameterHandle(mixinIdOf(*this), mixinLookup(), index);
}

// An invalid handle gives 0, so a loop over the parameters simply does not run.
int ParameterizedEffectHandle::parameterCount() const
{
    ParameterizedEffect* effect = mixinModel();
    if (!ZEVO_ASSERT(effect != 0))
        return 0;
    return effect->parameterCount();
}

// Shared first step of the typed setters and of parameter(). It clears the record before any
// check, so a failure leaves it null. With 4 parameters, index 3 passes while 4 and -1 give
// ZEVO_ERR_INVALID_PARAM.
ZEVO_RESULT EffectParameterHandle::resolve(ParameterizedEffect** effect, EffectParameterValue** record)
{
    *record = nullptr;
    *effect = model();
    ZEVO_HANDLE_CHECK(*effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    // An index beyond the parameters is refused before the array is touched.
    ZEVO_HANDLE_CHECK(mIndex >= 0 && mIndex < (*effect)->parameterCount(), "index < parameterCount()", ZEVO_ERR_INVALID_PARAM);
    *record = (*effect)->parameter(mIndex);
    // The index was in range, so a null record is reported as an internal error and not as a wrong
    // parameter.
    ZEVO_HANDLE_CHECK(*record != 0, "p != 0", ZEVO_ERR_INTERNAL);
    return ZEVO_OK;
}

EffectParameterValue* EffectParameterHandle::parameter()
{
    ParameterizedEffect* effect = nullptr;
    EffectParameterValue* record = nullptr;
    // The result can be dropped because resolve leaves record null when it fails; callers of
    // parameter() test for that.
    resolve(&effect, &record);
    return record;
}

// Returns nullptr in two cases: the parameter cannot be resolved, or it has no description to take
// a name from.
const char* EffectParameterHandle::name()
{
    EffectParameterValue* p = parameter();
    if (!ZEVO_ASSERT(p != 0) || !p->mDescription)
        return nullptr;
    return p->mDescription->name;
}

PropertyHandle EffectParameterHandle::value()
{
    if (!ZEVO_ASSERT(isValid()))
        return PropertyHandle();
    // Effect parameters share the property numbering of the model and start at FirstGenericIndex,
    // so parameter 2 becomes property FirstGenericIndex + 2.
    return PropertyHandle(mID, mLookup, (int32_t)(PropertyIndex::FirstGenericIndex + mIndex));
}

ZEVO_RESULT EffectParameterHandle::setValueFloat(float value)
{
    ParameterizedEffect* effect = nullptr;
    EffectParameterValue* p = nullptr;
    ZEVO_CHECK_RESULT(resolve(&effect, &p));
    // The type must be checked before the static_cast, which does no check of its own; the wrong
    // setter for a parameter ends here with ZEVO_ERR_INTERNAL.
    ZEVO_HANDLE_CHECK(p->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT, "p->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT", ZEVO_ERR_INTERNAL);
    EffectParameterFloat* record = static_cast<EffectParameterFloat*>(p);
    ZEVO_CHECK_RESULT(record->setValue(value));
    // Announces the value read back from the record, so observers get what setValue left there
    // even if it differs from the argument.
    ZEVO_CHECK_RESULT(effect->mParameterizedEffectObservers.notify(
        Functor::call(&ParameterizedEffectObserver::onSetValueFloat)(effect, (int)mIndex, record->mValue)));
    return ZEVO_OK;
}

ZEVO_RESULT EffectParameterHandle::setValueInt(int value)
{
    ParameterizedEffect* effect = nullptr;
    EffectParameterValue* p = nullptr;
    ZEVO_CHECK_RESULT(resolve(&effect, &p));
    ZEVO_HANDLE_CHECK(p->type() == ZEVO_DSP_PARAMETER_TYPE_INT, "p->type() == ZEVO_DSP_PARAMETER_TYPE_INT", ZEVO_ERR_INTERNAL);
    EffectParameterInt* record = static_cast<EffectParameterInt*>(p);
    ZEVO_CHECK_RESULT(record->setValue(value));
    ZEVO_CHECK_RESULT(effect->mParameterizedEffectObservers.notify(
        Functor::call(&ParameterizedEffectObserver::onSetValueInt)(effect, (int)mIndex, (int)record->mValue)));
    return ZEVO_OK;
}

// The record holds a number, so the bool is stored as 1 or 0 and turned back into a bool for the
// observers.
ZEVO_RESULT EffectParameterHandle::setValueBool(bool value)
{
    ParameterizedEffect* effect = nullptr;
    EffectParameterValue* p = nullptr;
    ZEVO_CHECK_RESULT(resolve(&effect, &p));
    ZEVO_HANDLE_CHECK(p->type() == ZEVO_DSP_PARAMETER_TYPE_BOOL, "p->type() == ZEVO_DSP_PARAMETER_TYPE_BOOL", ZEVO_ERR_INTERNAL);
    EffectParameterBool* record = static_cast<EffectParameterBool*>(p);
    ZEVO_CHECK_RESULT(record->setValue(value ? 1 : 0));
    ZEVO_CHECK_RESULT(effect->mParameterizedEffectObservers.notify(
        Functor::call(&ParameterizedEffectObserver::onSetValueBool)(effect, (int)mIndex, record->mValue != 0)));
    return ZEVO_OK;
}

// Handles parameters whose value is a block of bytes; data and length go straight to the record,
// whose setValue decides whether they are accepted.
ZEVO_RESULT EffectParameterHandle::setValueData(const void* data, int length)
{
    ParameterizedEffect* effect = nullptr;
    EffectParameterValue* p = nullptr;
    ZEVO_CHECK_RESULT(resolve(&effect, &p));
    ZEVO_HANDLE_CHECK(p->type() == ZEVO_DSP_PARAMETER_TYPE_DATA, "p->type() == ZEVO_DSP_PARAMETER_TYPE_DATA", ZEVO_ERR_INTERNAL);
    EffectParameterData* record = static_cast<EffectParameterData*>(p);
    ZEVO_CHECK_RESULT(record->setValue(data, length));
    // Observers get a pointer into the record's own storage, not the caller's buffer. The length
    // is not passed, so an observer that needs it has to get it from the effect.
    ZEVO_CHECK_RESULT(effect->mParameterizedEffectObservers.notify(Functor::call(
        &ParameterizedEffectObserver::onSetValueData)(effect, (int)mIndex, (const void*)record->mValue.data())));
    return ZEVO_OK;
}

} // namespace Zevo
