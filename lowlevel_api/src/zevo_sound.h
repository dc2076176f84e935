// The sound object that sound creation builds; its public types are in zevo_sound_types.h.
#pragma once

#include "zevo_common.h"
#include "zevo_handle_table.h"
#include "zevo_linkedlist.h"
#include "zevo_loopcount.h"
#include "zevo_sound_types.h"

#include <mutex>

/// Bits that only make sense in 3D: cleared by ZEVO_MODE_2D, forcing ZEVO_MODE_3D otherwise.
#define ZEVO_MODE_3D_ONLY_BITS 0x047C0000u
/// Set on a stream by creation (its data comes through a decode buffer).
#define ZEVO_SOUND_MODE_STREAMBUFFER 0x00020000u

struct ZEVO_CODEC_WAVEFORMAT;

namespace Zevo {

/// The default frequencies a sound takes: 1 Hz up to the software channels' largest rate.
const float kSoundMinDefaultFrequency = 1.0f;
const float kSoundMaxDefaultFrequency = 1000000.0f;

class SystemI;
class File;
class Codec;
class ChannelStream;
class Metadata;
class Sound;
class SoundI;
class SoundGroupI;
struct AsyncOpenRequest;
struct StateWait;
struct StreamSeekWait;

/// Waits for the background work of sounds (the end of a non-blocking open, sub-sound switch or reposition, a
/// pass of the stream service, which detaches streams and sees repositions, a stream marked finished) wait here;
/// each of those signals it.
StateWait& soundWaits();

/// The wait of a public Channel::setPosition for a blocking stream's seek that went to an open thread
/// (ChannelStream::handSeekAway): made once the call has let go of the engine's locks, so that no update waits on
/// the game's reads. It lives on the calling thread's stack, which it names as the seek's waiter while it lives;
/// the sound and the seek's end reach it only under soundWaits()'s lock, and the seek's end lets go of it.
struct StreamSeekWait
{
    StreamSeekWait();
    ~StreamSeekWait();
    StreamSeekWait(const StreamSeekWait&) = delete;
    StreamSeekWait& operator=(const StreamSeekWait&) = delete;
    /// The waiter of the public call running on this thread, if any.
    static StreamSeekWait* current();
    /// The seek's outcome once it ended, within the time-out that bounds a read and half a second more; past that,
    /// ZEVO_ERR_NOT_READY (the seek goes on, its stream positioning until it ends). ZEVO_OK where no seek was
    /// handed away.
    ZEVO_RESULT wait();

    /// The sound whose seek is away, until the seek ends or the waiter gives it up.
    SoundI* mSound = nullptr;
    bool mArmed = false;
    bool mDone = false;
    ZEVO_RESULT mResult = ZEVO_OK;

private:
    void letGo();
    StreamSeekWait* mOuter;
};

/// A sync point: an offset in PCM frames of one sub-sound, with an optional name, in a list ordered by offset
/// between a head and a tail marker.
struct SyncPoint
{
    SyncPoint* mNext;
    SyncPoint* mPrev;
    /// Offset in frames; the tail marker holds 0xFFFFFFFF so that every point sorts before it.
    unsigned int mSortKey;
    /// Name (256 bytes after the record when it has one) or null.
    char* mName;
    SoundI* mOwner;
    unsigned int mOffset;
    int mSubSound;
    /// Place in the sound's list, rewritten after each change.
    short mIndex;
    /// The record came from the caller and is not freed with the sound.
    unsigned char mNotOwned;
};

#define ZEVO_SYNCPOINT_NAME_SIZE 256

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

    /// Finds the live sound of a public handle (see publicHandle) in the handle table, never reading the
    /// memory of a sound that has gone.
    static ZEVO_RESULT validate(const void* handle, SoundI** sound);
    /// The live sound of a public handle, or null: for code that holds public handles.
    static SoundI* resolve(const void* handle);
    /// The handle the public API gives out for this sound (null for null): a slot of the sound handle table
    /// and its generation, which moves on when the sound is freed.
    static Sound* publicHandle(const SoundI* sound)
    {
        return sound ? (Sound*)HandleTable<SoundI, 8u>::handleOf(sound->mHandleEntry) : nullptr;
    }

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
    /// Makes the sample of sub-sound `index` from the codec's wave format with `mode`, reads its data unless the
    /// mode has ZEVO_OPENONLY, and attaches it; a sub-sound already loaded stays.
    ZEVO_RESULT loadSubSound(int index, unsigned int mode);
    /// The codec's part of making a sub-sound's sample: the sound-created hook, the seek to the sub-sound's
    /// start and, unless the mode has ZEVO_OPENONLY, its data (or, pointing into memory, where they are). Data the
    /// caller `decoded` already are taken as they are.
    static ZEVO_RESULT readSubSoundData(SoundI* sample, SoundI* container, Codec* codec, int index, int numSubSounds,
                                        unsigned int mode, bool overwritten, const unsigned char* decoded = nullptr,
                                        unsigned int decodedBytes = 0);
    /// A stream's sub-sound: the stream switches to it (every entry of a stream is the stream itself). A blocking
    /// stream is positioned at the sub-sound's start and refilled now; a non-blocking one leaves that to its open
    /// thread and reports ZEVO_OPENSTATE_SUBSOUNDSEEK meanwhile, unless its buffer already holds that data.
    ZEVO_RESULT getStreamSubSound(int index, SoundI** sound);
    /// Makes sub-sound `index` the stream's current one, taking its format, length and loop from the codec. On an
    /// engine thread, or forced, at once; otherwise the stream's channels stop first, and a non-blocking stream only
    /// records the index for its open thread.
    ZEVO_RESULT switchSubSound(int index, bool force);
    /// Takes name, rate, format, channels, mask, order, peak, length and loop points of sub-sound `index`.
    void takeSubSoundFormat(const ::ZEVO_CODEC_WAVEFORMAT& wf, int index);
    /// Open state with the file's buffering figures; the result is the outcome of the last non-blocking
    /// operation (or a deferred file error of a failed stream). Every output is optional.
    ZEVO_RESULT getOpenState(ZEVO_OPENSTATE* state, unsigned int* percentBuffered = nullptr, bool* starving = nullptr,
                             bool* diskBusy = nullptr);
    /// True for the open states in which the sound's data may be used (ready, or a stream repositioning).
    bool isReady() const;
    /// A position or length in a time unit (milliseconds, PCM frames, PCM bytes) as frames, and back.
    unsigned int toFrames(unsigned int value, unsigned int unit) const;
    unsigned int fromFrames(unsigned int frames, unsigned int unit) const;
    ZEVO_RESULT getMode(unsigned int* mode);

    // Playback defaults, 3D settings, loop region and mode.
    /// The frequency from kSoundMinDefaultFrequency to kSoundMaxDefaultFrequency (29 for NaN and the infinities,
    /// 31 outside), stored rounded; the priority clamped to 0..256.
    ZEVO_RESULT setDefaults(float frequency, int priority);
    ZEVO_RESULT getDefaults(float* frequency, int* priority);
    ZEVO_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    ZEVO_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance);
    ZEVO_RESULT set3DCone(float insideAngle, float outsideAngle, float outsideVolume);
    ZEVO_RESULT get3DCone(float* insideAngle, float* outsideAngle, float* outsideVolume);
    /// The sound keeps the caller's array (distance, level, unused), distances rising, levels 0..1.
    ZEVO_RESULT set3DRolloffPoints(ZEVO_VECTOR* points, int numPoints);
    ZEVO_RESULT get3DRolloffPoints(ZEVO_VECTOR** points, int* numPoints);
    /// Loop region by unit (milliseconds, PCM frames, PCM bytes); the end is inclusive, 0 meaning the last frame.
    ZEVO_RESULT setLoopPoints(unsigned int start, unsigned int startUnit, unsigned int end, unsigned int endUnit);
    ZEVO_RESULT getLoopPoints(unsigned int* start, unsigned int startUnit, unsigned int* end, unsigned int endUnit);
    ZEVO_RESULT setRepeatCount(int count);
    ZEVO_RESULT getRepeatCount(int* count);

    // Direct access to the data.
    /// Reads decoded data (raw bytes for a compressed sound) from the read position on, in whole frames;
    /// ZEVO_ERR_FILE_EOF once the end of the data is reached.
    ZEVO_RESULT readData(void* buffer, unsigned int length, unsigned int* read);
    /// Moves the read position of `readData` to a PCM frame.
    ZEVO_RESULT seekData(unsigned int pcm);
    ZEVO_RESULT seekDataInternal(int subsound, unsigned int pcm);
    /// The sample memory in one or two pieces; streams have none, containers hold no data.
    ZEVO_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                     unsigned int* len2);
    ZEVO_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);

    // Music controls of tracker songs, through the codec's music callbacks (ZEVO_ERR_FORMAT without them).
    ZEVO_RESULT getMusicChannelCount(int* count);
    ZEVO_RESULT setMusicChannelLevel(int channel, float level);
    ZEVO_RESULT getMusicChannelLevel(int channel, float* level);
    /// The scale is clamped to 0.01..100 first.
    ZEVO_RESULT setMusicTempoScale(float scale);
    ZEVO_RESULT getMusicTempoScale(float* scale);

    // Tags of the codec.
    ZEVO_RESULT getTagCount(int* count, int* updated);
    ZEVO_RESULT findTag(const char* name, int index, ZEVO_TAGINFO* tag);

    // Sync points.
    ZEVO_RESULT getNumSyncPoints(int* count);
    ZEVO_RESULT getSyncPoint(int index, SyncPoint** point);
    ZEVO_RESULT getSyncPointInfo(SyncPoint* point, char* name, int nameLength, unsigned int* offset,
                                 unsigned int unit);
    /// Adds a point of sub-sound `subsound` (-1: the sound's own index); with `*point` set the caller's record
    /// is used and stays the caller's.
    ZEVO_RESULT addSyncPoint(unsigned int offset, unsigned int unit, const char* name, SyncPoint** point,
                             int subsound, bool reindex);
    ZEVO_RESULT insertSyncPoint(unsigned int offset, unsigned int unit, const char* name, SyncPoint** point,
                                int subsound, bool reindex);
    ZEVO_RESULT removeSyncPoint(SyncPoint* point);
    /// Rewrites the position index of every point.
    void reindexSyncPoints();
    /// First and tail marker of the list (null without points); the points lie between them.
    SyncPoint* firstSyncPoint() const { return mSyncPointHead ? mSyncPointHead[0].mNext : nullptr; }
    SyncPoint* syncPointTail() const { return mSyncPointHead ? &mSyncPointHead[1] : nullptr; }
    SyncPoint* syncPointHeadMarker() const { return mSyncPointHead; }
    /// Frees every point this sound owns and the markers.
    void releaseSyncPoints();
    /// Release's first step: a read of the sound's file in progress gives up, and a reposition waiting for the
    /// stream service is dropped, so that the wait for the sound's open thread ends soon.
    void cancelBackgroundWork();
    /// Waits until no non-blocking open works on the sound any more.
    void waitForOpen() const;
    /// Fills the whole decode buffer of a stream from its current position (silence past the end of the data).
    ZEVO_RESULT flush();
    /// Decodes `frames` frames into the decode buffer from frame `start` on, wrapping at its end; loops back
    /// to the loop start while loops are left (unless `followLoop` is false), and writes silence once the
    /// data has ended.
    /// Decodes `frames` frames into the decode buffer from frame `start` on, or, with `into`, into that block of
    /// `frames` frames instead (the stream goes on by them, the decode buffer stays as it is).
    /// With `mayNotWait`, a stream whose reads the game serves does not wait for its source at the loop start:
    /// the fill ends there with ZEVO_ERR_NOT_READY (after the frames it wrote), the codec sought back if what the
    /// seek reads had come, else with the loop's seek left to a later fill (mLoopSeekPending), the blocks it needs
    /// queued on the file thread.
    ZEVO_RESULT fill(unsigned int start, unsigned int frames, unsigned int* written, bool followLoop = true,
                     void* into = nullptr, bool mayNotWait = false);
    /// The loop's seek waits for the file thread's fill of what it reads.
    bool loopSeekPending() const { return mLoopSeekPending; }
    /// The loop's seek is queued to or runs on an open thread (a seek reading more than the file's blocks
    /// hold): the stream's codec is that thread's until it ends, and the stream starves meanwhile.
    bool loopSeekAway() const
    {
        return __atomic_load_n(&mLoopSeekAway, __ATOMIC_ACQUIRE) == kLoopSeekRunning;
    }
    /// The open thread has made the loop's seek: the next fill takes its outcome.
    bool loopSeekDone() const { return __atomic_load_n(&mLoopSeekAway, __ATOMIC_ACQUIRE) == kLoopSeekDone; }
    /// The loop's seek on the open thread (AsyncThread): the seek that waits for its reads, made with the
    /// codec lock.
    void runLoopSeekAway();
    /// A loop's seek left to an open thread is given up (its reads end at once) and waited for: the codec is
    /// the caller's again. Every other seek of the stream, and its release, begins so.
    void settleLoopSeek();
    /// A blocking stream's seek left to an open thread (ChannelStream::handSeekAway) is given up (its reads end
    /// at once) and waited for; its waiter is told it failed. Every other seek of the stream, and its release,
    /// begins so (a seek then reads anew what the one given up read: File::dropReadAhead).
    void settleSeekAway();
    /// The blocking seek is queued to or runs on an open thread.
    bool seekAway() const { return __atomic_load_n(&mSeekAway, __ATOMIC_ACQUIRE); }
    /// Sets the read position of a stream's codec in `unit` (PCM frames by default; other units are converted
    /// by the codec, whose frame becomes the position); clears the ended and detached bits.
    ZEVO_RESULT setPosition(unsigned int position, unsigned int unit = ZEVO_TIMEUNIT_PCM);
    /// Brings the decoder to PCM frame `position` by decoding: on from where it is, or again from the start.
    ZEVO_RESULT decodeForwardTo(unsigned int position);
    /// Seeks the codec back to mLoopSeekTarget for the decoded sound `S`; with `noWait`, ZEVO_ERR_NOT_READY
    /// when a read of the seek found its data missing (the seek stays pending).
    ZEVO_RESULT seekToLoopStart(SoundI* S, bool noWait);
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
    /// The mode as setMode last stored it, for a reader on another thread than the game's.
    unsigned int modeNow() const { return __atomic_load_n(&mMode, __ATOMIC_RELAXED); }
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
    /// Held by its maker (zevo_held.h): a public release refuses it and its sub-sounds.
    bool mHeld = false;
    /// The sound's slot in the handle table (retired when the sound is freed).
    HandleTable<SoundI, 8u>::Entry mHandleEntry;
    /// The sound group this sound belongs to, null for the master group (written under the global sound lock,
    /// read atomically without it).
    SoundGroupI* mSoundGroup = nullptr;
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
    /// What readData reads first after a flush: the frames the flush decoded into the buffer, from frame
    /// mReadThroughStart (at the buffer's start) to mReadThroughEnd, the next at mReadThroughNext; or, where the
    /// buffer holds another format, a seek back to mReadThroughStart. Dropped by a refill or a seek.
    unsigned int mReadThroughStart = 0;
    unsigned int mReadThroughNext = 0;
    unsigned int mReadThroughEnd = 0;
    bool mReadRewind = false;
    /// A fill went back to the loop start, and the codec's seek there waits for its data: the next fill seeks
    /// to mLoopSeekTarget first. mLoopSeekTries counts the seeks that found their data missing.
    bool mLoopSeekPending = false;
    unsigned int mLoopSeekTarget = 0;
    unsigned int mLoopSeekTries = 0;
    /// The loop's seek handed to an open thread: none, queued or running, done (its result in
    /// mLoopSeekResult), with the request that carries it (owned) and the flag that gives its reads up.
    enum
    {
        kLoopSeekHome = 0,
        kLoopSeekRunning = 1,
        kLoopSeekDone = 2
    };
    int mLoopSeekAway = kLoopSeekHome;
    ZEVO_RESULT mLoopSeekResult = ZEVO_OK;
    int mLoopSeekSubSound = 0;
    bool mLoopSeekAbandoned = false;
    AsyncOpenRequest* mLoopSeekRequest = nullptr;
    /// A blocking stream's seek on an open thread (ChannelStream::handSeekAway): the request that carries it
    /// (owned), whether it is away, the flag that gives its reads up, and its caller, who waits for its outcome
    /// (read and written only under soundWaits()'s lock).
    AsyncOpenRequest* mSeekRequest = nullptr;
    bool mSeekAway = false;
    bool mSeekAbandoned = false;
    StreamSeekWait* mSeekWaiter = nullptr;
    /// Queues the loop's seek to mLoopSeekTarget of sub-sound `subsound` on an open thread.
    ZEVO_RESULT handLoopSeekAway(int subsound);
    /// The last fill ended at the loop start it went back to: one that gives no frame there has met an empty loop.
    bool mJustWentBack = false;
    /// Loops left (-1 for ever), counted down by the stream's decoder while the API thread may set them, and
    /// the loop count they were set from.
    LoopCount mLoopsLeft;
    int mLoopCount;
    /// The failure that ended a stream's refill (its open state is then ZEVO_OPENSTATE_FAILED).
    ZEVO_RESULT mStreamError = ZEVO_OK;

    /// 3D cone: inside and outside angle in degrees, outside volume.
    float mConeInsideAngle = 360.0f;
    float mConeOutsideAngle = 360.0f;
    float mConeOutsideVolume = 1.0f;
    /// Custom rolloff: the caller's array, not copied.
    ZEVO_VECTOR* mRolloffPoints = nullptr;
    int mNumRolloffPoints = 0;
    /// Data memory of a sample made by the output (locked and unlocked by callers); false for containers,
    /// streams and playlists.
    bool mIsSample = false;
    /// Sync points: a block of two markers (head, tail) allocated on first use, and their count.
    SyncPoint* mSyncPointHead = nullptr;
    int mNumSyncPoints = 0;
    /// Request of a non-blocking open (owned), and the flag its thread holds while it finishes it.
    AsyncOpenRequest* mAsyncRequest = nullptr;
    unsigned char mBusy = 0;
    /// Channels started with this sound that have not ended (kept by the channels), and the engine tick of the
    /// latest start: a played sample reports ZEVO_OPENSTATE_STREAMING while either says it plays.
    int mPlayingChannels = 0;
    unsigned int mLastPlayTick = 0;
    /// Whether channels play the sound or one started it in this or the last engine tick.
    bool playedRecently() const;
    /// Whether a voice may have played the sound since its voices were last stopped for it.
    bool playedSinceStop() const
    {
        return hasFlags(ZEVO_SOUND_FLAG_PLAYED) || __atomic_load_n(&mPlayingChannels, __ATOMIC_ACQUIRE) > 0;
    }

    /// A stream with sub-sounds plays them through one extra stream object that shares its codec, decode
    /// buffer, stream channel and request: every entry of the sub-sound array points to it. With more than one
    /// sub-sound it is switched between them, and the stream and the object both point to it here; it cannot
    /// be released on its own. A stream with one sub-sound keeps a dedicated one and leaves this null.
    SoundI* mSharedSubSound = nullptr;
    /// Set once release has begun: the shared sub-sound stream may then go with it.
    unsigned char mReleasing = 0;
    /// Set by a release while the non-blocking open runs: the open stops waiting on a server and fails.
    bool mOpenAbandoned = false;
    /// A stream's codec is read by the game (readData, seekData), by the stream service's refills and by the
    /// repositions of its channel and its sub-sound switches: each holds this lock of the stream's own (on the
    /// sound that owns the codec, see streamCodecOwner) while it uses the codec. The service only tries it and
    /// leaves a stream that a game's read holds for its next pass, so that a read waiting on its source holds no
    /// other stream, and no lock shared by every sound is held across such a read.
    std::recursive_mutex mStreamCodecLock;
    SoundI* streamCodecOwner() { return mSubSoundParent ? mSubSoundParent : this; }
    /// The sound whose position, length and sync points a stream decodes: its current sub-sound entry (null
    /// when that entry was released), else the stream itself.
    SoundI* decodedSound();
    /// Forgets what a flush left for readData (the buffer is refilled or the stream sought).
    void dropReadThrough();
    /// The sub-sound stream of a stream with sub-sounds (null for the others).
    SoundI* subSoundStream() const;
    /// Whether this is a shared sub-sound stream whose parent is not being released: `release` refuses it.
    bool heldBySharingParent() const
    {
        return mSharedSubSound == this && mSubSoundParent && !__atomic_load_n(&mSubSoundParent->mReleasing, __ATOMIC_ACQUIRE);
    }
};

} // namespace Zevo
