// ZADPCM decoder codec: decodes a sub-sound's frames of 140-byte blocks, 256 frames at a time. It is never
// scanned for; it decodes the compressed samples of sample-bank containers from the decoder pool (decoder
// kind 7), with the wave format, file and data offset set by its parent.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class CodecZADPCM : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT readInternal(int16_t* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    /// Makes the block buffer for up to `channels` before the codec decodes in the mixer, where a failed
    /// allocation could only silence the voice.
    ZEVO_RESULT reserveBlockBuffer(int channels) { return ensureBlockBuffer(channels); }

private:
    /// Decodes the next frame of blocks into `out`.
    ZEVO_RESULT decodeFrame(int16_t* out, int channels);
    /// The block buffer through which the framework hands out parts of a frame.
    ZEVO_RESULT ensureBlockBuffer(int channels);
};

} // namespace Zevo
