#pragma once

#include "RuntimeSound.h"

// The twin base of instruments that hold other sounds (multi sounds and scatterers). A child
// sound points at its container through its ordered "container" link, so the container's
// instrument exists before the child's and outlives it: the child enters from its
// createRuntime and leaves from its destroyRuntime, each time at its position among the
// valid siblings.
class RuntimeSoundContainer : public RuntimeSound
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeSoundContainer, RuntimeSound, SoundContainerKind)
public:
    using RuntimeSound::RuntimeSound;

    // A child whose instrument now exists enters at the position among the valid children.
    virtual void insertSound(RuntimeSound* sound, int position) = 0;
    // The child at the position leaves; its instrument still exists.
    virtual void removeSound(RuntimeSound* sound, int position) = 0;
};
