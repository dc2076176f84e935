// The instance factory: creates the property, modulator and parameter instances that hang off playback
// instances and keeps the automation distributors through which controllers reach properties. Factories
// form a chain that mirrors event nesting; global models are served at the root, so they exist once.
#pragma once

#include "zevo_autocleanup.h"
#include "zevo_common.h"
#include "zevo_guid.h"
#include "zevo_linkedlist.h"

#include <stdint.h>

namespace Zevo {

class AutomationDistributor;
class ControllerModel;
class EventInstance;
class ModelProperty;
class ModulatorTarget;
class ObjectLookup;
class ParameterInstance;
class PlaybackSystem;
class PropertyInstance;
class PropertyOwner;
class PropertyOwnerInstance;

class InstanceFactory
{
public:
    InstanceFactory(ObjectLookup* lookup, int instanceIndex, InstanceFactory* parent);
    ~InstanceFactory() { destroyDistributors(); }
    InstanceFactory(const InstanceFactory&) = delete;
    InstanceFactory& operator=(const InstanceFactory&) = delete;

    ZEVO_RESULT setPlaybackSystem(PlaybackSystem* playback);
    ZEVO_RESULT setEvent(EventInstance* event);

    /// A property instance over `owner`'s sink with its mapping, modulators and distributor.
    ZEVO_RESULT createPropertyInstance(ModelProperty* property, PropertyOwnerInstance* owner, void* modulatorManager,
                                       PropertyInstance** out);
    /// Modulator instances are not played yet: fails with 28 and a log line.
    ZEVO_RESULT createModulatorInstance(const ZEVO_GUID& modulatorId, ModelProperty* property, void* manager,
                                        ModulatorTarget** out);
    /// One property instance per property record of the owner's model (the owner joins the model's observers).
    ZEVO_RESULT createPropertyInstances(PropertyOwnerInstance* owner);
    ZEVO_RESULT releasePropertyInstance(PropertyInstance* instance);

    /// A parameter instance of this factory's event (global parameters: one at the root, active at once).
    ZEVO_RESULT createParameterInstance(const ZEVO_GUID& parameterId, ParameterInstance** out);
    ZEVO_RESULT destroyParameterInstance(ParameterInstance* instance);

    ZEVO_RESULT getOrCreateAutomationDistributor(PropertyOwner* owner, uint32_t index, AutomationDistributor** out);
    /// The distributor of the property a controller drives (found by the controller's owner id).
    ZEVO_RESULT getOrCreateAutomationDistributor(ControllerModel* controller, AutomationDistributor** out);
    /// The value a property of a model without an instance has now (the scheduler's trigger chance).
    ZEVO_RESULT calculateAutomationForProperty(PropertyOwner* owner, uint32_t index, float* out);

    EventInstance* event() const { return mEvent; }
    /// The event of the topmost factory of the chain that has one.
    EventInstance* topEvent() const;
    InstanceFactory* parent() const { return mParent; }
    int instanceIndex() const { return mInstanceIndex; }
    ObjectLookup* lookup() const { return mLookup; }
    PlaybackSystem* playback() const { return mPlaybackSystem; }
    AutomationDistributor* findDistributor(const PropertyOwner* owner, uint32_t index) const;
    int distributorCount() const { return mDistributors.count(); }
    void destroyDistributors();

private:
    ZEVO_RESULT getOrCreateDistributorImpl(PropertyOwner* owner, uint32_t index, bool parentLink,
                                           AutomationDistributor** out);

    ObjectLookup* mLookup;
    PlaybackSystem* mPlaybackSystem = nullptr;
    int mInstanceIndex;
    EventInstance* mEvent = nullptr;
    InstanceFactory* mParent;
    LinkedListNode mDistributors;
    /// Its first parameter instance lives in it: an instance of an event with one parameter makes and frees
    /// no block for it. (A distributor may go before its factory, with its property's owner: none lives here.)
    InlineSlots<224, 1> mParameterSlots;
};

} // namespace Zevo
