// DSP graph execution: job list, traversal with the clock step, re-clocking, the executor, the graph
// part of the mixing step, and CPU meters.
#include "zevo_dsp_graph.h"

#include "zevo_debug.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dspi.h"
#include "zevo_errors.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

// ---- Job list ----

ZEVO_RESULT DSPJobList::init(SystemI* system, int capacity, int growBy)
{
    close();
    mSystem = system;
    mMemory = ZEVO_Memory_Alloc(sizeof(DSPI*) * (size_t)capacity + 16);
    if (!mMemory)
        return ZEVO_ERR_MEMORY;
    mJobs = (DSPI**)(((uintptr_t)mMemory + 15) & ~(uintptr_t)15);
    mCapacity = capacity;
    mCount = 0;
    // The run list grows with the job list, where the job list does (not on blocks that only re-clock).
    mRunMemory = (DSPI**)ZEVO_Memory_Alloc(sizeof(DSPI*) * (size_t)capacity);
    if (!mRunMemory) {
        close();
        return ZEVO_ERR_MEMORY;
    }
    mRunCapacity = capacity;
    mGrowBy = growBy;
    mWalkDoesEmptyBlocks = false;
    mRunOverflow = false;
    mDirty = 1;
    mRebuilt = 0;
    mUsedCount = 0;
    mGeneration = 1;
    return ZEVO_OK;
}

void DSPJobList::close()
{
    if (mMemory)
        ZEVO_Memory_Free(mMemory);
    if (mRunMemory)
        ZEVO_Memory_Free(mRunMemory);
    mMemory = nullptr;
    mJobs = nullptr;
    mCapacity = 0;
    mCount = 0;
    mRun = nullptr;
    mRunCount = 0;
    mRunCapacity = 0;
    mRunMemory = nullptr;
}

ZEVO_RESULT DSPJobList::addJob(DSPI* unit, bool run)
{
    if (mCount >= mCapacity)
        return ZEVO_ERR_MEMORY;
    mJobs[mCount++] = unit;
    unit->mInJobList = mGeneration;
    if (run && mWalkDoesEmptyBlocks) {
        if (mRunCount < mRunCapacity)
            mRunMemory[mRunCount++] = unit;
        else
            mRunOverflow = true;
    }
    if (mCount < mCapacity)
        return ZEVO_OK;
    if (!mGrowBy)
        return ZEVO_ERR_MEMORY;
    const int newCapacity = mCapacity + mGrowBy;
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "DSPJobList::addJob",
             "DSP JobList expanding job from %d entries to %d entries.\n", mCapacity, newCapacity);
    const size_t oldOffset = (size_t)((char*)mJobs - (char*)mMemory);
    void* memory = ZEVO_Memory_Realloc(mMemory, sizeof(DSPI*) * (size_t)newCapacity + 16);
    if (!memory) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DSPJobList::addJob",
                 "Failed expanding job list from %d to %d entries!.\n", mCapacity, newCapacity);
        return ZEVO_ERR_MEMORY;
    }
    DSPI** jobs = (DSPI**)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
    const size_t newOffset = (size_t)((char*)jobs - (char*)memory);
    if (newOffset != oldOffset)
        memmove(jobs, (char*)memory + oldOffset, sizeof(DSPI*) * (size_t)mCount);
    mMemory = memory;
    mJobs = jobs;
    mCapacity = newCapacity;
    // Without room for the run list the re-clock leaves every job to the executor.
    DSPI** runMemory = (DSPI**)ZEVO_Memory_Realloc(mRunMemory, sizeof(DSPI*) * (size_t)newCapacity);
    if (runMemory) {
        mRunMemory = runMemory;
        mRunCapacity = newCapacity;
    }
    return ZEVO_OK;
}

namespace {

void markDirty(DSPJobList* list)
{
    __atomic_store_n(&list->mDirty, 1, __ATOMIC_RELAXED);
}

void reportHookFailure(DSPI* unit, ZEVO_RESULT result)
{
    ZEVO_ASSERT_FAILED("result == ZEVO_OK");
    traceResult(result, ZEVO_SRC, __LINE__);
    invokeErrorCallback(result, ZEVO_ERROR_OBJECT_DSP, unit, "DSPI::RunJob", "");
}

// Advances `unit`'s clock by one block of its parent and narrows offset and length to the part of the block
// the unit runs in (start and end delays).
void clockStep(DSPI* unit, DSPI* parent, DSPJobList* list, unsigned int* offset, unsigned int* length)
{
    const unsigned int offsetIn = *offset;
    unit->advanceDSPClock(unit->mDSPClockEnd);
    unit->storeEnded(parent->mEnded);
    if (parent->mStep == 0) {
        *length = 0;
        unit->mStep = 0;
    }
    if (*length) {
        unsigned long long step = ((unsigned long long)unit->mRate * parent->mStep) >> 20;
        unit->mStep = step > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned int)step;
    }
    // Which units the job list holds changes where a delay's start or end falls: until then, and in that
    // block, the graph is walked anew each block; a delay that has passed leaves the list as it is.
    if (unit->mDelayStart) {
        if (unit->mDelayStart >= parent->mDSPClock)
            markDirty(list);
        if (unit->mDelayStart >= parent->mDSPClock && parent->mStep) {
            const unsigned long long skip = (unit->mDelayStart - parent->mDSPClock) / parent->mStep;
            if (skip < *length) {
                *offset += (unsigned int)skip;
                *length -= (unsigned int)skip;
            } else {
                *offset = *length;
                *length = 0;
            }
        }
    }
    if (unit->mDelayEnd) {
        if (unit->mDelayEnd >= parent->mDSPClock)
            markDirty(list);
        if (unit->mDelayEnd < parent->mDSPClockEnd) {
            if (unit->mDelayEnd > parent->mDSPClock && parent->mStep) {
                const long long diff
                    = (long long)((unit->mDelayEnd - parent->mDSPClock) / parent->mStep) - *offset + offsetIn;
                if (diff < 0 || (unsigned long long)diff > *length) {
                    ZEVO_ASSERT_FAILED("(unsigned int)diff <= *length");
                } else {
                    *length = (unsigned int)diff;
                }
            } else {
                *length = 0;
            }
            if (unit->mStopAtEnd)
                unit->storeEnded(1);
        }
    }
    // After the clock, so that a reader on another thread sees a pair or knows it may not have (readClockPair).
    __atomic_store_n(&unit->mDSPClockEnd, unit->mDSPClock + (unsigned long long)*length * unit->mStep,
                     __ATOMIC_RELEASE);
}

void clockHook(DSPI* unit)
{
    // A fader, most units of a large tree, is called directly: its hook would look the unit up in its state.
    if (DSPFader::isFaderClass(unit)) {
        ZEVO_RESULT result = ((DSPFader*)unit)->updateHook();
        if (result != ZEVO_OK)
            reportHookFailure(unit, result);
    } else if ((unit->mClass.mHookMask & DSP_HOOK_CLOCK) && unit->mClass.mHook) {
        ZEVO_RESULT result = unit->mClass.mHook(&unit->mState, DSP_HOOK_CLOCK, nullptr, nullptr);
        if (result != ZEVO_OK)
            reportHookFailure(unit, result);
    }
}

DSPConnectionI* connectionOf(LinkedListNode* node)
{
    return (DSPConnectionI*)node->getData();
}

void prefetchLines(const void* object, size_t bytes)
{
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch((const char*)object + at);
}

/// The part of a unit the walk reads: a fader (most units of a large tree) whole.
const size_t kUnitBytes = sizeof(DSPFader) < 1024 ? sizeof(DSPFader) : 1024;

// A group with thousands of inputs (most of them faders with nothing to mix) is walked at the pace of memory:
// while one input is visited, the list node four steps ahead, the connection three steps ahead, the unit
// two steps ahead and the next fader's own connection are fetched. `n` is the node of the input about to be
// visited; each node and unit read here was fetched a step before.
void prefetchInputsAhead(LinkedListNode* n, LinkedListNode* end)
{
    LinkedListNode* ahead = n;
    for (int step = 1; step <= 4; step++) {
        ahead = ahead->getNext();
        if (ahead == end)
            return;
        if (step == 1) {
            const DSPI* next = connectionOf(ahead)->mInputUnit;
            if (next && DSPFader::isFaderClass(next) && ((const DSPFader*)next)->mConnection)
                prefetchLines(((const DSPFader*)next)->mConnection, sizeof(DSPConnectionI));
        } else if (step == 2)
            prefetchLines(connectionOf(ahead)->mInputUnit, kUnitBytes);
        else if (step == 3)
            prefetchLines(connectionOf(ahead), sizeof(DSPConnectionI));
        else if (step == 4)
            __builtin_prefetch(ahead);
    }
}

} // namespace

// ---- Traversal ----

ZEVO_RESULT visit(DSPI* unit, DSPJobList* list, DSPI* parent, unsigned int offset, unsigned int length, int pass,
                  bool* active)
{
    *active = false;
    if (unit->mPassId == pass) {
        *active = (unit->mStateFlags & DSP_STATE_IDLE) == 0;
        return ZEVO_OK;
    }
    if (!unit->mActive)
        length = 0;
    unit->mParent = parent;
    clockStep(unit, parent, list, &offset, &length);
    unit->mBlockOffset = (uint16_t)offset;
    unit->mBlockLength = (uint16_t)length;
    unit->noteMixedPass(pass);
    unit->setState(DSP_STATE_FRESH);
    clockHook(unit);
    if (!unit->mBlockLength && !unit->mEnded)
        return ZEVO_OK;

    // Stored atomically: a send's level setter on the update thread reads it.
    __atomic_store_n(&unit->mPassId, pass, __ATOMIC_RELAXED);
    // A fader without inputs whose one reader is the unit that reached it (so the reader's part of the block
    // is set) has its empty block done here, as the re-clock does it.
    const bool emptyBlockHere = list->mWalkDoesEmptyBlocks && unit != parent && unit->mInputs.isEmpty()
                                && unit->mNumOutputs == 1 && unit->mClass.mObjectSize != 0
                                && unit->mInJobList != list->mGeneration && unit->isEmptyFaderJob();
    bool queried = false;
    bool anyActive = false;
    if (unit->mSingleInput) {
        bool inputActive = false;
        visit(unit->mSingleInput, list, unit, unit->mBlockOffset, unit->mBlockLength, pass, &inputActive);
        anyActive = inputActive;
    } else {
        for (LinkedListNode* n = unit->mInputs.getNext(); n != &unit->mInputs; n = n->getNext()) {
            DSPConnectionI* c = connectionOf(n);
            prefetchInputsAhead(n, &unit->mInputs);
            bool inputActive = false;
            if (c->isSend())
                visitSend(c->mInputUnit, list, &inputActive);
            else
                visit(c->mInputUnit, list, unit, unit->mBlockOffset, unit->mBlockLength, pass, &inputActive);
            anyActive = anyActive || inputActive;
        }
    }

    const uint16_t flags = unit->flags();
    if (anyActive) {
        unit->clearState(DSP_STATE_IDLE);
        *active = true;
    } else if ((flags & (DSP_FLAG_BYPASS | DSP_FLAG_IDLE_WITH_INPUTS)) || !unit->mProcess) {
        unit->setState(DSP_STATE_IDLE);
    } else {
        // The unit is asked again when its job runs; the tail it keeps after its inputs went idle must count
        // down once per block, not once per question.
        const int tail = unit->mTailSamples;
        ZEVO_RESULT answer
            = unit->mProcess(&unit->mState, unit->mBlockLength, nullptr, nullptr, 1, ZEVO_DSP_PROCESS_QUERY);
        unit->mTailSamples = tail;
        queried = true;
        if (answer != ZEVO_OK && answer != ZEVO_ERR_DSP_DONTPROCESS && answer != ZEVO_ERR_DSP_SILENCE
            && answer != ZEVO_ERR_DSP_NOTFOUND)
            ZEVO_ASSERT_FAILED("processresult == ZEVO_OK || processresult == ZEVO_ERR_DSP_DONTPROCESS || "
                               "processresult == ZEVO_ERR_DSP_SILENCE || processresult == ZEVO_ERR_DSP_NOTFOUND");
        if (answer == ZEVO_ERR_DSP_DONTPROCESS) {
            unit->setState(DSP_STATE_IDLE);
        } else {
            unit->clearState(DSP_STATE_IDLE);
            *active = true;
        }
    }

    if (emptyBlockHere) {
        // The fader's query (asked above, or what its block asks) is all its block looks at besides its
        // output connection; it counts as used without its mark, which only its run would clear.
        unit->finishEmptyFaderBlock(!queried);
        unit->mBlockDoneInWalk = list->mGeneration;
        list->addJob(unit, false);
        list->mUsedCount++;
    } else if (unit->mClass.mObjectSize != 0) {
        if (unit->mInJobList != list->mGeneration)
            list->addJob(unit);
        if (!unit->mUsedThisPass) {
            unit->mUsedThisPass = 1;
            list->mUsedCount++;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT visitSend(DSPI* unit, DSPJobList* list, bool* active)
{
    *active = false;
    if (!unit || unit->mInJobList == list->mGeneration)
        return ZEVO_OK;
    if (!unit->mActive)
        return ZEVO_OK;
    if (unit->mSingleInput) {
        bool ignored = false;
        visitSend(unit->mSingleInput, list, &ignored);
    } else {
        for (LinkedListNode* n = unit->mInputs.getNext(); n != &unit->mInputs; n = n->getNext()) {
            bool ignored = false;
            visitSend(connectionOf(n)->mInputUnit, list, &ignored);
        }
    }
    *active = true;
    if (unit->mClass.mObjectSize != 0 && unit->mInJobList != list->mGeneration)
        list->addJob(unit);
    return ZEVO_OK;
}

ZEVO_RESULT buildJobList(DSPJobList* list, DSPI* head, unsigned int length, int pass)
{
    if (!list || !head)
        return ZEVO_ERR_INVALID_PARAM;
    head->mBlockLength = (uint16_t)length;
    head->mBlockOffset = 0;
    head->mStep = 0x100000;
    list->mUsedCount = 0;
    list->mRunCount = 0;
    list->mRunOverflow = false;
    bool active = false;
    const ZEVO_RESULT walked = visit(head, list, head, 0, length, pass, &active);
    const bool ownRun = list->mWalkDoesEmptyBlocks && !list->mRunOverflow;
    list->mWalkDoesEmptyBlocks = false;
    ZEVO_CHECK_RESULT(walked);
    if (list->mUsedCount < list->mCount) {
        // Units reached only through sends are not run.
        int kept = 0;
        for (int i = 0; i < list->mCount; i++) {
            DSPI* job = list->mJobs[i];
            if (job->mUsedThisPass || job->mBlockDoneInWalk == list->mGeneration)
                list->mJobs[kept++] = job;
            else
                job->mInJobList = 0;
        }
        list->mCount = kept;
        if (ownRun) {
            int run = 0;
            for (int i = 0; i < list->mRunCount; i++)
                if (list->mRunMemory[i]->mUsedThisPass)
                    list->mRunMemory[run++] = list->mRunMemory[i];
            list->mRunCount = run;
        }
    }
    if (ownRun) {
        list->mRun = list->mRunMemory;
    } else {
        // Every job runs; one whose block the walk did finds nothing to do again.
        list->mRun = list->mJobs;
        list->mRunCount = list->mCount;
    }
    return ZEVO_OK;
}

ZEVO_RESULT reclockJobList(DSPJobList* list, unsigned int length, int pass)
{
    if (!list)
        return ZEVO_OK;
    list->mRun = list->mJobs;
    list->mRunCount = list->mCount;
    if (list->mCount == 0)
        return ZEVO_OK;
    // A fader without inputs (a group with no voice, or none that is real) is handed nothing: its whole block
    // is done here, where its clock moves on, and the executor does not visit it again. Not while the units'
    // times are measured, which only running them gives.
    SystemI* system = list->mSystem;
    const bool profile = !system || (system->mFlags & ZEVO_INIT_PROFILE_ENABLE)
                         || __atomic_load_n(&gGlobals->mMeasureDSPCPU, __ATOMIC_RELAXED);
    const bool skipEmpty = !profile && system->mEmptyFadersSkipRun && list->mRunCapacity >= list->mCount;
    DSPI** run = skipEmpty ? list->mRunMemory : nullptr;
    int first = list->mCount;
    const int headIndex = list->mCount - 1;
    DSPI* head = list->mJobs[headIndex];
    head->mStep = 0x100000;
    // Parents follow their inputs in the list, so walking backwards re-clocks every parent before its inputs;
    // each job narrows its own parent's part of the block, as the traversal does. So every reader of a job
    // has its part of the block before the job's empty block looks at it.
    for (int i = headIndex; i >= 0; i--) {
        DSPI* job = list->mJobs[i];
        DSPI* parent = job->mParent ? job->mParent : job;
        unsigned int offset = parent == job ? 0 : parent->mBlockOffset;
        unsigned int blockLength = parent == job ? length : parent->mBlockLength;
        if (!job->mActive)
            blockLength = 0;
        clockStep(job, parent, list, &offset, &blockLength);
        job->mBlockOffset = (uint16_t)offset;
        job->mBlockLength = (uint16_t)blockLength;
        job->noteMixedPass(pass);
        job->setState(DSP_STATE_FRESH);
        clockHook(job);
        __atomic_store_n(&job->mPassId, pass, __ATOMIC_RELAXED);
        if (!run)
            continue;
        // A unit without inputs holds no buffer when its block starts (the executor moves every job's buffer
        // on, and no input hands it one), so its buffers are not looked at.
        if (i != headIndex && job->mInputs.isEmpty() && job->canRunEmpty())
            job->runEmptyFaderBlock();
        else
            run[--first] = job;
    }
    if (run) {
        list->mRun = run + first;
        list->mRunCount = list->mCount - first;
    }
    return ZEVO_OK;
}

ZEVO_RESULT executeJobList(DSPJobList* list, unsigned int length, int speakerMode, int channels,
                           DSPBufferHandle* result)
{
    if (!result) {
        ZEVO_ASSERT_FAILED("outbuffer_handle");
        return ZEVO_ERR_INVALID_PARAM;
    }
    SystemI* system = list->mSystem;
    // Jobs run only on the thread that holds the mixer's graph: checked once for the whole list.
    if (list->mRunCount > 0 && system && !system->isInMixerThread())
        ZEVO_ASSERT_FAILED("isInMixerThread()");
    const bool profile = (system->mFlags & ZEVO_INIT_PROFILE_ENABLE)
                         || __atomic_load_n(&gGlobals->mMeasureDSPCPU, __ATOMIC_RELAXED);
    for (int i = 0; i < list->mRunCount; i++) {
        DSPI* job = list->mRun[i];
        unsigned int start = 0;
        if (profile)
            ZEVO_OS_Time_GetUs(&start);
        ZEVO_RESULT run = job->RunJob(length, speakerMode);
        while (run == ZEVO_ERR_MEMORY) {
            ZEVO_CHECK_RESULT(system->allocateBufferBlock());
            run = job->RunJob(length, speakerMode);
        }
        job->mBuffer.moveTo(result);
        if (profile) {
            unsigned int end = 0;
            ZEVO_OS_Time_GetUs(&end);
            if (end >= start) {
                // Read by the API thread's profiler and monitoring while the next block runs.
                const int self = (int)(end - start);
                int inclusive = self;
                for (LinkedListNode* n = job->mInputs.getNext(); n != &job->mInputs; n = n->getNext()) {
                    DSPConnectionI* c = connectionOf(n);
                    if (c->isStandard() && c->mInputUnit)
                        inclusive += c->mInputUnit->mCpuInclusive;
                }
                __atomic_store_n(&job->mCpuSelf, self, __ATOMIC_RELAXED);
                __atomic_store_n(&job->mCpuInclusive, inclusive, __ATOMIC_RELAXED);
            }
        }
    }
    if (result->isEmpty())
        ZEVO_CHECK_RESULT(result->acquire(system, channels, 0, speakerMode, true));
    if (result->mChannels != channels) {
        DSPBufferHandle converted;
        ZEVO_CHECK_RESULT(converted.acquire(system, channels, 0, speakerMode, false));
        DSPConnectionI connection;
        connection.init(system, 1.0f);
        const bool raw = speakerMode == ZEVO_SPEAKERMODE_RAW || result->mSpeakerMode == ZEVO_SPEAKERMODE_RAW;
        connection.mix(converted.getBuffer(), result->getBuffer(), raw, channels, result->mChannels,
                       result->mChannelMask, length, true);
        converted.moveTo(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT prepareJobList(SystemI* system, DSPI* head, unsigned int length, int pass)
{
    if (!system || !head)
        return ZEVO_ERR_INVALID_PARAM;
    DSPJobList* list = &system->mDSPJobList;
    struct Clocked
    {
        SystemI* system;
        ~Clocked()
        {
            __atomic_store_n(&system->mDSPClockedTick, __atomic_load_n(&system->mDSPQueueRunTick, __ATOMIC_RELAXED),
                             __ATOMIC_RELEASE);
        }
    } clocked{system};
    // A list built from another head (or from none) is rebuilt too.
    const bool otherHead = list->mCount == 0 || list->mJobs[list->mCount - 1] != head;
    if (otherHead || __atomic_load_n(&list->mDirty, __ATOMIC_RELAXED)) {
        // The old list may name units freed since they left the graph: it is forgotten, not walked.
        if (++list->mGeneration == 0)
            list->mGeneration = 1;
        list->mCount = 0;
        __atomic_store_n(&list->mDirty, 0, __ATOMIC_RELAXED);
        list->mRebuilt = 1;
        // As the re-clock, not while the units' times are measured.
        list->mWalkDoesEmptyBlocks = !(system->mFlags & ZEVO_INIT_PROFILE_ENABLE)
                                     && !__atomic_load_n(&gGlobals->mMeasureDSPCPU, __ATOMIC_RELAXED)
                                     && system->mEmptyFadersSkipRun && list->mRunMemory;
        return buildJobList(list, head, length, pass);
    }
    list->mRebuilt = 0;
    return reclockJobList(list, length, pass);
}

ZEVO_RESULT mixDSPGraph(SystemI* system, DSPI* head, unsigned int length, int pass, DSPBufferHandle* result)
{
    if (!system || !head || !result)
        return ZEVO_ERR_INVALID_PARAM;
    if (length > system->mDSPBlockSize)
        return ZEVO_ERR_INVALID_PARAM;
    const bool locks = system->mCrit[ZEVO_CRIT_MIXER] != nullptr;
    if (locks) {
        system->enterCrit(ZEVO_CRIT_MIXER);
        system->enterCrit(ZEVO_CRIT_MIXER_GRAPH);
    }
    system->flushDSPQueue(false);

    ZEVO_DSP_STATE hookState;
    memset(&hookState, 0, sizeof(hookState));
    hookState.functions = &system->mDSPStateFunctions;
    hookState.systemobject = system->mIndex;
    LinkedListNode* hooks = system->mPluginFactory ? &system->mPluginFactory->getMixHookList() : nullptr;
    auto runHooks = [&](int stage) {
        if (!hooks)
            return;
        for (LinkedListNode* n = hooks->getNext(); n != hooks; n = n->getNext()) {
            DSPNode* node = (DSPNode*)n->getData();
            if (node && node->mClass.mDescription && node->mClass.mDescription->sys_mix)
                node->mClass.mDescription->sys_mix(&hookState, stage);
        }
    };
    runHooks(0);

    if (locks)
        system->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    DSPJobList* list = &system->mDSPJobList;
    ZEVO_RESULT result_ = prepareJobList(system, head, length, pass);
    if (locks)
        system->leaveCrit(ZEVO_CRIT_MIXER_GRAPH);
    runHooks(2);

    const int channels = system->mSpeakerModeChannels > 0 ? system->mSpeakerModeChannels
                                                           : getChannelsFromSpeakerMode(system->mSpeakerMode);
    if (result_ == ZEVO_OK)
        result_ = executeJobList(list, length, system->mSpeakerMode, channels > 0 ? channels : 2, result);
    runHooks(1);
    if (locks) {
        system->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
        system->leaveCrit(ZEVO_CRIT_MIXER);
    }
    return result_;
}

// ---- CPU meters ----

void CpuMeter::init()
{
    memset(this, 0, sizeof(*this));
}

void CpuMeter::begin()
{
    ZEVO_OS_Time_GetUs(&mStart);
    mRunning = 1;
}

void CpuMeter::exclude(bool enter)
{
    if (!mRunning)
        return;
    if (enter) {
        if (mPauseDepth++ == 0)
            ZEVO_OS_Time_GetUs(&mPauseStart);
    } else if (mPauseDepth > 0 && --mPauseDepth == 0) {
        ZEVO_OS_Time_GetUs(&mPauseEnd);
        if (mPauseEnd > mPauseStart)
            mExcluded += mPauseEnd - mPauseStart;
    }
}

void CpuMeter::end(float smoothingPercent)
{
    const float f = smoothingPercent * 0.01f;
    unsigned int now = 0;
    ZEVO_OS_Time_GetUs(&now);
    mEnd = now;
    mPeriod = f * mPeriod + (now >= mLastEnd ? (float)(now - mLastEnd) : 0.0f);
    const float previous = mUsage;
    mUsage = f * mUsage;
    if (mStart < now) {
        mElapsed = now - mExcluded - mStart;
        const float period = (1.0f - f) * mPeriod;
        if (period > 0.0f)
            mUsage = (float)mElapsed * 100.0f / period + f * previous;
    }
    mLastEnd = now;
    mExcluded = 0;
    mPauseDepth = 0;
    mRunning = 0;
    // The figure is read by API calls while the meter's thread (mixer, stream service) ends its next pass.
    // (The generic store takes a pointer to a non-const value with clang.)
    float published = (1.0f - f) * mUsage;
    __atomic_store(&mUsagePublished, &published, __ATOMIC_RELAXED);
}

ZEVO_RESULT CpuMeter::getUsage(float* usage) const
{
    if (!usage)
        return ZEVO_ERR_INVALID_PARAM;
    __atomic_load(&mUsagePublished, usage, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

} // namespace Zevo
