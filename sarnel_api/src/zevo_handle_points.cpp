// Point lists through handles: a curve's points (through the mapping of the property its controller drives,
// or of the curve handle), a mapping's points, and the string table of a tool bank.
#include "zevo_bankmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_idlist.h"
#include "zevo_mappingmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_timelinemodel.h"

#include <type_traits>

namespace Zevo {

CurvePointListHandle CurveHandle::points() const { return CurvePointListHandle(mID, mLookup, mMapping); }

MappingPointListHandle MappingHandle::points() const { return MappingPointListHandle(mID, mLookup); }

MixinValue<ControllerOwnerHandle> ControllerHandle::input()
{
    ControllerModel* m = model();
    ZEVO_HANDLE_CHECK(m != NULL, "m != NULL", MixinValue<ControllerOwnerHandle>(NULL_GUID, nullptr));
    return MixinValue<ControllerOwnerHandle>(m->mInput, mLookup);
}

PropertyHandle ControllerHandle::output()
{
    ControllerModel* m = model();
    ZEVO_HANDLE_CHECK(m != NULL, "m != NULL", PropertyHandle());
    return PropertyHandle(m->mOutput, mLookup, m->mPropertyIndex);
}

ZEVO_RESULT CurvePointListHandle::resolveMapping(CurveModel* curve, MappingModel** mapping)
{
    *mapping = nullptr;
    if (guidIsValid(mMapping)) {
        *mapping = mLookup->get<MappingModel>(mMapping);
        ZEVO_HANDLE_CHECK(*mapping, "*mapping", ZEVO_ERR_INTERNAL);
        return ZEVO_OK;
    }
    if (!guidIsValid(curve->owner()))
        return ZEVO_OK;
    ControllerModel* controller = mLookup->get<ControllerModel>(curve->owner());
    ZEVO_HANDLE_CHECK(controller, "controller", ZEVO_ERR_INTERNAL);
    if (!guidIsValid(controller->mOutput))
        return ZEVO_OK;
    PropertyOwner* propertyOwner = mLookup->get<PropertyOwner>(controller->mOutput);
    ZEVO_HANDLE_CHECK(propertyOwner, "propertyOwner", ZEVO_ERR_INTERNAL);
    ModelProperty* property = propertyOwner->findProperty((uint32_t)controller->mPropertyIndex);
    ZEVO_HANDLE_CHECK(property, "property", ZEVO_ERR_INTERNAL);
    if (!guidIsValid(property->mapping()))
        return ZEVO_OK;
    *mapping = mLookup->get<MappingModel>(property->mapping());
    ZEVO_HANDLE_CHECK(*mapping, "*mapping", ZEVO_ERR_INTERNAL);
    return ZEVO_OK;
}

namespace {

/// The position of a point in the overload's type.
uint32_t pointPosition(const CurvePoint& p, uint32_t) { return p.mSamplePosition; }
float pointPosition(const CurvePoint& p, float) { return p.mPosition; }
void setPosition(CurvePoint* p, uint32_t position) { p->mSamplePosition = position; }
void setPosition(CurvePoint* p, float position) { p->mPosition = position; }

} // namespace

template <typename P> ZEVO_RESULT CurvePointListHandle::insertPoint(P position, float value, float shape, int type, int* index)
{
    CurveModel* curve = model();
    ZEVO_HANDLE_CHECK(curve, "curve", ZEVO_ERR_INVALID_HANDLE);
    MappingModel* mapping = nullptr;
    ZEVO_CHECK_RESULT(resolveMapping(curve, &mapping));
    // Sample positions serve timeline controllers, float positions parameter controllers.
    const bool samples = std::is_same<P, uint32_t>::value;
    if (guidIsValid(curve->owner())) {
        const int expected = samples ? (int)ZEVO_CONTROLLERINPUT_UINT : (int)ZEVO_CONTROLLERINPUT_FLOAT;
        const int actual = ControllerHandle(curve->owner(), mLookup).input().type();
        ZEVO_HANDLE_CHECK(actual == expected,
                          samples ? "ControllerHandle(curve->owner(), lookup()).input().type() == "
                                    "ControllerOwner::ZEVO_CONTROLLERINPUT_UINT"
                                  : "ControllerHandle(curve->owner(), lookup()).input().type() == "
                                    "ControllerOwner::ZEVO_CONTROLLERINPUT_FLOAT",
                          ZEVO_ERR_INVALID_PARAM);
    }
    const float stored = mapping ? mapping->unmap(value) : value;
    int at = 0;
    while (at < curve->mPoints.count()) {
        const CurvePoint& p = curve->mPoints[at];
        const P existing = pointPosition(p, position);
        if (existing < position || (existing == position && !(p.mValue > stored)))
            at++;
        else
            break;
    }
    CurvePoint point;
    setPosition(&point, position);
    point.mValue = stored;
    point.mShape = shape;
    point.mType = (uint32_t)type;
    point.updateShapeCoefficients();
    ZEVO_CHECK_RESULT(curve->mPoints.insert(at, point));
    if (samples)
        ZEVO_CHECK_RESULT(curve->mCurveObservers.notify(Functor::call(
            &CurveModelObserver::onInsertPointAtSamplePosition)(curve, (int)pointPosition(point, 0u), value, shape, type)));
    else
        ZEVO_CHECK_RESULT(curve->mCurveObservers.notify(
            Functor::call(&CurveModelObserver::onInsertPoint)(curve, pointPosition(point, 0.0f), value, shape, type)));
    if (index)
        *index = at;
    return ZEVO_OK;
}

ZEVO_RESULT CurvePointListHandle::insert(uint32_t position, float value, float shape, int type, int* index)
{
    return insertPoint(position, value, shape, type, index);
}

ZEVO_RESULT CurvePointListHandle::insert(float position, float value, float shape, int type, int* index)
{
    return insertPoint(position, value, shape, type, index);
}

ZEVO_RESULT CurvePointListHandle::remove(int index)
{
    CurveModel* curve = model();
    ZEVO_HANDLE_CHECK(curve, "curve", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(index >= 0 && index < curve->mPoints.count(), "index >= 0 && index < curve->points().count()",
                      ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(curve->mPoints.erase(index));
    ZEVO_CHECK_RESULT(curve->mCurveObservers.notify(Functor::call(&CurveModelObserver::onRemovePoint)(curve, index)));
    return ZEVO_OK;
}

ZEVO_RESULT CurvePointListHandle::clear()
{
    CurveModel* curve = model();
    ZEVO_HANDLE_CHECK(curve, "curve", ZEVO_ERR_INVALID_HANDLE);
    if (curve->mPoints.count() == 0)
        return ZEVO_OK;
    curve->mPoints.clear();
    ZEVO_CHECK_RESULT(curve->mCurveObservers.notify(Functor::call(&CurveModelObserver::onClearPoints)(curve)));
    return ZEVO_OK;
}

ZEVO_RESULT MappingPointListHandle::insert(float x, float y)
{
    MappingModel* mapping = model();
    ZEVO_HANDLE_CHECK(mapping, "mapping", ZEVO_ERR_INVALID_HANDLE);
    DynamicArray<MappingPoint>& points = mapping->mPoints;
    int index = 0;
    while (index < points.count() && x >= points[index].x)
        index++;
    if (index > 0) {
        const MappingPoint& previousPoint = points[index - 1];
        ZEVO_HANDLE_CHECK(previousPoint.x < x, "previousPoint.mX < x", ZEVO_ERR_INVALID_PARAM);
        ZEVO_HANDLE_CHECK(previousPoint.y < y, "previousPoint.mY < y", ZEVO_ERR_INVALID_PARAM);
    }
    if (index < points.count()) {
        const MappingPoint& nextPoint = points[index];
        ZEVO_HANDLE_CHECK(x < nextPoint.x, "x < nextPoint.mX", ZEVO_ERR_INVALID_PARAM);
        ZEVO_HANDLE_CHECK(y < nextPoint.y, "y < nextPoint.mY", ZEVO_ERR_INVALID_PARAM);
    }
    const MappingPoint point = { x, y };
    ZEVO_CHECK_RESULT(points.insert(index, point));
    ZEVO_CHECK_RESULT(mapping->mMappingObservers.notify(Functor::call(&MappingModelObserver::onInsertPoint)(mapping, x, y)));
    return ZEVO_OK;
}

ZEVO_RESULT MappingPointListHandle::remove(int index)
{
    MappingModel* mapping = model();
    ZEVO_HANDLE_CHECK(mapping, "mapping", ZEVO_ERR_INVALID_HANDLE);
    if (index < 0 || index >= mapping->mPoints.count())
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(mapping->mPoints.erase(index));
    ZEVO_CHECK_RESULT(mapping->mMappingObservers.notify(Functor::call(&MappingModelObserver::onRemovePoint)(mapping, index)));
    return ZEVO_OK;
}

ZEVO_RESULT MappingPointListHandle::clear()
{
    MappingModel* mapping = model();
    ZEVO_HANDLE_CHECK(mapping, "mapping", ZEVO_ERR_INVALID_HANDLE);
    while (mapping->mPoints.count() > 0)
        ZEVO_CHECK_RESULT(remove(0));
    return ZEVO_OK;
}

ZEVO_RESULT ToolBankHandle::addString(const ZEVO_GUID* id, const char* path)
{
    ToolBankModel* bank = model();
    ZEVO_HANDLE_CHECK(bank, "bank", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(id && path, "id && path", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(bank->addString(*id, path));
    return ZEVO_OK;
}

ZEVO_RESULT ToolBankHandle::clearStrings()
{
    ToolBankModel* bank = model();
    ZEVO_HANDLE_CHECK(bank, "bank", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(bank->clearStrings());
    return ZEVO_OK;
}

ZEVO_RESULT ToolBankHandle::sortStrings()
{
    ToolBankModel* bank = model();
    ZEVO_HANDLE_CHECK(bank, "bank", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(bank->sortStrings());
    return ZEVO_OK;
}

} // namespace Zevo
