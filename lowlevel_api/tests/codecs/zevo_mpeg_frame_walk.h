// Decodes an MPEG stream frame by frame through the frame decoder alone. Included by the tests and by the
// scalar build of the decoder (zevo_mpeg_scalar_reference.cpp), where the namespace names that build.
#pragma once

#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"

#include <memory>
#include <stdint.h>
#include <vector>

namespace Zevo {

/// Every frame the headers find, decoded with one state in sequence: per frame its result and sample count,
/// then its PCM.
inline std::vector<short> mpegDecodeAllFrames(const std::vector<uint8_t>& file, int channels)
{
    mpegBuildTables();
    std::unique_ptr<MPEGDecoderState> state(new MPEGDecoderState);
    mpegResetState(state.get());
    const MPEGDecodeContext context { false, channels, 0 };
    std::vector<short> decoded, pcm(1152 * 2);
    size_t at = 0;
    while (at + 4 <= file.size()) {
        int size = 0;
        if (mpegDecodeHeader(state.get(), context, &file[at], nullptr, nullptr, &size) != ZEVO_OK
            || at + 4 + (size_t)size > file.size()) {
            state->frameSizeToDecode = 0;
            ++at;
            continue;
        }
        unsigned int samples = 0;
        const ZEVO_RESULT result
            = mpegDecodeFrame(state.get(), context, &file[at + 4], pcm.data(), channels, &samples);
        decoded.push_back((short)result);
        decoded.push_back((short)samples);
        decoded.insert(decoded.end(), pcm.begin(), pcm.begin() + (long)samples * channels);
        at += 4 + (size_t)size;
    }
    return decoded;
}

} // namespace Zevo
