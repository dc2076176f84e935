#pragma once

#include "CurveStrategy.h"

// The shared 0 to 100 % scale of snapshot "Intensity" descriptors, built on first use.
CurveStrategyPointer intensityCurveStrategy();
