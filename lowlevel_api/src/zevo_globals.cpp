#include "zevo_globals.h"

#include "zevo_async.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"

#include <mutex>

namespace Zevo {

namespace {

// Both records are constant-initialised, so they are usable from any static initialiser.
MemPool sGlobalMemPool;
Globals sGlobalsRecord(&sGlobalMemPool);

} // namespace

Globals* const gGlobals = &sGlobalsRecord;

ZEVO_RESULT getGlobals(Globals** out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    *out = gGlobals;
    return ZEVO_OK;
}

namespace {

// Engines start and stop on several threads at once: the count and what its first init makes change under it.
std::mutex& globalsLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

ZEVO_RESULT Globals::init()
{
    std::lock_guard<std::mutex> hold(globalsLock());
    Globals* g = gGlobals;
    if (g->mInitCount != 0) {
        g->mInitCount++;
        return ZEVO_OK;
    }
    ZEVO_RESULT result = ZEVO_OS_CriticalSection_Create(&g->mSoundCrit, false);
    if (result == ZEVO_OK)
        result = ZEVO_OS_CriticalSection_Create(&g->mFileAccessCrit, false);
    if (result == ZEVO_OK)
        result = ZEVO_OS_CriticalSection_Create(&g->mAsyncCrit, false);
    if (result == ZEVO_OK)
        result = ZEVO_OS_Init();
    if (result != ZEVO_OK) {
        traceResult(result, "zevo_globals", __LINE__);
        // Leave nothing behind: the count stays 0 and the next init starts from scratch.
        ZEVO_OS_CRITICALSECTION** crits[] = { &g->mAsyncCrit, &g->mSoundCrit, &g->mFileAccessCrit };
        for (ZEVO_OS_CRITICALSECTION** crit : crits) {
            if (*crit) {
                ZEVO_OS_CriticalSection_Free(*crit, false);
                *crit = nullptr;
            }
        }
        return result;
    }
    g->mInitCount = 1;
    return ZEVO_OK;
}

ZEVO_RESULT Globals::release()
{
    std::lock_guard<std::mutex> hold(globalsLock());
    Globals* g = gGlobals;
    g->mInitCount--;
    if (g->mInitCount < 0) {
        g->mInitCount = 0;
        return ZEVO_ERR_INTERNAL;
    }
    if (g->mInitCount > 0)
        return ZEVO_OK;

    AsyncThread::shutdownAll();
    shutdownFileThreads();
    ZEVO_RESULT result = ZEVO_OS_Release();
    if (result != ZEVO_OK) {
        traceResult(result, "zevo_globals", __LINE__);
        return result;
    }
    ZEVO_OS_CRITICALSECTION** crits[] = { &g->mAsyncCrit, &g->mSoundCrit, &g->mFileAccessCrit };
    for (ZEVO_OS_CRITICALSECTION** crit : crits) {
        if (*crit) {
            ZEVO_OS_CriticalSection_Free(*crit, false);
            *crit = nullptr;
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
