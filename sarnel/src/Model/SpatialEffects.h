#pragma once

#include "Model/MixerEffect.h"

// The spatialisers as far as events need them: they make the event respond to its 3D
// position up to their "maximumDistance". Their descriptors, panning and runtime units
// come with the spatialisers themselves; until then they are plain effects that pass
// their input format through.
class SpatialiserEffect : public MixerEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE SpatialiserEffect() = default;
};

class ObjectSpatialiserEffect : public MixerEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE ObjectSpatialiserEffect() = default;
};
