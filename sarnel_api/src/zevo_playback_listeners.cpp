// The playback system's listeners: how many there are, where each one is and how much each one counts.
#include "zevo_debug.h"
#include "zevo_playback_attributes.h"
#include "zevo_playbacksystem.h"
#include "zevo_sarnel.h"

namespace Zevo {

// Lowering the count leaves the dropped listeners' data in mListeners; the setters then refuse
// their indices and the loops here skip them.
ZEVO_RESULT PlaybackSystem::setNumListeners(int count)
{
    if (!(count >= 1 && count <= MAX_LISTENERS)) {
        ZEVO_ASSERT_FAILED("numlisteners >= 1 && numlisteners <= 8");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mNumListeners = count;
    noteListenerChanges();
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::setListenerAttributes(int index, const ZEVO_3D_ATTRIBUTES& attributes)
{
    if (!(index >= 0 && index < mNumListeners)) {
        ZEVO_ASSERT_FAILED("index >= 0 && index < mNumListeners");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // The result is held back so that the changed flag is recounted even when the setter fails.
    const ZEVO_RESULT result = mListeners[index].set3DAttributes(attributes);
    noteListenerChanges();
    return ZEVO_TRACE(result);
}

ZEVO_RESULT PlaybackSystem::setListenerWeight(int index, float weight)
{
    if (!(index >= 0 && index < mNumListeners)) {
        ZEVO_ASSERT_FAILED("index >= 0 && index < mNumListeners");
        return ZEVO_ERR_INVALID_PARAM;
    }
    const ZEVO_RESULT result = mListeners[index].setListenerWeight(weight);
    noteListenerChanges();
    return ZEVO_TRACE(result);
}

ZEVO_3D_ATTRIBUTES PlaybackSystem::listenerAttributes(int index) const
{
    return mListeners[index].attributes();
}

// Rebuilds the flag from the listeners in use instead of only raising it, so it can also fall:
// with only listener 2 dirty, going from three listeners to two clears it.
void PlaybackSystem::noteListenerChanges()
{
    mListenersChanged = false;
    for (int i = 0; i < mNumListeners; i++)
        if (mListeners[i].isDirty())
            mListenersChanged = true;
}

void PlaybackSystem::finishListenerChanges()
{
    // A listener's node has nothing chained under it: its update only clears its mark.
    for (int i = 0; i < mNumListeners; i++)
        mListeners[i].update3DAttributes();
    // The recount is what lowers mListenersChanged once the marks are cleared; without it the flag
    // would stay true.
    noteListenerChanges();
}

void PlaybackSystem::calculateListenerWeights(const ZEVO_VECTOR& position, uint32_t mask, float* weights) const
{
    // setNumListeners keeps the count within MAX_LISTENERS, so both arrays are large enough.
    // Entries from mNumListeners on stay uninitialised, which is why the count is passed along
    // with them.
    ZEVO_VECTOR positions[MAX_LISTENERS];
    float listenerWeights[MAX_LISTENERS];
    for (int i = 0; i < mNumListeners; i++) {
        positions[i] = mListeners[i].attributes().position;
        listenerWeights[i] = mListeners[i].weight();
    }
    Attributes3D::listenerWeights(positions, listenerWeights, mNumListeners, position, mask, weights);
}

bool PlaybackSystem::isRightHanded() const { return (mFlags & ZEVO_INIT_3D_RIGHTHANDED) != 0; }

} // namespace Zevo
