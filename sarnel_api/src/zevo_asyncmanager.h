// The command system of a runtime manager: decides whether a command record runs at once or waits in the
// command buffer, publishes the queued records once per game-thread update, runs the runtime update on its
// own thread (woken by the mixer every update period of mixed blocks) or inline when synchronous, and owns the
// locks of the public interface and the queue of deferred event callbacks.
#pragma once

#include "zevo_array.h"
#include "zevo_asynccommand.h"
#include "zevo_asynccommandbuffer.h"
#include "zevo_thread.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class Manager;
class System;
class SystemI;
class CommandReplay;
class AsyncCommandPrinter;
class AsyncCommandPlayback;

/// A deferred event callback: the instance handle, the type and up to 24 bytes of its parameters.
struct DeferredCallback
{
    uint32_t handle;
    int32_t type;
    uint8_t parameters[24];
};
static_assert(sizeof(DeferredCallback) == 32, "deferred callback entries are 32 bytes");

/// A request that an event callback made and that its caller must not see carried out under it: the playback
/// code that raised the callback goes on with the instance (and its bank) once the callback returns.
struct DeferredRequest
{
    enum Kind : uint8_t { BankUnload, UnloadAll, InstanceRelease, InstanceStop, InstanceStart, Command };
    uint32_t handle; // of a Command: its index among the kept command copies
    Kind kind;
    int8_t mode; // of a stop
};

class AsyncManager
{
public:
    ~AsyncManager();
    /// Starts the update thread when `asynchronous`, installs the mixer hook, creates the command buffer.
    ZEVO_RESULT init(Manager* manager, System* system, bool asynchronous, float periodSeconds);
    ZEVO_RESULT release();
    /// A period rounded up to whole mixer blocks of `block` samples at `rate` Hz (at least one block); the
    /// playback core's look-ahead is taken from it.
    static float roundPeriod(unsigned int block, int rate, float periodSeconds);
    float roundedPeriod() const { return mRoundedPeriod; }
    /// Mixed blocks between wakes of the update thread (the nearest whole number, at least 1).
    static int periodBlocks(unsigned int block, int rate, float periodSeconds);
    int updatePeriodBlocks() const { return mPeriodBlocks; }

    /// The command-queue (API) lock: 35 on a thread inside an engine callback that forbids blocking calls.
    ZEVO_RESULT enterCommandQueueLock();
    /// 35 when the calling thread does not hold the lock.
    ZEVO_RESULT leaveCommandQueueLock();
    bool isLockedByCaller() const;
    bool isLocked() const { return isLockedByCaller(); }
    bool isAsynchronous() const { return mAsynchronous; }
    bool isInAsyncThread() const;
    bool isInGameThread() const;
    /// True on the thread running the runtime's update (a callback or replay inside it), or on the game
    /// thread while its update delivers deferred callbacks: calls that wait for an update cannot be made there.
    bool isInsideUpdate() const;
    /// Logs the error of a blocking call made inside the update and returns 35.
    static ZEVO_RESULT refuseBlockingCall(const char* function);
    bool shouldExecuteCommandImmediately() const;
    static bool isInAnyAsyncThread();
    void enterAsyncScope();
    void leaveAsyncScope();
    /// Around the delivery of an event callback on the update thread (inside an async scope).
    void enterCallback() { mCallbackDepth++; }
    void leaveCallback() { mCallbackDepth--; }
    /// Enqueues `command`; when a callback delivered on the update thread asks for it, the request is kept
    /// instead and carried out once the update is back in its own loop (after the batch of commands in
    /// which the callback ran, or after the playback update), never under the call that delivered it.
    ZEVO_RESULT enqueueOrDefer(AsyncCommand* command, DeferredRequest::Kind kind, uint32_t handle, int mode = 0);
    /// True while an event callback delivered on the thread running the update is asking.
    bool isDeferring() const { return shouldExecuteCommandImmediately() && mCallbackDepth > 0; }

    // Commands, always with the command-queue lock held.
    ZEVO_RESULT allocateCommand(void** command, int size);
    ZEVO_RESULT submitCommand(AsyncCommand* command);
    ZEVO_RESULT enqueueCommand(AsyncCommand* command);
    ZEVO_RESULT enqueueIfCapturing(AsyncCommand* command);
    ZEVO_RESULT executeCommand(AsyncCommand* command);
    void reportCommandError(AsyncCommand* command, ZEVO_RESULT result);

    /// The game thread's part of an update: publish, wake or run the cycle, deferred callbacks.
    ZEVO_RESULT update();
    /// An update, then a wait for two further cycles (asynchronous) and for pending bank loads.
    ZEVO_RESULT flushCommands();
    /// One update cycle: system callbacks, pre-update, the batch of commands, the manager's update.
    ZEVO_RESULT asyncUpdate();
    float cpuUsage() const { return mCpuUsage; }
    int frameCount() const { return __atomic_load_n(&mFrameCount, __ATOMIC_ACQUIRE); }

    ZEVO_RESULT queueCallback(const DeferredCallback& entry);
    ZEVO_RESULT dispatchCallbacks();

    /// The command capture writers. Creating one writes its header and initial state; a writer whose header
    /// fails is destroyed again and the failure returned.
    ZEVO_RESULT createCommandCapture(void** printer);
    ZEVO_RESULT releaseCommandCapture(void* printer);
    /// Writes the header of `printer` and adds it to the writers.
    ZEVO_RESULT addPrinter(AsyncCommandPrinter* printer);
    /// 74 when `printer` is not one of the writers.
    ZEVO_RESULT removePrinter(AsyncCommandPrinter* printer);
    /// Writes a finished line (a bank load) in a frame of its own on every writer.
    ZEVO_RESULT captureText(const char* text);
    /// Writes `command` on every writer.
    ZEVO_RESULT printCommand(AsyncCommand* command);
    bool hasPrinters() const { return __atomic_load_n(&mPrinterCount, __ATOMIC_ACQUIRE) > 0; }

    /// Command replays step once per update, after the update's own commands, in the order added.
    ZEVO_RESULT addCommandPlayback(AsyncCommandPlayback* replay);
    /// 74 when `replay` is not in the list.
    ZEVO_RESULT removeCommandPlayback(AsyncCommandPlayback* replay);

    static ZEVO_RESULT mixerCallback(SystemI* system, unsigned int type, void* a, void* b, void* userData);

    AsyncCommandBuffer* buffer() const { return mBuffer; }
    Manager* mManager = nullptr;
    ZEVO_OS_CRITICALSECTION* mCommandQueueLock = nullptr;

private:
    ZEVO_RESULT executeCommands();
    /// Carries out the requests callbacks made, and those that their execution made in turn. A release waits
    /// while a start or stop of its instance issued before it is still queued.
    void runDeferredRequests();
    ZEVO_RESULT gameWriteFull();
    void wakeIfStale();
    /// Signals the update thread if it is waiting for its next period.
    void wakeIfWaiting();
    void signal();
    static void threadLoop(void* self);
    void setRecordedThread(bool on);

    Thread mThread;
    uint64_t mUserCallbackThread = 0;
    /// The game thread inside update(), 0 when none.
    uint64_t mUpdatingThread = 0;
    ZEVO_OS_CRITICALSECTION* mUpdateLock = nullptr;
    ZEVO_OS_CRITICALSECTION* mCallbackLock = nullptr;
    ZEVO_OS_SEMAPHORE mWake = ZEVO_OS_SEMAPHORE_NONE;
    SystemI* mSystem = nullptr;
    int mManagerIndex = -1;
    int32_t mAsyncDepth = 0;
    int32_t mInUserCallbackLowLevel = 0;
    bool mAsynchronous = false;
    bool mThreadStarted = false;
    uint8_t mExit = 0;
    uint8_t mWaiting = 0;
    uint32_t mLastTickTime = 0;
    int32_t mBlockCount = 0;
    int32_t mPeriodBlocks = 1;
    float mPeriodSeconds = 0.0f;
    float mRoundedPeriod = 0.0f;
    int32_t mLastUpdateResult = 0;
    int32_t mFrameCount = 0;
    float mCpuUsage = 0.0f;
    AsyncCommandBuffer* mBuffer = nullptr;
    DynamicArray<DeferredCallback> mCallbacks;
    /// Written and read on the thread running the update only.
    DynamicArray<DeferredRequest> mDeferred;
    /// Copies of the commands that can end instruments, asked for from callbacks (the record built for
    /// immediate execution is reused by the next call).
    struct CommandCopy
    {
        uint64_t words[COMMAND_STORAGE_SIZE / 8];
    };
    DynamicArray<CommandCopy> mDeferredCommands;
    int32_t mCallbackDepth = 0;
    DynamicArray<AsyncCommandPrinter*> mPrinters;
    DynamicArray<AsyncCommandPlayback*> mReplays;
    /// The writers' count, read by game threads that decide whether to record a call.
    int32_t mPrinterCount = 0;
    alignas(16) char mCommandStorage[COMMAND_STORAGE_SIZE];
};

} // namespace Zevo
