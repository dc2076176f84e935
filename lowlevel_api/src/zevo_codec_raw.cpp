/*
 * Plays headerless PCM: the caller's exinfo supplies format, channels and rate, and the length
 * follows from the file's size. The descriptor's free functions cast the codec state back to
 * CodecRaw and forward to its methods. openInternal fills mWaveFormat and points waveformat at it;
 * readInternal and setPositionInternal work through that pointer, so they follow whichever format
 * it names at the time.
 */
#include "zevo_codec_raw.h"

#include "zevo_debug.h"
#include "zevo_file.h"

#include <string.h>

namespace Zevo {

namespace {

CodecRaw* rawOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecRaw*>(static_cast<Codec*>(s)); }


// Counts on the PCM formats lying next to each other in the enumeration, from PCM8 up to PCMFLOAT.
bool isPcmFormat(int format) { return format >= ZEVO_SOUND_FORMAT_PCM8 && format <= ZEVO_SOUND_FORMAT_PCMFLOAT; }

ZEVO_RESULT nothing(ZEVO_CODEC_STATE*) { return ZEVO_OK; }

ZEVO_RESULT rawOpen(ZEVO_CODEC_STATE* s, unsigned int mode, void* exinfo) { return rawOf(s)->openInternal(mode, exinfo); }
ZEVO_RESULT rawRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return rawOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT rawSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return rawOf(s)->setPositionInternal(subsound, position, unit);
}
ZEVO_RESULT rawContextInfo(ZEVO_CODEC_STATE*, int, unsigned int* memory, unsigned int* blocksize,
                           unsigned int* memorytype, void*)
{
    if (memory)
        *memory = 0;
    if (blocksize)
        *blocksize = 256;
    if (memorytype)
        *memorytype = 0;
    return ZEVO_OK;
}

ZEVO_CODEC_DESCRIPTION makeRawDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo Raw Codec";
    d.version = 0x10100;
    d.timeunits = ZEVO_TIMEUNIT_PCM | ZEVO_TIMEUNIT_RAWBYTES;
    d.open = rawOpen;
    d.close = nothing;
    d.read = rawRead;
    d.setposition = rawSetPosition;
    d.type = ZEVO_SOUND_TYPE_RAW;
    d.size = (int)sizeof(CodecRaw);
    d.canpoint = nothing;
    d.getcontextinfo = rawContextInfo;
    return d;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecRaw::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeRawDescription();
    return &description;
}

ZEVO_RESULT CodecRaw::openInternal(unsigned int, void* exinfoPtr)
{
    ZEVO_CREATESOUNDEXINFO* exinfo = (ZEVO_CREATESOUNDEXINFO*)exinfoPtr;
    mType = ZEVO_SOUND_TYPE_RAW;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecRaw::openInternal", "attempting to open as RAW..\n");
    int size = 0;
    if (mFile)
        ZEVO_CHECK_RESULT(mFile->getSize(&size));
    mWaveFormat.lengthbytes = (unsigned int)size;
    // The caller's description is the sole source of the sample layout, so a missing one is a
    // format error too.
    if (!exinfo || !isPcmFormat(exinfo->format)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "CodecRaw::openInternal", "ERROR - only PCM data allowed.\n");
        return ZEVO_ERR_FORMAT;
    }
    mWaveFormat.format = exinfo->format;
    mWaveFormat.channels = exinfo->numchannels;
    mWaveFormat.frequency = exinfo->defaultfrequency;
    // The product is formed in 64 bits because bytes times 8 can pass 32 bits. For 16-bit stereo,
    // 176400 bytes give 176400 * 8 / 16 / 2 = 44100 samples. With no channels the length stays 0
    // and the division is avoided.
    if (mWaveFormat.channels > 0)
        mWaveFormat.lengthpcm = (unsigned int)((uint64_t)mWaveFormat.lengthbytes * 8
                                               / (unsigned)codecBitsPerSample(mWaveFormat.format)
                                               / (unsigned)mWaveFormat.channels);
    mDataOffset = 0;
    return ZEVO_OK;
}

ZEVO_RESULT CodecRaw::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    const ZEVO_CODEC_WAVEFORMAT& wf = waveformat ? *waveformat : mWaveFormat;
    if (!buffer || wf.channels <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    const unsigned int channels = (unsigned int)wf.channels;
    const bool plainBytes = (mFlags & CODEC_FLAG_RAW_BYTES) != 0;
    unsigned int got = 0;
    ZEVO_RESULT result = ZEVO_OK;
    // 8-bit data is unsigned in the file and signed in the output: 0 becomes -128, 128 becomes 0,
    // 255 becomes 127. The raw-bytes flag bypasses this and the two-byte reads below.
    if (wf.format == ZEVO_SOUND_FORMAT_PCM8 && !plainBytes) {
        result = fileRead(buffer, 1, samples * channels, &got);
        unsigned char* p = (unsigned char*)buffer;
        for (unsigned int i = 0; i < got; i++)
            p[i] = (unsigned char)(p[i] - 128u);
        got /= channels;
    } else if (wf.format == ZEVO_SOUND_FORMAT_PCM16 && !plainBytes) {
        // Two-byte elements, so that the file layer swaps big-endian data.
        result = fileRead(buffer, 2, samples * channels, &got);
        got /= channels;
    } else {
        // Converts samples to bytes and back: 100 samples of 24-bit stereo ask for 600 bytes, and
        // 600 * 8 / 24 / 2 gives 100 again. An incomplete sample at the end is rounded away.
        const unsigned int bits = (unsigned int)codecBitsPerSample(wf.format);
        result = fileRead(buffer, 1, samples * (bits / 8) * channels, &got);
        got = (unsigned int)((uint64_t)got * 8 / bits / channels);
    }
    // The count is handed over with a failing result too, so a short read still reports what
    // arrived.
    if (samplesRead)
        *samplesRead = got;
    return result;
}

ZEVO_RESULT CodecRaw::setPositionInternal(int, unsigned int position, unsigned int timeunit)
{
    const ZEVO_CODEC_WAVEFORMAT& wf = waveformat ? *waveformat : mWaveFormat;
    uint64_t bytes = position;
    // Other units are taken as samples: position 1000 in 16-bit stereo is byte 4000, before
    // mDataOffset is added.
    if (timeunit != ZEVO_TIMEUNIT_RAWBYTES)
        bytes = (uint64_t)position * (unsigned)codecBytesPerSample(wf.format) * (unsigned)(wf.channels > 0 ? wf.channels : 1);
    bytes += mDataOffset;
    // The 64-bit sum lets an oversized position be refused here instead of wrapping to a lower
    // one.
    if (bytes > 0x7FFFFFFFu)
        return ZEVO_ERR_INVALID_POSITION;
    return fileSeek((unsigned int)bytes);
}

} // namespace Zevo
