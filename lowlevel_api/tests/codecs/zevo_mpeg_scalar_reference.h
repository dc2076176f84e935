// The MPEG frame decoder built a second time without its SSE2 paths: the scalar forms, which the vector paths
// must match sample for sample.
#pragma once

#include <stdint.h>
#include <vector>

namespace ZevoTest {

/// mpegDecodeAllFrames of the scalar build.
std::vector<short> mpegScalarDecodeAllFrames(const std::vector<uint8_t>& file, int channels);

} // namespace ZevoTest
