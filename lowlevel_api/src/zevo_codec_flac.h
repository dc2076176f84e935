// FLAC codec: native FLAC streams ("fLaC") decoded by libFLAC one block at a time into a buffer the reads are
// served from; Vorbis comments become tags.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class CodecFLAC : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal(unsigned int mode);
    ZEVO_RESULT readInternal(void* buffer, unsigned int frames, unsigned int* framesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    /// The close callback: frees the decoder and the buffer, also after an open that failed part-way.
    ZEVO_RESULT release();
    /// Takes what the file holds at hand in; the frames the decoder gives from the whole frames held (counted up
    /// to `wanted`).
    unsigned int takeAtHand(unsigned int wanted);
    /// Lets go of the held bytes before the frame the decoder decodes next.
    void dropDecodedBytes();

    /// The libFLAC stream decoder (kept opaque here so that its header stays in the codec's source).
    void* mDecoder;
    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
    unsigned char* mBuffer;
    void* mBufferRaw;
    /// Frames the buffer holds, frames of the current block handed out, frames of the current block.
    unsigned int mBufferFrames;
    unsigned int mReadPosition;
    unsigned int mDecodedFrames;
    /// The largest block the stream header announces.
    unsigned int mMaxBlockSize;
    /// The stream header's total of frames (36 bits; 0 when it is unknown) and its bits per sample.
    unsigned long long mDeclaredFrames;
    unsigned int mBitsPerSample;
    /// Frames of the blocks decoded while there is no buffer yet: the stream's length when its header is wrong.
    unsigned long long mCountedFrames;
    /// Where a read wants its frames and how many it still wants: a block that fits is decoded straight there,
    /// any other into the buffer. Frames of the block that went straight there.
    unsigned char* mDirect;
    unsigned int mDirectRoom;
    unsigned int mDirectFrames;
    /// A failure of the file (not its end) that a read met: the decoder only hears that no bytes came.
    ZEVO_RESULT mReadError = ZEVO_OK;
    /// A source that can tell what it has at hand (a network file) is read through held bytes, from the frame
    /// the decoder decodes next on, so that the whole frames among them can be counted: they start at file
    /// offset `mHeldStart`; `mHanded` is the offset of the next byte the decoder reads. A failure met while
    /// taking bytes in is told once the decoder has read all the held bytes.
    bool mHolding;
    unsigned char* mHeld;
    unsigned int mHeldCapacity;
    unsigned int mHeldLength;
    unsigned int mHeldStart;
    unsigned int mHanded;
    ZEVO_RESULT mHeldFailure;
    bool mHeldEnded;
};

} // namespace Zevo
