// The factory of effect instances: builds each kind of effect's instance, files it under (effect model id,
// instance index) and destroys it again.
#pragma once

#include "zevo_common.h"
#include "zevo_guid.h"
#include "zevo_instance_repository.h"

namespace Zevo {

class BusInstance;
class EffectInstance;
class EventInstance;
class ObjectLookup;
class PlaybackSystem;
class System;

/// Builds and destroys effect instances and files them under (effect model id, instance index).
class EffectInstanceFactory
{
public:
    ZEVO_RESULT init(ObjectLookup* lookup, InstanceRepository<EffectInstance>* repository, PlaybackSystem* playback,
                     System* system);
    /// Builds the instance of the model for `index`; `owner` is the bus that will insert its unit (null: the
    /// model's parent bus is made sure of). 31 for an unknown model or a pair already present.
    ZEVO_RESULT create(const ZEVO_GUID& modelId, int index, EventInstance* parentEvent, BusInstance* owner,
                       EffectInstance** out);
    /// Forgets the instance and frees it; an instance the repository does not hold stays alive (31).
    ZEVO_RESULT destroy(EffectInstance* instance);
    /// The model is gone: its entries leave the repository (the owners still destroy the instances).
    void forgetModel(const ZEVO_GUID& modelId);
    EffectInstance* find(const ZEVO_GUID& modelId, int index) const;

    ObjectLookup* mLookup = nullptr;
    InstanceRepository<EffectInstance>* mRepository = nullptr;
    PlaybackSystem* mPlayback = nullptr;
    System* mSystem = nullptr;
};

} // namespace Zevo
