#include "RuntimeTransitionMarker.h"

#include "Model/Module.h"

int RuntimeTransitionRegion::quantizationMultiplier() const
{
    return Module::quantizationUnit(mInterval).second;
}

int RuntimeTransitionRegion::quantizationUnit() const
{
    return Module::quantizationUnit(mInterval).first;
}
