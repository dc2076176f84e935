/*
 * Scales the volume of buses and of other VCAs by a gain that is passed down a graph of VCAs. A
 * change of a VCA's own volume or of its parents' gain ends in refreshTargets, which updates its
 * buses and then lets each controlled VCA work out its parent gain again. Links are plain pointers
 * held on both sides, so adding, removing and destroying always edit both lists. The graph must
 * stay free of cycles, since the recursion ends only because of that.
 */
#include "zevo_playback_vca.h"

#include "zevo_debug.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_mixer.h"
#include "zevo_vcamodel.h"

namespace Zevo {

namespace {

/// The loudest a VCA's volume property can make it.
const float kMaximumPropertyDecibels = 10.0f;

// Removes the first match only. Callers ignore a false result, so removing a link that does not
// exist does no harm.
template <typename T> bool removeItem(DynamicArray<T*>& list, T* item)
{
    for (int i = 0; i < list.count(); i++) {
        if (list[i] == item) {
            list.erase(i);
            return true;
        }
    }
    return false;
}

} // namespace

VCAInstance::VCAInstance(PlaybackSystem* playback, VCAModel* model) : mPlayback(playback), mModel(model) { }

// Leaves the observer list first, so that the model cannot notify an instance that is being taken
// apart.
VCAInstance::~VCAInstance()
{
    MixerStripObserver::observerNode()->removeNode();
    unlinkDestroyedVCAInstance(this);
    detachAll();
}

// The factors multiply: 0.5 from the game, 0.5 from the parents and 1 from the property give 0.25.
float VCAInstance::getFinalVolume() const { return mModel->mGameVolume * mParentGain * mPropertyVolume; }

ZEVO_RESULT VCAInstance::refreshTargets()
{
    for (int i = 0; i < mBuses.count(); i++)
        ZEVO_CHECK_RESULT(mBuses[i]->applyVolume());
    for (int i = 0; i < mControlled.count(); i++)
        ZEVO_CHECK_RESULT(mControlled[i]->refreshParentGain());
    return ZEVO_OK;
}

// Multiplies afresh over all controlling VCAs, so no rounding builds up: 0.5 and 0.8 give 0.4, and
// none gives 1.
ZEVO_RESULT VCAInstance::refreshParentGain()
{
    float gain = 1.0f;
    for (int i = 0; i < mControlling.count(); i++)
        gain *= mControlling[i]->getFinalVolume();
    // An unchanged gain ends the spread here and spares everything below.
    if (gain == mParentGain)
        return ZEVO_OK;
    // Stored before the targets are refreshed, because they read it back through getFinalVolume.
    mParentGain = gain;
    return ZEVO_TRACE(refreshTargets());
}

// A value of 15 is cut to 10 before it is converted.
ZEVO_RESULT VCAInstance::applyVolumeProperty(float decibels)
{
    mPropertyVolume = decibelsToGain(decibels < kMaximumPropertyDecibels ? decibels : kMaximumPropertyDecibels);
    return ZEVO_TRACE(refreshTargets());
}

// The property instances have to exist before the volume is refreshed.
ZEVO_RESULT VCAInstance::initProperties()
{
    ZEVO_CHECK_RESULT(instanceFactory()->createPropertyInstances(this));
    ZEVO_CHECK_RESULT(mModel->mMixerStripObservers.registerObserver(this));
    return ZEVO_TRACE(refreshProperty(PropertyIndex::Volume));
}

ZEVO_RESULT VCAInstance::applyPropertyValue(uint32_t index, float value, bool)
{
    if (index == PropertyIndex::Volume)
        return ZEVO_TRACE(applyVolumeProperty(value));
    // A VCA has no pitch, so the value is accepted and dropped.
    if (index == PropertyIndex::Pitch)
        return ZEVO_OK;
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

InstanceFactory* VCAInstance::instanceFactory() const { return mPlayback->rootFactory(); }

ZEVO_RESULT VCAInstance::onSetVolume(MixerStrip*, float) { return ZEVO_TRACE(refreshProperty(PropertyIndex::Volume)); }

ZEVO_RESULT VCAInstance::addBusInstance(BusInstance* bus, bool refreshBus)
{
    if (!bus) {
        ZEVO_ASSERT_FAILED("busInstance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Room is made first, so that the add below needs no more memory once the bus already points
    // here.
    ZEVO_CHECK_RESULT(mBuses.reserve(mBuses.count() + 1));
    ZEVO_CHECK_RESULT(bus->mVCAs.add(this));
    mBuses.add(bus);
    return refreshBus ? ZEVO_TRACE(bus->applyVolume()) : ZEVO_OK;
}

ZEVO_RESULT VCAInstance::removeBusInstance(BusInstance* bus, bool refreshBus)
{
    if (!bus) {
        ZEVO_ASSERT_FAILED("busInstance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    removeItem(mBuses, bus);
    removeItem(bus->mVCAs, this);
    return refreshBus ? ZEVO_TRACE(bus->applyVolume()) : ZEVO_OK;
}

// Searches downwards through all levels; a VCA does not count as controlling itself.
bool VCAInstance::controls(const VCAInstance* other) const
{
    for (int i = 0; i < mControlled.count(); i++)
        if (mControlled[i] == other || mControlled[i]->controls(other))
            return true;
    return false;
}

ZEVO_RESULT VCAInstance::addControlledVCA(VCAInstance* controlled)
{
    if (!controlled) {
        ZEVO_ASSERT_FAILED("vcaInstance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // If A controls B, then B may not control A: the refresh would go round without end.
    if (controlled == this || controlled->controls(this)) {
        ZEVO_ASSERT_FAILED("!vcaInstance->controls(this)");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(mControlled.reserve(mControlled.count() + 1));
    ZEVO_CHECK_RESULT(controlled->mControlling.add(this));
    mControlled.add(controlled);
    return ZEVO_TRACE(controlled->refreshParentGain());
}

// Once its last controlling VCA is gone, the parent gain returns to 1.
ZEVO_RESULT VCAInstance::removeControlledVCA(VCAInstance* controlled)
{
    if (!controlled) {
        ZEVO_ASSERT_FAILED("vcaInstance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    removeItem(mControlled, controlled);
    removeItem(controlled->mControlling, this);
    return ZEVO_TRACE(controlled->refreshParentGain());
}

// Removes this VCA from its peers' lists without refreshing their volumes.
void VCAInstance::detachAll()
{
    for (int i = 0; i < mBuses.count(); i++)
        removeItem(mBuses[i]->mVCAs, this);
    mBuses.clear();
    for (int i = 0; i < mControlled.count(); i++)
        removeItem(mControlled[i]->mControlling, this);
    mControlled.clear();
    for (int i = 0; i < mControlling.count(); i++)
        removeItem(mControlling[i]->mControlled, this);
    mControlling.clear();
}

} // namespace Zevo
