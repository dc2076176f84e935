// Numbered locks of an engine instance, the API lock with the user-callback rule, and thread tests.
#include "zevo_debug.h"
#include "zevo_os_misc.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include "zevo_globals.h"
#include "zevo_statewait.h"

namespace Zevo {

namespace {

// Counts the calls running in each instance slot and lets a release shut a slot against new ones.
// A call is admitted, takes the API lock, leaves it and then gives its count back; closing a gate
// bars other threads and waits for the counted calls to end. The three arrays share the slot index
// and are read and written under the mutex. The numbered locks further down live in the instance,
// while the gates are kept outside it, so that they can be asked before the instance is touched.
struct InstanceGates
{
    std::mutex mutex;
    std::condition_variable ended;
    int calls[ZEVO_MAX_SYSTEMS] = {};
    bool closed[ZEVO_MAX_SYSTEMS] = {};
    // Id of the thread that closed the gate, 0 once it is open again. That thread is still
    // admitted, so a release can make API calls of its own.
    uint64_t releaser[ZEVO_MAX_SYSTEMS] = {};
};

InstanceGates& instanceGates()
{
    return lastingInstance<InstanceGates>();
}

// The calls this thread holds in each slot: a release made inside one of them does not wait for itself.
thread_local int tHeldCalls[ZEVO_MAX_SYSTEMS] = {};

uint64_t currentThreadId()
{
    uint64_t id = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    return id;
}

} // namespace

// Returns the slot to hand to endInstanceCall, or -1 when the call may not go on. The pointer is
// compared with the registered instances and not dereferenced, so one that is no longer registered
// is simply not found.
int admitInstanceCall(const SystemI* system)
{
    if (!system)
        return -1;
    InstanceGates& gates = instanceGates();
    std::lock_guard<std::mutex> lock(gates.mutex);
    for (int slot = 0; slot < ZEVO_MAX_SYSTEMS; slot++) {
        if (gGlobals->system(slot) != system)
            continue;
        if (gates.closed[slot] && gates.releaser[slot] != currentThreadId())
            return -1;
        gates.calls[slot]++;
        tHeldCalls[slot]++;
        return slot;
    }
    return -1;
}

// Must run on the thread that was admitted, since tHeldCalls is counted per thread. A slot of -1
// is ignored.
void endInstanceCall(int slot)
{
    if (slot < 0 || slot >= ZEVO_MAX_SYSTEMS)
        return;
    InstanceGates& gates = instanceGates();
    {
        std::lock_guard<std::mutex> lock(gates.mutex);
        gates.calls[slot]--;
        tHeldCalls[slot]--;
    }
    gates.ended.notify_all();
}

// False means another thread is already releasing this slot. The same thread may close its gate
// again.
bool closeInstanceGate(int slot)
{
    if (slot < 0 || slot >= ZEVO_MAX_SYSTEMS)
        return true;
    InstanceGates& gates = instanceGates();
    std::unique_lock<std::mutex> lock(gates.mutex);
    const uint64_t self = currentThreadId();
    if (gates.closed[slot] && gates.releaser[slot] != self)
        return false;
    // Closed before the wait: the wait gives up the mutex, and calls admitted meanwhile could keep
    // the count from running down.
    gates.closed[slot] = true;
    gates.releaser[slot] = self;
    // The predicate runs on the closing thread, so tHeldCalls is its own share. With 3 calls
    // counted, 1 of them held here, the wait ends when the count has dropped to 1.
    gates.ended.wait(lock, [&] { return gates.calls[slot] - tHeldCalls[slot] <= 0; });
    return true;
}

void openInstanceGate(int slot, bool newInstance)
{
    if (slot < 0 || slot >= ZEVO_MAX_SYSTEMS)
        return;
    InstanceGates& gates = instanceGates();
    std::lock_guard<std::mutex> lock(gates.mutex);
    // A release that ends late leaves the gate of the slot's next instance as that instance's own release set
    // it.
    if (!newInstance && gates.releaser[slot] != currentThreadId())
        return;
    gates.closed[slot] = false;
    gates.releaser[slot] = 0;
}

ZEVO_RESULT SystemI::createLocks()
{
    for (int i = 0; i < ZEVO_CRIT_MAX; i++) {
        // Locks that exist are kept, but the loop below resets owners and counts for all of them,
        // so no counted lock may be held during this call.
        if (mCrit[i])
            continue;
        ZEVO_RESULT result = ZEVO_OS_CriticalSection_Create(&mCrit[i], false);
        if (result != ZEVO_OK) {
            mCrit[i] = nullptr;
            releaseLocks();
            return result;
        }
    }
    for (int i = 0; i < ZEVO_CRIT_MAX; i++) {
        mCritOwnerThread[i] = 0;
        // -1 marks a lock that does not count its entries; countEntry and leaveCrit then leave its
        // owner alone.
        mCritEnterCount[i] = -1;
    }
    // Only the mixer graph and connection locks track their owner (isInMixerThread reads them).
    mCritEnterCount[ZEVO_CRIT_MIXER_GRAPH] = 0;
    mCritEnterCount[ZEVO_CRIT_DSP_CONNECTION] = 0;
    return ZEVO_OK;
}

void SystemI::releaseLocks()
{
    for (int i = 0; i < ZEVO_CRIT_MAX; i++) {
        if (mCrit[i]) {
            ZEVO_OS_CriticalSection_Free(mCrit[i], false);
            mCrit[i] = nullptr;
        }
    }
}

// The entered lock's count and, at its first entry, its owner (where the lock counts its entries).
void SystemI::countEntry(int number)
{
    // Runs with the lock already held, which guards the count; the owner is atomic because
    // isInMixerThread reads it without the lock. Entering twice takes the count from 0 to 1,
    // storing the id, then to 2, leaving it.
    if (mCritEnterCount[number] != -1) {
        if (mCritEnterCount[number] == 0) {
            uint64_t id = 0;
            ZEVO_OS_Thread_GetCurrentID(&id);
            __atomic_store_n(&mCritOwnerThread[number], id, __ATOMIC_RELAXED);
        }
        mCritEnterCount[number]++;
    }
}

ZEVO_RESULT SystemI::enterCrit(int number)
{
    if (number < 0 || number >= ZEVO_CRIT_MAX || !mCrit[number]) {
        ZEVO_ASSERT_FAILED("mCrit[crit]");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Enter(mCrit[number]));
    countEntry(number);
    return ZEVO_OK;
}

bool SystemI::tryEnterCrit(int number)
{
    if (number < 0 || number >= ZEVO_CRIT_MAX || !mCrit[number]) {
        ZEVO_ASSERT_FAILED("mCrit[crit]");
        return false;
    }
    bool entered = false;
    // A lock held elsewhere and a failed attempt both give false; in neither case is there
    // anything to leave.
    if (ZEVO_OS_CriticalSection_TryEnter(mCrit[number], &entered) != ZEVO_OK || !entered)
        return false;
    countEntry(number);
    return true;
}

ZEVO_RESULT SystemI::leaveCrit(int number)
{
    if (number < 0 || number >= ZEVO_CRIT_MAX || !mCrit[number]) {
        ZEVO_ASSERT_FAILED("mCrit[crit]");
        return ZEVO_ERR_INTERNAL;
    }
    if (mCritEnterCount[number] != -1) {
        // The outermost leave clears the owner while the lock is still held. Cleared afterwards,
        // it could wipe the id of the next thread to enter.
        if (mCritEnterCount[number] == 1)
            __atomic_store_n(&mCritOwnerThread[number], (uint64_t)0, __ATOMIC_RELAXED);
        mCritEnterCount[number]--;
    }
    return ZEVO_OS_CriticalSection_Leave(mCrit[number]);
}

ZEVO_RESULT SystemI::enterMainUpdateLock()
{
    if (!mCrit[ZEVO_CRIT_MAIN_UPDATE])
        return ZEVO_OK;
    uint64_t callbackThread = __atomic_load_n(&mUserCallbackThreadId, __ATOMIC_RELAXED);
    if (callbackThread) {
        uint64_t id = 0;
        ZEVO_OS_Thread_GetCurrentID(&id);
        // Other threads just wait for the lock. The flag is read once the id matches, so by the
        // thread that set it.
        if (id == callbackThread && mUserCallbackNoBlocking) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::enterMainUpdateLock",
                     "Cannot call blocking API commands from the callback on this thread.\n");
            return ZEVO_ERR_INVALID_THREAD;
        }
    }
    ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_MAIN_UPDATE));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::leaveMainUpdateLock()
{
    if (!mCrit[ZEVO_CRIT_MAIN_UPDATE])
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(leaveCrit(ZEVO_CRIT_MAIN_UPDATE));
    return ZEVO_OK;
}

// True for whichever thread holds one of the two locks, so also between lockDSPGraph and
// unlockDSPGraph. Relaxed loads are enough: a thread's own id is stored and cleared by that thread
// itself.
bool SystemI::isInMixerThread()
{
    uint64_t id = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    return __atomic_load_n(&mCritOwnerThread[ZEVO_CRIT_DSP_CONNECTION], __ATOMIC_RELAXED) == id
        || __atomic_load_n(&mCritOwnerThread[ZEVO_CRIT_MIXER_GRAPH], __ATOMIC_RELAXED) == id;
}

// Code that needs both locks must take them in this order, or two threads could each wait for the
// other.
ZEVO_RESULT SystemI::lockDSPGraph()
{
    enterCrit(ZEVO_CRIT_DSP);
    enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::unlockDSPGraph()
{
    leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    leaveCrit(ZEVO_CRIT_DSP);
    return ZEVO_OK;
}

// On success the callback lock stays held until leaveUserCallback; on an error it is not held and
// leaveUserCallback must not follow.
ZEVO_RESULT SystemI::enterUserCallback(bool noBlocking)
{
    ZEVO_OS_CRITICALSECTION* crit = mCrit[ZEVO_CRIT_USER_CALLBACK];
    if (!crit)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Enter(crit));
    if (mUserCallbackThreadId != 0) {
        ZEVO_ASSERT_FAILED("mUserCallbackThreadId == 0");
        ZEVO_OS_CriticalSection_Leave(crit);
        return ZEVO_ERR_INTERNAL;
    }
    uint64_t id = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    mUserCallbackNoBlocking = noBlocking;
    __atomic_store_n(&mUserCallbackThreadId, id, __ATOMIC_RELAXED);
    ZEVO_RESULT result = fireInternalCallback(INTERNALCALLBACK_USER_ENTER, (void*)(uintptr_t)id,
                                              (void*)(uintptr_t)(noBlocking ? 1 : 0));
    // A refusal by the internal callback undoes the id, the flag and the lock, as if the callback
    // had not been entered.
    if (result != ZEVO_OK) {
        __atomic_store_n(&mUserCallbackThreadId, (uint64_t)0, __ATOMIC_RELAXED);
        mUserCallbackNoBlocking = false;
        ZEVO_OS_CriticalSection_Leave(crit);
        return result;
    }
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::leaveUserCallback()
{
    ZEVO_OS_CRITICALSECTION* crit = mCrit[ZEVO_CRIT_USER_CALLBACK];
    if (!crit)
        return ZEVO_OK;
    uint64_t id = mUserCallbackThreadId;
    if (id == 0) {
        ZEVO_ASSERT_FAILED("mUserCallbackThreadId != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // Cleared before the internal callback is fired, so that enterMainUpdateLock no longer refuses
    // this thread while it runs.
    __atomic_store_n(&mUserCallbackThreadId, (uint64_t)0, __ATOMIC_RELAXED);
    mUserCallbackNoBlocking = false;
    ZEVO_RESULT result = fireInternalCallback(INTERNALCALLBACK_USER_LEAVE, (void*)(uintptr_t)id, nullptr);
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    // The lock is left even when the internal callback failed; that earlier failure is the one
    // returned.
    ZEVO_RESULT leaveResult = ZEVO_OS_CriticalSection_Leave(crit);
    return result != ZEVO_OK ? result : leaveResult;
}

ZEVO_RESULT AutoUpdateLock::set(SystemI* system)
{
    if (mSystem || !system) {
        ZEVO_ASSERT_FAILED("mSystem == 0 && system != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // The lock lives in the instance: it is taken only by a call the instance's release waits for.
    const int slot = admitInstanceCall(system);
    if (slot < 0)
        return ZEVO_ERR_INVALID_HANDLE;
    ZEVO_RESULT result = system->enterMainUpdateLock();
    if (result != ZEVO_OK) {
        endInstanceCall(slot);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    // Set once both the gate and the lock are held, so leave() does nothing after a failed set().
    mSystem = system;
    mGateSlot = slot;
    return ZEVO_OK;
}

void AutoUpdateLock::leave()
{
    if (!mSystem)
        return;
    SystemI* system = mSystem;
    // Cleared first, which makes a second leave() harmless.
    mSystem = nullptr;
    const int slot = mGateSlot;
    mGateSlot = -1;
    ZEVO_RESULT result = system->leaveMainUpdateLock();
    // Comes after the lock is left: once the count drops, a waiting release may go on and free the
    // instance together with its lock.
    endInstanceCall(slot);
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        ZEVO_ASSERT_FAILED("result == ZEVO_OK");
    }
}

ZEVO_RESULT AutoApiLock::set(SystemI* system)
{
    // Success here does not mean a lock is held: mSystem stays null, and leave() then has nothing
    // to undo.
    if (!system || (system->mFlags & ZEVO_INIT_THREAD_UNSAFE))
        return ZEVO_OK;
    if (mSystem) {
        ZEVO_ASSERT_FAILED("mSystem == 0 && system != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // Before init and after close the sound lock does not exist; the call runs unlocked.
    if (!system->mCrit[ZEVO_CRIT_SOUND])
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(system->enterCrit(ZEVO_CRIT_SOUND));
    mSystem = system;
    return ZEVO_OK;
}

void AutoApiLock::leave()
{
    if (!mSystem)
        return;
    SystemI* system = mSystem;
    mSystem = nullptr;
    if (system->leaveCrit(ZEVO_CRIT_SOUND) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("result == ZEVO_OK");
}

} // namespace Zevo
