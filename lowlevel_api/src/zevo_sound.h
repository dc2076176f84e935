// The sound object that sound creation builds; its public types are in zevo_sound_types.h.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"
#include "zevo_sound_types.h"

/// Bits that only make sense in 3D: cleared by ZEVO_MODE_2D, forcing ZEVO_MODE_3D otherwise.
#define ZEVO_MODE_3D_ONLY_BITS 0x047C0000u
/// Set on a stream by creation (its data comes through a decode buffer).
#define ZEVO_SOUND_MODE_STREAMBUFFER 0x00020000u

namespace Zevo {

class SystemI;
class File;
class Codec;
class ChannelStream;

/// Sound type numbers that sound creation and playback name.
enum
{
    ZEVO_SOUNDTYPE_CONTAINER = 5,
    ZEVO_SOUNDTYPE_MPEG = 9,
    ZEVO_SOUNDTYPE_PLAYLIST = 11,
    ZEVO_SOUNDTYPE_RAW = 12,
    ZEVO_SOUNDTYPE_USER = 14,
    ZEVO_SOUNDTYPE_XMA = 17
};

/// Check word of live sounds.
#define ZEVO_SOUND_CHECK 0xACC01ADEu

/// Sound flag bits kept here.
enum
{
    ZEVO_SOUND_FLAG_PLAYED = 0x1,
    /// Stream: the decoder reached the end of the data.
    ZEVO_SOUND_FLAG_STREAM_ENDED = 0x8,
    /// Stream: the decode buffer no longer holds the data from the start position (refilled, or loop changed).
    ZEVO_SOUND_FLAG_STREAM_REFILLED = 0x10,
    /// Stream: the stream service has let go of it.
    ZEVO_SOUND_FLAG_DETACHED = 0x40,
    /// Stream: the whole sound fits in the decode buffer, which then plays it as a sample.
    ZEVO_SOUND_FLAG_STREAM_WHOLE = 0x80,
    /// Stream: a refill found a seek pending.
    ZEVO_SOUND_FLAG_STREAM_SEEK_FOUND = 0x400,
    /// Stream: a stream channel plays it.
    ZEVO_SOUND_FLAG_STREAM_PLAYING = 0x800
};

/// Bytes of one frame of one channel: PCM formats 1 to 4; compressed formats count bytes (0 here).
int soundBytesPerSample(int format);

/// The sound object that creation builds: a sample (data in memory), a stream (decode buffer filled from its
/// codec) or a container of sub-sounds. Playback, sub-sound switching and the non-blocking open belong to
/// the sound and channel layers; this object holds what creation fills and reads the data in.
class SoundI
{
public:
    SoundI();
    virtual ~SoundI();
    SoundI(const SoundI&) = delete;
    SoundI& operator=(const SoundI&) = delete;

    /// Checks a public sound handle: not null, 4-byte aligned, check word.
    static ZEVO_RESULT validate(const void* handle, SoundI** sound);

    /// Frees sub-sounds, decode buffer, data, codec and the object itself; kinds with memory of their own
    /// (software samples) free it first.
    virtual ZEVO_RESULT release();
    /// Data bytes that a loop guard has overwritten: their byte offset in the data, their count and a copy of
    /// the original bytes. False when the data are whole.
    virtual bool savedLoopGuard(const uint8_t**, unsigned int*, unsigned int*) const { return false; }
    /// Reads up to `lengthBytes` of decoded data (whole frames) from the codec into `buffer`.
    ZEVO_RESULT read(void* buffer, unsigned int lengthBytes, unsigned int* bytesRead);
    /// Loop points in PCM frames; an end of 0 means the last frame.
    ZEVO_RESULT setLoopPoints(unsigned int start, unsigned int end);
    ZEVO_RESULT getName(char* name, int nameLength);
    ZEVO_RESULT getLength(unsigned int* length, unsigned int unit);
    ZEVO_RESULT getFormat(int* type, int* format, int* channels, int* bits);
    ZEVO_RESULT getNumSubSounds(int* count);
    ZEVO_RESULT getSubSound(int index, SoundI** sound);
    ZEVO_RESULT getOpenState(ZEVO_OPENSTATE* state);
    ZEVO_RESULT getMode(unsigned int* mode);
    /// Fills the whole decode buffer of a stream from its current position (silence past the end of the data).
    ZEVO_RESULT flush();
    /// Decodes `frames` frames into the decode buffer from frame `start` on, wrapping at its end; loops back to
    /// the loop start while loops are left, and writes silence once the data has ended.
    ZEVO_RESULT fill(unsigned int start, unsigned int frames, unsigned int* written);
    /// Sets the read position of a stream's codec in `unit` (PCM frames by default; other units are converted
    /// by the codec, whose frame becomes the position); clears the ended and detached bits.
    ZEVO_RESULT setPosition(unsigned int position, unsigned int unit = ZEVO_TIMEUNIT_PCM);
    /// Takes the loop, 3D, rolloff and 2D/3D bits of `mode`; a stream that loops again has not ended.
    ZEVO_RESULT setMode(unsigned int mode);
    /// A stream's decoder position: PCM units answer the frame before the latest decode, others ask the codec.
    ZEVO_RESULT getCodecPosition(unsigned int* position, unsigned int unit);
    /// Loops left of a stream (-1 for ever).
    ZEVO_RESULT setLoopCount(int count);
    /// Stops and frees the stream channel once the stream service no longer uses it (release).
    ZEVO_RESULT releaseStreamChannel();
    /// Atomic changes of the flag word (the stream service reads it on its own thread).
    void setFlags(unsigned int bits) { __atomic_or_fetch(&mFlags, bits, __ATOMIC_ACQ_REL); }
    void clearFlags(unsigned int bits) { __atomic_and_fetch(&mFlags, ~bits, __ATOMIC_ACQ_REL); }
    bool hasFlags(unsigned int bits) const { return (__atomic_load_n(&mFlags, __ATOMIC_ACQUIRE) & bits) != 0; }

    uint32_t mCheck;
    SystemI* mSystem;
    Codec* mCodec;
    unsigned int mMode;
    int mType;
    int mFormat;
    int mChannels;
    int mDefaultFrequency;
    unsigned int mLength;
    unsigned int mLengthBytes;
    unsigned int mLoopStart;
    unsigned int mLoopLength;
    unsigned int mChannelMask;
    int mChannelOrder;
    float mPeakVolume;
    float mMinDistance;
    float mMaxDistance;
    /// Channel priority the sound plays with: 0 most important to 256 least.
    int mPriority;
    char mName[256];
    bool mHasName;
    SoundI** mSubSound;
    int mNumSubSounds;
    int mNumActiveSubSounds;
    int mSubSoundIndex;
    SoundI* mSubSoundParent;
    void* mUserData;
    volatile int mOpenState;
    unsigned int mFlags;
    // Sample data.
    void* mData;
    unsigned int mDataBytes;
    bool mDataIsUserMemory;
    // Stream data.
    bool mIsStream;
    SoundI* mDecodeBuffer;
    unsigned int mBlockLength;
    unsigned int mInitialPosition;
    ZEVO_SOUND_PCMREAD_CALLBACK mPCMReadCallback;
    ZEVO_SOUND_PCMSETPOS_CALLBACK mPCMSetPosCallback;
    SoundI* mCallbackSound;
    LinkedListNode mNode;
    // Stream playback.
    /// The stream's channel (owned): plays the decode buffer and refills it.
    ChannelStream* mChannelStream;
    /// Link in the engine's list of stream sounds.
    LinkedListNode mStreamNode;
    /// Read position of the decoder in frames, and its value before the latest decode.
    unsigned int mPosition;
    unsigned int mLastDecodedPosition;
    /// Loops left (-1 for ever) and the loop count they were set from.
    int mLoopsLeft;
    int mLoopCount;
    /// The failure that ended a stream's refill (its open state is then ZEVO_OPENSTATE_FAILED).
    ZEVO_RESULT mStreamError = ZEVO_OK;
};

} // namespace Zevo
