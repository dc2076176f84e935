/*
 * Applies a gain to audio blocks through a connection that the unit owns, where the gain can
 * follow a sorted list of timed fade points. API calls edit the list under the fader lock and
 * raise a dirty flag, or queue a packet that the mixer hands to faderHook. On the clock event,
 * updateHook drops expired points and caches up to four of the next ones. The process callback
 * then asks query whether to mix, and mixBlock cuts the block into hold and ramp segments taken
 * from that cache. Gain and maximum volume are also kept as atomic copies, so a reader needs no
 * lock.
 */
#include "zevo_dsp_fader.h"

#include "zevo_debug.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_queue.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zevo {

namespace {

// Clocks are fixed-point sample counts with 20 fraction bits, so one whole sample is 0x100000 and
// clock >> 20 gives the sample number.
const unsigned long long kSampleClock = 0x100000ull;
// Clears the fraction bits. Applied to ~0ull it gives the last whole-sample clock, which
// removeFadePointsLocked accepts as the end of time.
const unsigned long long kWholeClockMask = ~(kSampleClock - 1);

// Commands the fader queues to the mixer through the unit-specific packet.
enum
{
    FADER_COMMAND_SET_CLOCK_SOURCE = 16,
    FADER_COMMAND_RESET = 18
};

// Extends the queue's packet, so senders must pass sizeof(FaderCommand) when locking one or these
// fields would lie beyond the reserved space.
struct FaderCommand : DSPQueueCommand
{
    int mFaderCommand;
    int mReserved;
    // Read for the clock source command; null there makes updateHook fall back to this fader
    // itself as the source.
    DSPI* mSource;
};

// The instance pointer is taken as a DSPI first, so the step down to DSPFader is a class cast that
// can adjust the address.
DSPFader* faderOf(ZEVO_DSP_STATE* state) { return (DSPFader*)(DSPI*)state->instance; }

// The list head and the pointers are set before the first possible failure, so a unit whose
// creation stops halfway still has valid fields to test.
ZEVO_RESULT faderCreate(ZEVO_DSP_STATE* state)
{
    DSPFader* fader = faderOf(state);
    // The head is constructed in place. An empty list is a head linked to itself, and the loops
    // here end on reaching the head again.
    new (&fader->mFadePoints) LinkedListNode();
    fader->mGainResetPending = 0;
    fader->mConnection = nullptr;
    fader->mClockSource = nullptr;
    fader->mClockUnit = nullptr;
    if (!fader->mSystem)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(fader->mSystem->allocConnection(&fader->mConnection, true));
    ZEVO_RESULT result = fader->mConnection->init(fader->mSystem, 1.0f);
    // A connection that failed to initialise goes back to the system and the pointer is cleared,
    // so faderRelease will not free it a second time.
    if (result != ZEVO_OK) {
        fader->mSystem->freeConnection(fader->mConnection);
        fader->mConnection = nullptr;
        ZEVO_CHECK_RESULT(result);
    }
    fader->resetFull(true);
    return ZEVO_OK;
}

// The points go back before the connection is freed, because removing the full range looks at
// mConnection. Clearing the pointer at the end keeps a repeated call from releasing it again.
ZEVO_RESULT faderRelease(ZEVO_DSP_STATE* state)
{
    DSPFader* fader = faderOf(state);
    // Points still listed go back to the engine's free list.
    if (fader->mSystem && fader->mFadePoints.getNext())
        fader->removeFadePoints(0, ~0ull, true);
    if (fader->mConnection && fader->mSystem) {
        fader->mConnection->release();
        fader->mSystem->freeConnection(fader->mConnection);
    }
    fader->mConnection = nullptr;
    return ZEVO_OK;
}

// Lighter than resetFull: the clock source, parent and clock pair stay. The cache is emptied but
// the listed points are not touched; the dirty flag makes the next updateHook load them again.
ZEVO_RESULT faderReset(ZEVO_DSP_STATE* state)
{
    DSPFader* fader = faderOf(state);
    if (fader->mConnection)
        fader->mConnection->reset(false, false);
    fader->setFlags(0x20);
    fader->storeLevel(1.0f);
    memset(fader->mFadePointData, 0, sizeof(fader->mFadePointData));
    fader->mCacheCount = 0;
    __atomic_store_n(&fader->mFadePointsDirty, 1, __ATOMIC_RELEASE);
    fader->setMaxVolume(1.0f);
    fader->publishGain();
    __atomic_store_n(&fader->mNoFadePoints, 1, __ATOMIC_RELAXED);
    __atomic_store_n(&fader->mGainResetPending, 0, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

ZEVO_RESULT faderProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                         ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    DSPFader* fader = faderOf(state);
    // The query call decides on the output format and on whether mixing is needed; the later call
    // does the mixing.
    if (op == ZEVO_DSP_PROCESS_QUERY)
        return fader->query(in, out, inputsIdle != 0);
    const ZEVO_RESULT result = fader->processBlock(length, in, out);
    // mixBlock moves the connection's gain along the fade, so the copy that getLevel reads is
    // renewed after the block.
    fader->publishGain();
    return result;
}

} // namespace

// Entry point for mixer events: the clock event prepares the fade cache before mixing, and the
// command event carries out what resetAll and setClockSource queued. Other events are accepted and
// ignored.
ZEVO_RESULT faderHook(ZEVO_DSP_STATE* state, unsigned int event, void* first, void*)
{
    DSPFader* fader = faderOf(state);
    if (event == DSP_HOOK_CLOCK)
        return fader->updateHook();
    if (event == DSP_HOOK_COMMAND && first) {
        const FaderCommand* cmd = (const FaderCommand*)first;
        if (cmd->mFaderCommand == FADER_COMMAND_SET_CLOCK_SOURCE)
            fader->mClockSource = cmd->mSource;
        else if (cmd->mFaderCommand == FADER_COMMAND_RESET)
            fader->resetFull(false);
        fader->publishGain();
    }
    return ZEVO_OK;
}

namespace {

// The structure is zeroed first, so callbacks and fields not set here are null or zero. The
// ordinary fader has one output buffer, the master fader none.
ZEVO_DSP_DESCRIPTION makeDescription(int outputs)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "Zevo Fader");
    d.version = 0x20000;
    d.numinputbuffers = 1;
    d.numoutputbuffers = outputs;
    d.create = faderCreate;
    d.release = faderRelease;
    d.reset = faderReset;
    d.process = faderProcess;
    return d;
}

// The class records keep pointers to these two descriptions and to the names inside them, so they
// must live as long as the program.
ZEVO_DSP_DESCRIPTION sDescription = makeDescription(1);
ZEVO_DSP_DESCRIPTION sMasterDescription = makeDescription(0);

DSPClassDescription makeClass(ZEVO_DSP_DESCRIPTION* description)
{
    DSPClassDescription c;
    memset(&c, 0, sizeof(c));
    c.mDescription = description;
    c.mName = description->name;
    c.mObjectSize = (int)sizeof(DSPFader);
    c.mType = ZEVO_DSP_TYPE_FADER;
    // Must name both events that faderHook handles; without the clock bit the cache would not be
    // refreshed from the list.
    c.mHookMask = DSP_HOOK_CLOCK | DSP_HOOK_COMMAND;
    c.mHook = faderHook;
    return c;
}

DSPClassDescription sClass = makeClass(&sDescription);
DSPClassDescription sMasterClass = makeClass(&sMasterDescription);

// Holds the fader lock for the scope when the instance has one.
class FaderLock
{
public:
    FaderLock(SystemI* system, bool take) : mSystem(nullptr)
    {
        // mSystem is stored only after the lock was entered, so the destructor leaves exactly what
        // was taken. Without a system, without the lock object or with take false, the scope runs
        // unlocked.
        if (take && system && system->mCrit[ZEVO_CRIT_FADER] && system->enterCrit(ZEVO_CRIT_FADER) == ZEVO_OK)
            mSystem = system;
    }
    ~FaderLock()
    {
        if (mSystem)
            mSystem->leaveCrit(ZEVO_CRIT_FADER);
    }
    // A copy would leave the same lock twice.
    FaderLock(const FaderLock&) = delete;
    FaderLock& operator=(const FaderLock&) = delete;

private:
    SystemI* mSystem;
};

// Valid for nodes of real points; a loop must compare with the list head before calling this,
// since the head carries no point.
DSPFadePoint* pointOf(LinkedListNode* node) { return (DSPFadePoint*)node->getData(); }

// Moves the point to the free list shared through the system. This relinks the node, so a caller
// walking a list must fetch the next node beforehand and must hold the fader lock.
void freePoint(SystemI* system, DSPFadePoint* point)
{
    point->mNode.removeNode();
    point->mClock = ~0ull;
    point->mValue = 0.0f;
    system->mFadePointFreeHead.addTail(&point->mNode);
}

} // namespace

const DSPClassDescription* DSPFader::getClassDescription() { return &sClass; }

const DSPClassDescription* DSPFader::getMasterClassDescription() { return &sMasterClass; }

ZEVO_RESULT DSPFader::create(SystemI* system, const char* name, bool master, DSPFader** fader)
{
    if (!system || !fader)
        return ZEVO_ERR_INVALID_PARAM;
    *fader = nullptr;
    // Works on a copy of the class, so a custom name affects this fader alone and the shared
    // record keeps its default.
    DSPClassDescription cls = master ? sMasterClass : sClass;
    if (name)
        cls.mName = name;
    DSPI* unit = nullptr;
    ZEVO_CHECK_RESULT(system->createDSPInternal(&cls, nullptr, &unit, true));
    *fader = (DSPFader*)unit;
    return ZEVO_OK;
}

// Returns the larger of the current gain and the highest fade volume, not the momentary level.
// With a gain of 0.2 on the way up to a point at 0.8 the result is 0.8. The two loads are
// independent and may come from different updates.
float DSPFader::getLevel() const
{
    float gain = 1.0f;
    float highest = 1.0f;
    __atomic_load(&mPublishedGain, &gain, __ATOMIC_RELAXED);
    __atomic_load(&mMaxVolume, &highest, __ATOMIC_RELAXED);
    return gain > highest ? gain : highest;
}

// Copies the connection's gain into the atomic field; a fader without a connection counts as gain
// 1.
void DSPFader::publishGain()
{
    float gain = mConnection ? mConnection->mGain : 1.0f;
    __atomic_store(&mPublishedGain, &gain, __ATOMIC_RELAXED);
}

// Returns the unit to its starting state, including clock source, parent and end-of-play state.
// Points still in the list survive: only the cache is emptied, and the dirty flag makes the next
// updateHook fill it again.
void DSPFader::resetFull(bool api)
{
    setFlags(0x20);
    mStateFlags.fetch_and(~(uint32_t)DSP_STATE_FADER_INPUT_HEARD);
    storeLevel(1.0f);
    if (mConnection)
        mConnection->reset(true, api);
    mBlockOffset = 0;
    mBlockLength = 0;
    {
        // API threads add and remove fade points under the same lock while a queued reset runs on the mixer.
        FaderLock lock(mSystem, true);
        memset(mFadePointData, 0, sizeof(mFadePointData));
        mCacheCount = 0;
        __atomic_store_n(&mFadePointsDirty, 1, __ATOMIC_RELEASE);
        setMaxVolume(1.0f);
        publishGain();
        // Provisional, since the list may still hold points; updateHook stores the true state when
        // it handles the dirty flag.
        __atomic_store_n(&mNoFadePoints, 1, __ATOMIC_RELAXED);
        // A gain reset asked for earlier is dropped, as the whole connection has just been reset.
        __atomic_store_n(&mGainResetPending, 0, __ATOMIC_RELEASE);
    }
    mClockSource = nullptr;
    mClockUnit = nullptr;
    setClockPair(0, 0);
    mStep = 0x100000;
    mRate = 0x100000;
    mStopAtEnd = 0;
    storeEnded(0);
    mParent = nullptr;
}

// When the mixer owns the unit, or there is no system to queue with, the reset runs at once.
// Otherwise the API-side values change here and the rest waits for the packet, which ends in
// resetFull(false).
ZEVO_RESULT DSPFader::resetAll()
{
    if (isMixerOwned() || !mSystem) {
        resetFull(true);
        return ZEVO_OK;
    }
    // These API-side copies are reset right away, so they do not show old settings until the mixer
    // reaches the packet.
    if (mConnection) {
        mConnection->mApiMixMatrix.free();
        mConnection->mApiRampLength = 0;
        mConnection->mApiVolume = 1.0f;
    }
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(FaderCommand), true));
    FaderCommand* cmd = (FaderCommand*)packet;
    cmd->setType(DSPCMD_UNIT_SPECIFIC);
    cmd->mTarget = this;
    cmd->mFaderCommand = FADER_COMMAND_RESET;
    cmd->mSource = nullptr;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// Takes effect at once or through the queue, under the same condition as resetAll. updateHook
// dereferences the stored pointer, so the unit must stay alive until another source or null
// replaces it. The second argument is ignored.
ZEVO_RESULT DSPFader::setClockSource(DSPI* unit, bool)
{
    if (isMixerOwned() || !mSystem) {
        mClockSource = unit;
        return ZEVO_OK;
    }
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(FaderCommand), true));
    FaderCommand* cmd = (FaderCommand*)packet;
    cmd->setType(DSPCMD_UNIT_SPECIFIC);
    cmd->mTarget = this;
    cmd->mFaderCommand = FADER_COMMAND_SET_CLOCK_SOURCE;
    cmd->mSource = unit;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// ---- Fade points (API side, engine lock 5) ----

ZEVO_RESULT DSPFader::addFadePoint(unsigned long long clock, float volume)
{
    FaderLock lock(mSystem, true);
    return addFadePointLocked(clock, volume);
}

// The caller must hold the fader lock. Takes a point from the free list, letting the system
// allocate another block when it is empty, and inserts it so that the list stays in ascending
// clock order.
ZEVO_RESULT DSPFader::addFadePointLocked(unsigned long long clock, float volume)
{
    if (mSystem->mFadePointFreeHead.isEmpty()) {
        mSystem->allocateFadePointBlock();
        if (mSystem->mFadePointFreeHead.isEmpty())
            return ZEVO_ERR_INTERNAL;
    }
    // Keeps at most one point per clock: adding at an occupied clock replaces the old volume.
    removeFadePointsLocked(clock, clock);
    // Tested after the removal. If the replaced point was the sole one, its volume must not live
    // on as the maximum, so the new volume is stored even when it is lower.
    const bool wasEmpty = mFadePoints.isEmpty();
    DSPFadePoint* point = pointOf(mSystem->mFadePointFreeHead.getNext());
    point->mNode.removeNode();
    point->mClock = clock;
    point->mValue = volume;
    // Starting from the head means that, with no later point found, inserting before it appends at
    // the tail. With points at 10 and 30, a new 20 goes before 30 and a new 40 before the head.
    LinkedListNode* before = &mFadePoints;
    for (LinkedListNode* n = mFadePoints.getNext(); n != &mFadePoints; n = n->getNext()) {
        if (pointOf(n)->mClock > clock) {
            before = n;
            break;
        }
    }
    before->addBefore(&point->mNode);
    float highest = volume;
    __atomic_load(&mMaxVolume, &highest, __ATOMIC_RELAXED);
    setMaxVolume(wasEmpty || volume > highest ? volume : highest);
    // Raised after the list is complete, so a mixer that sees the flag and takes the lock finds
    // the new point.
    __atomic_store_n(&mFadePointsDirty, 1, __ATOMIC_RELEASE);
    __atomic_store_n(&mNoFadePoints, 0, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

// Both ends of the range are included. Pass lock as false when the caller already holds the fader
// lock.
ZEVO_RESULT DSPFader::removeFadePoints(unsigned long long start, unsigned long long end, bool lock)
{
    if (end < start)
        return ZEVO_ERR_INVALID_PARAM;
    FaderLock guard(mSystem, lock);
    return removeFadePointsLocked(start, end);
}

ZEVO_RESULT DSPFader::removeFadePointsLocked(unsigned long long start, unsigned long long end)
{
    if (end < start)
        return ZEVO_ERR_INVALID_PARAM;
    bool removed = false;
    LinkedListNode* n = mFadePoints.getNext();
    while (n != &mFadePoints) {
        // Read before freePoint, which moves the node into another list.
        LinkedListNode* next = n->getNext();
        DSPFadePoint* point = pointOf(n);
        if (point->mClock >= start && point->mClock <= end) {
            freePoint(mSystem, point);
            removed = true;
        }
        n = next;
    }
    if (removed)
        __atomic_store_n(&mFadePointsDirty, 1, __ATOMIC_RELEASE);
    // A range from 0 to the last whole sample or beyond counts as removing the entire fade, even
    // if nothing was listed. The gain is then to return to 1, but that is left to updateHook
    // because the connection's gain belongs to the mixer.
    if (start == 0 && end >= (~0ull & kWholeClockMask)) {
        if (mConnection)
            __atomic_store_n(&mGainResetPending, 1, __ATOMIC_RELEASE);
        setMaxVolume(1.0f);
    } else if (removed) {
        recomputeMaxVolume();
    }
    // Zero even when the list is now empty. With an empty cache this defeats updateHook's quick
    // exit, so it takes the lock and stores the true state.
    __atomic_store_n(&mNoFadePoints, 0, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

// Starts from the first point's volume instead of 0, so the result is right for negative volumes
// too. An empty list leaves the stored maximum as it was.
void DSPFader::recomputeMaxVolume()
{
    if (mFadePoints.isEmpty())
        return;
    float highest = pointOf(mFadePoints.getNext())->mValue;
    for (LinkedListNode* n = mFadePoints.getNext(); n != &mFadePoints; n = n->getNext())
        if (pointOf(n)->mValue > highest)
            highest = pointOf(n)->mValue;
    setMaxVolume(highest);
}

// With both arrays null, count receives the number of listed points. Otherwise it is the capacity
// on entry and the number written on return, earliest points first: capacity 2 with three points
// listed gives the first two. Either array may be null.
ZEVO_RESULT DSPFader::getFadePoints(unsigned int* count, unsigned long long* clocks, float* volumes)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    FaderLock lock(mSystem, true);
    if (!clocks && !volumes) {
        *count = (unsigned int)mFadePoints.count();
        return ZEVO_OK;
    }
    unsigned int written = 0;
    for (LinkedListNode* n = mFadePoints.getNext(); n != &mFadePoints && written < *count; n = n->getNext()) {
        if (clocks)
            clocks[written] = pointOf(n)->mClock;
        if (volumes)
            volumes[written] = pointOf(n)->mValue;
        written++;
    }
    *count = written;
    return ZEVO_OK;
}

ZEVO_RESULT DSPFader::setFadePointRamp(unsigned long long clock, float volume)
{
    FaderLock lock(mSystem, true);
    // The ramp starts 64 whole samples before clock, or at 0 when clock is earlier than that. For
    // sample 264 it starts at 200.
    const unsigned long long rampFrom = clock < 64 * kSampleClock ? 0 : (clock >> 20) - 64;
    // Used when no point lies before the ramp start, which includes an empty list.
    float gain = level();
    DSPFadePoint* previous = nullptr;
    bool found = false;
    for (LinkedListNode* n = mFadePoints.getNext(); n != &mFadePoints; n = n->getNext()) {
        DSPFadePoint* point = pointOf(n);
        const unsigned long long curTime = point->mClock >> 20;
        if (curTime >= rampFrom) {
            found = true;
            if (previous) {
                const unsigned long long prevTime = previous->mClock >> 20;
                if (!(prevTime < curTime))
                    ZEVO_ASSERT_FAILED("prevTime < curTime");
                if (!(prevTime < rampFrom) && prevTime != rampFrom)
                    ZEVO_ASSERT_FAILED("prevTime < rampFromTime");
                float fraction = curTime > prevTime ? (float)((double)((long long)rampFrom - (long long)prevTime)
                                                              / (double)(curTime - prevTime))
                                                    : 0.0f;
                if (fraction < 0.0f)
                    fraction = 0.0f;
                // The old fade's value at the ramp start becomes the first point, so the curve has
                // no step there. With 0.0 at sample 100 and 1.0 at 300, a start at 200 gives a
                // fraction of 0.5 and a gain of 0.5.
                gain = previous->mValue + (point->mValue - previous->mValue) * fraction;
            }
            break;
        }
        previous = point;
    }
    // The old points all lie before the ramp start, so the last one's volume still holds there.
    if (!found && previous)
        gain = previous->mValue;
    // Later points must go first, or they would pull the volume away again after the ramp. The
    // lock is already held, hence the Locked variants.
    ZEVO_CHECK_RESULT(removeFadePointsLocked(rampFrom << 20, ~0ull));
    ZEVO_CHECK_RESULT(addFadePointLocked(rampFrom << 20, gain));
    // For clock 0 both points fall on the same clock and this one replaces the first, leaving a
    // plain jump.
    ZEVO_CHECK_RESULT(addFadePointLocked(clock, volume));
    return ZEVO_OK;
}

// ---- Mixer side ----

unsigned long long DSPFader::now() const
{
    // updateHook chooses the clock unit; until it has run, the fader's own clock is used.
    const DSPI* clockUnit = mClockUnit ? mClockUnit : this;
    const unsigned long long blockStart = clockUnit->dspClock();
    // Time does not count from before the delayed start, so fades due then are measured from the
    // moment the fader begins.
    return blockStart > mDelayStart ? blockStart : mDelayStart;
}

// Clock units that pass per output sample. A step of 0 becomes one whole sample, because mixBlock
// divides by the result.
unsigned int DSPFader::clockStep() const
{
    const DSPI* clockUnit = mClockUnit ? mClockUnit : this;
    return clockUnit->mStep ? clockUnit->mStep : (unsigned int)kSampleClock;
}

ZEVO_RESULT DSPFader::updateHook()
{
    // Nothing changed since the last block (no fade point added or removed, no reset asked for, no cached
    // point expired): only the clock unit is refreshed, without the fader lock. The gain is as the last step
    // that changed it published it (every one publishes), so the connection is not looked at.
    if (!__atomic_load_n(&mGainResetPending, __ATOMIC_ACQUIRE) && !(mStateFlags & DSP_STATE_FADER_APPLY_NOW)
        && !__atomic_load_n(&mFadePointsDirty, __ATOMIC_ACQUIRE)) {
        // The clock comes from the source's parent, then from this fader's parent, and last from
        // the fader itself.
        const DSPI* clockSource = mClockSource ? mClockSource : this;
        mClockUnit = clockSource->mParent ? clockSource->mParent : (mParent ? mParent : this);
        // While nothing is dirty the cache holds the first points of the list: none cached means none listed.
        const int noPoints = mCacheCount == 0 ? 1 : 0;
        // Looks at the second cached point, because the first still starts the running segment
        // until the second has passed. With one cached point, that point itself is tested.
        const bool expired = mCacheCount > 0 && mFadePointData[mCacheCount >= 2 ? 1 : 0].mClock < now();
        if (!expired && __atomic_load_n(&mNoFadePoints, __ATOMIC_RELAXED) == noPoints)
            return ZEVO_OK;
    }
    FaderLock lock(mSystem, true);
    // The exchange takes and clears the request in one step, so a request raised just afterwards
    // is kept for the next clock event. A running gain ramp is cancelled along with it.
    if (__atomic_exchange_n(&mGainResetPending, 0, __ATOMIC_ACQ_REL) && mConnection) {
        mConnection->mGainRampCount = 0;
        mConnection->mGain = 1.0f;
        mConnection->mGainTarget = 1.0f;
    }
    // query raised this flag while the input was idle with a volume change waiting, so the change
    // can be applied without a ramp.
    if (mStateFlags & DSP_STATE_FADER_APPLY_NOW) {
        if (mConnection)
            mConnection->applyNow();
        clearState(DSP_STATE_FADER_APPLY_NOW);
    }
    DSPI* source = mClockSource ? mClockSource : this;
    mClockUnit = source->mParent ? source->mParent : (mParent ? mParent : this);

    bool rebuild = __atomic_load_n(&mFadePointsDirty, __ATOMIC_RELAXED) != 0;
    if (!rebuild && mCacheCount > 0) {
        const unsigned long long t = now();
        const DSPFaderCachedPoint& probe = mFadePointData[mCacheCount >= 2 ? 1 : 0];
        rebuild = probe.mClock < t;
    }
    if (rebuild)
        rebuildCache();
    __atomic_store_n(&mNoFadePoints, mFadePoints.isEmpty() ? 1 : 0, __ATOMIC_RELAXED);
    publishGain();
    return ZEVO_OK;
}

// Runs with the fader lock held. Frees the points that time has passed, copies up to four
// remaining ones into the cache, and settles the gain when none remain.
void DSPFader::rebuildCache()
{
    const unsigned long long t = now();
    bool expired = false;
    float firstExpired = 0.0f;
    float lastExpired = 0.0f;
    int cached = 0;
    LinkedListNode* n = mFadePoints.getNext();
    while (n != &mFadePoints && cached < 4) {
        LinkedListNode* next = n->getNext();
        DSPFadePoint* point = pointOf(n);
        // A point expires when its successor has passed, and the last point when its own clock
        // has. At 250 with points at 100, 200 and 300, the first is freed, while 200 stays as the
        // start of the running segment.
        const DSPFadePoint* probe = next != &mFadePoints ? pointOf(next) : point;
        if (probe->mClock < t) {
            if (!expired)
                firstExpired = point->mValue;
            lastExpired = point->mValue;
            expired = true;
            freePoint(mSystem, point);
        } else {
            mFadePointData[cached].mClock = point->mClock;
            mFadePointData[cached].mVolume = point->mValue;
            cached++;
        }
        n = next;
    }
    mCacheCount = cached;
    __atomic_store_n(&mFadePointsDirty, 0, __ATOMIC_RELAXED);
    for (int i = cached; i < 4; i++) {
        mFadePointData[i].mClock = 0;
        mFadePointData[i].mVolume = 0.0f;
    }
    if (!expired)
        return;
    // The fade is over, so its last volume becomes the steady gain.
    if (cached == 0) {
        if (mConnection) {
            mConnection->mGainRampCount = 0;
            mConnection->mGain = lastExpired;
            mConnection->mGainTarget = lastExpired;
        }
        setMaxVolume(lastExpired);
        // A level still equal to the first expired volume, with a different last one, means none
        // of the fade was rendered. With level 1 and points 1 and 0 both past, a short ramp
        // follows; with level 0.4, or a single point, the end value is stored directly.
        if (firstExpired != level() || lastExpired == firstExpired) {
            storeLevel(lastExpired);
            return;
        }
        // The whole fade passed between two updates: ramp over 64 samples instead of jumping.
        const unsigned long long step = clockStep();
        addFadePointLocked(t, firstExpired);
        addFadePointLocked(t + 64 * step, lastExpired);
        // Goes one level deep: the second new point is not earlier than t, so neither expires and
        // the nested call caches both.
        rebuildCache();
        if (mCacheCount != 2)
            ZEVO_ASSERT_FAILED("mFadePointData.mCacheCount == 2");
        storeLevel(lastExpired);
    } else {
        // A freed point may have held the maximum, so it is taken again from those left.
        recomputeMaxVolume();
    }
}

// Called from mixBlock when a long block reaches the fourth cached point. That point becomes the
// first entry and up to three later ones follow, so the fade continues within the same block.
void DSPFader::refillCacheFromFourth()
{
    // Copied by value, because slot 3 may be overwritten while this clock is still being compared.
    const DSPFaderCachedPoint fourth = mFadePointData[3];
    mFadePointData[0] = fourth;
    int held = 1;
    for (LinkedListNode* n = mFadePoints.getNext(); n != &mFadePoints && held < 4; n = n->getNext()) {
        DSPFadePoint* point = pointOf(n);
        if (point->mClock > fourth.mClock) {
            mFadePointData[held].mClock = point->mClock;
            mFadePointData[held].mVolume = point->mValue;
            held++;
        }
    }
    for (int i = held; i < 4; i++) {
        mFadePointData[i].mClock = 0;
        mFadePointData[i].mVolume = 0.0f;
    }
    mCacheCount = held;
    // The passed points are still listed, so the cache no longer matches the start of the list.
    // The flag makes updateHook rebuild it instead of trusting it.
    __atomic_store_n(&mFadePointsDirty, 1, __ATOMIC_RELEASE);
}

ZEVO_RESULT DSPFader::query(const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out, bool inputsIdle)
{
    // An API thread may ask too (a unit's output format), unlocked: its change of the flag must not undo the
    // mixer's block state, so it is a locked read-modify-write, made only when the flag changes.
    if (mStateFlags.load(std::memory_order_relaxed) & DSP_STATE_FADER_APPLY_NOW)
        mStateFlags.fetch_and(~(uint32_t)DSP_STATE_FADER_APPLY_NOW);
    DSPConnectionI* c = mConnection;
    if (!c)
        return ZEVO_ERR_DSP_SILENCE;
    if (inputsIdle) {
        // With no input, a pending volume change cannot be heard; the flag lets the next
        // updateHook apply it whole.
        if (c->mVolume != c->mVolumeCurrent)
            mStateFlags.fetch_or(DSP_STATE_FADER_APPLY_NOW);
        if (mStateFlags.load(std::memory_order_relaxed) & DSP_STATE_FADER_INPUT_HEARD)
            mStateFlags.fetch_and(~(uint32_t)DSP_STATE_FADER_INPUT_HEARD);
        return ZEVO_ERR_DSP_SILENCE;
    }
    if (!(mStateFlags.load(std::memory_order_relaxed) & DSP_STATE_FADER_INPUT_HEARD) || mBackFromGap) {
        // Input after silence or after a block below hearing (or the first a fresh fader gets, or the first
        // after blocks that mixed nothing of it, as while its group was paused): nothing was heard at the
        // volume and matrix a ramp would start from, so the ones set meanwhile hold from the first sample (a
        // group that starts or resumes plays at once at the volume, mute and pan the game gave it before, also
        // while a reverb's tail rings on below hearing through it).
        c->applyNow();
        c->mRampPending = 0;
        mStateFlags.fetch_or(DSP_STATE_FADER_INPUT_HEARD);
    }
    // A mix matrix decides the number of output channels, whatever the input has. With fewer
    // outputs than inputs the input's channel mask no longer fits and is cleared.
    if (c->mMixMatrix.mData && out && out->buffernumchannels) {
        const int inChannels = in && in->buffernumchannels ? in->buffernumchannels[0] : 0;
        out->buffernumchannels[0] = c->mMixMatrix.mNumOut;
        out->speakermode = 0;
        if (c->mMixMatrix.mNumOut < inChannels && out->bufferchannelmask)
            out->bufferchannelmask[0] = 0;
    }
    // Fade points, a gain other than 1 or an active matrix change the samples, so the block must
    // be mixed.
    if (mCacheCount > 0 || c->mGain != 1.0f || c->mMixMatrixCurrent.mData)
        return ZEVO_OK;
    // Both volumes must be 1 to pass the input through: a current 1 with a target of 0.5 still has
    // a ramp to render.
    if (c->mVolumeCurrent == 1.0f && c->mVolume == 1.0f)
        return ZEVO_ERR_DSP_DONTPROCESS;
    // A mute with no ramp waiting or running takes effect now, so the next test can report
    // silence. A mute that does ramp goes on to be mixed.
    if (c->mVolume == 0.0f && !c->mRampPending && !c->mRampCount && c->mVolumeCurrent != 0.0f)
        c->applyNow();
    if (c->mVolume == 0.0f && c->mVolumeCurrent == 0.0f)
        return ZEVO_ERR_DSP_SILENCE;
    return ZEVO_OK;
}

// Mixes the first buffer alone and overwrites the output. Without a connection or buffers it
// returns success and leaves the output untouched.
ZEVO_RESULT DSPFader::processBlock(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out)
{
    if (!mConnection || !in || !out || !in->buffers || !out->buffers)
        return ZEVO_OK;
    mixBlock(out->buffers[0], in->buffers[0], in->buffernumchannels[0], out->buffernumchannels[0],
             in->speakermode == 1 || out->speakermode == 1, length, true);
    return ZEVO_OK;
}

// Compares the address of the description, so a master fader, which has its own, gives false.
bool DSPFader::isFader(const DSPI* unit)
{
    return unit && unit->mClass.mDescription == &sDescription;
}

// Mixes the fader's buffer straight into the buffer of its sole reader, saving a pass. An unmet
// condition returns ZEVO_OK with done still false and nothing written, so the caller can go the
// usual way.
ZEVO_RESULT DSPFader::mixIntoReader(unsigned int length, int outChannels, unsigned int outMask, int outMode,
                                    int speakerMode, bool* done) noexcept
{
    *done = false;
    // Only where the two passes (this fader into its own buffer, then its output connection into the reader)
    // add exactly what one pass adds: the connection passes the fader's channels on unchanged (unit gain and
    // volume, no matrix, no ramp) to a reader mixing several inputs, whose format does not come from this
    // fader's buffer.
    if (!mSystem || !mSystem->mFaderMixesIntoReader || isMetered() || mBuffer.isEmpty() || !mConnection
        || (flags() & DSP_FLAG_SIDECHAIN_INPUT) || outChannels <= 0)
        return ZEVO_OK;
    LinkedListNode* node = mOutputs.getNext();
    // Requires exactly one output: the first node is not the head, and the node after it is.
    if (node == &mOutputs || node->getNext() != &mOutputs)
        return ZEVO_OK;
    DSPConnectionI* c = (DSPConnectionI*)node->getData();
    DSPI* reader = c->mOutputUnit;
    if (!reader || !reader->mBlockLength || c->isSideChain() || reader->mNumInputs - reader->mNumSideChainInputs < 2)
        return ZEVO_OK;
    if (c->mMixMatrix.mData || c->mMixMatrixCurrent.mData || c->mVolume != 1.0f || c->mVolumeCurrent != 1.0f
        || c->mGain != 1.0f || c->mRampPending || c->mRampCount || c->mGainRampCount)
        return ZEVO_OK;
    unsigned int expectedMask = 0;
    int expectedChannels = 0;
    int expectedMode = speakerMode;
    reader->getInputFormat(&expectedMask, &expectedChannels, &expectedMode, c);
    // The formats must agree in channels and speaker mode; a mode of 0 is first replaced by the
    // one derived from the channel count.
    if (expectedChannels != outChannels
        || (expectedMode ? expectedMode : getSpeakerModeFromChannels(expectedChannels))
               != (outMode ? outMode : getSpeakerModeFromChannels(outChannels)))
        return ZEVO_OK;

    DSPBufferHandle* target = &reader->mBuffer;
    bool replace = true;
    if (target->isEmpty()) {
        ZEVO_CHECK_RESULT(target->acquire(mSystem, expectedChannels, expectedMask, expectedMode, false));
    } else {
        if (target->mChannelMask != outMask)
            target->mChannelMask = 0;
        // The fresh flag means no input has been written yet, so this one overwrites the old
        // contents. Otherwise it must add, or the inputs mixed earlier would be lost.
        replace = (reader->mStateFlags & DSP_STATE_FRESH) != 0;
    }
    mixBlock(target->getBuffer(), mBuffer.getBuffer(), mBuffer.mChannels, target->mChannels,
             mBuffer.mSpeakerMode == 1 || outMode == 1, length, replace);
    // Cleared so that the next input adds to what was just written.
    reader->clearState(DSP_STATE_FRESH);
    mLastChannels = outChannels;
    clearState(DSP_STATE_NO_OUTPUT);
    // The sound is now in the reader's buffer, so the fader's own goes back.
    mBuffer.release();
    *done = true;
    return ZEVO_OK;
}

void boundFaderOutput(float* samples, size_t count) noexcept
{
    // Carries over to the scalar loop, which finishes what the groups of four leave: of 10
    // samples, 8 go through the vector path and 2 remain. The samples may start at any offset,
    // hence the unaligned loads.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 high = _mm_set1_ps(kFaderOutputBound);
    const __m128 low = _mm_set1_ps(-kFaderOutputBound);
    for (; i + 4 <= count; i += 4) {
        // The sample is the second operand: a NaN passes as it is.
        const __m128 v = _mm_loadu_ps(samples + i);
        _mm_storeu_ps(samples + i, _mm_max_ps(low, _mm_min_ps(high, v)));
    }
#endif
    for (; i < count; i++) {
        // Both comparisons are false for a NaN, so it passes through here just as in the vector
        // path.
        const float v = samples[i];
        samples[i] = v > kFaderOutputBound ? kFaderOutputBound : (v < -kFaderOutputBound ? -kFaderOutputBound : v);
    }
}

namespace {

// Signs are ignored, since an entry of -1.5 raises the level as much as 1.5. A missing matrix
// gives 0.
float largestGainOf(const MixMatrix& m)
{
    float highest = 0.0f;
    if (!m.mData)
        return highest;
    const int n = (int)m.mNumOut * (int)m.mNumIn;
    for (int i = 0; i < n; i++) {
        const float g = fabsf(m.mData[i]);
        highest = g > highest ? g : highest;
    }
    return highest;
}

} // namespace

// Multiplies the largest magnitude among the volumes, gains and fade maximum by the largest matrix
// entry, and reports true above 1. A volume of 2 with a largest entry of 0.25 gives 0.5, so false.
bool DSPFader::mayAmplify() const noexcept
{
    const DSPConnectionI* c = mConnection;
    if (!c)
        return false;
    float fades = 1.0f;
    __atomic_load(&mMaxVolume, &fades, __ATOMIC_RELAXED);
    // Current and target values both count, because a ramp passes through the levels between them.
    const float gains[] = { fabsf(c->mVolume), fabsf(c->mVolumeCurrent), fabsf(c->mGain), fabsf(c->mGainTarget),
                            fabsf(fades) };
    float volume = 0.0f;
    for (float g : gains)
        volume = g > volume ? g : volume;
    // Without a matrix the factor is 1. If either exists, the larger entry counts, as the mix may
    // be moving from one to the other.
    float matrix = 1.0f;
    if (c->mMixMatrix.mData || c->mMixMatrixCurrent.mData) {
        const float target = largestGainOf(c->mMixMatrix);
        const float current = largestGainOf(c->mMixMatrixCurrent);
        matrix = target > current ? target : current;
    }
    return volume * matrix > 1.0f;
}

// Mixes the active part of the block in segments, where the gain either holds or follows one
// straight ramp. The connection's gain fields are set before each mix call. With replace the
// samples overwrite the output, otherwise they add to it.
void DSPFader::mixBlock(float* output, const float* input, int inChannels, int outChannels, bool raw,
                        unsigned int length, bool replace) noexcept
{
    DSPConnectionI* c = mConnection;
    const unsigned long long t = now();
    const long long step = (long long)clockStep();
    long long offsets[4];
    // Distance in samples from now to each cached point. The unsigned difference is read as
    // signed, so a point one step in the past gives -1.
    for (int k = 0; k < mCacheCount; k++)
        offsets[k] = ((long long)(mFadePointData[k].mClock - t)) / step;

    unsigned int s = mBlockOffset;
    unsigned int m = mBlockLength;
    // Trims the active part to the block: with length 512, offset 500 and 100 samples, 12 remain.
    if (s > length)
        s = length;
    if (s + m > length)
        m = length - s;
    // The parts before and after the active range are silenced only when overwriting; when adding,
    // the other inputs' samples there must stay.
    if (s && output && replace)
        memset(output, 0, sizeof(float) * (size_t)s * (size_t)outChannels);
    if (s + m < length && output && replace)
        memset(output + (size_t)(s + m) * (size_t)outChannels, 0,
               sizeof(float) * (size_t)(length - s - m) * (size_t)outChannels);

    unsigned int p = s;
    // Counts samples from the start of the active part and is compared with the offsets, while p
    // indexes the whole block and r is what remains.
    long long done = 0;
    unsigned int r = m;
    int j = 0;
    int reached = 0;
    while (r > 0) {
        unsigned int segment;
        if (mCacheCount == 0) {
            c->mGainTarget = c->mGain;
            c->mGainRampCount = 0;
            segment = r;
        } else if (j < mCacheCount && done < offsets[j]) {
            // The next point is still ahead, so the present gain holds until its offset. The
            // following pass then finds that point reached.
            const long long hold = offsets[j] - done;
            segment = hold < (long long)r ? (unsigned int)hold : r;
            c->mGainTarget = c->mGain;
            c->mGainRampCount = 0;
        } else {
            if (j >= mCacheCount) {
                // Past the last cached point: hold its volume.
                j = mCacheCount - 1;
            }
            // The fourth cached point has been reached, so the cache is refilled with it as entry
            // 0 and the offsets are worked out anew.
            if (++reached == 4 && j == 3) {
                refillCacheFromFourth();
                for (int k = 0; k < mCacheCount; k++)
                    offsets[k] = ((long long)(mFadePointData[k].mClock - t)) / step;
                j = 0;
                reached = 1;
            }
            if (j + 1 < mCacheCount) {
                const float v0 = mFadePointData[j].mVolume;
                const float v1 = mFadePointData[j + 1].mVolume;
                // The whole stretch between these points lies in the past. The gain jumps to its
                // end and an empty segment moves on to the next pair.
                if (offsets[j + 1] < 0) {
                    c->mGain = c->mGainTarget = v1;
                    c->mGainRampCount = 0;
                    segment = 0;
                } else {
                    const long long span = offsets[j + 1] - offsets[j];
                    // Finds how far the fade has come. With 1.0 at offset -50 and 0.0 at 150,
                    // sample 0 is a quarter of the way, giving gain 0.75 and 150 samples left to
                    // ramp. Two points on the same sample give 1, which goes straight to the
                    // second volume.
                    float fraction = span > 0 ? (float)(done - offsets[j]) / (float)span : 1.0f;
                    if (fraction < 0.0f)
                        fraction = 0.0f;
                    if (fraction > 1.0f)
                        fraction = 1.0f;
                    c->mGain = v0 + (v1 - v0) * fraction;
                    c->mGainTarget = v1;
                    const long long from = offsets[j] > done ? offsets[j] : done;
                    const long long count = offsets[j + 1] - from;
                    c->mGainRampCount = count > 0 ? (unsigned int)count : 0;
                    segment = c->mGainRampCount < r ? c->mGainRampCount : r;
                    if (c->mGainRampCount == 0)
                        c->mGain = v1;
                }
            } else {
                c->mGain = c->mGainTarget = mFadePointData[j].mVolume;
                c->mGainRampCount = 0;
                segment = r;
            }
            j++;
        }

        // Stores the level reached at the segment's end. A ramp from 0.75 to 0 over 150 samples,
        // cut off after 100 by the block's end, gives 0.25.
        if (c->mGainRampCount && segment < c->mGainRampCount)
            storeLevel(c->mGain + (c->mGainTarget - c->mGain) * (float)segment / (float)c->mGainRampCount);
        else
            storeLevel(c->mGainTarget);

        // Empty segments only update the gain. The buffers are interleaved, so positions are
        // scaled by the channel count.
        if (segment) {
            c->mix(output + (size_t)p * (size_t)outChannels, input + (size_t)p * (size_t)inChannels, raw,
                   outChannels, inChannels, 0, segment, replace);
            p += segment;
            done += segment;
        }
        if (segment >= r)
            break;
        r -= segment;
    }
    // A stage that can only keep or lower the level leaves what the stages before it bounded.
    if (output && m && mayAmplify())
        boundFaderOutput(output + (size_t)s * (size_t)outChannels, (size_t)m * (size_t)outChannels);
}

} // namespace Zevo
