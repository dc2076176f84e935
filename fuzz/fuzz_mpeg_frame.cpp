// The MPEG frame decoder alone: every header found in the input starts a frame, decoded with one state in
// sequence (bit reservoir, overlap and synthesis carried from frame to frame). The first byte chooses
// container data (bit 0), the sound's channel count (bits 1-3) and decoder memory given (bit 4).
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x40000)
        return 0;
    Zevo::mpegBuildTables();
    const unsigned char flags = data[0];
    int channels = (flags >> 1) & 7;
    if (!channels)
        channels = 2;
    const Zevo::MPEGDecodeContext context { (flags & 1) != 0, channels, (flags & 16) ? channels : 0 };
    std::unique_ptr<Zevo::MPEGDecoderState> state(new Zevo::MPEGDecoderState);
    Zevo::mpegResetState(state.get());
    // Exactly the largest frame: the decoder must not read past the frame it was given.
    std::unique_ptr<unsigned char[]> frame(new unsigned char[Zevo::MPEG_MAX_FRAME + 16]);
    std::unique_ptr<short[]> pcm(new short[1152 * 2]);
    size_t at = 1;
    while (at + 4 <= size) {
        int readSize = 0;
        if (Zevo::mpegDecodeHeader(state.get(), context, data + at, nullptr, nullptr, &readSize) != ZEVO_OK) {
            ++at;
            continue;
        }
        if (readSize < 0 || readSize > Zevo::MPEG_MAX_FRAME + 16)
            abort();
        const size_t body = at + 4 + (size_t)readSize <= size ? (size_t)readSize : size - at - 4;
        memset(frame.get(), 0, Zevo::MPEG_MAX_FRAME + 16);
        memcpy(frame.get(), data + at + 4, body);
        unsigned int samples = 0;
        const int frameChannels = state->header.channels;
        const ZEVO_RESULT r
            = Zevo::mpegDecodeFrame(state.get(), context, frame.get(), pcm.get(), frameChannels, &samples);
        if (r == ZEVO_OK && samples != 1152 && samples != 576)
            abort();
        at += 4 + body;
    }
    return 0;
}
