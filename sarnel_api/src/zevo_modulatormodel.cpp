/*
 * Maps property indexes to stored modulator amounts, each kept as one raw float in the unit given
 * by the model's mUnitFlag. A get or set resolves its index to a field and a unit, then goes
 * through readAmount or writeAmount. An unknown index returns ZEVO_ERR_INVALID_PARAM before
 * anything is stored. Curves take two steps: coefficients are computed from the shapes, then
 * applied to x.
 */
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
    // The flag covers the whole model: after 0.5 through index 14 and -6 through 19, index 14
    // reads 0 and 18 reads 0.5.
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
    // Index 19 yields fields[1], mPeak, with unit 1; 17 is in neither range and ends in null.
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
    // unit is set only when field is non-null, so the null test has to come before its use.
    return field ? readAmount(*field, unit, value) : ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT ADSRModulatorModel::setDefaultValue(uint32_t index, float value)
{
    uint32_t unit;
    float* field = amountField(index, &unit);
    return field ? writeAmount(field, unit, value) : ZEVO_ERR_INVALID_PARAM;
}

// Has to run again after mShapes changes, because evaluateCurve reads only the cached
// coefficients.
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

ZEVO_RESULT ModulatorModel::getAmountProperty(uint32_t index, float amount, float* value) const
{
    if (index != 12 && index != 13)
        return ZEVO_ERR_INVALID_PARAM;
    return readAmount(amount, index - 12, value);
}

ZEVO_RESULT ModulatorModel::setAmountProperty(uint32_t index, float* amount, float value)
{
    if (index != 12 && index != 13)
        return ZEVO_ERR_INVALID_PARAM;
    return writeAmount(amount, index - 12, value);
}

} // namespace Zevo
