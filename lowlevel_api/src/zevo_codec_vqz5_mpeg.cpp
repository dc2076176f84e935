// MPEG sub-sounds of the sample-bank container: one MPEG decoder codec per container codec reads the frames of
// the current sub-sound from the container's own file, with the container's frame padding and a pre-roll of
// three frames before a seek target.
#include "zevo_codec_mpeg.h"
#include "zevo_codec_vqz5.h"
#include "zevo_debug.h"

namespace Zevo {

namespace {

CodecMPEG* mpegOf(Codec* decoder) { return static_cast<CodecMPEG*>(decoder); }

} // namespace

ZEVO_RESULT CodecVQZ5::createMpegDecoder(int channels)
{
    Codec* decoder = nullptr;
    ZEVO_CHECK_RESULT(createCodecObject(CodecMPEG::getDescription(), &decoder));
    // Released with this codec, which first takes back the file they share.
    mDecoder = decoder;
    CodecMPEG* mpeg = mpegOf(decoder);
    decoder->mSystem = mSystem;
    decoder->mFile = mFile;
    decoder->mFlags |= CODEC_FLAG_IN_CONTAINER | CODEC_FLAG_PARENT_FILE;
    decoder->waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    decoder->waveformat = &mpeg->mWaveFormat;
    unsigned int memory = 0, block = 0;
    ZEVO_CHECK_RESULT(CodecMPEG::getContextInfo(decoder, channels, &memory, &block, nullptr, nullptr));
    decoder->mContextMemory = codecAllocAligned(memory, &decoder->mContextMemoryRaw);
    // A seek that lands inside a frame keeps the rest of that frame here.
    const unsigned int blockBytes = block * (unsigned int)channels * 2u;
    decoder->mPCMBuffer = (unsigned char*)codecAllocAligned(blockBytes, &decoder->mPCMBufferRaw);
    if (!decoder->mContextMemory || !decoder->mPCMBuffer)
        return ZEVO_ERR_MEMORY;
    decoder->mPCMBufferBlock = block;
    decoder->mPCMBufferBytes = blockBytes;
    return ZEVO_OK;
}

ZEVO_RESULT CodecVQZ5::seekMpeg(const ZEVO_CODEC_WAVEFORMAT& wf, unsigned int dataAt, unsigned int position)
{
    Codec* decoder = mDecoder;
    if (!decoder)
        return ZEVO_ERR_INTERNAL;
    CodecMPEG* mpeg = mpegOf(decoder);
    const bool rebind = !(decoder->mFlags & CODEC_FLAG_DECODER_READY) || mpeg->mChannels != wf.channels;
    mpeg->mWaveFormat = wf;
    decoder->mDataOffset = dataAt;
    if (rebind) {
        ZEVO_CHECK_RESULT(mpeg->initFromParent(wf.channels, wf.frequency, decoder->mContextMemory, this));
        decoder->mFlags |= CODEC_FLAG_DECODER_READY;
    }
    decoder->mPCMBufferPosition = 0;
    decoder->mPCMBufferFilled = 0;
    mFrame = position < wf.lengthpcm ? position : wf.lengthpcm;
    return mpeg->setPositionInternal(0, mFrame, ZEVO_TIMEUNIT_PCM);
}

ZEVO_RESULT CodecVQZ5::readMpeg(int16_t* buffer, unsigned int samples, unsigned int* samplesRead)
{
    Codec* decoder = mDecoder;
    if (!decoder)
        return ZEVO_ERR_INTERNAL;
    if (mFrame >= mWaveFormat.lengthpcm)
        return ZEVO_ERR_FILE_EOF;
    // The frames end with the sub-sound's data: the next sub-sound's frames are not this one's.
    if (decoder->mPCMBufferFilled == 0) {
        unsigned int position = 0;
        ZEVO_CHECK_RESULT(fileTell(&position));
        if (position >= mSubSoundEnd)
            return ZEVO_ERR_FILE_EOF;
    }
    const unsigned int left = mWaveFormat.lengthpcm - mFrame;
    unsigned int got = 0;
    ZEVO_RESULT result = decoder->read(buffer, samples < left ? samples : left, &got);
    mFrame += got;
    if (samplesRead)
        *samplesRead = got;
    if (result == ZEVO_OK && got == 0)
        return ZEVO_ERR_FILE_EOF;
    return result;
}

} // namespace Zevo
