// A condition that engine threads wait on for state another thread changes, instead of sleeping and looking
// again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace Zevo {

/// Whoever changes state that someone may wait for changes it under the lock, or takes the lock after the change,
/// and wakes every waiter, who looks again. The step bounds each wait, so that a waiter looks at least that often
/// whatever it missed; tests lengthen it to show that nothing relies on it. Under the lock only atomics and the
/// wait's own fields are read: no other lock is ever taken under it, so it may be signalled under any other. A
/// waiter still holds no lock that its waker needs before it signals.
struct StateWait
{
    std::mutex mutex;
    std::condition_variable changed;
    unsigned int stepMs;

    explicit StateWait(unsigned int step) : stepMs(step) { }

    void waitStep(std::unique_lock<std::mutex>& lock) { changed.wait_for(lock, std::chrono::milliseconds(stepMs)); }

    /// Waits until `done()` holds; what holds already costs no lock.
    template <typename Done> void waitUntil(Done done)
    {
        if (done())
            return;
        std::unique_lock<std::mutex> lock(mutex);
        while (!done())
            waitStep(lock);
    }

    /// Runs `change` under the lock, then wakes every waiter.
    template <typename Change> void change(Change change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change();
        }
        changed.notify_all();
    }

    /// Wakes every waiter for a change the caller has made already.
    void signal()
    {
        change([] {});
    }

    void setStep(unsigned int ms)
    {
        change([&] { stepMs = ms; });
    }
};

/// One `T` built on first use and never destroyed: threads may still signal it at exit.
template <typename T> T& lastingInstance()
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* instance = new (storage) T();
    return *instance;
}

} // namespace Zevo
