// Setters of snapshots and their entries, of single properties' automation settings and of controllers, and
// the stored callbacks and loading mode of tool banks and loose waveform resources (which tell nobody).
#include "zevo_bankmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

/// Writes `value` into a snapshot field and tells the snapshot's observers.
template <typename F, typename V>
ZEVO_RESULT setSnapshotField(SnapshotHandle* handle, F SnapshotModel::*field, V value,
                             ZEVO_RESULT (SnapshotModelObserver::*op)(SnapshotModel*, V))
{
    // The cast lets the field's type differ from the setter's argument: the field keeps the
    // converted value, the observers get the value as passed. They are told after the write, and
    // also when the value has not changed.
    SnapshotModel* snapshot = handle->model();
    ZEVO_HANDLE_CHECK(snapshot, "snapshot", ZEVO_ERR_INVALID_HANDLE);
    snapshot->*field = (F)value;
    ZEVO_CHECK_RESULT(snapshot->mSnapshotObservers.notify(Functor::call(op)(snapshot, value)));
    return ZEVO_OK;
}

/// Fetches (or creates, told) the property record and stores a 16-bit setting in it.
ZEVO_RESULT setPropertyField(PropertyHandle* handle, uint16_t ModelProperty::*field, int value,
                             ZEVO_RESULT (PropertyOwnerObserver::*op)(PropertyOwner*, int, int))
{
    PropertyOwner* m = handle->model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ModelProperty* property = nullptr;
    // The record is made on demand, so a setting can be stored for a property that had no record
    // yet.
    ZEVO_CHECK_RESULT(m->getOrCreateProperty((uint32_t)handle->propertyIndex(), &property));
    // Values from 0 to 65535 pass this cast unchanged; the observers get the int itself.
    property->*field = (uint16_t)value;
    ZEVO_CHECK_RESULT(m->mPropertyOwnerObservers.notify(Functor::call(op)(m, (int)handle->propertyIndex(), value)));
    return ZEVO_OK;
}

} // namespace

// This setter and the next three differ only in the field and the observer operation they hand
// over. None of them checks the range of its value.
ZEVO_RESULT SnapshotHandle::setPriority(int priority)
{
    return setSnapshotField(this, &SnapshotModel::mPriority, priority, &SnapshotModelObserver::onSetPriority);
}

ZEVO_RESULT SnapshotHandle::setIntensity(float intensity)
{
    return setSnapshotField(this, &SnapshotModel::mIntensity, intensity, &SnapshotModelObserver::onSetIntensity);
}

ZEVO_RESULT SnapshotHandle::setBlendingSnapshot(bool blending)
{
    return setSnapshotField(this, &SnapshotModel::mBlending, blending, &SnapshotModelObserver::onSetBlendingSnapshot);
}

ZEVO_RESULT SnapshotHandle::setResolution(int resolution)
{
    return setSnapshotField(this, &SnapshotModel::mResolution, resolution, &SnapshotModelObserver::onSetResolution);
}

// Names the entry by snapshot, target id and property index without looking whether it exists. A
// missing entry comes to light when the returned handle is used, for instance in setValue().
SnapshotEntryHandle SnapshotHandle::entry(const PropertyHandle& target)
{
    SnapshotModel* snapshot = model();
    ZEVO_HANDLE_CHECK(snapshot, "snapshot", SnapshotEntryHandle());
    return SnapshotEntryHandle(snapshot->id(), mLookup, target.id(), (uint32_t)target.propertyIndex());
}

ZEVO_RESULT SnapshotEntryHandle::setValue(float value)
{
    KeyedRecord<SnapshotModel, SnapshotEntry> info;
    // The entry is looked up anew on each call; if no record comes back, the call ends with
    // ZEVO_ERR_INVALID_HANDLE and nothing is written.
    find(&info);
    ZEVO_HANDLE_CHECK(info.record, "entry", ZEVO_ERR_INVALID_HANDLE);
    info.record->mValue = value;
    // The entry points back to its snapshot, and it is that snapshot's observers who are told.
    SnapshotModel* snapshot = info.record->mSnapshot;
    if (snapshot->mMagic != MAGIC_WORD)
        ZEVO_ASSERT_FAILED("mMagic == MAGIC_WORD");
    ZEVO_CHECK_RESULT(snapshot->mSnapshotObservers.notify(
        Functor::call(&SnapshotModelObserver::onSetEntryValue)(snapshot, info.record, value)));
    return ZEVO_OK;
}

ZEVO_RESULT PropertyHandle::setAutomationMethod(int method)
{
    return setPropertyField(this, &ModelProperty::mMethod, method, &PropertyOwnerObserver::onSetAutomationMethod);
}

ZEVO_RESULT PropertyHandle::setType(int type)
{
    return setPropertyField(this, &ModelProperty::mType, type, &PropertyOwnerObserver::onSetType);
}

// Gives a controller its curve, but does not replace one: a controller that already has a curve is
// refused. The curve must name this controller as its owner before the call.
ZEVO_RESULT ControllerHandle::setCurve(const CurveHandle& curve)
{
    ControllerModel* controller = model();
    ZEVO_HANDLE_CHECK(controller != 0, "controller != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(controller->mCurve), "!controller->curve().isValid()", ZEVO_ERR_INTERNAL);
    // A null id is not looked up but treated like an unknown curve, so both end with
    // ZEVO_ERR_INVALID_PARAM.
    CurveModel* curveModel = guidIsValid(curve.id()) ? mLookup->get<CurveModel>(curve.id()) : nullptr;
    ZEVO_HANDLE_CHECK(curveModel != 0, "curveModel != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(curveModel->owner() == controller->id(), "curveModel->owner() == controller->id()",
                      ZEVO_ERR_INVALID_PARAM);
    controller->mCurve = curveModel->id();
    ZEVO_CHECK_RESULT(controller->mControllerObservers.notify(
        Functor::call(&ControllerModelObserver::onSetCurve)(controller, curveModel->id())));
    return ZEVO_OK;
}

ZEVO_RESULT ToolBankHandle::setCallbackInterface(RuntimeAPI::BankCallbackInterface* callback)
{
    ToolBankModel* bank = model();
    ZEVO_HANDLE_CHECK(bank, "bank", ZEVO_ERR_INVALID_HANDLE);
    // Only the pointer is stored, so the object behind it must live for as long as the bank may
    // use it. Null is stored like any other value.
    bank->mCallbackInterface = callback;
    return ZEVO_OK;
}

ZEVO_RESULT LooseWaveformResourceHandle::setCallbackInterface(RuntimeAPI::WaveformCallbackInterface* callback)
{
    LooseWaveformResourceModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mCallbackInterface = callback;
    return ZEVO_OK;
}

ZEVO_RESULT LooseWaveformResourceHandle::setLoadingMode(uint32_t mode)
{
    LooseWaveformResourceModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    // Stored as given, with no check against a set of known modes.
    m->mLoadingMode = mode;
    return ZEVO_OK;
}

} // namespace Zevo
