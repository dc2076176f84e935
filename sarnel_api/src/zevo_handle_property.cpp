// The automation lists of one property through handles: its modulators and controllers, the curve values a
// mapping changes when a controller comes or goes, and the cut of every property of an owner.
#include "zevo_curvemodel.h"
#include "zevo_idlist.h"
#include "zevo_mappingmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_modulatormodel.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

ZEVO_RESULT mapCurvePoints(CurveModel* curve, MappingModel* mapping)
{
    for (int i = 0; i < curve->mPoints.count(); i++)
        curve->mPoints[i].mValue = mapping->map(curve->mPoints[i].mValue);
    return ZEVO_OK;
}

ZEVO_RESULT unmapCurvePoints(CurveModel* curve, MappingModel* mapping)
{
    for (int i = 0; i < curve->mPoints.count(); i++)
        curve->mPoints[i].mValue = mapping->unmap(curve->mPoints[i].mValue);
    return ZEVO_OK;
}

PropertyModulatorListHandle PropertyHandle::modulators()
{
    if (!model()) {
        ZEVO_ASSERT_FAILED("model()");
        return PropertyModulatorListHandle(NULL_GUID, nullptr, -1);
    }
    return PropertyModulatorListHandle(mID, mLookup, mPropertyIndex);
}

PropertyControllerListHandle PropertyHandle::controllers()
{
    if (!model()) {
        ZEVO_ASSERT_FAILED("model()");
        return PropertyControllerListHandle(NULL_GUID, nullptr, -1);
    }
    return PropertyControllerListHandle(mID, mLookup, mPropertyIndex);
}

ZEVO_RESULT PropertyModulatorListHandle::add(const ModelHandle<ModulatorModel>& modulatorHandle)
{
    PropertyOwner* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ModulatorModel* modulator = mLookup->get<ModulatorModel>(modulatorHandle.id());
    ZEVO_HANDLE_CHECK(modulator != 0, "modulator != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(modulator->owner()), "!modulator->owner().isValid()", ZEVO_ERR_INVALID_PARAM);
    ModelProperty* property = nullptr;
    ZEVO_CHECK_RESULT(m->getOrCreateProperty((uint32_t)mPropertyIndex, &property));
    ZEVO_HANDLE_CHECK(!IdList::contains(property->modulators(), modulator->id()), "!property->modulators().contains(modulator->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::insertSorted(&property->mModulators, modulator->id()));
    modulator->mOwner = m->id();
    modulator->mPropertyIndex = mPropertyIndex;
    ZEVO_CHECK_RESULT(m->mPropertyOwnerObservers.notify(
        Functor::call(&PropertyOwnerObserver::onAddModulator)(m, (int)mPropertyIndex, modulator->id())));
    return ZEVO_OK;
}

ZEVO_RESULT PropertyModulatorListHandle::remove(const ModelHandle<ModulatorModel>& modulatorHandle)
{
    PropertyOwner* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ModulatorModel* modulator = mLookup->get<ModulatorModel>(modulatorHandle.id());
    ZEVO_HANDLE_CHECK(modulator != 0, "modulator != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(modulator->propertyIndex() == (int)mPropertyIndex, "modulator->propertyIndex() == (int)mPropertyIndex", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(modulator->owner() == m->id(), "modulator->owner() == m->id()", ZEVO_ERR_INTERNAL);
    ModelProperty* property = m->findProperty((uint32_t)mPropertyIndex);
    ZEVO_HANDLE_CHECK(property != 0, "property != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(IdList::contains(property->modulators(), modulator->id()), "property->modulators().contains(modulator->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::remove(&property->mModulators, modulator->id()));
    modulator->mOwner = NULL_GUID;
    modulator->mPropertyIndex = -1;
    ZEVO_CHECK_RESULT(m->mPropertyOwnerObservers.notify(
        Functor::call(&PropertyOwnerObserver::onRemoveModulator)(m, (int)mPropertyIndex, modulator->id())));
    return ZEVO_OK;
}

int PropertyModulatorListHandle::count()
{
    PropertyOwner* owner = model();
    if (!ZEVO_ASSERT(owner))
        return 0;
    ModelProperty* property = owner->findProperty((uint32_t)mPropertyIndex);
    if (!ZEVO_ASSERT(property))
        return 0;
    return property->modulators().count();
}

namespace {

/// Maps or unmaps the controller's curve through the property's mapping, when the property has one.
ZEVO_RESULT remapControllerCurve(ModelProperty* property, ControllerModel* controller, ObjectLookup* lookup, bool unmap)
{
    if (!guidIsValid(property->mapping()))
        return ZEVO_OK;
    MappingModel* mapping = lookup->get<MappingModel>(property->mapping());
    ZEVO_HANDLE_CHECK(mapping, "mapping", ZEVO_ERR_INTERNAL);
    CurveModel* curve = guidIsValid(controller->mCurve) ? lookup->get<CurveModel>(controller->mCurve) : nullptr;
    ZEVO_HANDLE_CHECK(curve, "curve", ZEVO_ERR_INTERNAL);
    return unmap ? unmapCurvePoints(curve, mapping) : mapCurvePoints(curve, mapping);
}

} // namespace

ZEVO_RESULT PropertyControllerListHandle::add(const ModelHandle<ControllerModel>& controllerHandle)
{
    PropertyOwner* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ControllerModel* controller = mLookup->get<ControllerModel>(controllerHandle.id());
    ZEVO_HANDLE_CHECK(controller != 0, "controller != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(controller->mOutput), "!controller->output().isValid()", ZEVO_ERR_INVALID_PARAM);
    ModelProperty* property = nullptr;
    ZEVO_CHECK_RESULT(m->getOrCreateProperty((uint32_t)mPropertyIndex, &property));
    ZEVO_HANDLE_CHECK(!IdList::contains(property->controllers(), controller->id()), "!property->controllers().contains(controller->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::insertSorted(&property->mControllers, controller->id()));
    controller->mOutput = m->id();
    controller->mPropertyIndex = mPropertyIndex;
    ZEVO_CHECK_RESULT(remapControllerCurve(property, controller, mLookup, true));
    ZEVO_CHECK_RESULT(m->mPropertyOwnerObservers.notify(
        Functor::call(&PropertyOwnerObserver::onAddController)(m, (int)mPropertyIndex, controller->id())));
    return ZEVO_OK;
}

ZEVO_RESULT PropertyControllerListHandle::remove(const ModelHandle<ControllerModel>& controllerHandle)
{
    PropertyOwner* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ControllerModel* controller = mLookup->get<ControllerModel>(controllerHandle.id());
    ZEVO_HANDLE_CHECK(controller != 0, "controller != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(controller->mPropertyIndex == (int)mPropertyIndex, "controller->propertyIndex() == (int)mPropertyIndex", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(controller->mOutput == m->id(), "controller->output() == m->id()", ZEVO_ERR_INTERNAL);
    ModelProperty* property = m->findProperty((uint32_t)mPropertyIndex);
    ZEVO_HANDLE_CHECK(property != 0, "property != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(IdList::contains(property->controllers(), controller->id()), "property->controllers().contains(controller->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::remove(&property->mControllers, controller->id()));
    controller->mPropertyIndex = -1;
    controller->mOutput = NULL_GUID;
    ZEVO_CHECK_RESULT(remapControllerCurve(property, controller, mLookup, false));
    ZEVO_CHECK_RESULT(m->mPropertyOwnerObservers.notify(
        Functor::call(&PropertyOwnerObserver::onRemoveController)(m, (int)mPropertyIndex, controller->id())));
    return ZEVO_OK;
}

ZEVO_RESULT detachProperties(PropertyOwner* owner, ObjectLookup* lookup)
{
    for (int i = 0; i < owner->propertyCount(); i++) {
        ModelProperty* property = owner->propertyAt(i);
        const int32_t index = (int32_t)property->index();
        PropertyControllerListHandle controllers(owner->id(), lookup, index);
        while (property->controllers().count() > 0)
            ZEVO_CHECK_RESULT(controllers.remove(ModelHandle<ControllerModel>(property->mControllers[0], lookup)));
        PropertyModulatorListHandle modulators(owner->id(), lookup, index);
        while (property->modulators().count() > 0)
            ZEVO_CHECK_RESULT(modulators.remove(ModelHandle<ModulatorModel>(property->mModulators[0], lookup)));
    }
    return ZEVO_OK;
}

} // namespace Zevo
