// Forwarding of modulator settings, property records (mapping, modulators, controllers, automation method,
// type) and snapshot entries. Adding a modulator, a controller or a snapshot entry first sends the property's
// current state, so that the receiver's record matches before the addition arrives.
#include "zevo_liveupdate_forwarding.h"

#include "zevo_modulatormodel.h"
#include "zevo_objectlookup.h"
#include "zevo_property.h"
#include "zevo_snapshotmodel.h"

namespace Zevo {

using namespace Forwarding;

// Forwards edits to modulators, properties and snapshots, naming a property by its owner's id
// together with its index. sendPropertyState reads the property's record and sends its mapping,
// automation method and type; modulators and controllers already attached are not sent again.
// onAddModulator and onAddController give up if it fails, whereas onAddEntry has to look up the
// owner first and then carries on whatever the outcome. The other methods send a single command
// straight from their arguments, without looking up the property.
ZEVO_RESULT sendPropertyState(PropertyOwner* owner, int index, LiveUpdate* liveUpdate)
{
    // The cast turns a negative index into a very large one, -1 into 4294967295, so whether an
    // index exists is left to findProperty.
    ModelProperty* record = owner->findProperty((uint32_t)index);
    // Without a record there is no state to read, so the function leaves before any command has
    // gone out.
    if (!record) {
        ZEVO_ASSERT_FAILED("prop");
        return ZEVO_ERR_INTERNAL;
    }
    const PropertyHandle target = property(owner->id(), index);
    // A property without a valid mapping skips this command, so the full state is three commands
    // with a mapping and two without.
    if (guidIsValid(record->mapping()))
        ZEVO_CHECK_RESULT(send<PropertyAssignMappingCommand>(liveUpdate, target, sent(record->mapping())));
    ZEVO_CHECK_RESULT(send<PropertySetAutomationMethodCommand>(liveUpdate, target, (int32_t)record->mMethod));
    ZEVO_CHECK_RESULT(send<PropertySetTypeCommand>(liveUpdate, target, (int32_t)record->mType));
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetEnvelopeModulationAmount(ModulatorModel* m, float percent)
{
    return send<ModulatorSetEnvelopeModulationAmountCommand>(mLiveUpdate, sent(m->id()), percent);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetEnvelopeMaximumAttenuation(ModulatorModel* m, float attenuation)
{
    return send<ModulatorSetEnvelopeMaximumAttenuationCommand>(mLiveUpdate, sent(m->id()), attenuation);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetEnvelopeThresholdRange(ModulatorModel* m, float min, float max)
{
    return send<ModulatorSetEnvelopeThresholdRangeCommand>(mLiveUpdate, sent(m->id()), min, max);
}

// The envelope times are named in milliseconds, while onSetAttackTime and its neighbours take
// seconds. Nothing is rescaled here: 250 goes out as 250.
ZEVO_RESULT LiveUpdateModulatorObserver::onSetEnvelopeAttackTime(ModulatorModel* m, float milliseconds)
{
    return send<ModulatorSetEnvelopeAttackTimeCommand>(mLiveUpdate, sent(m->id()), milliseconds);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetEnvelopeReleaseTime(ModulatorModel* m, float milliseconds)
{
    return send<ModulatorSetEnvelopeReleaseTimeCommand>(mLiveUpdate, sent(m->id()), milliseconds);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetPercentage(ModulatorModel* m, float percent)
{
    return send<ModulatorSetPercentageCommand>(mLiveUpdate, sent(m->id()), percent);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetMaximumAttenuation(ModulatorModel* m, float attenuation)
{
    return send<ModulatorSetMaximumAttenuationCommand>(mLiveUpdate, sent(m->id()), attenuation);
}

// The level and the percentage of each envelope value share one command; the flag tells them apart.
ZEVO_RESULT LiveUpdateModulatorObserver::onSetInitialPercentage(ModulatorModel* m, float percent)
{
    // A call with 50 sends 50 and true; onSetInitialLevel with 50 sends the same command with 50
    // and false. The number is a plain float either way, so a wrong flag would compile and change
    // its meaning.
    return send<ModulatorSetInitialValueCommand>(mLiveUpdate, sent(m->id()), percent, true);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetPeakPercentage(ModulatorModel* m, float percent)
{
    return send<ModulatorSetPeakValueCommand>(mLiveUpdate, sent(m->id()), percent, true);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetSustainPercentage(ModulatorModel* m, float percent)
{
    return send<ModulatorSetSustainValueCommand>(mLiveUpdate, sent(m->id()), percent, true);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetInitialLevel(ModulatorModel* m, float level)
{
    return send<ModulatorSetInitialValueCommand>(mLiveUpdate, sent(m->id()), level, false);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetPeakLevel(ModulatorModel* m, float level)
{
    return send<ModulatorSetPeakValueCommand>(mLiveUpdate, sent(m->id()), level, false);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetSustainLevel(ModulatorModel* m, float level)
{
    return send<ModulatorSetSustainValueCommand>(mLiveUpdate, sent(m->id()), level, false);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetAttackTime(ModulatorModel* m, float seconds)
{
    return send<ModulatorSetAttackTimeCommand>(mLiveUpdate, sent(m->id()), seconds);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetHoldTime(ModulatorModel* m, float seconds)
{
    return send<ModulatorSetHoldTimeCommand>(mLiveUpdate, sent(m->id()), seconds);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetDecayTime(ModulatorModel* m, float seconds)
{
    return send<ModulatorSetDecayTimeCommand>(mLiveUpdate, sent(m->id()), seconds);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetReleaseTime(ModulatorModel* m, float seconds)
{
    return send<ModulatorSetReleaseTimeCommand>(mLiveUpdate, sent(m->id()), seconds);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetAttackShape(ModulatorModel* m, float shape)
{
    return send<ModulatorSetAttackShapeCommand>(mLiveUpdate, sent(m->id()), shape);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetDecayShape(ModulatorModel* m, float shape)
{
    return send<ModulatorSetDecayShapeCommand>(mLiveUpdate, sent(m->id()), shape);
}

ZEVO_RESULT LiveUpdateModulatorObserver::onSetReleaseShape(ModulatorModel* m, float shape)
{
    return send<ModulatorSetReleaseShapeCommand>(mLiveUpdate, sent(m->id()), shape);
}

// The id is forwarded whatever it is, whereas sendPropertyState leaves out a mapping that
// guidIsValid rejects.
ZEVO_RESULT LiveUpdatePropertyObserver::onAssignMapping(PropertyOwner* o, int index, const ZEVO_GUID& mapping)
{
    return send<PropertyAssignMappingCommand>(mLiveUpdate, property(o->id(), index), sent(mapping));
}

ZEVO_RESULT LiveUpdatePropertyObserver::onAddModulator(PropertyOwner* o, int index, const ZEVO_GUID& modulator)
{
    // For a property with a valid mapping the order of sending is mapping, method, type,
    // modulator. If the state cannot be sent, the modulator is not sent either.
    ZEVO_CHECK_RESULT(sendPropertyState(o, index, mLiveUpdate));
    return send<PropertyModulatorListAddCommand>(mLiveUpdate, property(o->id(), index), sent(modulator));
}

// No state is sent ahead of a removal; the property and the modulator id make up the whole
// message.
ZEVO_RESULT LiveUpdatePropertyObserver::onRemoveModulator(PropertyOwner* o, int index, const ZEVO_GUID& modulator)
{
    return send<PropertyModulatorListRemoveCommand>(mLiveUpdate, property(o->id(), index), sent(modulator));
}

ZEVO_RESULT LiveUpdatePropertyObserver::onAddController(PropertyOwner* o, int index, const ZEVO_GUID& controller)
{
    // Same order as for a modulator, and the same rule: a failure here holds back the controller.
    ZEVO_CHECK_RESULT(sendPropertyState(o, index, mLiveUpdate));
    return send<PropertyControllerListAddCommand>(mLiveUpdate, property(o->id(), index), sent(controller));
}

ZEVO_RESULT LiveUpdatePropertyObserver::onRemoveController(PropertyOwner* o, int index, const ZEVO_GUID& controller)
{
    return send<PropertyControllerListRemoveCommand>(mLiveUpdate, property(o->id(), index), sent(controller));
}

// Sends the method given in the call, not the one stored in the record, which is what
// sendPropertyState reads.
ZEVO_RESULT LiveUpdatePropertyObserver::onSetAutomationMethod(PropertyOwner* o, int index, int method)
{
    return send<PropertySetAutomationMethodCommand>(mLiveUpdate, property(o->id(), index), method);
}

ZEVO_RESULT LiveUpdatePropertyObserver::onSetType(PropertyOwner* o, int index, int type)
{
    return send<PropertySetTypeCommand>(mLiveUpdate, property(o->id(), index), type);
}

// The entry holds the id and index of its target, but the property's state is reached through the
// owner, so the owner has to be found in the lookup first. If it is not found, the call ends with
// ZEVO_ERR_INTERNAL and the entry is not forwarded.
ZEVO_RESULT LiveUpdateSnapshotObserver::onAddEntry(SnapshotModel* s, const SnapshotEntry* entry)
{
    PropertyOwner* owner = mLiveUpdate->mLookup->get<PropertyOwner>(entry->mTarget);
    if (!owner) {
        ZEVO_ASSERT_FAILED("owner");
        return ZEVO_ERR_INTERNAL;
    }
    // The entry names the property whatever its state: a state that cannot be sent does not stop it.
    (void)sendPropertyState(owner, (int)entry->mTargetIndex, mLiveUpdate);
    // The handle is built from the entry's own id and index, so it does not rely on
    // sendPropertyState having found a record.
    return send<SnapshotEntryListAddCommand>(mLiveUpdate, sent(s->id()),
                                             property(entry->mTarget, (int)entry->mTargetIndex));
}

// The ids in the entry suffice, so the owner is not looked up and a removal can go out even when
// its target can no longer be found.
ZEVO_RESULT LiveUpdateSnapshotObserver::onRemoveEntry(SnapshotModel* s, const SnapshotEntry* entry)
{
    return send<SnapshotEntryListRemoveCommand>(mLiveUpdate, sent(s->id()),
                                                property(entry->mTarget, (int)entry->mTargetIndex));
}

// The command sent by onAddEntry carries no value, so the value needs this separate one, which
// names the entry by snapshot and property.
ZEVO_RESULT LiveUpdateSnapshotObserver::onSetEntryValue(SnapshotModel* s, const SnapshotEntry* entry, float value)
{
    return send<SnapshotEntrySetValueCommand>(mLiveUpdate, sent(s->id()),
                                              property(entry->mTarget, (int)entry->mTargetIndex), value);
}

ZEVO_RESULT LiveUpdateSnapshotObserver::onSetPriority(SnapshotModel* s, int priority)
{
    return send<SnapshotSetPriorityCommand>(mLiveUpdate, sent(s->id()), priority);
}

ZEVO_RESULT LiveUpdateSnapshotObserver::onSetIntensity(SnapshotModel* s, float intensity)
{
    return send<SnapshotSetIntensityCommand>(mLiveUpdate, sent(s->id()), intensity);
}

ZEVO_RESULT LiveUpdateSnapshotObserver::onSetBlendingSnapshot(SnapshotModel* s, bool blending)
{
    return send<SnapshotSetBlendingSnapshotCommand>(mLiveUpdate, sent(s->id()), blending);
}

// The resolution goes out through the command for the snapshot's mode, with the integer unchanged.
ZEVO_RESULT LiveUpdateSnapshotObserver::onSetResolution(SnapshotModel* s, int value)
{
    return send<SnapshotSetModeCommand>(mLiveUpdate, sent(s->id()), value);
}

} // namespace Zevo
