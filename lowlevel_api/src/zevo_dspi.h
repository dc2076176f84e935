// DSP unit: one node of the graph the mixer runs every block. Built-in effects and system units derive
// from it; plug-in units are plain units driven through their description's callbacks.
#pragma once

#include "zevo_dsp.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_description.h"
#include "zevo_handle_table.h"
#include "zevo_linkedlist.h"

#include <atomic>

namespace Zevo {

class AutoUpdateLock;
class DSPConnectionI;
struct DSPCmdAddInput;
class SystemI;

/// Check word of live DSP units, and the word a freed unit carries.
#define ZEVO_DSP_CHECK 0xACCE55EDu
#define ZEVO_DSP_DEAD 0xDEADBEADu

class DSPI;

/// One unit's metering read of a batch (`DSPI::readMeteringLevels`): the sides to fill (null: not read) and,
/// after the batch, what `DSPI::getMeteringLevels` would have answered for it.
struct DspMeteringRead
{
    DSPI* unit;
    DspMeteringInfo* input;
    DspMeteringInfo* output;
    ZEVO_RESULT result;
};

/// Unit flags (`mFlags`).
enum
{
    DSP_FLAG_BYPASS = 0x0001,
    DSP_FLAG_OWNS_DESCRIPTION = 0x0002,
    DSP_FLAG_FROM_PLUGIN = 0x0004,
    DSP_FLAG_SIDECHAIN_INPUT = 0x0010,
    DSP_FLAG_IDLE_WITH_INPUTS = 0x0020,
    DSP_FLAG_MULTIPLE_OUTPUTS = 0x0040,
    DSP_FLAG_RESERVED = 0x0080,
    DSP_FLAG_ATTACHED = 0x0100,
    DSP_FLAG_ACTIVE = 0x0200,
    DSP_FLAG_MIXER_OWNED = 0x0400,
    DSP_FLAG_OWNER_MEMORY = 0x0800,
    DSP_FLAG_RELEASE_PENDING = 0x1000,
    /// A voice has played the unit: only then may one still hold it when it is released.
    DSP_FLAG_FED_A_VOICE = 0x2000
};

/// Per-block state (`mStateFlags`).
enum
{
    DSP_STATE_NO_OUTPUT = 1,
    DSP_STATE_FRESH = 2,
    DSP_STATE_PROCESSED = 4,
    DSP_STATE_IDLE = 8
};

/// Class numbers of the engine's own playback units.
enum
{
    ZEVO_DSP_CLASS_WAVETABLE = 1000,
    ZEVO_DSP_CLASS_RESAMPLER = 1001
};

class DSPI
{
public:
    DSPI();
    /// Units of derived classes are destroyed through this when they are freed.
    virtual ~DSPI();
    DSPI(const DSPI&) = delete;
    DSPI& operator=(const DSPI&) = delete;

    // ---- Creation and identity ----
    ZEVO_RESULT init(const DSPClassDescription* classDescription);
    /// Finds the live unit of a public handle (see publicHandle) in the handle table, never reading the
    /// memory of a unit that has gone; a unit whose release is pending is refused. With a holder takes the
    /// API lock and checks again under it.
    static ZEVO_RESULT validate(const void* handle, DSPI** dsp, AutoUpdateLock* lock);
    /// The live unit of a public handle, or null (no lock taken): for code that holds public handles.
    static DSPI* resolve(const void* handle);
    /// The handle the public API gives out for a unit (null for null): a slot of the unit handle table and
    /// its generation, which moves on when the unit's release is asked or the unit is freed.
    static DSP* publicHandle(const DSPI* unit)
    {
        return unit
            ? (DSP*)HandleTable<DSPI, 4u>::handleOf(__atomic_load_n(&unit->mHandleEntry, __ATOMIC_ACQUIRE))
            : nullptr;
    }
    /// Ends the unit's handle and gives it a new one, for an engine unit that stays while what the game saw
    /// it as ends (a voice's fader when the voice ends): calls on the old handle are refused from here on.
    void renewHandle();
    ZEVO_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight);
    ZEVO_RESULT getType(int* type);
    ZEVO_RESULT getSystemObject(SystemI** system);
    ZEVO_RESULT getUserData(void** value);
    ZEVO_RESULT setUserData(void* value);
    ZEVO_RESULT getNumParameters(int* count);
    ZEVO_RESULT getIdle(bool* idle);
    ZEVO_RESULT getParameterInfo(int index, ZEVO_DSP_PARAMETER_DESC** desc);
    ZEVO_RESULT getDataParameterIndex(int dataType, int* index);
    /// Display name of the unit ("" without one).
    const char* getName() const;

    // ---- Connections ----
    ZEVO_RESULT addInput(DSPI* input, DSPConnectionI** connection, int type, bool flag,
                         const DSPConnectionI* templateConnection);
    ZEVO_RESULT addInputInternal(DSPI* input, DSPConnectionI* connection, int type);
    ZEVO_RESULT addInputChainAt(DSPI* unit, int oldIndex, int newIndex, int groupSize, bool lock);
    ZEVO_RESULT disconnectFrom(DSPI* input, DSPConnectionI* connection);
    ZEVO_RESULT disconnectFromInternal(DSPI* input, DSPConnectionI* connection, bool free);
    ZEVO_RESULT disconnectAll(bool inputs, bool outputs);
    ZEVO_RESULT disconnectAllInternal(bool inputs, bool outputs);
    ZEVO_RESULT removeFromChain(DSPI* bottom, bool lock);
    ZEVO_RESULT removeFromChainInternal(DSPI* top, DSPI* bottom);
    ZEVO_RESULT setIndexInChainInternal(DSPI* head, DSPI* unit, int oldIndex, int newIndex, int groupSize);
    ZEVO_RESULT getNumInputs(int* count, bool standardOnly, bool lock);
    ZEVO_RESULT getNumOutputs(int* count, bool standardOnly, bool lock);
    ZEVO_RESULT getInput(int index, DSPI** unit, DSPConnectionI** connection, bool standardOnly, bool lock);
    ZEVO_RESULT getOutput(int index, DSPI** unit, DSPConnectionI** connection, bool standardOnly, bool lock);

    // ---- State ----
    ZEVO_RESULT setActive(bool active, bool lock);
    ZEVO_RESULT getActive(bool* active);
    ZEVO_RESULT setActiveInternal(bool active, bool fromMixer);
    ZEVO_RESULT setBypass(bool bypass);
    ZEVO_RESULT getBypass(bool* bypass);
    ZEVO_RESULT setChannelFormat(unsigned int mask, int channels, int speakerMode);
    ZEVO_RESULT getChannelFormat(unsigned int* mask, int* channels, int* speakerMode);
    ZEVO_RESULT setDelay(unsigned long long start, unsigned long long end, bool stopAtEnd);
    ZEVO_RESULT setDelayInternal(unsigned long long start, unsigned long long end, bool stopAtEnd);
    ZEVO_RESULT getDelay(unsigned long long* start, unsigned long long* end, bool* stopAtEnd);
    ZEVO_RESULT setPitch(float pitch, bool queued);
    ZEVO_RESULT setPosition(unsigned int position, bool queued);
    ZEVO_RESULT setPositionInternal(unsigned int position, bool recurse);
    ZEVO_RESULT reset();
    ZEVO_RESULT resetInternal();
    ZEVO_RESULT release();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT setMeteringEnabled(bool input, bool output);
    ZEVO_RESULT getMeteringInfo(DspMeteringInfo* inputInfo, DspMeteringInfo* outputInfo);
    /// As getMeteringInfo, but copies only the channels each side reports; the caller's levels beyond them
    /// are left as they are.
    ZEVO_RESULT getMeteringLevels(DspMeteringInfo* inputInfo, DspMeteringInfo* outputInfo);
    /// getMeteringLevels for every read of the batch, all under one hold of `system`'s metering lock (every
    /// unit belongs to that system), so a reader of many units keeps the mixer's metering waiting once, briefly.
    static void readMeteringLevels(SystemI* system, DspMeteringRead* reads, int count);
    ZEVO_RESULT meterBlock(const float* buffer, unsigned int length, int channels, int half);
    ZEVO_RESULT updateMeteringInfo(int half, int pass);
    /// List node of the metering context (the instance's list of metered units), or null.
    LinkedListNode* getMeteringNode();
    /// Clears the accumulated and published levels of the enabled sides.
    void clearMeters();

    // ---- Parameters (calling thread; the callbacks must be safe against the mixer) ----
    ZEVO_RESULT setParameterFloat(int index, float value);
    ZEVO_RESULT setParameterInt(int index, int value);
    ZEVO_RESULT setParameterBool(int index, bool value);
    ZEVO_RESULT setParameterData(int index, void* data, unsigned int length);
    ZEVO_RESULT getParameterFloat(int index, float* value, char* valueText, int textLength);
    ZEVO_RESULT getParameterInt(int index, int* value, char* valueText, int textLength);
    ZEVO_RESULT getParameterBool(int index, bool* value, char* valueText, int textLength);
    ZEVO_RESULT getParameterData(int index, void** data, unsigned int* length, char* valueText, int textLength);

    // ---- Formats ----
    ZEVO_RESULT getOutputChannelFormat(unsigned int inMask, int inChannels, int inSpeakerMode, unsigned int* outMask,
                                       int* outChannels, int* outSpeakerMode);
    ZEVO_RESULT queryOutputFormat(unsigned int inMask, int inChannels, int inSpeakerMode, unsigned int* outMask,
                                  int* outChannels, int* outSpeakerMode, ZEVO_RESULT* queryResult);
    ZEVO_RESULT getInputFormat(unsigned int* mask, int* channels, int* speakerMode, DSPConnectionI* connection);

    // ---- Channel buffers for effects ----
    static ZEVO_RESULT interleave(const float* const* inputs, float* output, int channels, unsigned int length);
    static ZEVO_RESULT deinterleave(const float* input, float* const* outputs, int inChannels, int outChannels,
                                    unsigned int length);

    // ---- Graph execution (mixer thread) ----
    ZEVO_RESULT RunJob(unsigned int length, int speakerMode) noexcept;
    /// A fader handed nothing this block, not metered: its block is `runEmptyFaderBlock`.
    bool isEmptyFaderJob() const noexcept
    {
        return mBuffer.isEmpty() && mSideChainBuffer.isEmpty() && canRunEmpty();
    }
    /// A fader, not metered, while the engine takes the short way.
    bool canRunEmpty() const noexcept;
    /// What RunJob does for such a fader: the query's bookkeeping, the readers' flags and the output
    /// connections' pending volume steps; nothing to mix or pass on.
    void runEmptyFaderBlock() noexcept;
    /// The same, the query only with `query`, done by the job list's walk: the unit stays listed.
    void finishEmptyFaderBlock(bool query) noexcept;
    /// The query answer shared by effects: keeps a unit running one block length after its inputs went idle.
    ZEVO_RESULT processCheckTail(bool inputsIdle, unsigned int length);
    void recomputeSingleInput();
    /// The mixer's own active flag, for other threads.
    bool mixerActive() const { return __atomic_load_n(&mActive, __ATOMIC_RELAXED) != 0; }
    /// Whether metering is on, read without the metering lock: only a hint for skipping the lock.
    bool isMetered() const { return __atomic_load_n(&mProfileContext, __ATOMIC_RELAXED) != nullptr; }
    bool isMixerOwned() const { return (flags() & DSP_FLAG_MIXER_OWNED) != 0; }
    /// Unit flags are written by API threads and the mixer alike: every access is atomic.
    uint16_t flags() const { return __atomic_load_n(&mFlags, __ATOMIC_RELAXED); }
    void setFlags(uint16_t bits) { __atomic_fetch_or(&mFlags, bits, __ATOMIC_RELAXED); }
    void clearFlags(uint16_t bits) { __atomic_fetch_and(&mFlags, (uint16_t)~bits, __ATOMIC_RELAXED); }

    // ---- Clock and traversal part ----
    /// The mixer advances the clock while API threads read it (getDSPClock): those two go through these.
    unsigned long long dspClock() const { return __atomic_load_n(&mDSPClock, __ATOMIC_RELAXED); }
    void advanceDSPClock(unsigned long long clock) { __atomic_store_n(&mDSPClock, clock, __ATOMIC_RELAXED); }
    unsigned long long dspClockEnd() const { return __atomic_load_n(&mDSPClockEnd, __ATOMIC_ACQUIRE); }
    /// Sets the clock and its block's end where another thread may read them (a unit joining or reset).
    void setClockPair(unsigned long long clock, unsigned long long clockEnd)
    {
        __atomic_store_n(&mDSPClock, clock, __ATOMIC_RELEASE);
        __atomic_store_n(&mDSPClockEnd, clockEnd, __ATOMIC_RELEASE);
    }
    /// Takes another unit's clock and block end.
    void takeClockOf(const DSPI* other) { setClockPair(other->dspClock(), other->dspClockEnd()); }
    /// The clock and the end of its block as the mixer left them, read while it may clock the unit: false
    /// where they cannot be told apart from a block half clocked (the end not yet past the clock).
    bool readClockPair(unsigned long long* clock, unsigned long long* clockEnd) const
    {
        const unsigned long long before = __atomic_load_n(&mDSPClock, __ATOMIC_ACQUIRE);
        const unsigned long long end = __atomic_load_n(&mDSPClockEnd, __ATOMIC_ACQUIRE);
        const unsigned long long after = __atomic_load_n(&mDSPClock, __ATOMIC_ACQUIRE);
        if (before != after || end <= before)
            return false;
        *clock = before;
        *clockEnd = end;
        return true;
    }
    unsigned long long mDSPClock;
    unsigned long long mDSPClockEnd;
    unsigned long long mDelayStart;
    unsigned long long mDelayEnd;
    unsigned int mRate;
    unsigned int mStep;
    uint8_t mStopAtEnd;
    /// Written on the mixer thread only (atomically), read there plainly and by the update thread through
    /// `loadEnded`.
    uint8_t mEnded;
    void storeEnded(uint8_t ended) { __atomic_store_n(&mEnded, ended, __ATOMIC_RELAXED); }
    uint8_t loadEnded() const { return __atomic_load_n(&mEnded, __ATOMIC_RELAXED); }
    DSPI* mParent;
    int mPassId;
    /// The last mixer pass that clocked the unit with part of a block to mix, and whether the pass before the
    /// current one was not one of them: the unit then comes back from a stretch that mixed nothing of it (its
    /// reader paused or outside its delay), mixer thread only.
    unsigned int mMixedPass;
    bool mBackFromGap;
    void noteMixedPass(int pass)
    {
        if (!mBlockLength)
            return;
        mBackFromGap = mMixedPass + 1u != (unsigned int)pass;
        mMixedPass = (unsigned int)pass;
    }
    uint16_t mFlags;
    /// Written on the mixer thread (queued commands); other threads read it through `mixerActive`.
    uint8_t mActive;
    LinkedListNode mInputs;
    DSPI* mSingleInput;
    /// mHandleMagic: ZEVO_DSP_CHECK while alive, ZEVO_DSP_DEAD once freed.
    uint32_t mCheck;
    uint16_t mBlockOffset;
    uint16_t mBlockLength;
    /// The job list build that listed the unit (0 once it ran, or when none did).
    unsigned int mInJobList;
    int mUsedThisPass;
    /// The job list build whose walk did the unit's whole (empty) block: listed for later re-clocks, not run.
    unsigned int mBlockDoneInWalk;

    // ---- Unit part ----
    SystemI* mSystem;
    ZEVO_DSP_STATE mState;
    /// The unit's class description (whole copy).
    DSPClassDescription mClass;
    ZEVO_DSP_PROCESS_CALLBACK mProcess;
    void* mMemory;
    DSPBufferHandle mBuffer;
    DSPBufferHandle mSideChainBuffer;
    LinkedListNode mPendingReleaseNode;
    /// In the instance's list of the units a public create call made, until the unit's release is asked or it
    /// is freed.
    LinkedListNode mMadeNode;
    LinkedListNode mOutputs;
    int16_t mNumInputs;
    int16_t mNumOutputs;
    int16_t mNumStandardInputs;
    int16_t mNumStandardOutputs;
    int16_t mNumSideChainInputs;
    int16_t mNumSideChainOutputs;
    int mTailSamples;
    /// Written by the mixer only (setState, clearState); the API thread reads it (`getIdle`).
    std::atomic<uint32_t> mStateFlags;
    /// The one writer needs no locked read-modify-write: a relaxed load and store, so a block's many units do
    /// not each wait for the stores before them.
    void setState(uint32_t bits)
    {
        mStateFlags.store(mStateFlags.load(std::memory_order_relaxed) | bits, std::memory_order_relaxed);
    }
    void clearState(uint32_t bits)
    {
        mStateFlags.store(mStateFlags.load(std::memory_order_relaxed) & ~bits, std::memory_order_relaxed);
    }
    int mLastChannels;
    int mCpuSelf;
    int mCpuInclusive;
    void* mUserData;
    void* mProfileContextMemory;
    /// Changed by the API thread under the metering lock; the mixer peeks at it without the lock (`isMetered`).
    void* mProfileContext;
    /// The public handle of the channel or channel group whose chain holds the unit, or 0; set on API threads,
    /// read by the profiler's snapshot on the mixer thread.
    uint64_t mOwnerHandle = 0;
    /// The handle is no longer valid (mirrors DSP_FLAG_RELEASE_PENDING for the handle check).
    bool mReleasePending;
    /// The unit's slot in the handle table (retired at the release or when the unit is freed; renewed by its
    /// owner, read by any thread).
    HandleTable<DSPI, 4u>::Entry mHandleEntry;
    /// Held by its maker (zevo_held.h): the public calls that would free or detach it refuse it.
    bool mHeld = false;
    /// Marks units already searched by the cycle check of the connection being made (guarded by lock 1).
    unsigned int mCycleMark;
    /// The last connection into this unit waiting in the command queue, the others linked from it, while
    /// `mQueuedInputsRun` is the queue's run count (`SystemI::mDSPQueueRuns`); else none waits (guarded by
    /// lock 1). The cycle check follows them without walking the whole queue.
    DSPCmdAddInput* mQueuedInputs = nullptr;
    unsigned int mQueuedInputsRun = 0;

private:
    bool reaches(DSPI* target, unsigned int mark);
    /// Whether `target` may feed this unit once the queue has run, judged without running it: false is sure
    /// (the graph as it stands and the queue's connections), true may be undone by a queued removal.
    bool mayReach(DSPI* target, unsigned int mark);
    ZEVO_RESULT checkConnectable(DSPI* input, const char* function);
    ZEVO_RESULT pushOutput(unsigned int length, unsigned int processed, int speakerMode) noexcept;
    /// pushOutput for a unit whose buffer is empty.
    void pushNothing() noexcept;
    /// After the query of a block with input (`answer`): a fader, or a pan unit that will not process, notes
    /// whether that input was heard (kInaudiblePeak).
    void noteInputLevel(unsigned int length, ZEVO_RESULT answer) noexcept;
};

/// Read adapter: the process entry of units whose description has `read` but no `process`.
ZEVO_RESULT dspReadAdapter(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* inArray,
                           ZEVO_DSP_BUFFER_ARRAY* outArray, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op);

/// Wires the service table of an engine instance.
void wireDSPStateFunctions(SystemI* system);

/// The peak below which a block is not heard: -100 dBFS, where a reverb counts its own tail as ended. A fader
/// or pan unit whose input stayed below it over a block takes its next volume, mute or matrix at once, as after
/// silence: a ramp is there against clicks, and a step in a signal nobody hears makes none.
const float kInaudiblePeak = 1e-5f;

/// Whether any of `count` samples reaches kInaudiblePeak (NaN counts as heard); stops at the first that does.
bool isAudible(const float* samples, size_t count) noexcept;

} // namespace Zevo
