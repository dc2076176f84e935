// Convolution reverb: convolves its input with an impulse response handed over as a data parameter (a 16-bit
// channel count, then interleaved 16-bit frames) and mixes the wet result with the dry input. Each impulse
// channel runs up to three partitioned convolvers of block sizes L, 4L and 16L whose lags match their segments'
// offsets, so the sum adds no latency beyond the mixer block. Written against the plug-in interface alone.
#pragma once

#include "zevo_dsp_description.h"

namespace Zevo {

/// Most impulse channels a unit takes.
const int kConvolutionMaxChannels = 32;

/// The plug-in description of the unit.
ZEVO_DSP_DESCRIPTION* convolutionReverbGetPluginDescription();
/// The class record the system registers (type 32, a plain unit).
const DSPClassDescription* convolutionReverbGetDescription();

} // namespace Zevo
