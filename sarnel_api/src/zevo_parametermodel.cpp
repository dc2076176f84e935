/*
 * Releases a parameter's layout list and observers, and serves its default value as the one
 * property index it accepts.
 */
#include "zevo_parametermodel.h"

namespace Zevo {

ParameterModel::~ParameterModel()
{
    mLayouts.clear();
    mParameterObservers.detachAll();
}

ZEVO_RESULT ParameterModel::getDefaultValue(uint32_t index, float* value)
{
    if (index != PropertyIndex::Value)
        return ZEVO_ERR_INVALID_PARAM;
    *value = mDefaultValue == 3.4028235e38f ? mMinimum : mDefaultValue;
    return ZEVO_OK;
}

ZEVO_RESULT ParameterModel::setDefaultValue(uint32_t index, float value)
{
    if (index != PropertyIndex::Value)
        return ZEVO_ERR_INVALID_PARAM;
    // Storing 3.4028235e38 counts as no default, so getDefaultValue reports mMinimum again.
    mDefaultValue = value;
    return ZEVO_OK;
}

} // namespace Zevo
