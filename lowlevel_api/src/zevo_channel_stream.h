// Stream channel: the real channel a voice plays a stream on. A software channel (the inner channel) plays the
// stream's decode buffer in a circle while the stream service refills the frames it has played; this object
// turns the stream's position, loops and seeks into operations on that buffer and the inner channel.
#pragma once

#include "zevo_channel_real.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class ChannelI;
struct StreamSeekWait;

class ChannelStream : public ChannelReal
{
public:
    /// Mix blocks ahead of a voice's published position that a refill leaves alone: the block being mixed and
    /// the next, at up to twice the mixer's rate.
    static const unsigned int kReaderGuardBlocks = 4;

    ChannelStream();
    ~ChannelStream() override;

    bool isStream() const override;
    ZEVO_RESULT alloc() override;
    ZEVO_RESULT start() override;
    ZEVO_RESULT update(int elapsedMs) override;
    /// Refills the decode buffer behind the inner channel and advances the stream's position (stream service).
    ZEVO_RESULT updateStream() override;
    /// Starts a pass of the stream service on this thread: on a non-real-time output its streams together wait
    /// for the game's reads a bounded time from here.
    static void beginServicePass();
    ZEVO_RESULT stop() override;
    ZEVO_RESULT setPaused(bool paused) override;
    ZEVO_RESULT setVolume(float volume, bool force) override;
    ZEVO_RESULT setFrequency(float hz) override;
    ZEVO_RESULT reserved14() override;
    ZEVO_RESULT setPosition(unsigned int position, unsigned int unit) override;
    ZEVO_RESULT setPositionEx(unsigned int position, unsigned int unit, bool synchronous) override;
    ZEVO_RESULT getPosition(unsigned int* position, unsigned int unit) override;
    ZEVO_RESULT setLoopPoints(unsigned int start, unsigned int length) override;
    ZEVO_RESULT setLoopCount(int count) override;
    ZEVO_RESULT setLowPassGain(float gain) override;
    ZEVO_RESULT setReverbProperties(int instance, float wet) override;
    ZEVO_RESULT isPlaying(bool* playing) override;
    ZEVO_RESULT setMode(unsigned int mode) override;

    /// When `voice` was given a real (not emulated) channel for the stream `sound`, the sound's stream channel
    /// becomes the voice's real channel and takes that channel as its inner channel.
    static ZEVO_RESULT attach(ChannelI* voice, SoundI* sound);

    /// Carries out a reposition that a non-blocking stream queued (its open thread): seeks the stream, refills
    /// the decode buffer and restarts the inner channel at its start, its voice still held: the open thread lets
    /// it go once the stream's state is published (resumeAfterReposition). ZEVO_ERR_INVALID_HANDLE when the
    /// channel stopped meanwhile.
    ZEVO_RESULT repositionPending(unsigned int position, unsigned int unit);
    /// Whether a blocking seek of this stream is made on an open thread while its caller waits without the
    /// engine's locks (a stream whose reads the game serves).
    bool seekGoesAway() const;
    /// Hands a blocking seek to an open thread, as a non-blocking stream's reposition: the stream positions (the
    /// stream service leaves it alone, its voice waits paused) until the seek and the refill after it have ended,
    /// which `waiter` is told (where the caller waits: the engine's own seek does not).
    ZEVO_RESULT handSeekAway(unsigned int position, unsigned int unit, StreamSeekWait* waiter);
    /// Carries out a blocking seek handed to an open thread (handSeekAway), as repositionPending does, except
    /// where it fails: a seek the source refused leaves the stream as it was, playing on; one whose reads failed,
    /// or whose refill did, fails the stream (`failsStream`), whose voice then plays out silence and stops,
    /// unless the seek was given up (`abandoned`), the stream left to whoever gave it up.
    ZEVO_RESULT repositionAway(unsigned int position, unsigned int unit, const bool* abandoned, bool* failsStream);
    /// Ends a reposition the open thread made (repositionPending, repositionAway) once the stream's open state
    /// says it ended: the voice held for it goes on, as the channel's own pause says. Called before that, the
    /// voice would play the decode buffer round while the stream service still leaves the stream alone.
    void resumeAfterReposition();
    /// The sound an open thread's reposition works on, or null, the reposition ended, where the channel stopped
    /// or let its sound go meanwhile.
    SoundI* soundToReposition();
    /// Ends a pending reposition without doing it (the stream was let go meanwhile).
    void clearPendingReposition();
    /// Whether a reposition waits for the open thread.
    bool repositionPending() const;

    /// The finished marker, shared with the stream service's thread.
    bool isFinished() const { return __atomic_load_n(&mFinished, __ATOMIC_ACQUIRE) != 0; }
    void setFinished(bool finished) { __atomic_store_n(&mFinished, (uint8_t)(finished ? 1 : 0), __ATOMIC_RELEASE); }

    LinkedListNode mSpareNode;
    /// The stream has played out, failed or was stopped; the stream service skips it.
    uint8_t mFinished;
    unsigned int mLastInnerPosition;
    unsigned int mWritePosition;
    unsigned int mConsumed;
    unsigned int mDecoded;
    /// Link in the engine's list of active streams.
    LinkedListNode mStreamNode;
    ChannelReal* mInner;
    /// The voice played all that was decoded, or stands too near its end for a refill, while the source had no
    /// data for one: the inner channel waits paused, whatever the channel's own pause, until the refills go on
    /// ahead of it.
    bool mStarved = false;
    /// The source of a starved stream has data again: the voice goes on once this pass has refilled what it
    /// waits for.
    bool mResume = false;
    /// The output's mix tick when the voice was held: once a block began after it, the held voice's position is
    /// where it stands.
    unsigned int mHoldTick = 0;
    /// The source failed: no refill follows, and the voice stops once it has played what was decoded.
    bool mFailed = false;
    /// The file's bytes the refills have read and the frames they decoded from them, and the most one refill read:
    /// what the next refill needs of its source.
    unsigned long long mRefillBytes = 0;
    unsigned long long mRefillFrames = 0;
    unsigned int mMostRefillBytes = 0;
    bool mRefilled = false;
    /// Set by the stream service for a pass without the codec (an open thread makes the loop's seek): no
    /// refill.
    bool mCodecAway = false;
    /// The source had nothing for the last refill: the voice plays on over what was decoded, and past it over
    /// silence until the stream service holds it.
    bool mDraining = false;
    /// Frames after the write position that hold silence.
    unsigned int mSilent = 0;
    /// Frames the refills passed over when a held voice went on (counted as `mDecoded` counts): silence it plays
    /// before the data, no part of the stream's position.
    unsigned int mSilenceStart = 0;
    unsigned int mSilenceEnd = 0;
    /// The stream said it starves (its file's waiting flag).
    bool mStarving = false;

private:
    /// Whether the next refill of `frames` reads only data that has arrived; else the frames after the write
    /// position become silence, which the voice meets if it plays all that was decoded.
    bool sourceReady(SoundI* sound, unsigned int frames, unsigned int ringLength, unsigned int innerPosition);
    /// Silences the first `frames` frames after the write position.
    void silenceAfterWrite(unsigned int frames, unsigned int ringLength);
    /// Of `played` frames the voice played since the last pass, those that were silence and no data.
    unsigned int silenceIn(unsigned int played, unsigned int ringLength) const;
    /// Forgets the silence of a held voice: the buffer starts again.
    void resetSilence();
    /// A non-blocking stream's reposition goes to its open thread: the voice waits paused over silence.
    ZEVO_RESULT queueReposition(unsigned int position, unsigned int unit);
    /// Marks a seek pending, pauses the voice and waits until the mixer thread has let go of it; on a failure
    /// the voice is as it was and no seek is pending. Called with the stream's state lock held.
    ZEVO_RESULT holdVoiceForSeek();
    bool wholeSoundInBuffer() const;
    /// Whether the next refill would write frames the voice may be reading now.
    // Frames the inner channel played since the last pass of the stream service.
    unsigned int playedSinceLastPass(unsigned int innerPosition) const;
    /// The output's count of mixed blocks, advanced as each block begins.
    unsigned int mixTick() const;
    bool reachesReader(unsigned int ringLength);
    bool onStreamThread() const;
    void enter(int crit);
    void leave(int crit);
};

} // namespace Zevo
