// The public command replay: loading a capture into a replay of the system, and the replay's transport.
// Every call takes the command-queue lock, under which the update steps the replay.
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommandplayback.h"
#include "zevo_asyncmanager.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"

#include <functional>

namespace Zevo {
namespace Sarnel {

namespace {

static_assert(ZEVO_SARNEL_COMMANDREPLAY_KEEP_OBJECTS == COMMANDREPLAY_KEEP_OBJECTS, "replay flags");
static_assert(ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT == COMMANDREPLAY_NO_FRAME_WAIT, "replay flags");

uint32_t handleOf(const void* object) { return (uint32_t)(uintptr_t)object; }

ZEVO_RESULT traced(ZEVO_RESULT result)
{
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    return result;
}

/// Runs `body` on the replay of `handle` under its manager's command-queue lock; 30 for another kind.
ZEVO_RESULT withReplay(uint32_t handle, const std::function<ZEVO_RESULT(AsyncCommandPlayback*)>& body)
{
    Manager* manager = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(handle, &manager));
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    AsyncCommandPlayback* replay = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(handle, &replay));
    return body(replay);
}

} // namespace

ZEVO_RESULT System::loadCommandReplay(const char* filename, unsigned int flags, CommandReplay** replay)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    if (!replay || !filename) {
        ZEVO_ASSERT_FAILED("filename && replay");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *replay = nullptr;
    Manager* manager = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(handleOf(this), &manager));
    if (!manager->mIsInitialized)
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    AsyncCommandPlayback* playback = poolNew<AsyncCommandPlayback>(ZEVO_SRC, __LINE__);
    if (!playback) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = playback->load(manager, filename, flags);
    AsyncCommandLock lock;
    if (result == ZEVO_OK)
        result = lock.acquire(manager);
    if (result == ZEVO_OK)
        result = WeakHandleSystem::allocHandle(manager->mManagerIndex, playback);
    if (result == ZEVO_OK) {
        result = manager->asyncManager()->addCommandPlayback(playback);
        if (result != ZEVO_OK)
            playback->destroy();
    }
    if (result != ZEVO_OK) {
        lock.release();
        poolDelete(playback, ZEVO_SRC, __LINE__);
        return traced(result);
    }
    *replay = (CommandReplay*)(uintptr_t)playback->mHandleBits;
    return ZEVO_OK;
}

ZEVO_RESULT CommandReplay::start()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return traced(withReplay(handleOf(this), [](AsyncCommandPlayback* r) {
        r->start();
        return ZEVO_OK;
    }));
}

ZEVO_RESULT CommandReplay::stop()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return traced(withReplay(handleOf(this), [](AsyncCommandPlayback* r) {
        r->stop();
        return ZEVO_OK;
    }));
}

ZEVO_RESULT CommandReplay::setPaused(bool paused)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return traced(withReplay(handleOf(this), [&](AsyncCommandPlayback* r) {
        r->setPaused(paused);
        return ZEVO_OK;
    }));
}

ZEVO_RESULT CommandReplay::getPaused(bool* paused) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    if (!paused)
        return ZEVO_ERR_INVALID_PARAM;
    return traced(withReplay(handleOf(this), [&](AsyncCommandPlayback* r) {
        *paused = r->isPaused();
        return ZEVO_OK;
    }));
}

ZEVO_RESULT CommandReplay::seekToTime(float seconds)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    if (isBadFloat(seconds))
        return ZEVO_ERR_INVALID_FLOAT;
    return traced(withReplay(handleOf(this), [&](AsyncCommandPlayback* r) { return r->seekToTime(seconds); }));
}

ZEVO_RESULT CommandReplay::setBankPath(const char* path)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return traced(withReplay(handleOf(this), [&](AsyncCommandPlayback* r) { return r->setBankPath(path); }));
}

ZEVO_RESULT CommandReplay::getLength(float* seconds) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    if (!seconds)
        return ZEVO_ERR_INVALID_PARAM;
    return traced(withReplay(handleOf(this), [&](AsyncCommandPlayback* r) {
        *seconds = r->length();
        return ZEVO_OK;
    }));
}

ZEVO_RESULT CommandReplay::getCurrentTime(float* seconds) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    if (!seconds)
        return ZEVO_ERR_INVALID_PARAM;
    return traced(withReplay(handleOf(this), [&](AsyncCommandPlayback* r) {
        *seconds = r->currentTime();
        return ZEVO_OK;
    }));
}

ZEVO_RESULT CommandReplay::isPlaying(bool* playing) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    if (!playing)
        return ZEVO_ERR_INVALID_PARAM;
    return traced(withReplay(handleOf(this), [&](AsyncCommandPlayback* r) {
        *playing = r->isPlaying();
        return ZEVO_OK;
    }));
}

ZEVO_RESULT CommandReplay::release()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    AsyncCommandPlayback* released = nullptr;
    ZEVO_RESULT result = withReplay(handleOf(this), [&](AsyncCommandPlayback* r) {
        r->stop();
        ZEVO_CHECK_RESULT(r->mManager->asyncManager()->removeCommandPlayback(r));
        r->destroy();
        released = r;
        return ZEVO_OK;
    });
    if (released)
        poolDelete(released, ZEVO_SRC, __LINE__);
    return traced(result);
}

} // namespace Sarnel
} // namespace Zevo
