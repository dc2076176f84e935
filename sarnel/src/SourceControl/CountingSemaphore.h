#pragma once

#include <condition_variable>
#include <mutex>

// A counting semaphore on the standard library's primitives, so that thread checkers see the
// hand-over between the operation thread and the threads waiting on it.
class CountingSemaphore
{
public:
    explicit CountingSemaphore(long count = 0)
        : mCount(count)
    {
    }
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    void acquire(long n = 1)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mAvailable.wait(lock, [&] { return mCount >= n; });
        mCount -= n;
    }
    bool tryAcquire(long n = 1)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mCount < n)
            return false;
        mCount -= n;
        return true;
    }
    // Notifies under the lock: a waiter may destroy the semaphore as soon as it returns.
    void release(long n = 1)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCount += n;
        mAvailable.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mAvailable;
    long mCount;
};
