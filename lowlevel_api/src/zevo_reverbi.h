// The engine's global reverb slots and the 3D reverb zones blended into one of them around the listener.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class DSPI;
class SystemI;

/// Number of reverb properties: decay time, early delay, late delay, HF reference, HF decay ratio, diffusion,
/// density, low shelf frequency, low shelf gain, high cut, early/late mix, wet level.
#define ZEVO_REVERB_NUM_PROPERTIES 12

/// One global reverb slot: the reverb unit its sends feed, made when the slot gets properties.
class ReverbInstance
{
public:
    /// Makes the slot's reverb unit (wet only) when it has none; slots 0 to 3.
    ZEVO_RESULT init(int slot, SystemI* system);
    ZEVO_RESULT setProperties(const ZEVO_REVERB_PROPERTIES* properties);
    ZEVO_RESULT release();

    SystemI* mSystem = nullptr;
    DSPI* mDSP = nullptr;
    int mSlot = 0;
};

/// A reverb property set placed in space: full inside the minimum distance, fading out to the maximum.
class Reverb3D
{
public:
    Reverb3D();
    /// Gain (fading to -60 dB) and weight (fading to 0) of the zone for a listener at `listenerPosition`.
    void getPresence(const ZEVO_VECTOR& listenerPosition, float* gain, float* weight) const;
    ZEVO_RESULT set3DAttributes(const ZEVO_VECTOR* position, float minDistance, float maxDistance);
    ZEVO_RESULT get3DAttributes(ZEVO_VECTOR* position, float* minDistance, float* maxDistance) const;
    ZEVO_RESULT setProperties(const ZEVO_REVERB_PROPERTIES* properties);
    ZEVO_RESULT getProperties(ZEVO_REVERB_PROPERTIES* properties) const;
    ZEVO_RESULT setActive(bool active);
    ZEVO_RESULT getActive(bool* active) const;
    /// Leaves the engine's list (which blends again without it); `free` gives the memory back.
    ZEVO_RESULT release(bool free);

    LinkedListNode mNode;
    ZEVO_REVERB_PROPERTIES mProperties;
    SystemI* mSystem;
    bool mActive;
    ZEVO_VECTOR mPosition;
    float mMinDistance;
    float mMaxDistance;
    float mFadeSpan;
};

/// sum += weight x properties: times and ratios linearly, frequencies as logarithms, levels as exp(0.2 dB).
void accumulateReverbProperties(float* sum, const ZEVO_REVERB_PROPERTIES* properties, float weight);
/// result = sum scaled back into properties (levels of nothing finish at -80 dB).
void finishReverbBlend(ZEVO_REVERB_PROPERTIES* result, const float* sum, float scale);
/// Clamps every property into the range the reverb unit accepts.
void clampReverbProperties(ZEVO_REVERB_PROPERTIES* properties);

} // namespace Zevo
