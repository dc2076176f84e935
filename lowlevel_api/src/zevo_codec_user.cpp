/*
 * Describes a sound whose samples are produced outside the codec. Opening turns the caller's
 * creation info into one PCM wave format, while the read and seek callbacks report success without
 * touching any data. The static callbacks recover the codec object from the state pointer, and a
 * description built once hands them over together with the object size.
 */
#include "zevo_codec_user.h"

#include "zevo_debug.h"
#include "zevo_file.h"

#include <string.h>

namespace Zevo {

namespace {

CodecUser* userOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecUser*>(static_cast<Codec*>(s)); }

ZEVO_RESULT nothing(ZEVO_CODEC_STATE*) { return ZEVO_OK; }

ZEVO_RESULT userOpen(ZEVO_CODEC_STATE* s, unsigned int mode, void* exinfo)
{
    return userOf(s)->openInternal(mode, exinfo);
}
/// The engine fills the data from the caller's read callback; the codec only counts.
ZEVO_RESULT userRead(ZEVO_CODEC_STATE*, void*, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = samples;
    return ZEVO_OK;
}
ZEVO_RESULT userSetPosition(ZEVO_CODEC_STATE*, int, unsigned int, unsigned int) { return ZEVO_OK; }

ZEVO_CODEC_DESCRIPTION makeUserDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo User Reader Codec";
    d.version = 0x10100;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = userOpen;
    d.close = nothing;
    d.read = userRead;
    d.setposition = userSetPosition;
    d.type = ZEVO_SOUND_TYPE_USER;
    d.size = (int)sizeof(CodecUser);
    return d;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecUser::getDescription()
{
    // The local static is filled on the first call, and later calls return the same address.
    static ZEVO_CODEC_DESCRIPTION description = makeUserDescription();
    return &description;
}

ZEVO_RESULT CodecUser::openInternal(unsigned int, void* exinfoPtr)
{
    ZEVO_CREATESOUNDEXINFO* exinfo = (ZEVO_CREATESOUNDEXINFO*)exinfoPtr;
    mType = ZEVO_SOUND_TYPE_USER;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecUser::openInternal", "attempting to open user codec..\n");
    // Missing creation info ends here too, so the code below may use `exinfo` without another
    // test.
    if (!exinfo || exinfo->format < ZEVO_SOUND_FORMAT_PCM8 || exinfo->format > ZEVO_SOUND_FORMAT_PCMFLOAT)
        return ZEVO_ERR_FORMAT;
    // Without a file the byte length stays 0 and the open still succeeds.
    int size = 0;
    if (mFile)
        ZEVO_CHECK_RESULT(mFile->getSize(&size));
    mWaveFormat.lengthbytes = (unsigned int)size;
    mWaveFormat.format = exinfo->format;
    mWaveFormat.channels = exinfo->numchannels;
    mWaveFormat.frequency = exinfo->defaultfrequency;
    // Bytes become frames: 176400 bytes at 2 bytes per sample and 2 channels give 44100. With no
    // channels the division is skipped and the length stays 0 from the memset.
    if (mWaveFormat.channels > 0)
        mWaveFormat.lengthpcm = exinfo->length / (unsigned)codecBytesPerSample(mWaveFormat.format)
            / (unsigned)mWaveFormat.channels;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecUser::openInternal",
             "Done.  format = %d, channels %d, frequency %d, lengthpcm %d\n", mWaveFormat.format,
             mWaveFormat.channels, mWaveFormat.frequency, (int)mWaveFormat.lengthpcm);
    return ZEVO_OK;
}

} // namespace Zevo
