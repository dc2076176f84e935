// An event instance in 3D: its position-dependent effects hear it from each active listener, the master
// track's 3D effects give the distance gain it is ranked by, and the velocities of the event and the
// listeners give a Doppler factor that joins the caller's pitch on the master track.
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_playback_attributes.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_event.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"

#include <float.h>
#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

/// The speed of sound in metres per second.
const float kSpeedOfSound = 340.0f;

void copyVectors(const ZEVO_3D_ATTRIBUTES& from, ZEVO_3D_VECTORS* to)
{
    to->position = from.position;
    to->velocity = from.velocity;
    to->forward = from.forward;
    to->up = from.up;
}

float dot(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

ZEVO_RESULT EventInstance::positionChangeHook()
{
    // Position-dependent effects and Doppler first, then the built-in parameters.
    ZEVO_CHECK_RESULT(placePositionDependents());
    const ZEVO_3D_ATTRIBUTES world = worldAttributes();
    for (LinkedListNode* node = mParameters.getNext(); node != &mParameters; node = node->getNext()) {
        ParameterInstance* parameter = static_cast<ParameterInstance*>(node->getData());
        if (parameter->isAutomatic())
            ZEVO_CHECK_RESULT(parameter->updateAutomatic(mPlayback, world, listenerMask()));
    }
    return ZEVO_OK;
}

// Gives each position-dependent effect one view per listener that the mask lets in, then rebuilds
// m3DGain from the master track's effects. Placing comes first so that the gains read afterwards
// belong to the new position.
ZEVO_RESULT EventInstance::placePositionDependents()
{
    const int listeners = mPlayback->numListeners();
    if (listeners < 1)
        ZEVO_ASSERT_FAILED("numListeners >= 1");
    const bool rightHanded = mPlayback->isRightHanded();
    const ZEVO_3D_ATTRIBUTES world = worldAttributes();
    const uint32_t mask = listenerMask();

    ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI multi;
    ZEVO_DSP_PARAMETER_3DATTRIBUTES single;
    memset(&multi, 0, sizeof(multi));
    memset(&single, 0, sizeof(single));
    int count = 0;
    float nearest = FLT_MAX;
    // Admitted listeners are packed without gaps: with three listeners and mask 5 (binary 101),
    // listener 0 fills slot 0 and listener 2 fills slot 1, so count ends at 2. The second bound
    // keeps i below MAX_LISTENERS.
    for (int i = 0; i < listeners && i < PlaybackSystem::MAX_LISTENERS; i++) {
        if (!(mask >> i & 1u))
            continue;
        const ZEVO_3D_ATTRIBUTES relative =
            Attributes3D::relativeAttributes(mPlayback->listenerAttributes(i), world, rightHanded);
        copyVectors(relative, &multi.relative[count]);
        multi.weight[count] = mPlayback->listener(i).weight();
        const float distanceSquared = dot(relative.position, relative.position);
        if (distanceSquared < nearest)
            nearest = distanceSquared;
        count++;
    }
    // An instance that no listener in use may hear is silent; its effects keep the last view they had, since
    // no view of no listener can be given to them.
    const float listenerGain = count > 0 ? 1.0f : 0.0f;
    if (mMasterTrack && mMasterTrack->mListenerGain != listenerGain) {
        mMasterTrack->mListenerGain = listenerGain;
        // Before it plays the group takes the gain at once; a ramp would let its first block through.
        ChannelGroup* group = mMasterTrack->channelGroup();
        const bool jump = group && mPlaybackState < PlaybackState_Playing;
        if (jump)
            ZEVO_CHECK_RESULT(group->setVolumeRamp(false));
        // The result is held back until the ramp is on again, so a failed volume change does not
        // leave ramping switched off.
        const ZEVO_RESULT applied = mMasterTrack->applyVolume();
        if (jump)
            ZEVO_CHECK_RESULT(group->setVolumeRamp(true));
        ZEVO_CHECK_RESULT(applied);
    }
    // With no view to give, the 3D gain drops to 0, which makes audibility() 0 as well. Doppler is
    // still brought up to date.
    if (count == 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "EventInstance::positionChangeHook",
                 "Event has a listener mask with no active listeners.\n");
        m3DGain = 0.0f;
        return ZEVO_TRACE(updateDoppler());
    }
    multi.numlisteners = count;
    copyVectors(world, &multi.absolute);
    copyVectors(world, &single.absolute);
    // A single listener gets its exact view. Listeners at distances 3 and 5 give nearest = 9, so
    // the shared view lies 3 units straight ahead, with the zero velocity left by the memset.
    if (count == 1) {
        single.relative = multi.relative[0];
    } else {
        // Several listeners: one view at the distance of the nearest.
        single.relative.position = ZEVO_VECTOR { 0.0f, 0.0f, sqrtf(nearest) };
        single.relative.forward = ZEVO_VECTOR { 0.0f, 0.0f, 1.0f };
        single.relative.up = ZEVO_VECTOR { 0.0f, 1.0f, 0.0f };
    }
    for (int i = 0; i < mPositionDependentEffects.count(); i++)
        ZEVO_CHECK_RESULT(mPositionDependentEffects[i]->set3DAttributes(single, multi));
    // The gain is a product, so it starts from 1 on each pass; starting from the old value would
    // shrink it every time. Gains of 0.5 before the fader and 0.8 after it give 0.4.
    m3DGain = 1.0f;
    if (mMasterTrack) {
        ZEVO_CHECK_RESULT(applyListenerGain(mMasterTrack->mPreFaderEffects));
        ZEVO_CHECK_RESULT(applyListenerGain(mMasterTrack->mPostFaderEffects));
    }
    return ZEVO_TRACE(updateDoppler());
}

// Multiplies into m3DGain without resetting it, so the caller sets the starting value before the
// first list.
ZEVO_RESULT EventInstance::applyListenerGain(const DynamicArray<EffectInstance*>& effects)
{
    for (int i = 0; i < effects.count(); i++) {
        if (!effects[i]->isPositionDependent())
            continue;
        float gain = 1.0f;
        ZEVO_CHECK_RESULT(effects[i]->getOverallGain(&gain));
        m3DGain *= gain;
    }
    return ZEVO_OK;
}

// For each listener the ratio is (c + listener speed) / (c + event speed), both speeds taken along
// the line from listener to event, and the ratios are summed by weight. An event moving away at 34
// from a still listener, with k = 1, gives 340 / 374, about 0.91: a lower pitch.
ZEVO_RESULT EventInstance::updateDoppler()
{
    const float old = mDopplerFactor;
    if (mDopplerScale == 0.0f) {
        mDopplerFactor = 1.0f;
    } else {
        float weights[PlaybackSystem::MAX_LISTENERS] = {};
        const ZEVO_3D_ATTRIBUTES world = worldAttributes();
        mPlayback->calculateListenerWeights(world.position, listenerMask(), weights);
        float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
        ZEVO_CHECK_RESULT(mPlayback->mSystem->get3DSettings(&dopplerScale, &distanceFactor, &rolloffScale));
        // Dividing by distanceFactor turns game units into metres: with 100 units per metre, a
        // speed of 3400 units counts as 34 against the speed of sound.
        const float k = dopplerScale / distanceFactor * mDopplerScale;
        float sum = 0.0f, heard = 0.0f;
        for (int i = 0; i < mPlayback->numListeners(); i++) {
            const ZEVO_3D_ATTRIBUTES& listener = mPlayback->listener(i).attributes();
            ZEVO_VECTOR u = { world.position.x - listener.position.x, world.position.y - listener.position.y,
                              world.position.z - listener.position.z };
            const float length = sqrtf(dot(u, u));
            // An event exactly at the listener has no direction. The zero vector cancels both
            // speeds, so the ratio is 340 / 340 = 1, and a division by zero is avoided.
            if (length > 0.0f) {
                u.x /= length;
                u.y /= length;
                u.z /= length;
            } else {
                u = ZEVO_VECTOR { 0.0f, 0.0f, 0.0f };
            }
            const float num = dot(listener.velocity, u) * k + kSpeedOfSound;
            const float den = dot(world.velocity, u) * k + kSpeedOfSound;
            float ratio = 0.0f;
            if (den != 0.0f) {
                ratio = num / den;
                // Written as a negation so that a NaN becomes 0 along with the negative ratios
                // that speeds beyond that of sound can give.
                if (!(ratio > 0.0f))
                    ratio = 0.0f;
            }
            // Ratios 1.1 and 0.9 with weights 0.25 and 0.75 add up to 0.95. The sum is not divided
            // by heard, so the weights set its scale.
            sum += ratio * weights[i];
            heard += weights[i];
        }
        // Heard by no listener: no Doppler shift either, rather than a pitch of 0 that would hold the timeline.
        mDopplerFactor = heard > 0.0f ? sum : 1.0f;
    }
    if (mDopplerFactor != old)
        return ZEVO_TRACE(applyPitch());
    return ZEVO_OK;
}

// Joins the Doppler factor, the caller's pitch and the owner's pitch into one value held within 0
// to 100, with a NaN taken as 0; 0.5 * 2 * 1.5 gives 1.5. The three inputs are kept unclamped, so
// a later change starts from their own values.
ZEVO_RESULT EventInstance::applyPitch()
{
    if (!mMasterTrack)
        return ZEVO_OK;
    float p = mDopplerFactor * mPitch * mOwnerPitch;
    if (!(p >= 0.0f))
        p = 0.0f;
    if (p > 100.0f)
        p = 100.0f;
    mMasterTrack->mEventPitch = p;
    return ZEVO_TRACE(mMasterTrack->applyPitch());
}

ZEVO_RESULT EventInstance::setPitch(float pitch)
{
    if (pitch == mPitch)
        return ZEVO_OK;
    mPitch = pitch;
    return ZEVO_TRACE(applyPitch());
}

ZEVO_RESULT EventInstance::setDopplerScale(float percent)
{
    // A percentage comes in and a factor is kept: 50 becomes 0.5, and 0 makes updateDoppler settle
    // on a factor of 1.
    mDopplerScale = percent * 0.01f;
    return ZEVO_TRACE(updateDoppler());
}

ZEVO_RESULT EventInstance::onSetDopplerScale(EventModel*, float scale) { return ZEVO_TRACE(setDopplerScale(scale)); }

ZEVO_RESULT EventInstance::addPositionDependentEffect(EffectInstance* effect)
{
    for (int i = 0; i < mPositionDependentEffects.count(); i++)
        if (mPositionDependentEffects[i] == effect)
            ZEVO_ASSERT_FAILED("!mPositionDependentEffects.contains(effectInstance)");
    return ZEVO_TRACE(mPositionDependentEffects.add(effect));
}

ZEVO_RESULT EventInstance::removePositionDependentEffect(EffectInstance* effect)
{
    for (int i = 0; i < mPositionDependentEffects.count(); i++) {
        if (mPositionDependentEffects[i] == effect) {
            mPositionDependentEffects.erase(i);
            return ZEVO_OK;
        }
    }
    ZEVO_ASSERT_FAILED("mPositionDependentEffects.contains(effectInstance)");
    return ZEVO_ERR_OBJECT_NOTFOUND;
}

ZEVO_RESULT EventInstance::resetPositionDependentEffects()
{
    // Called when a paused instance resumes, after any refresh of its attributes, so that the
    // effects start from the new position instead of gliding from the old one.
    for (int i = 0; i < mPositionDependentEffects.count(); i++)
        ZEVO_CHECK_RESULT(mPositionDependentEffects[i]->resetSmoothing());
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::fireCreated()
{
    ZEVO_CHECK_RESULT(fireCallback(EventCallback_Created, nullptr));
    return mMasterTrack ? ZEVO_TRACE(mMasterTrack->fireEffectCallbacks(true)) : ZEVO_OK;
}

// Group volume 0.5 and 3D gain 0.4 give 0.2. Without a master track the result is 0.
float EventInstance::audibility() const
{
    float volume = 0.0f;
    if (mMasterTrack)
        volume = mMasterTrack->groupVolume();
    return volume * m3DGain;
}

} // namespace Zevo
