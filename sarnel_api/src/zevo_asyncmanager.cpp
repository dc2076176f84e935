/*
 * Moves commands from the threads that issue them to the runtime update that carries them out. A
 * caller gets room from allocateCommand and hands the record to enqueueCommand, which runs it on
 * the spot, keeps it for later or leaves it in the buffer. update() then commits the buffered
 * records, and a cycle of asyncUpdate() reads them back in executeCommands and passes each to
 * executeCommand. The buffer is shared under the command-queue lock, while the state the mixer
 * hook touches is atomic. Which route a record takes depends on the calling thread and on the
 * async and callback depths. init() comes first, and release() must run before destruction.
 */
#include "zevo_asyncmanager.h"

#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommandplayback.h"
#include "zevo_asynccommandprinter.h"
#include "zevo_autocleanup.h"

#include "zevo_debug.h"
#include "zevo_errors.h"
#include "zevo_memory.h"
#include "zevo_objectlookup.h"
#include "zevo_os_misc.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_event.h"
#include "zevo_systemi.h"
#include "zevo_weakhandle_system.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

/// The thread running each manager's update cycle right now, 0 when none.
uint64_t sUpdateThreads[WeakHandleSystem::MAX_MANAGERS];

uint64_t currentThread()
{
    uint64_t id = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    return id;
}

uint32_t nowMs()
{
    unsigned int ms = 0;
    ZEVO_OS_Time_GetMs(&ms);
    return ms;
}

// wakeIfStale() signals the update thread itself once this many milliseconds have passed without a
// tick from the mixer, so commands still get carried out while the mixer is not calling in.
const uint32_t kStaleMs = 50;

} // namespace

// release() clears mManager, so a manager still set here means the owner skipped that call. The
// teardown runs anyway; after an earlier complete release() it finds nothing left to free.
AsyncManager::~AsyncManager()
{
    if (mManager)
        ZEVO_ASSERT_FAILED("mManager == 0");
    release();
}

// Truncates to whole blocks, then adds one if that falls short of the period. With 512 samples at
// 48000 Hz a block lasts about 10.67 ms: 20 ms is 1.875 blocks, truncated to 1, raised to 2,
// giving about 21.33 ms. Both block and rate must be above zero, which init() checks before
// calling.
float AsyncManager::roundPeriod(unsigned int block, int rate, float periodSeconds)
{
    const float blockSeconds = (float)block / (float)rate;
    int blocks = (int)(periodSeconds / blockSeconds);
    if ((float)blocks * blockSeconds < periodSeconds)
        blocks++;
    if (blocks < 1)
        blocks = 1;
    return (float)blocks * blockSeconds;
}

// Adding 0.5 before truncation rounds to nearest, so this can differ from roundPeriod(). With 512
// samples at 48000 Hz, 25 ms is about 2.34 blocks: this gives 2, while roundPeriod() goes up to 3.
// A period under half a block would give 0 and is raised to 1.
int AsyncManager::periodBlocks(unsigned int block, int rate, float periodSeconds)
{
    const int blocks = (int)(periodSeconds / ((float)block / (float)rate) + 0.5f);
    return blocks < 1 ? 1 : blocks;
}

// A failure part way leaves the members built so far in place, and release() copes with that
// because it tests each one before undoing it. The locks are made before the thread and the hook,
// since both can run as soon as they exist.
ZEVO_RESULT AsyncManager::init(Manager* manager, System* system, bool asynchronous, float periodSeconds)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "AsyncManager::init", "manager %p isAsync %d updatePeriod %.02f\n",
             (void*)manager, asynchronous ? 1 : 0, (double)periodSeconds);
    if (!ZEVO_ASSERT(manager && system))
        return ZEVO_ERR_INVALID_PARAM;
    mManager = manager;
    mSystem = (SystemI*)system;
    mAsynchronous = asynchronous;
    mManagerIndex = manager->mManagerIndex;
    // Starts the clock at now; left at zero, the first update() would most likely see a tick older
    // than kStaleMs and signal at once.
    mLastTickTime = nowMs();
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mCommandQueueLock, false));
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mUpdateLock, false));
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mCallbackLock, false));
    unsigned int block = 0;
    int rate = 0;
    ZEVO_CHECK_RESULT(system->getDSPBufferSize(&block, nullptr));
    ZEVO_CHECK_RESULT(system->getSoftwareFormat(&rate, nullptr, nullptr));
    if (!(block > 0)) {
        ZEVO_ASSERT_FAILED("sysi->mDSPBlockSize > 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (!(rate > 0)) {
        ZEVO_ASSERT_FAILED("sysi->mDSPSampleRate > 0");
        return ZEVO_ERR_INTERNAL;
    }
    mRoundedPeriod = roundPeriod(block, rate, periodSeconds);
    mPeriodBlocks = periodBlocks(block, rate, periodSeconds);
    // The period in real time after rounding to whole blocks, for example 2 * 512 / 48000, about
    // 0.0213 s. asyncUpdate() measures its processor share against this and not against the
    // requested period.
    mPeriodSeconds = (float)mPeriodBlocks * (float)block / (float)rate;
    if (asynchronous) {
        ZEVO_CHECK_RESULT(ZEVO_OS_Semaphore_Create(&mWake));
        // The game's event callbacks run on this stack.
        ZEVO_CHECK_RESULT(mThread.initThread("Zevo Sarnel update thread", threadLoop, this, 0, 0, 512 * 1024, false,
                                             0, mSystem, false));
        mThreadStarted = true;
    }
    // The mixer reads the hook without a lock: the data goes first, and everything above is published with it.
    __atomic_store_n(&mSystem->mInternalCallbackData, (void*)this, __ATOMIC_RELEASE);
    __atomic_store_n(&mSystem->mInternalCallback, &AsyncManager::mixerCallback, __ATOMIC_RELEASE);
    const unsigned int size = manager->getAdvancedSettings().commandqueuesize;
    if (!(size > 0)) {
        ZEVO_ASSERT_FAILED("manager->getAdvancedSettings()->commandqueuesize > 0");
        return ZEVO_ERR_INTERNAL;
    }
    // The update thread may already be running here, but threadLoop() does not touch the buffer
    // until the manager is marked initialized. The memory is raw, so the object is constructed in
    // place, and release() must destroy it by hand before freeing it.
    mBuffer = (AsyncCommandBuffer*)ZEVO_Memory_Calloc(sizeof(AsyncCommandBuffer));
    if (!mBuffer) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    new (mBuffer) AsyncCommandBuffer();
    ZEVO_CHECK_RESULT(mBuffer->init((int)size));
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "AsyncManager::init", "done\n");
    return ZEVO_OK;
}

ZEVO_RESULT AsyncManager::release()
{
    // Set before anything is taken down: the mixer hook stops counting blocks and the update
    // thread leaves its loop at its next check of this flag.
    __atomic_store_n(&mExit, (uint8_t)1, __ATOMIC_RELEASE);
    // The mixer stops calling in before the semaphore it signals goes.
    if (mSystem && __atomic_load_n(&mSystem->mInternalCallbackData, __ATOMIC_ACQUIRE) == this) {
        // The reverse of the order in init(): the function is withdrawn before its data, so the
        // hook is never left installed with null data.
        __atomic_store_n(&mSystem->mInternalCallback, (SystemInternalCallback) nullptr, __ATOMIC_RELEASE);
        __atomic_store_n(&mSystem->mInternalCallbackData, (void*)nullptr, __ATOMIC_RELEASE);
        // The mixer calls the hook under its mixer lock: once that is free, no call is still running.
        if (mSystem->enterCrit(ZEVO_CRIT_MIXER) == ZEVO_OK)
            mSystem->leaveCrit(ZEVO_CRIT_MIXER);
    }
    if (mThreadStarted) {
        // The thread may be asleep on the semaphore, where it cannot see mExit. This signal wakes
        // it, and it tests the flag before starting another cycle. The semaphore and the locks are
        // freed only after the thread has been closed, because a running cycle uses them.
        ZEVO_OS_Semaphore_Signal(mWake);
        ZEVO_CHECK_RESULT(mThread.closeThread());
        mThreadStarted = false;
    }
    if (mWake != ZEVO_OS_SEMAPHORE_NONE) {
        ZEVO_OS_Semaphore_Free(mWake);
        mWake = ZEVO_OS_SEMAPHORE_NONE;
    }
    mSystem = nullptr;
    // Replays the game did not release go with the command system.
    while (mReplays.count() > 0) {
        AsyncCommandPlayback* replay = mReplays.last();
        mReplays.erase(mReplays.count() - 1);
        poolDelete(replay, ZEVO_SRC, __LINE__);
    }
    for (ZEVO_OS_CRITICALSECTION** lock : { &mCommandQueueLock, &mUpdateLock, &mCallbackLock }) {
        if (*lock)
            ZEVO_OS_CriticalSection_Free(*lock, false);
        *lock = nullptr;
    }
    mManager = nullptr;
    if (mBuffer) {
        mBuffer->~AsyncCommandBuffer();
        ZEVO_Memory_Free(mBuffer);
        mBuffer = nullptr;
    }
    mCallbacks.clear();
    mDeferred.clear();
    return ZEVO_OK;
}

// mUserCallbackThread is set by mixerCallback() for as long as a callback that forbids blocking is
// running. Waiting for the lock on that thread is refused, while other threads may still take it.
ZEVO_RESULT AsyncManager::enterCommandQueueLock()
{
    if (!ZEVO_ASSERT(mCommandQueueLock))
        return ZEVO_ERR_INTERNAL;
    const uint64_t forbidden = __atomic_load_n(&mUserCallbackThread, __ATOMIC_ACQUIRE);
    if (forbidden != 0 && forbidden == currentThread()) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AsyncManager::enterCommandQueueLock",
                 "Cannot call blocking Sarnel commands from the callback on this thread.\n");
        return ZEVO_ERR_INVALID_THREAD;
    }
    return ZEVO_OS_CriticalSection_Enter(mCommandQueueLock);
}

ZEVO_RESULT AsyncManager::leaveCommandQueueLock()
{
    if (!isLockedByCaller())
        return ZEVO_ERR_INVALID_THREAD;
    return ZEVO_OS_CriticalSection_Leave(mCommandQueueLock);
}

bool AsyncManager::isLockedByCaller() const
{
    bool owner = false;
    return mCommandQueueLock && ZEVO_OS_CriticalSection_IsOwner(mCommandQueueLock, &owner) == ZEVO_OK && owner;
}

// sUpdateThreads holds a thread only while asyncUpdate() runs, so between cycles this is false
// even on the dedicated thread. In synchronous mode it is the game thread that is recorded, and
// this is true there during the cycle. The index is -1 until init(), hence the range test.
bool AsyncManager::isInAsyncThread() const
{
    return mManagerIndex >= 0 && __atomic_load_n(&sUpdateThreads[mManagerIndex], __ATOMIC_ACQUIRE) == currentThread();
}

// Synchronous mode has a single side, so the answer is true even inside a cycle. In asynchronous
// mode any thread other than the one running the cycle counts as a game thread.
bool AsyncManager::isInGameThread() const { return !mAsynchronous || !isInAsyncThread(); }

bool AsyncManager::isInsideUpdate() const
{
    return isInAsyncThread() || __atomic_load_n(&mUpdatingThread, __ATOMIC_ACQUIRE) == currentThread();
}

ZEVO_RESULT AsyncManager::refuseBlockingCall(const char* function)
{
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function,
             "Cannot call blocking Sarnel commands from the callback on this thread.\n");
    return ZEVO_ERR_INVALID_THREAD;
}

// Two conditions must hold: some async scope or low-level callback is open, and the caller is the
// thread running the cycle. The first alone is not enough, because a game thread can call in while
// the update thread is inside a scope; its command must still go through the buffer.
bool AsyncManager::shouldExecuteCommandImmediately() const
{
    if (__atomic_load_n(&mAsyncDepth, __ATOMIC_ACQUIRE) == 0
        && __atomic_load_n(&mInUserCallbackLowLevel, __ATOMIC_ACQUIRE) == 0)
        return false;
    return isInAsyncThread();
}

bool AsyncManager::isInAnyAsyncThread()
{
    const uint64_t self = currentThread();
    for (uint64_t& id : sUpdateThreads)
        if (__atomic_load_n(&id, __ATOMIC_ACQUIRE) == self)
            return true;
    return false;
}

// Scopes are counted, so they may nest, and each needs its matching leaveAsyncScope(). While the
// count is above zero, commands issued on the update thread run at once.
void AsyncManager::enterAsyncScope()
{
    if (!isInAsyncThread())
        ZEVO_ASSERT_FAILED("isInAsyncThread()");
    __atomic_add_fetch(&mAsyncDepth, 1, __ATOMIC_ACQ_REL);
}

void AsyncManager::leaveAsyncScope()
{
    if (!isInAsyncThread())
        ZEVO_ASSERT_FAILED("isInAsyncThread()");
    __atomic_sub_fetch(&mAsyncDepth, 1, __ATOMIC_ACQ_REL);
}

void AsyncManager::setRecordedThread(bool on)
{
    __atomic_store_n(&sUpdateThreads[mManagerIndex], on ? currentThread() : 0, __ATOMIC_RELEASE);
}

// Must be followed by enqueueCommand() before the next allocation, since immediate commands all
// share mCommandStorage. Otherwise the space comes from the buffer, which is grown and tried again
// for as long as it reports being full.
ZEVO_RESULT AsyncManager::allocateCommand(void** command, int size)
{
    if (!(size <= COMMAND_STORAGE_SIZE))
        ZEVO_ASSERT_FAILED("dataSize <= COMMAND_STORAGE_SIZE");
    if (shouldExecuteCommandImmediately()) {
        *command = mCommandStorage;
        return ZEVO_OK;
    }
    // Rounded up to a multiple of 16 so that the next record starts aligned: 40 bytes reserve 48.
    // enqueueCommand() applies the same rounding to commandSize, and the two must agree.
    const int reserved = (size + 15) & ~15;
    void* filler = nullptr;
    int fillerSize = 0;
    for (;;) {
        ZEVO_RESULT result = mBuffer->beginWrite(reserved, command, &filler, &fillerSize);
        if (result == ZEVO_OK)
            break;
        if (result != ZEVO_ERR_TRUNCATED)
            return result;
        ZEVO_CHECK_RESULT(gameWriteFull());
    }
    if (fillerSize > 0) {
        if (!(fillerSize >= (int)sizeof(AsyncCommand)))
            ZEVO_ASSERT_FAILED("wrapSize >= (int)sizeof(AsyncCommand)");
        // The record did not fit in the stretch at the end, so that stretch is filled with a wrap
        // command of exactly its size. The reader steps by commandSize and would otherwise land on
        // bytes that are no command.
        new (filler) AsyncCommandWrap(fillerSize);
    }
    return ZEVO_OK;
}

ZEVO_RESULT AsyncManager::gameWriteFull()
{
    if (!isInGameThread())
        ZEVO_ASSERT_FAILED("isInGameThread()");
    unsigned int start = 0;
    ZEVO_OS_Time_GetUs(&start);
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "AsyncCommandBuffer::gameWriteFull",
             "WARNING.  Growing the async sarnel command buffer: it is full.\n");
    // Grown under the command-queue lock alone: the update carrying out its batch meanwhile keeps it.
    ZEVO_RESULT result = mBuffer->grow();
    unsigned int end = 0;
    ZEVO_OS_Time_GetUs(&end);
    mManager->mBufferUsage.stallCount++;
    // The clock counts microseconds and the total is kept in seconds: a growth of 2500 us adds
    // 0.0025. The unsigned subtraction stays right when the counter wraps between the two
    // readings.
    mManager->mBufferUsage.stallTime += (float)(end - start) * 1e-6f;
    return result;
}

// Applies the command's shadow part on the calling thread, without waiting for a cycle. The main
// part runs separately, in executeCommand().
ZEVO_RESULT AsyncManager::submitCommand(AsyncCommand* command)
{
    if (!(shouldExecuteCommandImmediately() || isInGameThread()))
        ZEVO_ASSERT_FAILED("shouldExecuteCommandImmediately() || isInGameThread()");
    return command->executeShadow(mManager);
}

// Three outcomes, tested in this order: deferred, when a callback asks for something that can end
// instruments; run now, when already inside the cycle; otherwise closed off in the buffer, where
// it waits for update() to commit it.
ZEVO_RESULT AsyncManager::enqueueCommand(AsyncCommand* command)
{
    if (isDeferring() && command->canEndInstruments()) {
        // Kept as a copy of its record (commands are plain records, moved by their bytes as the buffer does
        // when it grows) and carried out with the callbacks' other requests.
        if (command->commandSize < (int)sizeof(AsyncCommand) || command->commandSize > COMMAND_STORAGE_SIZE) {
            ZEVO_ASSERT_FAILED("command->commandSize <= COMMAND_STORAGE_SIZE");
            return ZEVO_ERR_INTERNAL;
        }
        CommandCopy copy;
        memcpy(copy.words, (const void*)command, (size_t)command->commandSize);
        DeferredRequest request;
        // For this kind the handle is the index the copy is about to get. The copy is added first,
        // so if that fails no request is left pointing at a missing entry.
        request.handle = (uint32_t)mDeferredCommands.count();
        request.kind = DeferredRequest::Command;
        request.mode = 0;
        ZEVO_CHECK_RESULT(mDeferredCommands.add(copy));
        return ZEVO_TRACE(mDeferred.add(request));
    }
    if (shouldExecuteCommandImmediately())
        return executeCommand(command);
    if (command == (AsyncCommand*)mCommandStorage)
        ZEVO_ASSERT_FAILED("command != (AsyncCommand*)mCommandStorage");
    if (!isInGameThread())
        ZEVO_ASSERT_FAILED("isInGameThread()");
    // executeCommands() advances by this value, so it has to match the rounded size reserved in
    // allocateCommand().
    command->commandSize = (command->commandSize + 15) & ~15;
    mBuffer->endWrite(command->commandSize);
    return ZEVO_OK;
}

ZEVO_RESULT AsyncManager::enqueueOrDefer(AsyncCommand* command, DeferredRequest::Kind kind, uint32_t handle, int mode)
{
    // Only the thread running the update reads the callback depth.
    if (!isDeferring())
        return enqueueCommand(command);
    // Only the kind, handle and mode are kept, and runDeferredRequests() builds a fresh command
    // from them, so the caller's record may be reused right away. The mode has to fit in eight
    // bits.
    DeferredRequest request;
    request.handle = handle;
    request.kind = kind;
    request.mode = (int8_t)mode;
    return ZEVO_TRACE(mDeferred.add(request));
}

namespace {

/// Rounds of requests made by the callbacks of requests carried out, per call; what is left waits for the
/// next call.
const int kDeferredRounds = 8;

} // namespace

void AsyncManager::runDeferredRequests()
{
    if (mCallbackDepth > 0)
        ZEVO_ASSERT_FAILED("mCallbackDepth == 0");
    for (int round = 0; round < kDeferredRounds && mDeferred.count() > 0; round++) {
        const int count = mDeferred.count();
        int kept = 0;
        for (int i = 0; i < count; i++) {
            // Carrying one out may add more behind the end, so the entry is copied first.
            const DeferredRequest request = mDeferred[i];
            if (request.kind == DeferredRequest::InstanceRelease) {
                AsyncCommandLock lock;
                ShadowEventInstance* shadow = nullptr;
                if (lock.acquire(mManager) != ZEVO_OK
                    || ShadowEventInstance::resolve(request.handle, &shadow) != ZEVO_OK)
                    continue; // gone with its bank, or with everything
                // The start issued before the release (from the callback of the instance's creation) plays first.
                if (shadow->mPlaybackStateShadowQueued > 0) {
                    mDeferred[kept++] = request;
                    continue;
                }
                // The lock was needed only to read the shadow state; the release is carried out
                // without it, so game threads can go on recording meanwhile.
                lock.release();
                AsyncCommand_eventInstance_release command(request.handle);
                executeCommand(&command);
            } else if (request.kind == DeferredRequest::InstanceStop) {
                AsyncCommand_eventInstance_stop command(request.handle, request.mode);
                executeCommand(&command);
            } else if (request.kind == DeferredRequest::InstanceStart) {
                AsyncCommand_eventInstance_start command(request.handle);
                executeCommand(&command);
            } else if (request.kind == DeferredRequest::Command) {
                executeCommand((AsyncCommand*)(void*)mDeferredCommands[(int)request.handle].words);
            } else if (request.kind == DeferredRequest::BankUnload) {
                if (WeakHandleSystem::lookup(request.handle, nullptr) != ZEVO_OK)
                    continue; // unloaded meanwhile with everything
                AsyncCommand_bank_unload command(request.handle);
                executeCommand(&command);
            } else {
                AsyncCommand_system_unloadAll command;
                executeCommand(&command);
            }
        }
        // Requests added during the round sit behind the old entries and are moved down next to
        // the ones that were kept. With 3 entries, 1 kept and 2 added, entries 3 and 4 move to 1
        // and 2 and the list shrinks to 3. Waiting releases therefore stay ahead of newer
        // requests.
        const int added = mDeferred.count() - count;
        for (int j = 0; j < added; j++)
            mDeferred[kept + j] = mDeferred[count + j];
        mDeferred.resize(kept + added);
        if (kept == count && added == 0)
            break; // every one waits for a later update
    }
    // The copies go once no request left names one (those left are releases waiting, or later rounds).
    bool commandsLeft = false;
    for (int i = 0; i < mDeferred.count(); i++)
        commandsLeft = commandsLeft || mDeferred[i].kind == DeferredRequest::Command;
    if (!commandsLeft)
        mDeferredCommands.resize(0);
}

ZEVO_RESULT AsyncManager::enqueueIfCapturing(AsyncCommand* command)
{
    return hasPrinters() ? enqueueCommand(command) : ZEVO_OK;
}

// Capture comes before execution, so commands that this one triggers are written after it. A
// command that fails is reported through the error callback and still yields OK here, so one bad
// command does not stop the batch; only a null command returns an error.
ZEVO_RESULT AsyncManager::executeCommand(AsyncCommand* command)
{
    if (!command) {
        ZEVO_ASSERT_FAILED("command");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // A writer that fails leaves the command executed but unprinted; the failure is reported.
    if (mPrinters.count() > 0 && command->isCaptured()) {
        ZEVO_RESULT printed = printCommand(command);
        if (printed != ZEVO_OK)
            traceResult(printed, ZEVO_SRC, __LINE__);
    }
    // A command may change what a parked instance's update reads: they all update again first (the deferred
    // ones too, unless the command leaves them alone).
    PlaybackSystem* playback = mManager ? mManager->playbackSystem() : nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    if (playback)
        result = command->leavesDeferredInstances() ? playback->wakeParkedOnly() : playback->wakeParked();
    if (result == ZEVO_OK)
        result = command->executeMain(mManager);
    if (result != ZEVO_OK)
        reportCommandError(command, result);
    return ZEVO_OK;
}

void AsyncManager::reportCommandError(AsyncCommand* command, ZEVO_RESULT result)
{
    traceResult(result, ZEVO_SRC, __LINE__);
    // Formatting the arguments is wasted work unless the error callback wants errors, so this is
    // asked first.
    if (!errorCallbackWantsErrors())
        return;
    char arguments[256];
    arguments[0] = 0;
    command->printArguments(arguments, sizeof(arguments));
    const int type = command->objectType();
    uint32_t handle = 0;
    if (type == AsyncObject_System)
        handle = WeakHandleSystem::systemHandleOf(mManagerIndex);
    else if (uint32_t* input = command->inputHandle())
        handle = *input;
    // Type 0 stays 0 and any other type is moved up by 10, so type 3 is passed on as 13. The
    // handle stays 0 for a command without an input handle.
    invokeErrorCallback(result, (ZEVO_ERROR_OBJECT_TYPE)(type == 0 ? 0 : 10 + type), (void*)(uintptr_t)handle,
                        command->name(), arguments);
}

ZEVO_RESULT AsyncManager::executeCommands()
{
    AsyncCommandBuffer::ReadInfo read;
    int bytes = 0;
    bool any = false;
    {
        AsyncCommandLock lock;
        ZEVO_RESULT locked = lock.acquire(mManager);
        if (locked != ZEVO_OK)
            return locked;
        // The lock covers only the start of the read and the usage figures. The batch itself runs
        // unlocked, so game threads can keep recording while it is carried out.
        any = mBuffer->beginRead(&read, &bytes);
        Manager::BufferUsage& usage = mManager->mBufferUsage;
        usage.capacity = mBuffer->capacity();
        // A smoothed figure weighted towards the newest batch: 1000 bytes after a previous value
        // of 500 gives 950. The peak below uses the raw size.
        usage.currentUsage = (int)(0.9f * (float)bytes + 0.1f * (float)usage.currentUsage);
        if (bytes > usage.peakUsage)
            usage.peakUsage = bytes;
    }
    for (int i = 0; i < mPrinters.count(); i++) {
        ZEVO_RESULT framed = mPrinters[i]->beginFrame(any);
        if (framed != ZEVO_OK)
            traceResult(framed, ZEVO_SRC, __LINE__);
    }
    if (any) {
        bool more = true;
        while (more) {
            AsyncCommand* command = (AsyncCommand*)read.mStartPtr;
            // Read before execution because the record is destroyed before the reader steps past
            // it.
            const int size = command->commandSize;
            executeCommand(command);
            command->~AsyncCommand();
            more = read.advance(size);
        }
        // What the batch's callbacks asked for, now that no command is being carried out.
        runDeferredRequests();
        AsyncCommandLock lock;
        ZEVO_RESULT locked = lock.acquire(mManager);
        if (locked != ZEVO_OK)
            return locked;
        // Gives the batch's space back only after the last command and the deferred requests are
        // done; earlier, new records could overwrite commands still being read.
        mBuffer->endRead();
    }
    // A game thread adds and removes replays under the lock, so their list is read under it too.
    AsyncCommandLock replayLock;
    ZEVO_RESULT stepped = replayLock.acquire(mManager);
    const bool replaying = stepped == ZEVO_OK && mReplays.count() > 0;
    if (replaying) {
        // Replayed calls run here at once, as calls made on the update thread do. A failing replay stops
        // the stepping of the others for this update.
        enterAsyncScope();
        for (int i = 0; stepped == ZEVO_OK && i < mReplays.count(); i++)
            stepped = mReplays[i]->update();
        leaveAsyncScope();
    }
    // Released before the deferred requests run, which take the lock themselves and carry out
    // their commands without it.
    replayLock.release();
    if (replaying)
        runDeferredRequests();
    // A replay failure takes precedence; otherwise the first writer that fails to end its frame
    // sets the result. Every writer still gets its endFrame(), to match the beginFrame() above.
    ZEVO_RESULT ended = stepped;
    for (int i = 0; i < mPrinters.count(); i++) {
        ZEVO_RESULT result = mPrinters[i]->endFrame();
        if (result != ZEVO_OK && ended == ZEVO_OK)
            ended = result;
    }
    return ZEVO_TRACE(ended);
}

// A failing step skips the ones after it, but deferred requests, the closing callback and the
// frame count still happen. The thread is recorded first and cleared last, since everything
// between relies on isInAsyncThread().
ZEVO_RESULT AsyncManager::asyncUpdate()
{
    setRecordedThread(true);
    unsigned int start = 0;
    ZEVO_OS_Time_GetUs(&start);
    enterAsyncScope();
    ZEVO_RESULT result = mManager->invokeCallback(1, nullptr);
    leaveAsyncScope();
    if (result == ZEVO_OK)
        result = mManager->preUpdate();
    if (result == ZEVO_OK)
        result = executeCommands();
    if (result == ZEVO_OK)
        result = mManager->update(nullptr, true);
    // What the callbacks of the playback update asked for (and any left from the batch).
    runDeferredRequests();
    enterAsyncScope();
    ZEVO_RESULT after = mManager->invokeCallback(2, nullptr);
    leaveAsyncScope();
    if (result == ZEVO_OK)
        result = after;
    // Counted for failed cycles too; flushCommands() waits on this number and would otherwise
    // never return.
    __atomic_add_fetch(&mFrameCount, 1, __ATOMIC_ACQ_REL);
    unsigned int end = 0;
    ZEVO_OS_Time_GetUs(&end);
    if (mPeriodSeconds > 0.0f) {
        // A cycle of 1000 us in a period of 0.02 s is 5 percent. The stored value moves a
        // twentieth of the way to each new sample, so from 0 it becomes 0.25.
        const float percent = (float)(end - start) * 1e-6f / mPeriodSeconds * 100.0f;
        mCpuUsage = mCpuUsage * 0.95f + percent * 0.05f;
    }
    setRecordedThread(false);
    return result;
}

void AsyncManager::signal()
{
    // Counts as a tick, so a game that updates often sends at most about one such signal per
    // kStaleMs while the mixer is silent.
    __atomic_store_n(&mLastTickTime, nowMs(), __ATOMIC_RELEASE);
    ZEVO_OS_Semaphore_Signal(mWake);
}

void AsyncManager::wakeIfStale()
{
    // Unsigned subtraction keeps the age right across a wrap of the clock: a last tick of
    // 0xFFFFFFF0 and a time of 0x30 give 64 ms, which is stale.
    if (nowMs() - __atomic_load_n(&mLastTickTime, __ATOMIC_ACQUIRE) > kStaleMs)
        signal();
}

void AsyncManager::wakeIfWaiting()
{
    // Taken as the mixer takes it, so that the thread is signalled once per wait; the mixer's count of blocks
    // runs on and signals the thread's next wait as ever.
    uint8_t waiting = 1;
    if (__atomic_compare_exchange_n(&mWaiting, &waiting, (uint8_t)0, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        signal();
}

void AsyncManager::threadLoop(void* self)
{
    AsyncManager* async = (AsyncManager*)self;
    WeakHandleSystem::adoptRuntimeThread(async->mManager->mManagerIndex);
    // init() starts this thread before the command buffer exists, so no cycle may run until the
    // manager is marked initialized. mExit is polled as well, so that a failed initialization can
    // still close the thread.
    while (!__atomic_load_n(&async->mExit, __ATOMIC_ACQUIRE)
           && !__atomic_load_n(&async->mManager->mIsInitialized, __ATOMIC_ACQUIRE))
        ZEVO_OS_Time_Sleep(5);
    while (!__atomic_load_n(&async->mExit, __ATOMIC_ACQUIRE)) {
        // Raised before the wait so that either the mixer or wakeIfWaiting() can claim it. Whoever
        // swaps it back to 0 sends the signal, and the other does nothing.
        __atomic_store_n(&async->mWaiting, (uint8_t)1, __ATOMIC_RELEASE);
        ZEVO_OS_Semaphore_Wait(async->mWake);
        if (__atomic_load_n(&async->mExit, __ATOMIC_ACQUIRE))
            break;
        const ZEVO_RESULT result = async->asyncUpdate();
        // Kept for the game thread, which gets it from update() or flushCommands(). A failed cycle
        // does not end the loop.
        __atomic_store_n(&async->mLastUpdateResult, (int32_t)result, __ATOMIC_RELEASE);
        if (result != ZEVO_OK) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AsyncManager::asyncThreadLoop",
                     "System::update returned error %d.\n", (int)result);
            invokeErrorCallback(result, ZEVO_ERROR_OBJECT_SARNEL_SYSTEM, nullptr, "System::Update", "");
        }
    }
}

ZEVO_RESULT AsyncManager::mixerCallback(SystemI*, unsigned int type, void* a, void* b, void* userData)
{
    AsyncManager* async = (AsyncManager*)userData;
    if (!async) {
        ZEVO_ASSERT_FAILED("mgr");
        return ZEVO_ERR_INTERNAL;
    }
    switch (type) {
    case 0x100001u:
        if (!async->mAsynchronous || __atomic_load_n(&async->mExit, __ATOMIC_ACQUIRE))
            return ZEVO_OK;
        __atomic_store_n(&async->mLastTickTime, nowMs(), __ATOMIC_RELEASE);
        // The count may run past the period while a cycle is still busy. With a period of 2, a
        // thread still working at blocks 2 and 3 is signalled at block 4 if it waits by then, and
        // the count restarts from 0. Late cycles are thus merged and do not pile up as extra
        // signals.
        if (__atomic_add_fetch(&async->mBlockCount, 1, __ATOMIC_ACQ_REL) >= async->mPeriodBlocks) {
            uint8_t waiting = 1;
            if (__atomic_compare_exchange_n(&async->mWaiting, &waiting, (uint8_t)0, false, __ATOMIC_ACQ_REL,
                                            __ATOMIC_ACQUIRE)) {
                __atomic_store_n(&async->mBlockCount, 0, __ATOMIC_RELEASE);
                ZEVO_OS_Semaphore_Signal(async->mWake);
            }
        }
        return ZEVO_OK;
    case 0x100002u:
        // This case and 0x100004 form a pair that must not nest: the counter may only go from 0 to
        // 1 and back. Between them, commands issued on the thread running the cycle execute at
        // once.
        if (__atomic_load_n(&async->mInUserCallbackLowLevel, __ATOMIC_ACQUIRE) != 0) {
            ZEVO_ASSERT_FAILED("mInUserCallbackLowLevel == 0");
            return ZEVO_ERR_INTERNAL;
        }
        __atomic_store_n(&async->mInUserCallbackLowLevel, 1, __ATOMIC_RELEASE);
        // Only when b is set does the thread given in a become barred from the command-queue lock;
        // the closing case lifts the bar whether or not it was set.
        if (b)
            __atomic_store_n(&async->mUserCallbackThread, (uint64_t)(uintptr_t)a, __ATOMIC_RELEASE);
        return ZEVO_OK;
    case 0x100004u:
        if (__atomic_load_n(&async->mInUserCallbackLowLevel, __ATOMIC_ACQUIRE) != 1) {
            ZEVO_ASSERT_FAILED("mInUserCallbackLowLevel == 1");
            return ZEVO_ERR_INTERNAL;
        }
        __atomic_store_n(&async->mInUserCallbackLowLevel, 0, __ATOMIC_RELEASE);
        __atomic_store_n(&async->mUserCallbackThread, (uint64_t)0, __ATOMIC_RELEASE);
        return ZEVO_OK;
    default:
        return ZEVO_OK;
    }
}

// mUpdateLock lets one game thread at a time through. In asynchronous mode the cycle runs
// elsewhere, so the value returned is that of the last finished cycle, and an error can show up a
// call or more after its cause. In synchronous mode the cycle's own result is returned.
ZEVO_RESULT AsyncManager::update()
{
    if (!isInGameThread())
        ZEVO_ASSERT_FAILED("isInGameThread()");
    ZEVO_OS_CriticalSection_Enter(mUpdateLock);
    __atomic_store_n(&mUpdatingThread, currentThread(), __ATOMIC_RELEASE);
    ZEVO_RESULT result = ZEVO_OK;
    {
        AsyncCommandLock lock;
        result = lock.acquire(mManager);
        if (result == ZEVO_OK)
            mBuffer->commitWrites();
    }
    if (result == ZEVO_OK) {
        if (mAsynchronous)
            wakeIfStale();
        else
            result = asyncUpdate();
    }
    // Comes after the cycle, so in synchronous mode callbacks queued by that cycle are delivered
    // within the same call.
    if (result == ZEVO_OK && (mManager->mSarnelFlags & ZEVO_SARNEL_INIT_QUEUED_CALLBACKS))
        result = dispatchCallbacks();
    if (result == ZEVO_OK)
        result = (ZEVO_RESULT)__atomic_load_n(&mLastUpdateResult, __ATOMIC_ACQUIRE);
    __atomic_store_n(&mUpdatingThread, (uint64_t)0, __ATOMIC_RELEASE);
    ZEVO_OS_CriticalSection_Leave(mUpdateLock);
    return result;
}

// Must not be called from inside an update: on the update thread the frame count could not advance
// while this waits for it.
ZEVO_RESULT AsyncManager::flushCommands()
{
    if (!isInGameThread())
        ZEVO_ASSERT_FAILED("isInGameThread()");
    ZEVO_CHECK_RESULT(update());
    if (mAsynchronous) {
        // The game waits on the update thread: it runs at once, not at the mixer's next period (twice: a frame
        // already under way may have begun before the commands were published).
        const int start = frameCount();
        // From a count of 10 the wait ends at 12: a cycle already under way may finish as 11
        // without the new commands, and the one after it starts with them committed.
        while (frameCount() - start < 2) {
            wakeIfWaiting();
            ZEVO_OS_Time_Sleep(1);
        }
    }
    while (mManager->isBankLoaderBusy()) {
        ZEVO_OS_Time_Sleep(1);
        ZEVO_CHECK_RESULT(update());
    }
    return (ZEVO_RESULT)__atomic_load_n(&mLastUpdateResult, __ATOMIC_ACQUIRE);
}

ZEVO_RESULT AsyncManager::queueCallback(const DeferredCallback& entry)
{
    ZEVO_OS_CriticalSection_Enter(mCallbackLock);
    ZEVO_RESULT result = mCallbacks.add(entry);
    ZEVO_OS_CriticalSection_Leave(mCallbackLock);
    return result;
}

// Each entry is copied out and removed under the callback lock, which is let go before delivery,
// so the update thread can queue more while a callback runs. An entry whose delivery fails is
// already gone and is not tried again; the later ones stay queued.
ZEVO_RESULT AsyncManager::dispatchCallbacks()
{
    for (;;) {
        DeferredCallback entry;
        ZEVO_OS_CriticalSection_Enter(mCallbackLock);
        const bool any = mCallbacks.count() > 0;
        if (any) {
            entry = mCallbacks[0];
            mCallbacks.erase(0);
        }
        ZEVO_OS_CriticalSection_Leave(mCallbackLock);
        if (!any)
            return ZEVO_OK;
        AsyncCommandLock lock;
        ZEVO_CHECK_RESULT(lock.acquire(mManager));
        ZEVO_CHECK_RESULT(mManager->dispatchDeferredCallback(entry));
    }
}

ZEVO_RESULT AsyncManager::createCommandCapture(void** printer)
{
    *printer = nullptr;
    MonitoringCommandPrinter* writer = poolNew<MonitoringCommandPrinter>(ZEVO_SRC, __LINE__, mManager);
    if (!writer) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = addPrinter(writer);
    if (result != ZEVO_OK) {
        poolDelete(writer, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    *printer = writer;
    return ZEVO_OK;
}

ZEVO_RESULT AsyncManager::releaseCommandCapture(void* printer)
{
    if (!printer)
        return ZEVO_OK;
    AsyncCommandPrinter* writer = static_cast<AsyncCommandPrinter*>(printer);
    // A pointer that is not among the writers ends here with an error, before anything is deleted.
    ZEVO_CHECK_RESULT(removePrinter(writer));
    poolDelete(writer, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

ZEVO_RESULT AsyncManager::addPrinter(AsyncCommandPrinter* printer)
{
    // Room is reserved first, so that once the header has been written the add needs no further
    // memory. A writer whose header fails never joins the list.
    ZEVO_CHECK_RESULT(mPrinters.reserve(mPrinters.count() + 1));
    ZEVO_CHECK_RESULT(printer->printHeader());
    mPrinters.add(printer);
    __atomic_store_n(&mPrinterCount, mPrinters.count(), __ATOMIC_RELEASE);
    return ZEVO_OK;
}

ZEVO_RESULT AsyncManager::removePrinter(AsyncCommandPrinter* printer)
{
    for (int i = 0; i < mPrinters.count(); i++) {
        if (mPrinters[i] == printer) {
            mPrinters.erase(i);
            __atomic_store_n(&mPrinterCount, mPrinters.count(), __ATOMIC_RELEASE);
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_OBJECT_NOTFOUND;
}

// Takes no lock itself; the caller holds the command-queue lock, because executeCommands() walks
// the same list under it.
ZEVO_RESULT AsyncManager::addCommandPlayback(AsyncCommandPlayback* replay)
{
    return ZEVO_TRACE(mReplays.add(replay));
}

// Only unlinks the replay and does not destroy it. From then on its deletion is up to the caller,
// as release() deletes just those still listed.
ZEVO_RESULT AsyncManager::removeCommandPlayback(AsyncCommandPlayback* replay)
{
    for (int i = 0; i < mReplays.count(); i++) {
        if (mReplays[i] == replay) {
            mReplays.erase(i);
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_OBJECT_NOTFOUND;
}

ZEVO_RESULT AsyncManager::captureText(const char* text)
{
    for (int i = 0; i < mPrinters.count(); i++)
        ZEVO_CHECK_RESULT(mPrinters[i]->printLine(text));
    return ZEVO_OK;
}

// Stops at the first writer that fails, so the writers after it do not get this command.
ZEVO_RESULT AsyncManager::printCommand(AsyncCommand* command)
{
    for (int i = 0; i < mPrinters.count(); i++)
        ZEVO_CHECK_RESULT(mPrinters[i]->printCommand(command));
    return ZEVO_OK;
}

ZEVO_RESULT AsyncCommandLock::acquire(Manager* manager)
{
    if (mManager) {
        ZEVO_ASSERT_FAILED("mManager == 0");
        return ZEVO_ERR_INTERNAL;
    }
    // Without a manager or its command system there is nothing to lock: the call succeeds,
    // mManager stays null and release() then does nothing. A lock object that already holds the
    // lock is refused above, since it could give back only one of the two entries.
    AsyncManager* async = manager ? manager->asyncManager() : nullptr;
    if (!async || !async->mCommandQueueLock)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(async->enterCommandQueueLock());
    mManager = manager;
    return ZEVO_OK;
}

void AsyncCommandLock::release()
{
    if (mManager)
        mManager->asyncManager()->leaveCommandQueueLock();
    mManager = nullptr;
}

// Clearing the pointer makes a second release harmless.
void CommandQueueLock::release()
{
    if (mManager)
        static_cast<AsyncManager*>(mManager)->leaveCommandQueueLock();
    mManager = nullptr;
}

int AsyncCommand::printCall(char* buffer, int size) const
{
    // Writes the name, then the arguments after a comma if there are any: a name X with arguments
    // "1, 2" becomes "X, 1, 2". pos moves on by what each step wrote, and the room left shrinks
    // with it.
    int pos = formatArgString(buffer, size, name());
    char arguments[COMMAND_STORAGE_SIZE];
    arguments[0] = 0;
    if (printArguments(arguments, sizeof(arguments)) > 0) {
        pos += formatArgString(buffer + pos, size - pos, ", ");
        pos += formatArgString(buffer + pos, size - pos, arguments);
    }
    return pos;
}

} // namespace Zevo
