#include "zevo_codec_scan.h"

#include "zevo_autocleanup.h"
#include "zevo_codec.h"
#include "zevo_codec_mpeg.h"
#include "zevo_codec_vorbis.h"
#include "zevo_codec_zadpcm.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_file_net.h"
#include "zevo_memory.h"
#include "zevo_output_software.h"
#include "zevo_pluginfactory.h"
#include "zevo_sample_software.h"
#include "zevo_sound.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

struct ExtensionRow
{
    int type;
    const char* extensions[4];
};

const ExtensionRow kExtensionTable[] = {
    { 1, { "AIF", "AIFF" } },       { 2, { "WMA", "ASF", "WMV" } }, { 3, { "DLS" } },
    { 4, { "FLAC" } },              { 5, { "VQZ" } },               { 6, { "IT" } },
    { 7, { "MID" } },               { 8, { "MOD" } },               { 9, { "MP2", "MP3" } },
    { 10, { "OGG" } },              { 11, { "ASX", "PLS", "M3U", "WAX" } },
    { 12, { "RAW" } },              { 13, { "S3M" } },              { 15, { "WAV" } },
    { 16, { "XM" } },               { 17, { "XMA" } },              { 19, { "AT9" } },
};

int poolSizeOr32(int size) { return size ? size : 32; }

} // namespace

int soundTypeFromExtension(const char* name)
{
    if (!name)
        return -1;
    const char* dot = nullptr;
    for (const char* p = name; *p; p++)
        if (*p == '.')
            dot = p;
    if (!dot)
        return -1;
    for (const ExtensionRow& row : kExtensionTable)
        for (const char* ext : row.extensions)
            if (ext && stringCompareNoCase(dot + 1, ext) == 0)
                return row.type;
    return -1;
}

int soundFormatBytes(int format) { return soundBytesPerSample(format); }

ZEVO_RESULT SystemI::guessSoundType(SystemI*, const char* name, int* type)
{
    if (!name || !type)
        return ZEVO_ERR_INVALID_PARAM;
    if (!strchr(name, '.'))
        return ZEVO_ERR_FILE_NOTFOUND;
    int guessed = soundTypeFromExtension(name);
    if (guessed >= 0)
        *type = guessed;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createDiskFile(SystemI* system, const char* name, ZEVO_CREATESOUNDEXINFO* exinfo, File** file,
                                    bool* isNetwork)
{
    if (!file)
        return ZEVO_ERR_INVALID_PARAM;
    *file = nullptr;
    if (isNetwork)
        *isNetwork = false;

    unsigned int blockSize = 0;
    if (exinfo && exinfo->fileblocksize)
        blockSize = exinfo->fileblocksize == -1 ? 0 : (unsigned int)exinfo->fileblocksize;
    else
        blockSize = system ? (unsigned int)system->mFileBlockAlign : 2048;

    bool ignoreFileSystem = exinfo && exinfo->ignoresetfilesystem;
    bool perSound = exinfo && !ignoreFileSystem && exinfo->useropen && exinfo->userclose
        && ((exinfo->userread && exinfo->userseek) || (exinfo->userasyncread && exinfo->userasynccancel));

    File* made = nullptr;
    if (perSound) {
        UserFile* user = ZEVO_NEW(UserFile);
        if (!user)
            return ZEVO_ERR_MEMORY;
        user->setUserCallbacks((ZEVO_FILE_OPEN_CALLBACK)exinfo->useropen, (ZEVO_FILE_CLOSE_CALLBACK)exinfo->userclose,
                               (ZEVO_FILE_READ_CALLBACK)exinfo->userread, (ZEVO_FILE_SEEK_CALLBACK)exinfo->userseek,
                               (ZEVO_FILE_ASYNCREAD_CALLBACK)exinfo->userasyncread,
                               (ZEVO_FILE_ASYNCCANCEL_CALLBACK)exinfo->userasynccancel);
        made = user;
    } else if (system && system->mUseUserFileSystem && !ignoreFileSystem) {
        UserFile* user = ZEVO_NEW(UserFile);
        if (!user)
            return ZEVO_ERR_MEMORY;
        made = user;
    } else if (isNetworkName(name)) {
        if (isNetwork)
            *isNetwork = true;
        made = ZEVO_NEW(NetFile);
        if (!made)
            return ZEVO_ERR_MEMORY;
        // The connection reads ahead into a buffer of its own: a block of the file's would only make a reader
        // wait for bytes past those it asked for.
        if (!(exinfo && exinfo->fileblocksize))
            blockSize = 0;
    } else {
        made = ZEVO_NEW(DiskFile);
        if (!made)
            return ZEVO_ERR_MEMORY;
    }
    made->init(system, 0, blockSize);
    if (exinfo && (perSound || (system && system->mUseUserFileSystem && !ignoreFileSystem)))
        made->mUserData = exinfo->fileuserdata;
    *file = made;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createMemoryFile(SystemI* system, File** file)
{
    if (!file)
        return ZEVO_ERR_INVALID_PARAM;
    MemoryFile* memory = ZEVO_NEW(MemoryFile);
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    memory->init(system, 0, 0);
    memory->setFlag(ZEVO_FILE_FLAG_MEMORY, true);
    *file = memory;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createCodec(SystemI* system, int index, unsigned int mode, unsigned int streamBufferSize,
                                 File* file, ZEVO_CREATESOUNDEXINFO* exinfo, Codec** codecOut, int* channelsOut,
                                 int* frequencyOut)
{
    if (!codecOut)
        return ZEVO_ERR_INVALID_PARAM;
    *codecOut = nullptr;
    if (channelsOut)
        *channelsOut = 0;
    if (frequencyOut)
        *frequencyOut = 0;

    PluginFactory* factory = system->mPluginFactory;
    unsigned int handle = 0;
    CodecNode* node = nullptr;
    if (!factory || factory->getCodecHandle(index, &handle) != ZEVO_OK || factory->getCodec(handle, &node) != ZEVO_OK)
        return ZEVO_ERR_FORMAT;
    const ZEVO_CODEC_DESCRIPTION* description = &node->mDescription;

    unsigned int type = description->type;
    if (mode & ZEVO_OPENRAW) {
        if (type != ZEVO_SOUND_TYPE_RAW)
            return ZEVO_ERR_FORMAT;
    } else if (mode & ZEVO_OPENUSER) {
        if (type != ZEVO_SOUND_TYPE_USER)
            return ZEVO_ERR_FORMAT;
    } else if (type == ZEVO_SOUND_TYPE_RAW || type == ZEVO_SOUND_TYPE_USER) {
        return ZEVO_ERR_FORMAT;
    }

    Codec* codec = nullptr;
    ZEVO_RESULT result = createCodecObject(description, &codec);
    if (result != ZEVO_OK)
        return result == ZEVO_ERR_MEMORY ? ZEVO_ERR_MEMORY : ZEVO_ERR_FORMAT;
    codec->mFile = file;
    codec->filehandle = file;
    codec->mMode = mode;
    codec->mOriginalMode = mode;
    codec->mSystem = system;
    codec->mFlags |= CODEC_FLAG_CREATED;
    codec->filesize = file ? (unsigned int)file->mFileSize : 0;
    (void)streamBufferSize;

    auto discard = [&](ZEVO_RESULT r) {
        codec->mFile = nullptr;
        codec->filehandle = nullptr;
        codec->release(true);
        return r;
    };

    if (file) {
        result = file->seek(0, 0);
        if (result != ZEVO_OK)
            return discard(ZEVO_TRACE(result));
    }
    result = description->open ? description->open(codec, mode, exinfo) : ZEVO_ERR_FORMAT;
    if (result != ZEVO_OK) {
        if (result == ZEVO_ERR_FORMAT || result == ZEVO_ERR_FILE_EOF)
            return discard(ZEVO_ERR_FORMAT);
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::createCodec",
                 "Fatal error (%d) scanning the codecs.  (ie not ZEVO_ERR_FORMAT or ZEVO_ERR_FILE_EOF)\n", (int)result);
        return discard(result);
    }

    if (codec->waveformatversion != ZEVO_CODEC_WAVEFORMAT_VERSION) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::createCodec",
                 "VERSION MISMATCH : waveformatversion (%d) does not match expected version (%d)\n",
                 codec->waveformatversion, ZEVO_CODEC_WAVEFORMAT_VERSION);
        return discard(ZEVO_ERR_PLUGIN_VERSION);
    }

    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    result = codec->getWaveFormat(0, &wf);
    if (result != ZEVO_OK)
        return discard(ZEVO_TRACE(result));
    const char* codecName = description->name ? description->name : "";
    if (type != ZEVO_SOUND_TYPE_PLAYLIST) {
        const char* problem = nullptr;
        if (!wf.format)
            problem = "CODEC ERROR : Plugin (%s) did not return a valid format to decode to.\n";
        else if (!wf.channels)
            problem = "CODEC ERROR : Plugin (%s) did not return a valid channel count to decode to.\n";
        else if (!wf.lengthpcm && !(mode & ZEVO_OPENUSER))
            problem = "CODEC ERROR : Plugin (%s) did not return a valid length in samples.\n";
        else if (!wf.frequency)
            problem = "CODEC ERROR : Plugin (%s) did not return a valid frequency.\n";
        if (problem) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::createCodec", problem, codecName);
            return discard(ZEVO_ERR_PLUGIN);
        }
    }

    if ((mode & ZEVO_OPENUSER) || (mode & ZEVO_OPENRAW)) {
        if (!exinfo || exinfo->numchannels <= 0)
            return discard(ZEVO_ERR_INVALID_PARAM);
        ZEVO_CODEC_WAVEFORMAT* own = codec->waveformat;
        if (own) {
            own->format = (ZEVO_SOUND_FORMAT)exinfo->format;
            own->channels = exinfo->numchannels;
            own->frequency = exinfo->defaultfrequency;
            int bytes = soundBytesPerSample(exinfo->format);
            unsigned int sourceBytes = (mode & ZEVO_OPENUSER) ? exinfo->length : (file ? (unsigned)file->mLength : 0);
            own->lengthpcm = bytes ? sourceBytes / (unsigned)bytes / (unsigned)exinfo->numchannels : sourceBytes;
            if (mode & ZEVO_OPENUSER)
                own->blocksize = 0;
        }
    }

    // Compressed samples decode during playback through the decoder pool of their kind; the open tells the
    // kind on the codec's own copy of its description.
    if (mode & ZEVO_CREATECOMPRESSEDSAMPLE) {
        int kind = codec->mDescription.decoderkind;
        int poolSize = 0;
        // A codec decodes its own compressed samples, but for container data, which has decoders of its own.
        const ZEVO_CODEC_DESCRIPTION* decoder = kind == ZEVO_DECODER_ZADPCM ? CodecZADPCM::getDescription()
            : kind == ZEVO_DECODER_VORBIS                                   ? CodecVorbis::getDescription()
            : kind == ZEVO_DECODER_MPEG                                     ? CodecMPEG::getDescription()
                                                                            : description;
        switch (kind) {
        case ZEVO_DECODER_MPEG: poolSize = poolSizeOr32(system->mAdvancedSettings.mpegCodecPoolSize); break;
        case ZEVO_DECODER_IMAADPCM: poolSize = poolSizeOr32(system->mAdvancedSettings.adpcmCodecPoolSize); break;
        case ZEVO_DECODER_VORBIS: poolSize = poolSizeOr32(system->mAdvancedSettings.vorbisCodecPoolSize); break;
        case ZEVO_DECODER_ZADPCM: poolSize = poolSizeOr32(system->mAdvancedSettings.zadpcmCodecPoolSize); break;
        default: break;
        }
        if (poolSize) {
            result = system->DSPCodecPoolRegister(kind, decoder, poolSize, 2);
            if (result != ZEVO_OK)
                return discard(ZEVO_TRACE(result));
        } else {
            // Nothing to decode while playing: the data is loaded as PCM.
            codec->mDescription.decoderkind = ZEVO_DECODER_PCM;
            mode &= ~ZEVO_CREATECOMPRESSEDSAMPLE;
            codec->mMode = mode;
        }
    }

    // Largest channel count and rate over the sub-sounds.
    int channels = wf.channels;
    int frequency = wf.frequency;
    for (int i = 1; i < codec->numsubsounds; i++) {
        ZEVO_CODEC_WAVEFORMAT sub;
        memset(&sub, 0, sizeof(sub));
        if (codec->getWaveFormat(i, &sub) != ZEVO_OK)
            continue;
        if (sub.channels > channels)
            channels = sub.channels;
        if (sub.frequency > frequency)
            frequency = sub.frequency;
    }
    if (!(mode & ZEVO_CREATECOMPRESSEDSAMPLE) && wf.blocksize > 1 && !codec->mPCMBuffer) {
        int bytes = soundBytesPerSample(wf.format);
        unsigned int blockBytes = wf.blocksize * (unsigned)channels * (unsigned)(bytes ? bytes : 1);
        codec->mPCMBuffer = (unsigned char*)codecAllocAligned(blockBytes, &codec->mPCMBufferRaw);
        if (!codec->mPCMBuffer)
            return discard(ZEVO_ERR_MEMORY);
        codec->mPCMBufferBlock = wf.blocksize;
        codec->mPCMBufferBytes = blockBytes;
    }

    *codecOut = codec;
    if (channelsOut)
        *channelsOut = channels;
    if (frequencyOut)
        *frequencyOut = frequency;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createSample(SystemI* system, unsigned int mode, ZEVO_CODEC_WAVEFORMAT* wf, SoundI** sound,
                                  bool clearData)
{
    if (!wf)
        return ZEVO_ERR_INVALID_PARAM;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSample", "mode %08x length %d samples, lengthbytes %d\n",
             mode, (int)wf->lengthpcm, (int)wf->lengthbytes);
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    if (wf->lengthpcm == 0xFFFFFFFFu)
        return ZEVO_ERR_MEMORY;
    // Only the first sub-sound's format is checked at the codec's open: a later one (a wave of a collection
    // loaded on demand) can still say it has no channels, more than a sample can carry, or no sample format.
    if (wf->channels < 1) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::createSample", "a sample of %d channels\n",
                 wf->channels);
        return ZEVO_ERR_FORMAT;
    }
    if (wf->channels > ZEVO_MAX_CHANNEL_WIDTH)
        return ZEVO_ERR_TOO_MANY_CHANNELS;
    // Nor of one without a sample format: its frames would have no size.
    if (wf->format == ZEVO_SOUND_FORMAT_NONE && !(mode & ZEVO_CREATECOMPRESSEDSAMPLE)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::createSample", "a sample without a format\n");
        return ZEVO_ERR_FORMAT;
    }

    mode |= wf->mode & (ZEVO_MODE_2D | ZEVO_MODE_3D);
    if (mode & ZEVO_MODE_3D)
        mode &= ~ZEVO_MODE_2D;
    else
        mode |= ZEVO_MODE_2D;
    const unsigned int loopBits = ZEVO_LOOP_DISABLED | ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG;
    if (!(mode & loopBits))
        mode |= wf->mode & loopBits;
    if (mode & ZEVO_LOOP_FORWARD)
        mode = (mode & ~loopBits) | ZEVO_LOOP_FORWARD;
    else if (mode & ZEVO_LOOP_PINGPONG)
        mode = (mode & ~loopBits) | ZEVO_LOOP_PINGPONG;
    else
        mode = (mode & ~loopBits) | ZEVO_LOOP_DISABLED;
    if (wf->mode & ZEVO_CREATECOMPRESSEDSAMPLE)
        mode = (mode | ZEVO_CREATECOMPRESSEDSAMPLE) & ~ZEVO_CREATESAMPLE;

    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSample", "channels = %d\n", wf->channels);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::createSample", "output = %p\n",
             system ? (void*)system->mOutput : nullptr);

    // The output makes the sample and its memory (PCM frames, or the compressed bytes as they are).
    SampleSoftware* sample = static_cast<SampleSoftware*>(*sound);
    ZEVO_CODEC_WAVEFORMAT copy = *wf;
    ZEVO_RESULT result = createSoftwareSample(system, mode, &copy, &sample, clearData);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);

    if (wf->name && wf->name[0]) {
        stringCopy(sample->mName, wf->name, (int)sizeof(sample->mName));
        sample->mHasName = true;
    }
    sample->mDefaultFrequency = wf->frequency;
    sample->mChannelMask = wf->channelmask;
    sample->mChannelOrder = wf->channelorder;
    sample->mPeakVolume = wf->peakvolume;
    sample->mMode = mode;
    sample->mLoopStart = 0;
    sample->mLoopLength = wf->lengthpcm;
    sample->mFormat = wf->format;
    sample->mChannels = wf->channels;
    sample->mCodec = nullptr;
    sample->mType = ZEVO_SOUND_TYPE_USER;
    sample->mSystem = system;
    float distanceFactor = system ? system->mDistanceFactor : 1.0f;
    sample->mMinDistance = 1.0f * distanceFactor;
    sample->mMaxDistance = 10000.0f * distanceFactor;
    unsigned int loopEnd = wf->loopend ? wf->loopend : (wf->lengthpcm ? wf->lengthpcm - 1 : 0);
    if (loopEnd >= wf->lengthpcm && wf->lengthpcm)
        loopEnd = wf->lengthpcm - 1;
    unsigned int loopStart = wf->loopstart <= loopEnd ? wf->loopstart : 0;
    // Base loop points only: the loop guard of the sample memory is prepared once the data is in.
    sample->SoundI::setLoopPoints(loopStart, loopEnd);
    *sound = sample;
    return ZEVO_OK;
}

} // namespace Zevo
