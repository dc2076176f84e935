// What the built-in effects share in describing and converting their parameters.
#pragma once

#include "zevo_dsp_description.h"

namespace Zevo {

class DSPI;

/// Zeroes the record and fills a float parameter with mapping kind 1.
void describeFloatParameter(ZEVO_DSP_PARAMETER_DESC* parameter, const char* name, const char* label,
                            const char* description, float minimum, float maximum, float defaultValue) noexcept;

/// Zeroes the record and fills an int parameter without label, value names or goes-to-infinity flag.
void describeIntParameter(ZEVO_DSP_PARAMETER_DESC* parameter, const char* name, const char* description, int minimum,
                          int maximum, int defaultValue) noexcept;

/// Zeroes the record and fills a data parameter of data kind `kind`, without label.
void describeDataParameter(ZEVO_DSP_PARAMETER_DESC* parameter, const char* name, const char* description,
                           int kind) noexcept;

/// The "Use sidechain" data parameter of the dynamics units (data kind -3).
void describeSideChainParameter(ZEVO_DSP_PARAMETER_DESC* parameter) noexcept;

/// The detector signal of a unit with a side-chain switch: the side-chain data when the switch is on and data of
/// the input's channel count is there, else the input.
const float* detectorSignal(const ZEVO_DSP_STATE* state, int useSideChain, const float* input, int channels) noexcept;

/// Stores the side-chain switch from the first 32-bit integer of `data`, as the value itself (`asFlag` false) or
/// as 1 only for exactly 1; a shorter block is refused.
ZEVO_RESULT setSideChainSwitch(int* target, const void* data, unsigned int length, bool asFlag) noexcept;
/// The switch's value address, size and text "true" or "false".
void getSideChainSwitch(int* target, void** data, unsigned int* length, char* text) noexcept;

/// Posts a unit-update command (type 7) for `unit`, which the mixer hands to the unit's class hook as event 2
/// when it runs the queue; a failure is traced and returned.
ZEVO_RESULT queueUnitUpdate(DSPI* unit) noexcept;

/// Answers a float parameter's getter from its stored value: the value, and "%.02f" when a text buffer is given.
void reportFloatParameter(const float* stored, float* value, char* text) noexcept;

/// A level in dB as a gain: 10^(dB / 20), exactly 0 at -80 dB or less.
float levelToGain(float dB) noexcept;

/// Applies every float parameter's default in index order through DSPI::setParameterFloat, as create does;
/// returns the first failure, traced with the caller's source position.
ZEVO_RESULT applyFloatDefaults(DSPI* unit, const ZEVO_DSP_DESCRIPTION* description, const char* file,
                               int line) noexcept;

} // namespace Zevo
