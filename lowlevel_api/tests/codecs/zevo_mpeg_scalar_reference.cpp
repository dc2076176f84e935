// The decoder's sources compiled with SSE2 taken away and their namespace renamed, so that they link beside
// the engine's own build.
#include "zevo_mpeg_scalar_reference.h"

#include "zevo_common.h"

#include <math.h>
#include <memory>
#include <mutex>
#include <string.h>

#undef __SSE2__
#define Zevo ZevoMpegScalar
#include "zevo_debug.h"

namespace Zevo {

// Failure traces of the scalar build go nowhere: the tests compare results.
void traceResult(ZEVO_RESULT, const char*, int) { }

} // namespace Zevo

#include "zevo_mpeg_decoder.cpp"
#include "zevo_mpeg_layer2.cpp"
#include "zevo_mpeg_layer3.cpp"
#include "zevo_mpeg_synthesis.cpp"
#include "zevo_mpeg_tables.cpp"
#include "zevo_mpeg_tables_data.cpp"

#include "zevo_mpeg_frame_walk.h"

std::vector<short> ZevoTest::mpegScalarDecodeAllFrames(const std::vector<uint8_t>& file, int channels)
{
    return ZevoMpegScalar::mpegDecodeAllFrames(file, channels);
}
