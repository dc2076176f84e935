// Setters of modulators through handles: each works on one modulation kind, checks its range and the type of
// the modulated property, writes the value (with the amount's unit) and tells the modulator's observers.
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"
#include "zevo_modulatormodel.h"

namespace Zevo {

ZEVO_RESULT ModulatorHandle::checkPropertyType(ModulatorModel* modulator, uint16_t type)
{
    if (!guidIsValid(modulator->owner()))
        return ZEVO_OK;
    PropertyOwner* owner = mLookup->get<PropertyOwner>(modulator->owner());
    ZEVO_HANDLE_CHECK(owner != 0, "owner != 0", ZEVO_ERR_INTERNAL);
    ModelProperty* property = owner->findProperty((uint32_t)modulator->propertyIndex());
    ZEVO_HANDLE_CHECK(property != 0, "property != 0", ZEVO_ERR_INTERNAL);
    ZEVO_HANDLE_CHECK(property->mType == type, "property->type() == type", ZEVO_ERR_INVALID_PARAM);
    return ZEVO_OK;
}

namespace {

ZEVO_RESULT notifyModulator(ModulatorModel* m, ZEVO_RESULT (ModulatorModelObserver::*op)(ModulatorModel*, float), float value)
{
    ZEVO_CHECK_RESULT(m->mModulatorObservers.notify(Functor::call(op)(m, value)));
    return ZEVO_OK;
}

bool isPercentage(float p) { return p >= -100.0f && p <= 100.0f; }
bool isAttenuation(float a) { return a >= 0.0f && a <= -(-80.0f); }

/// A field of one modulation kind: resolve the kind, write, notify.
template <typename M, typename R>
ZEVO_RESULT setTime(M* m, float M::*field, float value, R (ModulatorModelObserver::*op)(ModulatorModel*, float))
{
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->*field = value;
    return notifyModulator(m, op, value);
}

ZEVO_RESULT setShape(ADSRModulatorModel* m, int curve, float shape,
                     ZEVO_RESULT (ModulatorModelObserver::*op)(ModulatorModel*, float))
{
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mShapes[curve] = shape;
    m->updateCurveShapeCoefficients();
    return notifyModulator(m, op, shape);
}

} // namespace

/// An amount of one kind in one unit: the range check, the property type, then the value and its unit flag.
#define ZEVO_SET_AMOUNT(model, field, value, inRange, rangeText, type, unit, op)                             \
    do {                                                                                                     \
        ZEVO_HANDLE_CHECK(model != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);                                    \
        ZEVO_HANDLE_CHECK(inRange, rangeText, ZEVO_ERR_INVALID_PARAM);                                       \
        ZEVO_CHECK_RESULT(checkPropertyType(model, type));                                                   \
        model->field = value;                                                                                \
        model->mUnitFlag = unit;                                                                             \
        return notifyModulator(model, op, value);                                                            \
    } while (0)

#define ZEVO_SET_LEVEL(model, field, value, op)                                                              \
    do {                                                                                                     \
        ZEVO_HANDLE_CHECK(model != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);                                    \
        ZEVO_CHECK_RESULT(checkPropertyType(model, PropertyType_Volume));                                    \
        model->field = value;                                                                                \
        model->mUnitFlag = 1;                                                                                \
        return notifyModulator(model, op, value);                                                            \
    } while (0)

ZEVO_RESULT ModulatorHandle::setAttackTime(float s)
{
    return setTime(adsrModel(), &ADSRModulatorModel::mAttackTime, s, &ModulatorModelObserver::onSetAttackTime);
}
ZEVO_RESULT ModulatorHandle::setHoldTime(float s)
{
    return setTime(adsrModel(), &ADSRModulatorModel::mHoldTime, s, &ModulatorModelObserver::onSetHoldTime);
}
ZEVO_RESULT ModulatorHandle::setDecayTime(float s)
{
    return setTime(adsrModel(), &ADSRModulatorModel::mDecayTime, s, &ModulatorModelObserver::onSetDecayTime);
}
ZEVO_RESULT ModulatorHandle::setReleaseTime(float s)
{
    return setTime(adsrModel(), &ADSRModulatorModel::mReleaseTime, s, &ModulatorModelObserver::onSetReleaseTime);
}
ZEVO_RESULT ModulatorHandle::setAttackShape(float shape)
{
    return setShape(adsrModel(), 0, shape, &ModulatorModelObserver::onSetAttackShape);
}
ZEVO_RESULT ModulatorHandle::setDecayShape(float shape)
{
    return setShape(adsrModel(), 1, shape, &ModulatorModelObserver::onSetDecayShape);
}
ZEVO_RESULT ModulatorHandle::setReleaseShape(float shape)
{
    return setShape(adsrModel(), 2, shape, &ModulatorModelObserver::onSetReleaseShape);
}

ZEVO_RESULT ModulatorHandle::setInitialLevel(float level)
{
    ADSRModulatorModel* m = adsrModel();
    ZEVO_SET_LEVEL(m, mInitial, level, &ModulatorModelObserver::onSetInitialLevel);
}
ZEVO_RESULT ModulatorHandle::setPeakLevel(float level)
{
    ADSRModulatorModel* m = adsrModel();
    ZEVO_SET_LEVEL(m, mPeak, level, &ModulatorModelObserver::onSetPeakLevel);
}
ZEVO_RESULT ModulatorHandle::setSustainLevel(float level)
{
    ADSRModulatorModel* m = adsrModel();
    ZEVO_SET_LEVEL(m, mSustain, level, &ModulatorModelObserver::onSetSustainLevel);
}

ZEVO_RESULT ModulatorHandle::setInitialPercentage(float percentage)
{
    ADSRModulatorModel* m = adsrModel();
    ZEVO_SET_AMOUNT(m, mInitial, percentage, isPercentage(percentage), "percentage >= -100.0f && percentage <= 100.0f",
                    PropertyType_Normal, 0, &ModulatorModelObserver::onSetInitialPercentage);
}
ZEVO_RESULT ModulatorHandle::setPeakPercentage(float percentage)
{
    ADSRModulatorModel* m = adsrModel();
    ZEVO_SET_AMOUNT(m, mPeak, percentage, isPercentage(percentage), "percentage >= -100.0f && percentage <= 100.0f",
                    PropertyType_Normal, 0, &ModulatorModelObserver::onSetPeakPercentage);
}
ZEVO_RESULT ModulatorHandle::setSustainPercentage(float percentage)
{
    ADSRModulatorModel* m = adsrModel();
    ZEVO_SET_AMOUNT(m, mSustain, percentage, isPercentage(percentage), "percentage >= -100.0f && percentage <= 100.0f",
                    PropertyType_Normal, 0, &ModulatorModelObserver::onSetSustainPercentage);
}

ZEVO_RESULT ModulatorHandle::setEnvelopeAttackTime(float ms)
{
    return setTime(envelopeModel(), &EnvelopeModulatorModel::mAttackTime, ms, &ModulatorModelObserver::onSetEnvelopeAttackTime);
}
ZEVO_RESULT ModulatorHandle::setEnvelopeReleaseTime(float ms)
{
    return setTime(envelopeModel(), &EnvelopeModulatorModel::mReleaseTime, ms,
                   &ModulatorModelObserver::onSetEnvelopeReleaseTime);
}

ZEVO_RESULT ModulatorHandle::setEnvelopeThresholdRange(float minimum, float maximum)
{
    EnvelopeModulatorModel* m = envelopeModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(-80.0f <= minimum && minimum <= maximum && maximum <= 10.0f,
                      "-80.0f <= min && min <= max && max <= 10.0f", ZEVO_ERR_INVALID_PARAM);
    m->mThresholdMinimum = minimum;
    m->mThresholdMaximum = maximum;
    ZEVO_CHECK_RESULT(m->mModulatorObservers.notify(
        Functor::call(&ModulatorModelObserver::onSetEnvelopeThresholdRange)((ModulatorModel*)m, minimum, maximum)));
    return ZEVO_OK;
}

ZEVO_RESULT ModulatorHandle::setEnvelopeMaximumAttenuation(float attenuation)
{
    EnvelopeModulatorModel* m = envelopeModel();
    ZEVO_SET_AMOUNT(m, mAmount, attenuation, isAttenuation(attenuation), "attenuation >= 0.0f && attenuation <= -(-80.0f)",
                    PropertyType_Volume, 1, &ModulatorModelObserver::onSetEnvelopeMaximumAttenuation);
}
ZEVO_RESULT ModulatorHandle::setEnvelopeModulationAmount(float percentage)
{
    EnvelopeModulatorModel* m = envelopeModel();
    ZEVO_SET_AMOUNT(m, mAmount, percentage, isPercentage(percentage), "percentage >= -100.0f && percentage <= 100.0f",
                    PropertyType_Normal, 0, &ModulatorModelObserver::onSetEnvelopeModulationAmount);
}
ZEVO_RESULT ModulatorHandle::setMaximumAttenuation(float attenuation)
{
    RandomModulatorModel* m = randomModel();
    ZEVO_SET_AMOUNT(m, mAmount, attenuation, isAttenuation(attenuation), "attenuation >= 0.0f && attenuation <= -(-80.0f)",
                    PropertyType_Volume, 1, &ModulatorModelObserver::onSetMaximumAttenuation);
}
ZEVO_RESULT ModulatorHandle::setPercentage(float percentage)
{
    RandomModulatorModel* m = randomModel();
    ZEVO_SET_AMOUNT(m, mAmount, percentage, percentage >= 0.0f && percentage <= 100.0f,
                    "percentage >= 0.0f && percentage <= 100.0f", PropertyType_Normal, 0,
                    &ModulatorModelObserver::onSetPercentage);
}

#undef ZEVO_SET_AMOUNT
#undef ZEVO_SET_LEVEL

} // namespace Zevo
