// The engine's one global state record.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"

#include <atomic>
#include <stdio.h>

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class MemPool;
class SystemI;

#define ZEVO_MAX_ASYNC_THREADS 5

struct Globals
{
    constexpr explicit Globals(MemPool* pool) : mMemPool(pool) { }
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    int mInitCount = 0;
    int mFileAccessLocked = 0;

    // Global error callback (also thread notifications when no instance callback takes them).
    ZEVO_SYSTEM_CALLBACK mErrorCallback = nullptr;
    uint32_t mErrorCallbackMask = 0;
    void* mErrorCallbackUserData = nullptr;
    std::atomic<int> mErrorCallbackDepth { 0 };

    uint32_t mMemoryTypeMask = 0;

    LinkedListNode mFileThreads;
    uint64_t mFileThreadId = 0;
    ZEVO_OS_CRITICALSECTION* mFileAccessCrit = nullptr;
    ZEVO_OS_CRITICALSECTION* mSoundCrit = nullptr;
    ZEVO_OS_CRITICALSECTION* mAsyncCrit = nullptr;
    uint64_t mAsyncThreadIds[ZEVO_MAX_ASYNC_THREADS] = {};
    uint8_t mMeasureDSPCPU = 0;

    // Debug logger state.
    uint32_t mDebugFlags = ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR;
    int mDebugMode = ZEVO_DEBUG_MODE_DEBUGGER;
    ZEVO_DEBUG_CALLBACK mDebugCallback = nullptr;
    char mDebugFileName[256] = {};
    FILE* mDebugFile = nullptr;
    void (*mDebugWrite)(const char* text) = nullptr;
    int mDebugIndent = 0;
    uint32_t mDebugLastTime = 0;
    std::atomic<int> mAssertSuppress { 0 };

    // Engines are made and released on any thread: every slot is read and written atomically.
    SystemI* mSystems[ZEVO_MAX_SYSTEMS] = {};
    SystemI* system(int slot) const { return __atomic_load_n(&mSystems[slot], __ATOMIC_ACQUIRE); }
    MemPool* mMemPool = nullptr;

    /// Takes a reference on the engine-wide services; the first creates the global locks.
    static ZEVO_RESULT init();
    /// Drops a reference; the last shuts the engine-wide services down.
    static ZEVO_RESULT release();
};

/// The global record; valid from program load (constant-initialised).
extern Globals* const gGlobals;

/// Stores the address of the global record.
ZEVO_RESULT getGlobals(Globals** out);

} // namespace Zevo
