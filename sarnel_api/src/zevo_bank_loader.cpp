/*
 * Carries bank load requests from the manager to a read function and back through two queues.
 * `pushRequest` fills the first, `processOneRequest` takes one out, runs `mRead` for a load and
 * puts the request with its result into the second, which `popCompleted` drains. With a thread,
 * `threadFunction` repeats that step until it meets a stop request; without one, `update` does it
 * at most once a call. `mPending` spans the whole trip, from the push until `requestHandled`.
 */
#include "zevo_bank_loader.h"

#include "zevo_debug.h"

namespace Zevo {

namespace {
const int QUEUE_CAPACITY = 8;
// The game's file callbacks of a custom bank run on this stack.
const unsigned int THREAD_STACK = 512 * 1024;
} // namespace

BankLoader::~BankLoader()
{
    ZEVO_ASSERT(mCompleted.release() == ZEVO_OK);
    ZEVO_ASSERT(mRequests.release() == ZEVO_OK);
}

ZEVO_RESULT BankLoader::init(SystemI* system, bool threaded, ReadFunction read)
{
    if (mInitialized)
        ZEVO_ASSERT_FAILED("!mSystem");
    mInitialized = true;
    mSystem = system;
    mRead = read;
    mThreaded = threaded;
    ZEVO_CHECK_RESULT(mRequests.init(QUEUE_CAPACITY, threaded));
    ZEVO_CHECK_RESULT(mCompleted.init(QUEUE_CAPACITY, false));
    if (threaded)
        ZEVO_CHECK_RESULT(mThread.initThread("Zevo Sarnel bank load thread", threadFunction, this, 0, 0, THREAD_STACK,
                                             false, 1, system, false));
    return ZEVO_OK;
}

ZEVO_RESULT BankLoader::pushRequest(const BankLoadRequest& request)
{
    int pending = __atomic_load_n(&mPending, __ATOMIC_ACQUIRE);
    if (pending >= BANK_LOADER_MAX_PENDING) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "BankLoader::pushRequest",
                 "Too many bank requests queued (%d).\n", pending);
        return ZEVO_ERR_MEMORY;
    }
    // Only the manager's thread pushes and handles, so the count cannot grow between the check and here.
    ZEVO_CHECK_RESULT(mCompleted.reserve(pending + 1));
    // Counted before the push, because the loader thread may finish the request before `push`
    // returns here; a failed push takes the count back.
    __atomic_add_fetch(&mPending, 1, __ATOMIC_ACQ_REL);
    ZEVO_RESULT result = mRequests.push(request);
    if (result != ZEVO_OK) {
        __atomic_sub_fetch(&mPending, 1, __ATOMIC_ACQ_REL);
        return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT BankLoader::popCompleted(BankLoadRequest* request) { return mCompleted.pop(request); }

ZEVO_RESULT BankLoader::requestHandled()
{
    __atomic_sub_fetch(&mPending, 1, __ATOMIC_ACQ_REL);
    return ZEVO_OK;
}

ZEVO_RESULT BankLoader::update()
{
    if (!mThreaded && !mRequests.isEmpty())
        processOneRequest();
    return ZEVO_OK;
}

bool BankLoader::processOneRequest()
{
    BankLoadRequest request;
    ZEVO_RESULT result = mRequests.pop(&request);
    if (result != ZEVO_OK) {
        ZEVO_ASSERT_FAILED("result == ZEVO_OK");
        return true;
    }
    // A stop request returns before the push below, so it never shows up among the completed
    // requests.
    if (request.kind == BankLoadRequest::Stop)
        return false;
    if (request.kind == BankLoadRequest::Load)
        request.result = mRead(request.bank, mSystem);
    // An unload arrives here untouched: its trip only keeps it behind the loads pushed before it.
    result = mCompleted.push(request);
    if (result != ZEVO_OK)
        ZEVO_ASSERT_FAILED("result == ZEVO_OK");
    return true;
}

void BankLoader::threadFunction(void* loader)
{
    BankLoader* self = static_cast<BankLoader*>(loader);
    while (self->processOneRequest()) {
    }
}

ZEVO_RESULT BankLoader::release()
{
    if (!mInitialized || mReleased)
        return ZEVO_OK;
    mReleased = true;
    // Pushed straight into the queue, past `pushRequest`, so `mPending` does not count it; being
    // last, it lets the requests ahead of it finish first.
    ZEVO_CHECK_RESULT(mRequests.push(BankLoadRequest { BankLoadRequest::Stop, ZEVO_OK, nullptr }));
    if (mThreaded)
        return ZEVO_TRACE(mThread.closeThread());
    while (!mRequests.isEmpty())
        processOneRequest();
    return ZEVO_OK;
}

} // namespace Zevo
