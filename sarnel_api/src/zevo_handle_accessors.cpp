// Handles reached from other handles: a property's mapping, modulators and controllers, an event's
// snapshot, a parameter's maximum, the keyed records of a timeline, and an event instrument's parameter stubs.
#include "zevo_curvemodel.h"
#include "zevo_eventmodel.h"
#include "zevo_handle_timeline_entries.h"
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

// A property without a record gives a handle with the null id, the same result as a record whose
// mapping was never set. That is not an error, so the check covers just an owner that does not
// resolve.
ModelHandle<MappingModel> PropertyHandle::mapping()
{
    PropertyOwner* m = model();
    ZEVO_HANDLE_CHECK(m != NULL, "m != NULL", ModelHandle<MappingModel>());
    ModelProperty* property = m->findProperty((uint32_t)mPropertyIndex);
    return ModelHandle<MappingModel>(property ? property->mapping() : NULL_GUID, mLookup);
}

// Stricter than mapping(): a property without a record fails the check, because no index into it
// could be valid. The index is a position in the property's id list, so it may name another
// modulator once that list changes. With two modulators, 0 and 1 pass while -1 and 2 give an empty
// handle.
ModelHandle<ModulatorModel> PropertyHandle::modulator(int index)
{
    PropertyOwner* owner = model();
    ZEVO_HANDLE_CHECK(owner, "owner", ModelHandle<ModulatorModel>());
    ModelProperty* property = owner->findProperty((uint32_t)mPropertyIndex);
    ZEVO_HANDLE_CHECK(property, "property", ModelHandle<ModulatorModel>());
    ZEVO_HANDLE_CHECK(index >= 0 && index < property->modulators().count(), "it.isValid()", ModelHandle<ModulatorModel>());
    return ModelHandle<ModulatorModel>(property->mModulators[index], mLookup);
}

// Follows the same steps as modulator() on the controller list. The id is handed on without
// looking the controller up here, so a returned handle does not prove that the controller exists.
ModelHandle<ControllerModel> PropertyHandle::controller(int index)
{
    PropertyOwner* owner = model();
    ZEVO_HANDLE_CHECK(owner, "owner", ModelHandle<ControllerModel>());
    ModelProperty* property = owner->findProperty((uint32_t)mPropertyIndex);
    ZEVO_HANDLE_CHECK(property, "property", ModelHandle<ControllerModel>());
    ZEVO_HANDLE_CHECK(index >= 0 && index < property->controllers().count(), "it.isValid()", ModelHandle<ControllerModel>());
    return ModelHandle<ControllerModel>(property->mControllers[index], mLookup);
}

// Sets the mapping once. Assigning the same mapping again returns ZEVO_OK without touching curves
// or telling observers, and assigning another one while the first is set is refused.
ZEVO_RESULT PropertyHandle::assignMapping(const ModelHandle<MappingModel>& mappingHandle)
{
    PropertyOwner* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ModelProperty* property = nullptr;
    // The record is created when absent, since the mapping id is stored in it.
    ZEVO_CHECK_RESULT(m->getOrCreateProperty((uint32_t)mPropertyIndex, &property));
    MappingModel* mapping = mLookup->get<MappingModel>(mappingHandle.id());
    ZEVO_HANDLE_CHECK(mapping, "mapping", ZEVO_ERR_INVALID_HANDLE);
    if (property->mapping() == mapping->id())
        return ZEVO_OK;
    // Replacing is refused because the curves have already been passed through unmapCurvePoints
    // with the first mapping, and nothing here takes that back.
    ZEVO_HANDLE_CHECK(!guidIsValid(property->mapping()), "!property->mapping().isValid()", ZEVO_ERR_INVALID_PARAM);
    property->mMapping = mapping->id();
    // Controllers attached before the mapping have their curve points converted with it here. The
    // two checks above keep a repeated call from reaching this loop, which would convert the same
    // points again.
    for (int i = 0; i < property->controllers().count(); i++) {
        ControllerModel* controller = mLookup->get<ControllerModel>(property->mControllers[i]);
        ZEVO_HANDLE_CHECK(controller, "controller", ZEVO_ERR_INTERNAL);
        // The null id is not looked up, but it ends in the same internal error as a curve that is
        // not found: a controller on this property must have a curve.
        CurveModel* curve = guidIsValid(controller->mCurve) ? mLookup->get<CurveModel>(controller->mCurve) : nullptr;
        ZEVO_HANDLE_CHECK(curve, "curve", ZEVO_ERR_INTERNAL);
        ZEVO_CHECK_RESULT(unmapCurvePoints(curve, mapping));
    }
    // Sent last, so observers see the mapping id and the converted curves together.
    ZEVO_CHECK_RESULT(m->mPropertyOwnerObservers.notify(
        Functor::call(&PropertyOwnerObserver::onAssignMapping)(m, (int)mPropertyIndex, mapping->id())));
    return ZEVO_OK;
}

// The event's snapshot id is passed on unchecked, so getting a handle back does not show that the
// event has a snapshot.
SnapshotHandle EventHandle::snapshot()
{
    EventModel* evt = model();
    ZEVO_HANDLE_CHECK(evt, "evt", SnapshotHandle());
    return SnapshotHandle(evt->snapshot(), mLookup);
}

// An unresolved handle gives 0, which a real maximum can also be, so a caller that must tell them
// apart has to test the handle first.
float ParameterHandle::maximum()
{
    ParameterModel* param = model();
    ZEVO_HANDLE_CHECK(param != 0, "param != 0", 0.0f);
    return param->mMaximum;
}

// Shared opening of the timeline's find methods. The output pointer comes as void because it is
// just tested for null, and the two texts let a failed check name the caller's own arguments. The
// timeline is resolved last, after both arguments have passed.
ZEVO_RESULT beginTimelineRecord(TimelineHandle* timeline, const ZEVO_GUID& id, const void* out, const char* outText,
                                const char* idText, TimelineModel** model)
{
    ZEVO_HANDLE_CHECK(out, outText, ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(guidIsValid(id), idText, ZEVO_ERR_INVALID_PARAM);
    *model = timeline->model();
    ZEVO_HANDLE_CHECK(*model, "timeline", ZEVO_ERR_INVALID_HANDLE);
    return ZEVO_OK;
}

ZEVO_RESULT TimelineHandle::findNamedMarker(const ZEVO_GUID& markerID, NamedMarkerHandle* hMarker)
{
    TimelineModel* timeline = nullptr;
    ZEVO_CHECK_RESULT(beginTimelineRecord(this, markerID, hMarker, "hMarker", "markerID.isValid()", &timeline));
    // The marker is looked up just to prove that it exists. The handle made next is keyed by
    // timeline id and marker id and holds no pointer to the record, and the caller's handle stays
    // as it was on failure.
    ZEVO_HANDLE_CHECK(timeline->findMarker(markerID), "marker", ZEVO_ERR_INVALID_PARAM);
    *hMarker = NamedMarkerHandle(timeline->id(), mLookup, markerID);
    return ZEVO_OK;
}

ZEVO_RESULT TimelineHandle::findTempoMarker(const ZEVO_GUID& markerID, TempoMarkerHandle* hMarker)
{
    TimelineModel* timeline = nullptr;
    ZEVO_CHECK_RESULT(beginTimelineRecord(this, markerID, hMarker, "hMarker", "markerID.isValid()", &timeline));
    ZEVO_HANDLE_CHECK(timeline->findTempoMarker(markerID), "marker", ZEVO_ERR_INVALID_PARAM);
    *hMarker = TempoMarkerHandle(timeline->id(), mLookup, markerID);
    return ZEVO_OK;
}

ZEVO_RESULT TimelineHandle::findTransitionRegion(const ZEVO_GUID& regionID, TransitionRegionHandle* hRegion)
{
    TimelineModel* timeline = nullptr;
    ZEVO_CHECK_RESULT(beginTimelineRecord(this, regionID, hRegion, "hRegion", "regionID.isValid()", &timeline));
    bool regionExists = false;
    // The list is circular with its head inside the timeline, so reaching the head again ends the
    // walk. An empty list never enters the loop, and the check below then rejects the id.
    for (LinkedListNode* n = timeline->mTransitionRegions.getNext(); n != &timeline->mTransitionRegions && !regionExists;
         n = n->getNext())
        regionExists = static_cast<TransitionRegion*>(n->getData())->mID == regionID;
    ZEVO_HANDLE_CHECK(regionExists, "regionExists", ZEVO_ERR_INVALID_PARAM);
    *hRegion = TransitionRegionHandle(timeline->id(), mLookup, regionID);
    return ZEVO_OK;
}

// Returns the stub for the parameter, adding one if needed. The output handle may be null when the
// caller just needs the stub to exist. Finding an existing stub tells observers nothing.
ZEVO_RESULT EventInstrumentHandle::getOrCreateParameterStub(const ZEVO_GUID& parameter, ParameterStubHandle* stub)
{
    EventInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    if (m->findStub(parameter)) {
        if (stub)
            *stub = ParameterStubHandle(mID, mLookup, parameter);
        return ZEVO_OK;
    }
    // The index is worked out and tested before the record is allocated, so a failure here leaves
    // nothing to free.
    const uint32_t uniqueIndex = m->makeUniqueGenericIndex(parameter, 0);
    ZEVO_HANDLE_CHECK(uniqueIndex != PropertyIndex::INVALID_INDEX, "uniqueIndex != PropertyIndex::INVALID_INDEX",
                      ZEVO_ERR_INTERNAL);
    ParameterStub* record = allocModel<ParameterStub>(ZEVO_SRC, __LINE__);
    ZEVO_HANDLE_CHECK(record, "_memory", ZEVO_ERR_MEMORY);
    record->mParameter = parameter;
    // The property created further down uses this same index, and it is how the stub leads to its
    // property, so the two must stay equal.
    record->mPropertyIndex = uniqueIndex;
    // Parameter id order; the search above rules out an equal one.
    LinkedListNode* before = &m->mParameterStubs;
    // Stops at the first larger id. With stubs 10 and 30, adding 20 stops at 30 and goes before
    // it. Adding 40 stops nowhere, so `before` is still the list head, and inserting before the
    // head of a circular list appends.
    for (LinkedListNode* n = m->mParameterStubs.getNext(); n != &m->mParameterStubs; n = n->getNext())
        if (guidCompareBytes(static_cast<ParameterStub*>(n->getData())->mParameter, parameter) > 0) {
            before = n;
            break;
        }
    before->addBefore(&record->mNode);
    ModelProperty* property = nullptr;
    ZEVO_CHECK_RESULT(m->getOrCreateProperty(uniqueIndex, &property));
    if (stub)
        *stub = ParameterStubHandle(mID, mLookup, parameter);
    ZEVO_CHECK_RESULT(m->mEventInstrumentObservers.notify(
        Functor::call(&EventInstrumentModelObserver::onCreateParameterStub)(m, parameter, (int)uniqueIndex)));
    return ZEVO_OK;
}

// The value is stored as given, without comparing it to the parameter's range. Observers are told
// on each call, even if the value is unchanged.
ZEVO_RESULT ParameterStubHandle::setInitialValue(float value)
{
    KeyedRecord<EventInstrumentModel, ParameterStub> info;
    ZEVO_RESULT found = find(&info);
    ZEVO_HANDLE_CHECK(found == ZEVO_OK && info.record, "stub", ZEVO_ERR_INVALID_HANDLE);
    info.record->mInitialValue = value;
    ZEVO_CHECK_RESULT(info.model->mEventInstrumentObservers.notify(
        Functor::call(&EventInstrumentModelObserver::onSetParameterStubInitialValue)(info.model, info.record->mParameter, value)));
    return ZEVO_OK;
}

} // namespace Zevo
