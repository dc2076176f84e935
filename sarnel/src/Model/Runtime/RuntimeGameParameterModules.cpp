#include "RuntimeModule.h"
#include "RuntimeParameter.h"
#include "ZevoErrors.h"

#include <algorithm>
#include <cmath>

namespace {

// The length an instrument is placed with: one that ends at the parameter's maximum is
// lengthened a little so that it also covers the maximum value itself.
float placedLength(Zevo::ParameterHandle& parameter, const RuntimeModule* module)
{
    const double end = module->start() + module->length();
    const double maximum = parameter.maximum();
    if (std::fabs(maximum - end) * 1e12 <= std::min(std::fabs(end), std::fabs(maximum)))
        return float(module->length() + 0.00001);
    return float(module->length());
}

} // namespace

void RuntimeGameParameter::addModule(RuntimeModule* module)
{
    LOG_ZEVO_ERROR(mParameterLayoutHandle.instruments().add(
        module->instrumentHandle(), float(module->start()), placedLength(mParameterHandle, module)));
}

void RuntimeGameParameter::removeModule(RuntimeModule* module)
{
    LOG_ZEVO_ERROR(mParameterLayoutHandle.instruments().remove(
        module->instrumentHandle(), float(module->oldStart()), float(module->oldLength())));
}

void RuntimeGameParameter::repositionModule(RuntimeModule* module)
{
    LOG_ZEVO_ERROR(mParameterLayoutHandle.instruments().reposition(module->instrumentHandle(),
        float(module->oldStart()), float(module->oldLength()), float(module->start()),
        placedLength(mParameterHandle, module)));
}

// Only a timeline sorts its instruments by timing; a game parameter's placement stays.
void RuntimeGameParameter::moduleChanged(RuntimeModule*) { }
