// What the built-in effects share in describing and converting their parameters.
#pragma once

#include "zevo_dsp_description.h"

namespace Zevo {

/// Zeroes the record and fills a float parameter with mapping kind 1.
void describeFloatParameter(ZEVO_DSP_PARAMETER_DESC* parameter, const char* name, const char* label,
                            const char* description, float minimum, float maximum, float defaultValue) noexcept;

/// A level in dB as a gain: 10^(dB / 20), exactly 0 at -80 dB or less.
float levelToGain(float dB) noexcept;

/// Applies every float parameter's default in index order through DSPI::setParameterFloat, as create does;
/// returns the first failure, traced with the caller's source position.
class DSPI;
ZEVO_RESULT applyFloatDefaults(DSPI* unit, const ZEVO_DSP_DESCRIPTION* description, const char* file,
                               int line) noexcept;

} // namespace Zevo
