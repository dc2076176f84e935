// Sample format conversion between the engine's sample formats, and channel reordering for outputs
// whose channel order differs from the engine's.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// Converts `count` samples with a gain; strides count samples of the respective format. `clip` limits
/// float-to-float results to -1..1. Integer to integer gives ZEVO_ERR_DSP_FORMAT and writes nothing.
ZEVO_RESULT convertSampleFormat(void* destination, const void* source, int destinationFormat, int sourceFormat,
                                unsigned int count, int destinationStride, int sourceStride, float gain,
                                bool clip) noexcept;

/// Reorders an interleaved float block in place for the output channel orders 1 and 5; others leave it.
ZEVO_RESULT reorderChannels(float* buffer, unsigned int frames, int channels, int order) noexcept;

} // namespace Zevo
