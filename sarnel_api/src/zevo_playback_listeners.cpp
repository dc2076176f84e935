// The playback system's listeners: how many there are, where each one is and how much each one counts.
#include "zevo_debug.h"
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
    Listener& listener = mListeners[index];
    listener.position = attributes.position;
    listener.velocity = attributes.velocity;
    listener.forward = attributes.forward;
    listener.up = attributes.up;
    if (listener.forward.x == 0.0f && listener.forward.y == 0.0f && listener.forward.z == 0.0f)
        listener.forward.z = 1.0f;
    if (listener.up.x == 0.0f && listener.up.y == 0.0f && listener.up.z == 0.0f)
        listener.up.y = 1.0f;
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

} // namespace Zevo
