// IT modules: the sample decompression of IT 2.14 and 2.15 (the module loader and playback are to come; the
// codec is not registered yet).
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

/// Position in a sample's compressed span: blocks are read from `at` up to `end`.
struct ITSampleCursor
{
    const uint8_t* at;
    const uint8_t* end;
};

class CodecIT
{
public:
    /// Decompresses `count` samples of one channel into `destination` at steps of `stride` samples (8-bit or
    /// 16-bit signed); `delta` selects IT 2.15 (integrated twice). A block that runs past the span, or a width
    /// above the format's, ends the channel with ZEVO_ERR_FORMAT and leaves the rest as it was.
    static ZEVO_RESULT decompressSample8(ITSampleCursor* cursor, int8_t* destination, unsigned int count, bool delta,
                                         int stride);
    static ZEVO_RESULT decompressSample16(ITSampleCursor* cursor, int16_t* destination, unsigned int count,
                                          bool delta, int stride);
};

} // namespace Zevo
