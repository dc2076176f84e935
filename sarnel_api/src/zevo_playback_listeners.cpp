// The playback system's listeners: how many there are, where each one is and how much each one counts.
#include "zevo_debug.h"
#include "zevo_playback_attributes.h"
#include "zevo_playbacksystem.h"
#include "zevo_sarnel.h"

namespace Zevo {

ZEVO_RESULT PlaybackSystem::setNumListeners(int count)
{
    if (!(count >= 1 && count <= MAX_LISTENERS)) {
        ZEVO_ASSERT_FAILED("numlisteners >= 1 && numlisteners <= 8");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mNumListeners = count;
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::setListenerAttributes(int index, const ZEVO_3D_ATTRIBUTES& attributes)
{
    if (!(index >= 0 && index < mNumListeners)) {
        ZEVO_ASSERT_FAILED("index >= 0 && index < mNumListeners");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_3D_ATTRIBUTES fixed = attributes;
    Attributes3D::fixZeroOrientation(&fixed);
    Listener& listener = mListeners[index];
    listener.position = fixed.position;
    listener.velocity = fixed.velocity;
    listener.forward = fixed.forward;
    listener.up = fixed.up;
    listener.changed = true;
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::setListenerWeight(int index, float weight)
{
    if (!(index >= 0 && index < mNumListeners)) {
        ZEVO_ASSERT_FAILED("index >= 0 && index < mNumListeners");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mListeners[index].weight = weight;
    mListeners[index].changed = true;
    return ZEVO_OK;
}

ZEVO_3D_ATTRIBUTES PlaybackSystem::listenerAttributes(int index) const
{
    const Listener& listener = mListeners[index];
    return ZEVO_3D_ATTRIBUTES { listener.position, listener.velocity, listener.forward, listener.up };
}

bool PlaybackSystem::listenersChanged() const
{
    for (int i = 0; i < mNumListeners; i++)
        if (mListeners[i].changed)
            return true;
    return false;
}

void PlaybackSystem::finishListenerChanges()
{
    for (int i = 0; i < mNumListeners; i++)
        mListeners[i].changed = false;
}

void PlaybackSystem::calculateListenerWeights(const ZEVO_VECTOR& position, uint32_t mask, float* weights) const
{
    ZEVO_VECTOR positions[MAX_LISTENERS];
    float listenerWeights[MAX_LISTENERS];
    for (int i = 0; i < mNumListeners; i++) {
        positions[i] = mListeners[i].position;
        listenerWeights[i] = mListeners[i].weight;
    }
    Attributes3D::listenerWeights(positions, listenerWeights, mNumListeners, position, mask, weights);
}

bool PlaybackSystem::isRightHanded() const { return (mFlags & ZEVO_INIT_3D_RIGHTHANDED) != 0; }

} // namespace Zevo
