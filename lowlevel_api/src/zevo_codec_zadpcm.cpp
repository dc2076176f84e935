/*
 * Plugs ZADPCM decoding into the codec framework through a description whose callbacks cast the
 * state back to the codec object and forward to it. Compressed data is laid out as frames, one
 * block per channel in turn, and each frame decodes to interleaved 16-bit samples. Reads either
 * decode straight into the caller's buffer or go through the block buffer, whose filled and
 * position fields mark what is left over. Seeking moves the file to a frame boundary and resets
 * those same fields, so reads and seeks share that state.
 */
#include "zevo_codec_zadpcm.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_zadpcm.h"

#include <string.h>

namespace Zevo {

namespace {

CodecZADPCM* zadpcmOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecZADPCM*>(static_cast<Codec*>(s)); }

ZEVO_RESULT readCallback(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return zadpcmOf(s)->readInternal((int16_t*)buffer, samples, samplesRead);
}

ZEVO_RESULT setPositionCallback(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return zadpcmOf(s)->setPositionInternal(subsound, position, unit);
}

ZEVO_RESULT contextInfo(ZEVO_CODEC_STATE*, int, unsigned int* memory, unsigned int* blocksize,
                        unsigned int* memorytype, void*)
{
    if (memory)
        *memory = 0;
    if (blocksize)
        *blocksize = Zadpcm::kBlockSamples;
    if (memorytype)
        *memorytype = 0;
    return ZEVO_OK;
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    // Zeroing first leaves every callback and field not set below as null or zero.
    memset(&d, 0, sizeof(d));
    d.name = "Zevo ZADPCM Codec";
    d.version = 0x10000;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.read = readCallback;
    d.setposition = setPositionCallback;
    d.type = ZEVO_SOUND_TYPE_ZADPCM;
    d.size = (int)sizeof(CodecZADPCM);
    d.decoderkind = ZEVO_DECODER_ZADPCM;
    d.getcontextinfo = contextInfo;
    return d;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecZADPCM::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

ZEVO_RESULT CodecZADPCM::ensureBlockBuffer(int channels)
{
    const unsigned int bytes = Zadpcm::kBlockSamples * (unsigned int)channels * 2u;
    // A buffer that is already large enough is kept with its fill state untouched; only growth
    // reallocates and resets it.
    if (mPCMBuffer && mPCMBufferBytes >= bytes)
        return ZEVO_OK;
    // The raw pointer is the one to free, since mPCMBuffer may be an aligned address inside that
    // allocation.
    if (mPCMBufferRaw)
        ZEVO_Memory_Free(mPCMBufferRaw);
    mPCMBuffer = (unsigned char*)codecAllocAligned(bytes, &mPCMBufferRaw);
    mPCMBufferBytes = mPCMBuffer ? bytes : 0;
    mPCMBufferBlock = Zadpcm::kBlockSamples;
    mPCMBufferPosition = 0;
    mPCMBufferFilled = 0;
    return mPCMBuffer ? ZEVO_OK : ZEVO_ERR_MEMORY;
}

ZEVO_RESULT CodecZADPCM::decodeFrame(int16_t* out, int channels)
{
    uint8_t block[Zadpcm::kBlockBytes];
    for (int c = 0; c < channels; c++) {
        unsigned int got = 0;
        ZEVO_RESULT result = fileRead(block, 1, sizeof(block), &got);
        // A short read counts as end of file, so a truncated block is never decoded.
        if (result == ZEVO_OK && got != sizeof(block))
            result = ZEVO_ERR_FILE_EOF;
        if (result != ZEVO_OK)
            return result;
        // Starting at out + c with a stride of channels interleaves the output: in stereo, channel
        // 1 fills samples 1, 3, 5 and so on.
        Zadpcm::decodeBlock(block, out + c, channels);
    }
    return ZEVO_OK;
}

ZEVO_RESULT CodecZADPCM::readInternal(int16_t* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (!buffer || !samplesRead) {
        ZEVO_ASSERT_FAILED(!buffer ? "buffer" : "samples_out");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *samplesRead = 0;
    const int channels = waveformat && waveformat->channels > 0 ? waveformat->channels : 1;
    ZEVO_CHECK_RESULT(ensureBlockBuffer(channels));
    // A large request still yields just one frame per call, so samplesRead can be less than
    // samples.
    if (samples >= Zadpcm::kBlockSamples) {
        ZEVO_CHECK_RESULT(decodeFrame(buffer, channels));
        *samplesRead = Zadpcm::kBlockSamples;
        return ZEVO_OK;
    }
    // Part of a frame: the rest stays in the block buffer, which the framework reads from next.
    int16_t* frame = (int16_t*)mPCMBuffer;
    ZEVO_CHECK_RESULT(decodeFrame(frame, channels));
    memcpy(buffer, frame, (size_t)samples * (size_t)channels * 2u);
    mPCMBufferFilled = Zadpcm::kBlockSamples;
    mPCMBufferPosition = samples;
    *samplesRead = samples;
    return ZEVO_OK;
}

ZEVO_RESULT CodecZADPCM::setPositionInternal(int, unsigned int position, unsigned int timeunit)
{
    if (timeunit != ZEVO_TIMEUNIT_PCM) {
        ZEVO_ASSERT_FAILED("positionType == ZEVO_TIMEUNIT_PCM");
        return ZEVO_ERR_INVALID_PARAM;
    }
    const int channels = waveformat && waveformat->channels > 0 ? waveformat->channels : 1;
    const unsigned int first = position / Zadpcm::kBlockSamples;
    // With two channels and position 2 * kBlockSamples + 5, first is 2, so four blocks are skipped
    // and within is 5. The 64-bit sum cannot wrap before the range check.
    const uint64_t at = (uint64_t)mDataOffset + (uint64_t)first * (unsigned int)channels * Zadpcm::kBlockBytes;
    if (at > 0x7FFFFFFFu)
        return ZEVO_ERR_INVALID_POSITION;
    ZEVO_CHECK_RESULT(fileSeek((unsigned int)at));
    // Samples left from the old position must be dropped, or they would be played after the seek.
    mPCMBufferPosition = 0;
    mPCMBufferFilled = 0;
    const unsigned int within = position % Zadpcm::kBlockSamples;
    if (within == 0)
        return ZEVO_OK;
    // A loop start inside a block: decode that block and hand out its frames from the position on.
    ZEVO_CHECK_RESULT(ensureBlockBuffer(channels));
    ZEVO_CHECK_RESULT(decodeFrame((int16_t*)mPCMBuffer, channels));
    mPCMBufferFilled = Zadpcm::kBlockSamples;
    mPCMBufferPosition = within;
    return ZEVO_OK;
}

} // namespace Zevo
