/*
 * Gives each sound its identity, answers queries about it and stores its loop region and mode. The
 * constructor enters the sound in the handle table and the destructor retires it, so validate and
 * resolve go through the table and never through a pointer the game kept. Loop points and mode are
 * stored atomically because a stream's decoder reads them while it fills. Streams take their own
 * path in getSubSound and setMode, where the decode buffer, the parent and the stream channel are
 * involved.
 */
#include "zevo_sound.h"

#include "zevo_autocleanup.h"
#include "zevo_channel_stream.h"
#include "zevo_channelcontroli.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_string.h"

#include <string.h>

namespace Zevo {

// The 0 for formats outside PCM is a signal: getLength then falls back on mLengthBytes for PCM
// bytes, and getFormat reports 0 bits.
int soundBytesPerSample(int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8:
        return 1;
    case ZEVO_SOUND_FORMAT_PCM16:
        return 2;
    case ZEVO_SOUND_FORMAT_PCM24:
        return 3;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

SoundI::SoundI()
    : mCheck(ZEVO_SOUND_CHECK), mSystem(nullptr), mCodec(nullptr), mMode(0), mType(0), mFormat(0), mChannels(1),
      mDefaultFrequency(44100), mLength(0), mLengthBytes(0), mLoopStart(0), mLoopLength(0), mChannelMask(0),
      mChannelOrder(0), mPeakVolume(0.0f), mMinDistance(1.0f), mMaxDistance(10000.0f), mPriority(128), mName(), mHasName(false),
      mSubSound(nullptr), mNumSubSounds(0), mNumActiveSubSounds(0), mSubSoundIndex(0), mSubSoundParent(nullptr),
      mUserData(nullptr), mOpenState(ZEVO_OPENSTATE_READY), mFlags(0), mData(nullptr), mDataBytes(0),
      mDataIsUserMemory(false), mIsStream(false), mDecodeBuffer(nullptr), mBlockLength(0), mInitialPosition(0),
      mPCMReadCallback(nullptr), mPCMSetPosCallback(nullptr), mCallbackSound(nullptr), mChannelStream(nullptr),
      mPosition(0), mLastDecodedPosition(0), mLoopsLeft(-1), mLoopCount(-1)
{
    // The nodes carry the sound's address, so that walking a list leads back to the sound.
    mNode.setData(this);
    mStreamNode.setData(this);
    // The handle exists from here on, before the constructor of a derived class has run its body.
    mHandleEntry = HandleTable<SoundI, 8u>::instance().add(this);
}

SoundI::~SoundI()
{
    // From here the handle no longer resolves, so one still held by the game gives
    // ZEVO_ERR_INVALID_HANDLE from validate.
    HandleTable<SoundI, 8u>::instance().retire(mHandleEntry);
    mCheck = 0;
}

// `sound` is optional, for a mere check of the handle, and is null after a failure.
ZEVO_RESULT SoundI::validate(const void* handle, SoundI** sound)
{
    if (sound)
        *sound = nullptr;
    // The table holds live sounds only: a sound that has gone is not read.
    SoundI* s = resolve(handle);
    if (!s)
        return ZEVO_ERR_INVALID_HANDLE;
    if (sound)
        *sound = s;
    return ZEVO_OK;
}

SoundI* SoundI::resolve(const void* handle)
{
    return HandleTable<SoundI, 8u>::instance().resolve(handle);
}

// The end is inclusive, and 0 or anything past the data becomes the last frame: with 48000 frames,
// start 1000 and end 0 give end 47999 and a loop length of 47000. A start beyond the end fails
// before either value is stored, so the old loop stays.
ZEVO_RESULT SoundI::setLoopPoints(unsigned int start, unsigned int end)
{
    if (end == 0 || end >= mLength)
        end = mLength ? mLength - 1 : 0;
    if (start > end)
        return ZEVO_ERR_INVALID_PARAM;
    // A stream's decoder reads the loop while it fills.
    __atomic_store_n(&mLoopStart, start, __ATOMIC_RELAXED);
    __atomic_store_n(&mLoopLength, end - start + 1, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getName(char* name, int nameLength)
{
    if (!name || nameLength <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    stringCopy(name, mHasName ? mName : "", nameLength);
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getLength(unsigned int* length, unsigned int unit)
{
    if (!length)
        return ZEVO_ERR_INVALID_PARAM;
    int bytes = soundBytesPerSample(mFormat);
    switch (unit) {
    case ZEVO_TIMEUNIT_PCM:
        *length = mLength;
        return ZEVO_OK;
    case ZEVO_TIMEUNIT_PCMBYTES:
        // An unknown length (a stream that has not measured itself) stays unknown in every unit.
        if (mLength == 0xFFFFFFFFu && bytes)
            *length = 0xFFFFFFFFu;
        else
            *length = bytes ? mLength * (unsigned int)bytes * (unsigned int)mChannels : mLengthBytes;
        return ZEVO_OK;
    // The product is taken in 64 bits, as 10000000 frames * 1000 exceeds 32; at 44100 Hz this
    // gives 226757 ms, rounded down. A rate of 0 gives 0 instead of a division by zero.
    case ZEVO_TIMEUNIT_MS:
        if (mLength == 0xFFFFFFFFu)
            *length = 0xFFFFFFFFu;
        else
            *length = mDefaultFrequency
                ? (unsigned int)((unsigned long long)mLength * 1000 / (unsigned)mDefaultFrequency)
                : 0;
        return ZEVO_OK;
    case ZEVO_TIMEUNIT_RAWBYTES:
        *length = mLengthBytes;
        return ZEVO_OK;
    default:
        return ZEVO_ERR_FORMAT;
    }
}

// Every output may be null, and the bits are 0 for a format outside PCM.
ZEVO_RESULT SoundI::getFormat(int* type, int* format, int* channels, int* bits)
{
    if (type)
        *type = mType;
    if (format)
        *format = mFormat;
    if (channels)
        *channels = mChannels;
    if (bits)
        *bits = soundBytesPerSample(mFormat) * 8;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getNumSubSounds(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mNumSubSounds;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getSubSound(int index, SoundI** sound)
{
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    *sound = nullptr;
    // For a stream this is no plain lookup: the call can switch the stream to that sub-sound, and
    // the index is left to getStreamSubSound.
    if (mIsStream)
        return getStreamSubSound(index, sound);
    // The array entry is returned as it stands, so a null entry comes back with ZEVO_OK.
    if (index < 0 || index >= mNumSubSounds || !mSubSound)
        return ZEVO_ERR_INVALID_PARAM;
    *sound = mSubSound[index];
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::getMode(unsigned int* mode)
{
    if (!mode)
        return ZEVO_ERR_INVALID_PARAM;
    *mode = mMode;
    return ZEVO_OK;
}

ZEVO_RESULT SoundI::setMode(unsigned int mode)
{
    const unsigned int loopBits = ZEVO_LOOP_DISABLED | ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG;
    // Loop, relative, rolloff and the two copied top bits follow the same rules as a channel's mode.
    unsigned int merged = mergeChannelModeBits(mMode, mode);
    // Outside streams this bit follows `mode` exactly and is cleared when absent; a stream's bit
    // is not taken from the call here.
    if (!mIsStream)
        merged = (merged & ~ZEVO_SOUND_MODE_STREAMBUFFER) | (mode & ZEVO_SOUND_MODE_STREAMBUFFER);
    // 2D wins when both bits are given, and with neither the merged bits stay.
    if (mode & ZEVO_MODE_2D)
        merged = (merged & ~ZEVO_MODE_3D) | ZEVO_MODE_2D;
    else if (mode & ZEVO_MODE_3D)
        merged = (merged & ~ZEVO_MODE_2D) | ZEVO_MODE_3D;
    // Stored once: a stream's decoder reads the loop bits while it fills.
    __atomic_store_n(&mMode, merged, __ATOMIC_RELAXED);

    // A stream played through its decode buffer that loops again has data to decode again.
    const bool loops = (mode & loopBits) && !(merged & ZEVO_LOOP_DISABLED);
    // A stream held whole in its buffer is left out, since it plays like a sample and needs no
    // refill. The parent's flags are cleared too, because a sub-sound stream and its parent each
    // have a flag word.
    if (mIsStream && loops && !hasFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE)) {
        clearFlags(ZEVO_SOUND_FLAG_STREAM_ENDED | ZEVO_SOUND_FLAG_DETACHED);
        if (mSubSoundParent)
            mSubSoundParent->clearFlags(ZEVO_SOUND_FLAG_STREAM_ENDED | ZEVO_SOUND_FLAG_DETACHED);
        // The channel keeps its own mode, so the loop bits are copied over and its other bits
        // stay.
        if (ChannelStream* stream = mChannelStream) {
            const unsigned int channelMode = __atomic_load_n(&stream->mMode, __ATOMIC_RELAXED);
            __atomic_store_n(&stream->mMode, (channelMode & ~loopBits) | (merged & loopBits), __ATOMIC_RELAXED);
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
