#include "zevo_modulatormodel.h"

namespace Zevo {

ZEVO_RESULT ModulatorModel::readAmount(float field, uint32_t unit, float* value) const
{
    // Stored amounts are in the unit of mUnitFlag; the other unit's index reads 0.
    *value = unit == mUnitFlag ? field : 0.0f;
    return ZEVO_OK;
}

ZEVO_RESULT ModulatorModel::writeAmount(float* field, uint32_t unit, float value)
{
    *field = value;
    mUnitFlag = unit;
    return ZEVO_OK;
}

float* ADSRModulatorModel::amountField(uint32_t index, uint32_t* unit)
{
    float* fields[3] = { &mInitial, &mPeak, &mSustain };
    if (index >= 14 && index <= 16) {
        *unit = 0;
        return fields[index - 14];
    }
    if (index >= 18 && index <= 20) {
        *unit = 1;
        return fields[index - 18];
    }
    return nullptr;
}

ZEVO_RESULT ADSRModulatorModel::getDefaultValue(uint32_t index, float* value)
{
    uint32_t unit;
    float* field = amountField(index, &unit);
    return field ? readAmount(*field, unit, value) : ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT ADSRModulatorModel::setDefaultValue(uint32_t index, float value)
{
    uint32_t unit;
    float* field = amountField(index, &unit);
    return field ? writeAmount(field, unit, value) : ZEVO_ERR_INVALID_PARAM;
}

void ADSRModulatorModel::updateCurveShapeCoefficients()
{
    for (int i = 0; i < NumCurves; i++)
        computeShapeCoefficients(&mCoefficients[i], mShapes[i]);
}

float ADSRModulatorModel::evaluateCurve(int index, float x) const
{
    if (!ZEVO_ASSERT(index < NumCurves))
        return 0.0f;
    return applyShape(mCoefficients[index], x);
}

static ZEVO_RESULT amountIndexUnit(uint32_t index, uint32_t* unit)
{
    if (index == 12)
        *unit = 0;
    else if (index == 13)
        *unit = 1;
    else
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

ZEVO_RESULT RandomModulatorModel::getDefaultValue(uint32_t index, float* value)
{
    uint32_t unit;
    if (amountIndexUnit(index, &unit) != ZEVO_OK)
        return ZEVO_ERR_INVALID_PARAM;
    return readAmount(mAmount, unit, value);
}

ZEVO_RESULT RandomModulatorModel::setDefaultValue(uint32_t index, float value)
{
    uint32_t unit;
    if (amountIndexUnit(index, &unit) != ZEVO_OK)
        return ZEVO_ERR_INVALID_PARAM;
    return writeAmount(&mAmount, unit, value);
}

ZEVO_RESULT EnvelopeModulatorModel::getDefaultValue(uint32_t index, float* value)
{
    uint32_t unit;
    if (amountIndexUnit(index, &unit) != ZEVO_OK)
        return ZEVO_ERR_INVALID_PARAM;
    return readAmount(mAmount, unit, value);
}

ZEVO_RESULT EnvelopeModulatorModel::setDefaultValue(uint32_t index, float value)
{
    uint32_t unit;
    if (amountIndexUnit(index, &unit) != ZEVO_OK)
        return ZEVO_ERR_INVALID_PARAM;
    return writeAmount(&mAmount, unit, value);
}

} // namespace Zevo
