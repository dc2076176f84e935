/*
 * Opens RIFF/WAVE data and delivers its samples to the engine through a table of C-style callbacks
 * that forward to CodecWav. Opening relies on parseRIFF for the source format and the data offset,
 * then chooseFormat picks the engine format, the length and the read unit. Reads go from the
 * current file position, either straight into the caller's buffer for linear data or block by
 * block through mReadBuffer for IMA ADPCM, and advance mPCMPosition. A codec can also be set up
 * from a parent, a container or another WAV codec, in which case the source format is built in
 * place or borrowed. mSrcFormat therefore has several possible owners, and freeSourceFormat is the
 * place that tells them apart.
 */
#include "zevo_codec_wav.h"
#include "zevo_sound.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"

#include <string.h>

namespace Zevo {

// Compared as 16 raw bytes with SubFormat; the two tables differ in their first byte alone. The
// extern declarations in the header give these constants external linkage, which a namespace-scope
// const would otherwise lack.
const uint8_t gWavSubFormatPCM[16] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
const uint8_t gWavSubFormatFloat[16] = { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

namespace {

const char* const FN_OPEN = "CodecWav::openInternal";

// An unchecked downcast through the Codec base: the state must belong to a CodecWav, which is why
// the description gives sizeof(CodecWav) as its size.
CodecWav* wavOf(ZEVO_CODEC_STATE* state) { return static_cast<CodecWav*>(static_cast<Codec*>(state)); }

ZEVO_RESULT openCallback(ZEVO_CODEC_STATE* state, unsigned int mode, void* exinfo)
{
    return wavOf(state)->openInternal(mode, exinfo);
}
ZEVO_RESULT closeCallback(ZEVO_CODEC_STATE* state) { return wavOf(state)->closeInternal(); }
ZEVO_RESULT readCallback(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return wavOf(state)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT setPositionCallback(ZEVO_CODEC_STATE* state, int subsound, unsigned int position, unsigned int unit)
{
    return wavOf(state)->setPositionInternal(subsound, position, unit);
}
ZEVO_RESULT getPositionCallback(ZEVO_CODEC_STATE* state, unsigned int* position, unsigned int unit)
{
    return wavOf(state)->getPositionInternal(position, unit);
}
ZEVO_RESULT soundCreateCallback(ZEVO_CODEC_STATE* state, int subsound, void* sound)
{
    return wavOf(state)->soundCreateInternal(subsound, sound);
}
ZEVO_RESULT canPointCallback(ZEVO_CODEC_STATE* state) { return wavOf(state)->canPointInternal(); }
ZEVO_RESULT initFromParentCallback(ZEVO_CODEC_STATE* state, int channels, int frequency, int subsound, void* memory,
                                   ZEVO_CODEC_STATE* parent, void*)
{
    return wavOf(state)->initFromParent(channels, frequency, subsound, memory,
                                        parent ? static_cast<Codec*>(parent) : nullptr);
}
ZEVO_RESULT releaseFromParentCallback(ZEVO_CODEC_STATE* state, void*) { return wavOf(state)->releaseFromParent(); }

// The extensible tag is not included, so callers that accept it test for it separately and look at
// SubFormat.
bool isPcmOrFloatTag(unsigned int tag) { return tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT; }
bool isAdpcmTag(unsigned int tag) { return tag == WAVE_FORMAT_IMA_ADPCM || tag == WAVE_FORMAT_IMA_ADPCM_ALT; }

// Sample format of integer or float data; float data is 32-bit only.
ZEVO_RESULT linearFormat(bool isFloat, unsigned int bits, int* format)
{
    if (isFloat) {
        if (bits != 32)
            return ZEVO_ERR_FORMAT;
        *format = ZEVO_SOUND_FORMAT_PCMFLOAT;
        return ZEVO_OK;
    }
    *format = codecFormatFromBits((int)bits);
    if (*format == ZEVO_SOUND_FORMAT_NONE)
        return ZEVO_TRACE(ZEVO_ERR_FORMAT);
    return ZEVO_OK;
}

unsigned int convertChannelMask(uint32_t mask)
{
    // Speaker bits of the extensible format onto the engine's; back centre has no engine bit and is dropped.
    static const uint32_t from[8] = { 0x1, 0x2, 0x4, 0x8, 0x200, 0x400, 0x10, 0x20 };
    // Entries pair up by index with the table above. For example, mask 0x3F keeps its low four
    // bits, 0x10 becomes 0x40 and 0x20 becomes 0x80, giving 0xCF; mask 0x60F gives 0x3F.
    static const uint32_t to[8] = { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80 };
    unsigned int result = 0;
    for (int i = 0; i < 8; i++) {
        if (mask & from[i])
            result |= to[i];
    }
    return result;
}

// Logs a failed condition and hands it back instead of aborting, so the caller can refuse the
// file. Chained with ||, the checks stop at the first failure, and one message is logged.
bool adpcmCheck(bool condition, const char* text)
{
    if (!condition)
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_OPEN, "assertion: '%s' failed\n", text);
    return condition;
}

} // namespace

namespace {

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION description;
    // Zeroing first leaves the callbacks and fields not assigned below null or zero.
    memset(&description, 0, sizeof(description));
    description.name = "Zevo Wav Codec";
    description.version = 0x00010100;
    description.timeunits = ZEVO_TIMEUNIT_PCM | ZEVO_TIMEUNIT_RAWBYTES;
    description.open = openCallback;
    description.close = closeCallback;
    description.read = readCallback;
    description.setposition = setPositionCallback;
    description.getposition = getPositionCallback;
    description.soundcreate = soundCreateCallback;
    description.type = ZEVO_SOUND_TYPE_WAV;
    description.size = (int)sizeof(CodecWav);
    description.canpoint = canPointCallback;
    description.getcontextinfo = CodecWav::getContextInfo;
    description.initfromparent = initFromParentCallback;
    description.releasefromparent = releaseFromParentCallback;
    return description;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecWav::getDescription()
{
    // Filled once, so that engine instances starting on several threads only read it.
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// The format may be a heap block owned by this codec, the embedded member, or a pointer borrowed
// from a parent. Only the first is freed; in the other cases the pointer is just dropped.
void CodecWav::freeSourceFormat()
{
    if (mSrcFormat && mSrcFormat != &mEmbeddedSrcFormat && !mSrcFormatBorrowed)
        ZEVO_Memory_Free(mSrcFormat);
    mSrcFormat = nullptr;
    mSrcFormatBorrowed = false;
}

ZEVO_RESULT CodecWav::openInternal(unsigned int mode, void*)
{
    mType = ZEVO_SOUND_TYPE_WAV;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "attempting to open as WAV..\n");

    unsigned char riff[8];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(riff, 1, 8, &got));
    if (memcmp(riff, "RIFF", 4) != 0)
        return ZEVO_ERR_FORMAT;
    unsigned char wave[4];
    ZEVO_CHECK_RESULT(fileRead(wave, 1, 4, &got));
    if (memcmp(wave, "WAVE", 4) != 0)
        return ZEVO_ERR_FORMAT;
    // Assembled from bytes as little-endian, so the result does not depend on the host's byte
    // order.
    unsigned int riffSize = (unsigned int)riff[4] | ((unsigned int)riff[5] << 8) | ((unsigned int)riff[6] << 16)
        | ((unsigned int)riff[7] << 24);

    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    // A marker for "no data chunk found". Zero would not do as the marker, because the check after
    // parseRIFF has to tell a missing chunk from a real offset.
    mDataOffset = 0xFFFFFFFFu;
    mNumCues = 0;
    mCues = nullptr;
    ZEVO_CHECK_RESULT(parseRIFF(riffSize));

    if (!mSrcFormat)
        return ZEVO_ERR_FORMAT;
    if (mDataOffset == 0xFFFFFFFFu) {
        freeSourceFormat();
        mDataOffset = 0;
        return ZEVO_ERR_FORMAT;
    }

    memset(&mDestFormat, 0, sizeof(mDestFormat));
    mDestFormat.Format.wFormatTag = WAVE_FORMAT_PCM;
    const WavFormatEx& src = mSrcFormat->Format;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "mSrcFormat->wFormatTag = %d\n", src.wFormatTag);
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "mSrcFormat->nChannels = %d\n", src.nChannels);
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "mSrcFormat->nSamplesPerSec = %d\n",
             (int)src.nSamplesPerSec);
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "mSrcFormat->nAvgBytesPerSec = %d\n",
             (int)src.nAvgBytesPerSec);
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "mSrcFormat->nBlockAlign = %d\n", src.nBlockAlign);
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "mSrcFormat->wBitsPerSample = %d\n", src.wBitsPerSample);
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, FN_OPEN, "mSrcFormat->cbSize = %d\n", src.cbSize);

    // No channels or a rate that does not fit the wave format's frequency cannot be decoded; every length
    // below divides by the channel count.
    if (src.nChannels == 0 || src.nSamplesPerSec == 0 || src.nSamplesPerSec > 0x7FFFFFFFu)
        return ZEVO_ERR_FORMAT;

    // Must come after the channel check, since chooseFormat divides by the channel count, and
    // before the buffer allocation, since it sets mReadSize for ADPCM.
    ZEVO_RESULT result = chooseFormat(mode);
    if (result != ZEVO_OK)
        return result;

    if (mWaveFormat.format < ZEVO_SOUND_FORMAT_PCM8 || mWaveFormat.format > ZEVO_SOUND_FORMAT_PCMFLOAT) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_OPEN, "ERROR - PCM Format %d not supported\n",
                 mWaveFormat.format);
        return ZEVO_ERR_FORMAT;
    }

    // For ADPCM decoded during reads this is one block. Compressed samples have mReadSize at 0
    // here and so get no buffer.
    if (mReadSize) {
        mReadBuffer = (unsigned char*)ZEVO_Memory_Alloc(mReadSize);
        if (!mReadBuffer)
            return ZEVO_ERR_MEMORY;
    }
    mWaveFormat.channels = src.nChannels;
    mWaveFormat.frequency = (int)src.nSamplesPerSec;
    mWaveFormat.loopstart = mLoopStart;
    mWaveFormat.loopend = mLoopEnd;
    // An empty or reversed range gives no loop; with both ends at 0 the mode stays 0.
    mWaveFormat.mode = mWaveFormat.loopstart < mWaveFormat.loopend ? ZEVO_MODE_LOOP_NORMAL : 0;

    // Set after the allocation above on purpose: the block size is needed by setPositionInternal
    // to land on block boundaries, but no decode buffer is wanted. Without that buffer readADPCM
    // refuses to run.
    if (isAdpcmTag(src.wFormatTag) && (mode & ZEVO_CREATECOMPRESSEDSAMPLE)) {
        mDescription.decoderkind = ZEVO_DECODER_IMAADPCM;
        mReadSize = src.nBlockAlign;
    }
    numsubsounds = 0;
    return ZEVO_OK;
}

// Fills the format, length and channel mask of mWaveFormat and the output description in
// mDestFormat from the source tag. It expects lengthbytes to be set and the channel count to be
// non-zero. For ADPCM it also settles mSamplesPerBlock and mReadSize.
ZEVO_RESULT CodecWav::chooseFormat(unsigned int mode)
{
    const WavFormatEx& src = mSrcFormat->Format;
    // Widened to 64 bits because the bit count below is eight times larger: from 0x20000000 bytes
    // on, it would overflow 32 bits.
    unsigned long long lengthBytes = mWaveFormat.lengthbytes;
    switch (src.wFormatTag) {
    case WAVE_FORMAT_MPEG:
    case WAVE_FORMAT_MPEGLAYER3:
        return ZEVO_ERR_FORMAT;

    case WAVE_FORMAT_EXTENSIBLE: {
        bool isFloat = memcmp(mSrcFormat->SubFormat, gWavSubFormatFloat, 16) == 0;
        bool isPcm = memcmp(mSrcFormat->SubFormat, gWavSubFormatPCM, 16) == 0;
        if (!isFloat && !isPcm)
            return ZEVO_ERR_FORMAT;
        if (src.wBitsPerSample == 0)
            return ZEVO_ERR_FORMAT;
        memcpy(&mDestFormat, mSrcFormat, sizeof(WavFormatExtensible));
        // Bytes to frames: 176400 bytes of 16-bit stereo are 1411200 bits, then 88200 samples,
        // then 44100 frames.
        mWaveFormat.lengthpcm = (unsigned int)(lengthBytes * 8 / src.wBitsPerSample / src.nChannels);
        mWaveFormat.channelmask = convertChannelMask(mSrcFormat->dwChannelMask);
        return linearFormat(isFloat, src.wBitsPerSample, &mWaveFormat.format);
    }

    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_IEEE_FLOAT:
        if (src.wBitsPerSample == 0)
            return ZEVO_ERR_FORMAT;
        // Copies the 18 base bytes alone; the extensible fields of mDestFormat stay zero from the
        // memset in openInternal.
        memcpy(&mDestFormat, mSrcFormat, sizeof(WavFormatEx));
        mWaveFormat.lengthpcm = (unsigned int)(lengthBytes * 8 / src.wBitsPerSample / src.nChannels);
        mWaveFormat.channelmask = 0;
        return linearFormat(src.wFormatTag == WAVE_FORMAT_IEEE_FLOAT, src.wBitsPerSample, &mWaveFormat.format);

    case WAVE_FORMAT_IMA_ADPCM:
    case WAVE_FORMAT_IMA_ADPCM_ALT: {
        // A block holds a 4-byte header per channel, which carries one sample, and then two
        // samples per byte. A mono block of 36 bytes gives 36 * 2 - 7 = 65, as does a stereo block
        // of 72. The arithmetic is signed so that a tiny block yields a negative limit, which no
        // sample count can meet.
        int maxSamplesPerBlock = (int)src.nBlockAlign / (int)src.nChannels * 2 - 7;
        if (!adpcmCheck(src.cbSize == 2,
                        "formatadpcm->wfx.cbSize == (sizeof(WAVE_FORMAT_IMAADPCM) - sizeof(WAVE_FORMATEX))")
            || !adpcmCheck(src.nChannels <= 2, "formatadpcm->wfx.nChannels <= 2")
            || !adpcmCheck(src.nBlockAlign > 0, "formatadpcm->wfx.nBlockAlign > 0")
            || !adpcmCheck((int)mSrcFormat->wSamplesPerBlock <= maxSamplesPerBlock,
                           "formatadpcm->wSamplesPerBlock <= maxSamplesPerBlock"))
            return ZEVO_ERR_FORMAT;
        // The stereo check below catches blocks that pass the limit above but cut a group short.
        // With 70 bytes and 63 samples the limit is 63, yet the groups need 8 + (62 + 7) / 8 * 8 =
        // 72 bytes, so the file is refused.
        unsigned int samplesPerBlock = mSrcFormat->wSamplesPerBlock;
        // A stereo block codes 8 samples of each channel per 8 bytes; the last group must fit the block too.
        if (samplesPerBlock == 0
            || (src.nChannels == 2 && 8u + (samplesPerBlock - 1 + 7) / 8 * 8 > src.nBlockAlign))
            return ZEVO_ERR_FORMAT;
        // The whole blocks present decode; a `fact` count (already in lengthpcm) may only shorten that, since the
        // last block is usually not full. A count beyond the data must not size the sample.
        const unsigned long long decodable = (lengthBytes / src.nBlockAlign) * samplesPerBlock;
        // Example: 3600 data bytes in 36-byte mono blocks of 65 samples decode to 6500. A count of
        // 6450 shortens that to 6450, while 9000 or 0 leaves 6500.
        const unsigned long long fact = mWaveFormat.lengthpcm;
        const unsigned long long length = fact && fact < decodable ? fact : decodable;
        // Not one whole block: nothing to decode.
        if (length == 0)
            return ZEVO_ERR_FORMAT;
        mWaveFormat.lengthpcm = length > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned int)length;
        mWaveFormat.format = ZEVO_SOUND_FORMAT_PCM16;
        // From here mDestFormat describes the decoded output, 16-bit PCM at the source's rate and
        // channel count, so a stereo frame is 4 bytes.
        mDestFormat.Format.wFormatTag = WAVE_FORMAT_PCM;
        mDestFormat.Format.nChannels = src.nChannels;
        mDestFormat.Format.nSamplesPerSec = src.nSamplesPerSec;
        mDestFormat.Format.wBitsPerSample = 16;
        mDestFormat.Format.nBlockAlign = (uint16_t)(src.nChannels * 2);
        mDestFormat.Format.nAvgBytesPerSec = src.nSamplesPerSec * mDestFormat.Format.nBlockAlign;
        mSamplesPerBlock = samplesPerBlock;
        if (mode & ZEVO_CREATECOMPRESSEDSAMPLE) {
            mReadSize = 0;
        } else {
            // Publishes one block as the read unit, matching readADPCM, which refuses requests
            // smaller than a block.
            mWaveFormat.blocksize = samplesPerBlock;
            mReadSize = src.nBlockAlign;
        }
        return ZEVO_OK;
    }

    default:
        // Other formats need the system's compression manager, which this platform does not have: it answers as a
        // manager without a driver for the format does.
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, FN_OPEN, "ERROR - MS ACM driver not installed for Format %d\n",
                 src.wFormatTag);
        return ZEVO_ERR_FORMAT;
    }
}

// Pointers are cleared as they are freed, so closing twice does no harm, and a read after closing
// fails on the null mSrcFormat. The cue table is still here only if soundCreateInternal has not
// consumed it.
ZEVO_RESULT CodecWav::closeInternal()
{
    freeSourceFormat();
    if (mReadBuffer) {
        ZEVO_Memory_Free(mReadBuffer);
        mReadBuffer = nullptr;
    }
    if (mCues) {
        ZEVO_Memory_Free(mCues);
        mCues = nullptr;
    }
    mNumCues = 0;
    mReadSize = 0;
    return ZEVO_OK;
}

ZEVO_RESULT CodecWav::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    if (!buffer || !mSrcFormat || !waveformat)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int frames = 0;
    ZEVO_RESULT result;
    unsigned int tag = mSrcFormat->Format.wFormatTag;
    // Extensible data can go to readPCM because chooseFormat accepts that tag only with the PCM or
    // float sub-format.
    if (isPcmOrFloatTag(tag) || tag == WAVE_FORMAT_EXTENSIBLE)
        result = readPCM(buffer, samples, &frames);
    else if (isAdpcmTag(tag))
        result = readADPCM(buffer, samples, &frames);
    else
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    // Advanced before the result is returned, even on an error: a read that reaches the end
    // reports its last frames together with ZEVO_ERR_FILE_EOF.
    mPCMPosition += frames;
    if (samplesRead)
        *samplesRead = frames;
    return result;
}

// Works from the real file position, not from mPCMPosition, and stops at the end of the data chunk
// so that chunks after it are not played as sound. A request beyond the end returns the frames
// that are left and ZEVO_ERR_FILE_EOF in the same call.
ZEVO_RESULT CodecWav::readPCM(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    const ZEVO_CODEC_WAVEFORMAT& wf = *waveformat;
    unsigned int bytesPerSample = (unsigned int)codecBytesPerSample(wf.format);
    unsigned int frameSize = bytesPerSample * (unsigned int)(wf.channels > 0 ? wf.channels : 1);
    unsigned long long wanted = (unsigned long long)samples * frameSize;

    unsigned int position = 0;
    ZEVO_CHECK_RESULT(fileTell(&position));
    // Summed in 64 bits, since offset plus length could wrap in 32.
    unsigned long long end = (unsigned long long)mDataOffset + wf.lengthbytes;
    if (position >= end) {
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecWav::readInternal",
                 "ERROR! File position was past end of data! pos = %d : end = %d\n", (int)position, (int)end);
        return ZEVO_ERR_FILE_EOF;
    }
    // The subtraction cannot go below zero after the check above. With 100 bytes left and 30
    // stereo 16-bit frames wanted, 120 exceeds 100, so 25 frames come back with the end-of-file
    // result.
    bool pastEnd = wanted > end - position;
    unsigned long long bytes = pastEnd ? end - position : wanted;
    // Whole frames only, so that the next read starts on a frame.
    bytes -= bytes % frameSize;

    unsigned int got = 0;
    ZEVO_RESULT result = ZEVO_OK;
    unsigned char* out = (unsigned char*)buffer;
    if (bytes) {
        // fileRead counts elements of the given size, so the 2-byte and 4-byte cases scale got
        // back to bytes for the division into frames at the end.
        switch (wf.format) {
        case ZEVO_SOUND_FORMAT_PCM8:
            result = fileRead(out, 1, (unsigned int)bytes, &got);
            // 8-bit WAV samples are unsigned around 128 and the engine's are signed: 128 becomes
            // 0, 255 becomes 127 and 0 becomes -128.
            for (unsigned int i = 0; i < got; i++)
                out[i] = (unsigned char)(out[i] - 128);
            break;
        case ZEVO_SOUND_FORMAT_PCM16:
            result = fileRead(out, 2, (unsigned int)(bytes / 2), &got);
            got *= 2;
            break;
        case ZEVO_SOUND_FORMAT_PCM32:
        case ZEVO_SOUND_FORMAT_PCMFLOAT:
            result = fileRead(out, 4, (unsigned int)(bytes / 4), &got);
            got *= 4;
            break;
        // Remaining formats, such as 24-bit, are read as plain bytes, so got needs no scaling.
        default:
            result = fileRead(out, 1, (unsigned int)bytes, &got);
            break;
        }
    }
    *samplesRead = got / frameSize;
    if (pastEnd)
        return ZEVO_ERR_FILE_EOF;
    return result;
}

// Reads one block into mReadBuffer and expands it to mSamplesPerBlock interleaved frames. A larger
// request still yields one block, so the caller has to loop on the returned count.
ZEVO_RESULT CodecWav::readADPCM(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    int channels = mSrcFormat->Format.nChannels;
    if (!mReadBuffer || !mReadSize || channels <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    // One call decodes one whole block; the caller's buffer must hold it.
    if (samples < mSamplesPerBlock)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(mReadBuffer, 1, mReadSize, &got));

    short* out = (short*)buffer;
    if (channels == 1)
        ZEVO_CHECK_RESULT(imaAdpcmDecodeMono(mReadBuffer, out, 1, mReadSize, mSamplesPerBlock, 1));
    else if (channels == 2)
        ZEVO_CHECK_RESULT(imaAdpcmDecodeStereo(mReadBuffer, out, 1, mReadSize, mSamplesPerBlock));
    else {
        // Blocks of container data interleave 2-byte units: unit j of channel i is unit i + j * channels.
        unsigned int channelBytes = mReadSize / (unsigned int)channels;
        unsigned char gathered[4096];
        if (channelBytes > sizeof(gathered))
            return ZEVO_ERR_FILE_BAD;
        // With 4 channels and a 144-byte read, a channel has 36 bytes or 18 units. Channel 1 takes
        // its units from bytes 2, 10, 18 and so on.
        unsigned int units = channelBytes / 2;
        for (int ch = 0; ch < channels; ch++) {
            for (unsigned int j = 0; j < units; j++) {
                const unsigned char* unit = mReadBuffer + ((size_t)ch + (size_t)j * channels) * 2;
                gathered[j * 2] = unit[0];
                gathered[j * 2 + 1] = unit[1];
            }
            // Starting at out + ch with a stride of the channel count puts the mono result into
            // its slot of the interleaved frames.
            ZEVO_CHECK_RESULT(imaAdpcmDecodeMono(gathered, out + ch, 1, units * 2, mSamplesPerBlock, channels));
        }
    }
    *samplesRead = mSamplesPerBlock;
    return ZEVO_OK;
}

// Turns the position into a byte offset in proportion to the data length, rounds it down to a
// place where decoding can start, and seeks there. mPCMPosition then holds the frame actually
// reached, and any gap to the requested frame may be closed by reading forward. Position 0 skips
// the arithmetic and goes to the start of the data.
ZEVO_RESULT CodecWav::setPositionInternal(int, unsigned int position, unsigned int timeunit)
{
    const ZEVO_CODEC_WAVEFORMAT& wf = *waveformat;
    if (timeunit == ZEVO_TIMEUNIT_RAWBYTES) {
        // The frame at a byte offset of the data, in proportion as a position in frames is placed below.
        const unsigned long long total = wf.lengthbytes;
        // Limits the value used for the frame estimate, so mPCMPosition does not exceed lengthpcm.
        const unsigned long long at = position < total ? position : total;
        mPCMPosition = total ? (unsigned int)((unsigned long long)wf.lengthpcm * at / total) : 0;
        return ZEVO_TRACE(fileSeek(mDataOffset + position));
    }

    mPCMPosition = position;
    unsigned long long bytePosition = 0;
    if (position) {
        unsigned long long frame =
            (unsigned long long)codecBytesPerSample(wf.format) * (unsigned long long)(wf.channels > 0 ? wf.channels : 0);
        unsigned long long total = wf.lengthbytes;
        unsigned long long lengthPcm = wf.lengthpcm;
        unsigned int tag = mSrcFormat ? mSrcFormat->Format.wFormatTag : 0;
        if (lengthPcm == 0) {
            bytePosition = 0;
        } else if (isPcmOrFloatTag(tag) && frame) {
            // A partial frame at the end is left out before scaling. With 4-byte frames, 4000
            // bytes and 1000 frames, position 250 gives byte 1000.
            total -= total % frame;
            bytePosition = frame * ((position * total / lengthPcm) / frame);
        } else if (mReadSize) {
            // ADPCM can only start at a block header. With ten 36-byte blocks of 65 samples,
            // position 100 gives 100 * 360 / 650 = 55, rounded down to byte 36; mPCMPosition then
            // becomes 650 * 36 / 360 = 65.
            total -= total % mReadSize;
            bytePosition = (unsigned long long)mReadSize * ((position * total / lengthPcm) / mReadSize);
        } else {
            bytePosition = position * total / lengthPcm;
        }
        // A position past the end lands on the end, never on a wrapped offset inside the data.
        if (bytePosition > total)
            bytePosition = total;
        mPCMPosition = total ? (unsigned int)(lengthPcm * bytePosition / total) : 0;
    }
    ZEVO_RESULT result = fileSeek(mDataOffset + (unsigned int)bytePosition);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);

    // Rounding may have landed before the requested frame, so the frames between are read into a
    // scratch buffer and discarded. In the ADPCM example above that is 100 - 65 = 35 frames.
    if (mPCMBuffer && position > mPCMPosition) {
        unsigned char scratch[4096];
        unsigned int frameBytes =
            (unsigned int)(codecBytesPerSample(wf.format) * (wf.channels > 0 ? wf.channels : 1));
        // Limited by both the scratch size and 1000 frames: 4-byte frames would allow 1024 and are
        // cut to 1000, while 32-byte frames allow 128.
        unsigned int chunk = sizeof(scratch) / frameBytes;
        if (chunk > 1000)
            chunk = 1000;
        unsigned int remaining = position - mPCMPosition;
        while (remaining > 0) {
            unsigned int want = remaining < chunk ? remaining : chunk;
            unsigned int got = 0;
            result = read(scratch, want, &got);
            mPCMPosition += got;
            if (result != ZEVO_OK)
                return result;
            // A read that succeeds but delivers nothing would otherwise keep this loop running
            // forever.
            if (got == 0)
                break;
            // Capped because remaining is unsigned and would wrap if a read returned more than was
            // left.
            remaining -= got < remaining ? got : remaining;
        }
    }
    return ZEVO_OK;
}

// Runs its work once: after the points are added the table is freed, so a later call finds no cues
// and returns at once. If adding a point fails, the table stays and closeInternal frees it.
ZEVO_RESULT CodecWav::soundCreateInternal(int, void* soundPtr)
{
    if (!mCues)
        return ZEVO_OK;
    SoundI* sound = (SoundI*)soundPtr;
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    // Each cue becomes a sync point of sub-sound 0 at its frame, named by its label when it has one.
    for (int i = 0; i < mNumCues; i++) {
        const WavCuePoint& cue = mCues[i];
        // An empty label is treated like a missing one and passed as null.
        const char* name = cue.mName && cue.mName[0] ? cue.mName : nullptr;
        ZEVO_CHECK_RESULT(sound->addSyncPoint(cue.mOffset, ZEVO_TIMEUNIT_PCM, name, nullptr, 0, false));
    }
    sound->reindexSyncPoints();
    // The sound holds the points now; the table is not needed again.
    ZEVO_Memory_Free(mCues);
    mCues = nullptr;
    mNumCues = 0;
    return ZEVO_OK;
}

ZEVO_RESULT CodecWav::getPositionInternal(unsigned int* position, unsigned int timeunit)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    // Raw bytes are the file position the framework has already put there; frames would be a wrong answer.
    if (timeunit == ZEVO_TIMEUNIT_RAWBYTES)
        return ZEVO_OK;
    *position = mPCMPosition;
    return ZEVO_OK;
}

// Decides whether the sound may use the caller's memory in place. That works only when the file's
// bytes already are engine samples, so ADPCM is refused for needing a decode and 8-bit data for
// the sign change readPCM makes.
ZEVO_RESULT CodecWav::canPointInternal()
{
    if (!mSrcFormat)
        return ZEVO_ERR_MEMORY_POINT;
    unsigned int tag = mSrcFormat->Format.wFormatTag;
    bool pcmSub = tag == WAVE_FORMAT_EXTENSIBLE
        && (memcmp(mSrcFormat->SubFormat, gWavSubFormatPCM, 16) == 0
            || memcmp(mSrcFormat->SubFormat, gWavSubFormatFloat, 16) == 0);
    if (mACMStream || !(isPcmOrFloatTag(tag) || pcmSub)) {
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecWav::canPointInternal",
                 "Cannot ZEVO_OPENMEMORY_POINT non-PCM data.\n");
        return ZEVO_ERR_MEMORY_POINT;
    }
    if (mSrcFormat->Format.wBitsPerSample == 8) {
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecWav::canPointInternal",
                 "Cannot ZEVO_OPENMEMORY_POINT PCM8 data because it requires converting from unsigned to signed.\n");
        return ZEVO_ERR_MEMORY_POINT;
    }
    return ZEVO_OK;
}

ZEVO_RESULT CodecWav::getContextInfo(ZEVO_CODEC_STATE* state, int, unsigned int* memory, unsigned int* blocksize,
                                     unsigned int*, void*)
{
    if (memory)
        *memory = 0;
    if (!blocksize)
        return ZEVO_OK;
    // Without an open codec there is no format to ask, so a block of 64 samples is reported.
    if (!state) {
        *blocksize = 64;
        return ZEVO_OK;
    }
    CodecWav* codec = wavOf(state);
    if (codec->mSrcFormat && !isPcmOrFloatTag(codec->mSrcFormat->Format.wFormatTag)) {
        unsigned int spb = codec->mSrcFormat->wSamplesPerBlock;
        *blocksize = spb ? spb : 64;
    } else {
        *blocksize = codec->mDescription.decoderkind == ZEVO_DECODER_IMAADPCM ? 64 : 0;
    }
    return ZEVO_OK;
}

// A container parent leads to a format built in the embedded member from the arguments and the
// current waveformat->format. A WAV parent lends its own format instead. Other parent types are
// refused.
ZEVO_RESULT CodecWav::initFromParent(int channels, int frequency, int, void*, Codec* parent)
{
    if (!parent)
        return ZEVO_ERR_FORMAT;
    if (!waveformat)
        waveformat = &mWaveFormat;
    if (parent->mType == ZEVO_SOUND_TYPE_VQZ) {
        // Must precede the new assignment to mSrcFormat, or a heap format still held here would be
        // lost.
        freeSourceFormat();
        memset(&mEmbeddedSrcFormat, 0, sizeof(mEmbeddedSrcFormat));
        WavFormatEx& f = mEmbeddedSrcFormat.Format;
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = (uint16_t)channels;
        f.nSamplesPerSec = (uint32_t)frequency;
        f.wBitsPerSample = (uint16_t)codecBitsPerSample(waveformat->format);
        f.nBlockAlign = (uint16_t)(f.nChannels * f.wBitsPerSample / 8);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        mSrcFormat = &mEmbeddedSrcFormat;
        mReadSize = 0;
        // Container ADPCM uses 36 bytes per channel for 64 samples, so a stereo block is 72 bytes.
        // This replaces the PCM tag, depth and alignment set above.
        if (waveformat->format == ZEVO_SOUND_FORMAT_IMAADPCM) {
            f.wFormatTag = WAVE_FORMAT_IMA_ADPCM;
            f.wBitsPerSample = 4;
            f.nBlockAlign = (uint16_t)(channels * 36);
            mEmbeddedSrcFormat.wSamplesPerBlock = 64;
            mSamplesPerBlock = 64;
            mReadSize = (unsigned int)channels * 36;
        }
    } else if (parent->mType == ZEVO_SOUND_TYPE_WAV) {
        CodecWav* wav = static_cast<CodecWav*>(parent);
        if (!wav->mSrcFormat)
            return ZEVO_ERR_FORMAT;
        unsigned int tag = wav->mSrcFormat->Format.wFormatTag;
        // In effect this refuses an extensible parent when a compressed sample is asked for;
        // ADPCM, PCM and float parents pass.
        if (!isAdpcmTag(tag) && (mMode & ZEVO_CREATECOMPRESSEDSAMPLE) && !isPcmOrFloatTag(tag))
            return ZEVO_ERR_FORMAT;
        freeSourceFormat();
        // The pointer is shared, not copied, so the parent's format must outlive this codec's use
        // of it. The flag set next keeps freeSourceFormat from freeing the parent's memory.
        mSrcFormat = wav->mSrcFormat;
        mSrcFormatBorrowed = true;
        if (isAdpcmTag(tag)) {
            mReadSize = mSrcFormat->Format.nBlockAlign;
            mSamplesPerBlock = mSrcFormat->wSamplesPerBlock;
        }
    } else {
        return ZEVO_ERR_FORMAT;
    }

    // The decoder reads blocks into its own scratch buffer.
    if (mReadSize) {
        // Frees the buffer of an earlier setup, which may have had another block size. If the new
        // allocation fails, mReadBuffer is null and closing still works.
        if (mReadBuffer)
            ZEVO_Memory_Free(mReadBuffer);
        mReadBuffer = (unsigned char*)ZEVO_Memory_Alloc(mReadSize);
        if (!mReadBuffer)
            return ZEVO_ERR_MEMORY;
    }
    return ZEVO_OK;
}

// Drops the borrowed pointer before the parent goes away. An embedded or owned format is left for
// closeInternal, and reads after this fail for a borrower because mSrcFormat is null.
ZEVO_RESULT CodecWav::releaseFromParent()
{
    if (mSrcFormatBorrowed) {
        mSrcFormat = nullptr;
        mSrcFormatBorrowed = false;
    }
    return ZEVO_OK;
}

} // namespace Zevo
