// The bank load queue and thread of one runtime manager: requests go in in order, are carried out one at a
// time (on the bank load thread, or by the manager's update when there is none) and come back through a
// second queue that the manager drains.
#pragma once

#include "zevo_thread.h"
#include "zevo_threadsafe_queue.h"

namespace Zevo {

class RuntimeBankModel;
class SystemI;

struct BankLoadRequest
{
    enum Kind : int32_t { Unload = 0, Load = 1, Stop = 2 };

    int32_t kind;
    ZEVO_RESULT result;
    RuntimeBankModel* bank;
};

/// The most requests that can wait for the manager at once: the request queue's semaphore counts them.
const int BANK_LOADER_MAX_PENDING = 65535;

class BankLoader
{
public:
    using ReadFunction = ZEVO_RESULT (*)(RuntimeBankModel* bank, SystemI* system);

    BankLoader() = default;
    ~BankLoader();

    /// Starts the bank load thread when `threaded`; `read` reads one bank file into its bank.
    ZEVO_RESULT init(SystemI* system, bool threaded, ReadFunction read);
    /// Queues a request. Its place in the completed queue is reserved first, so that a request that has been
    /// carried out always reaches the manager; 38 when that or the queue fails, or when 65,535 are pending.
    ZEVO_RESULT pushRequest(const BankLoadRequest& request);
    /// The oldest completed request; 74 when there is none.
    ZEVO_RESULT popCompleted(BankLoadRequest* request);
    /// The manager has handled one completed request.
    ZEVO_RESULT requestHandled();
    /// Without a thread: carries out one queued request, if any.
    ZEVO_RESULT update();
    /// Carries out every request queued so far, ending the thread (the loader must not be busy).
    ZEVO_RESULT release();
    bool isBusy() const { return __atomic_load_n(&mPending, __ATOMIC_ACQUIRE) > 0; }
    bool isThreaded() const { return mThreaded; }

private:
    /// Pops one request and carries it out; false for a stop request.
    bool processOneRequest();
    static void threadFunction(void* loader);

    SystemI* mSystem = nullptr;
    ReadFunction mRead = nullptr;
    bool mThreaded = false;
    bool mInitialized = false;
    bool mReleased = false;
    ThreadSafeQueue<BankLoadRequest> mRequests;
    ThreadSafeQueue<BankLoadRequest> mCompleted;
    Thread mThread;
    int mPending = 0;
};

} // namespace Zevo
