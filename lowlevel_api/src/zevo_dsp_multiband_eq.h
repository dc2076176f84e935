// Multiband equaliser: five bands, each a biquad of one of twelve types run as 1, 2 or 4 cascaded sections,
// written against the plug-in interface alone (its state lives in `plugindata`). The design and response
// functions need no unit: the tool calls them to draw the equaliser's curve.
#pragma once

#include "zevo_dsp_description.h"

namespace Zevo {

/// Band filter types, the values of a band's "Filter" parameter.
enum
{
    MULTIBAND_EQ_DISABLED = 0,
    MULTIBAND_EQ_LOWPASS_12DB,
    MULTIBAND_EQ_LOWPASS_24DB,
    MULTIBAND_EQ_LOWPASS_48DB,
    MULTIBAND_EQ_HIGHPASS_12DB,
    MULTIBAND_EQ_HIGHPASS_24DB,
    MULTIBAND_EQ_HIGHPASS_48DB,
    MULTIBAND_EQ_LOWSHELF,
    MULTIBAND_EQ_HIGHSHELF,
    MULTIBAND_EQ_PEAKING,
    MULTIBAND_EQ_BANDPASS,
    MULTIBAND_EQ_NOTCH,
    MULTIBAND_EQ_ALLPASS,
    MULTIBAND_EQ_TYPES
};

/// One section's coefficients, divided by a0, for y = b0 x + z1; z1 = b1 x - a1 y + z2; z2 = b2 x - a2 y.
struct MultibandEqCoefficients
{
    float b0, b1, b2, a1, a2;
};

/// Cascaded sections a band of `type` runs (1, 2 or 4).
int multibandEqSections(int type) noexcept;

/// Designs one band. Failed preconditions are logged and the design goes on with limited values.
void multibandEqDesignFilter(int type, float frequency, int sampleRate, float q, float gain,
                             MultibandEqCoefficients* coefficients) noexcept;
/// Magnitude in dB (-80 for silence, -80/+80 for non-finite values) and phase in degrees of a designed band at
/// `count` frequencies, for all its sections together; the phases are unwrapped except for the notch.
void multibandEqFrequencyResponse(int type, const MultibandEqCoefficients* coefficients, int sampleRate, int count,
                                  const float* frequencies, float* magnitudes, float* phases) noexcept;
/// Removes jumps of more than half `range` between neighbouring values, in place.
void multibandEqUnwrapPhase(int count, float* phases, float range) noexcept;

/// The equaliser's plug-in description (type 36 when the system registers it).
ZEVO_DSP_DESCRIPTION* multibandEqGetDescription();
/// The class record through which the system registers the description: the size of a plain unit, type 36.
const DSPClassDescription* multibandEqGetClassDescription();

} // namespace Zevo
