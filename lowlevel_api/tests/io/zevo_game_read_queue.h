// A game's side of the engine's asynchronous file system (System::setFileSystem with a read and its cancel): the
// reads queue, and a thread of the game's completes each when its mode says (at once, late, never), through the
// owner's `fill`, which the queue then calls `done` with. A cancel drops a read not begun and waits for one under way.
#pragma once

#include "zevo.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ZevoTest {

enum class Serve
{
    AtOnce, // every read completed on the game's thread as soon as it comes
    Fail, // every read completed with a failure
    Short, // every read completed with half of what it asked, the last with the end of the file
    Late, // every read completed lateMs after it came; a cancel waits for the read under way
    Never, // no read is ever completed; a cancel drops it
};

inline const char* serveName(Serve serve)
{
    switch (serve) {
    case Serve::AtOnce:
        return "AtOnce";
    case Serve::Fail:
        return "Fail";
    case Serve::Short:
        return "Short";
    case Serve::Late:
        return "Late";
    case Serve::Never:
        return "Never";
    }
    return "?";
}

class GameReadQueue
{
public:
    using Clock = std::chrono::steady_clock;

    Serve serve = Serve::AtOnce;
    int lateMs = 250;
    // A cancel of a late read makes it due at once (a disk that finishes what it began), else it waits its time.
    bool cancelHastensLateRead = true;
    int reads = 0;
    int cancels = 0;

    GameReadQueue()
        : mServer([this] { run(); })
    {
    }
    virtual ~GameReadQueue() { stopServing(); }
    GameReadQueue(const GameReadQueue&) = delete;
    GameReadQueue& operator=(const GameReadQueue&) = delete;

    // Ends the game's thread; an owner calls it first in its destructor, before what `complete` reads goes.
    void stopServing()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        if (mServer.joinable())
            mServer.join();
    }

    ZEVO_RESULT read(AsyncReadInfo* info)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        reads++;
        const Serve mode = serveFor(info);
        Clock::time_point due = Clock::now();
        if (mode == Serve::Late)
            due += std::chrono::milliseconds(lateMs);
        else if (mode == Serve::Never)
            due = Clock::time_point::max();
        mPending.push_back({ info, due, mode });
        mChanged.notify_all();
        return ZEVO_OK;
    }

    ZEVO_RESULT cancel(AsyncReadInfo* info)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        cancels++;
        auto it = std::find_if(mPending.begin(), mPending.end(), [&](const Pending& p) { return p.info == info; });
        if (it != mPending.end()) {
            if (serve != Serve::Late) {
                // Not begun: dropped, never completed.
                mPending.erase(it);
                return ZEVO_OK;
            }
            if (cancelHastensLateRead) {
                it->due = Clock::now();
                mChanged.notify_all();
            }
        }
        mChanged.wait(lock, [&] {
            return mServing != info
                && std::none_of(mPending.begin(), mPending.end(), [&](const Pending& p) { return p.info == info; });
        });
        return ZEVO_OK;
    }

    // The mode from now on (and the lateness, where given), under the queue's lock.
    void setServe(Serve mode, int lateness = -1)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        serve = mode;
        if (lateness >= 0)
            lateMs = lateness;
    }

    // The reads still queued become due as the mode now says.
    void rescheduleQueued()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (Pending& p : mPending) {
            p.mode = serveFor(p.info);
            p.due = p.mode == Serve::Late ? Clock::now() + std::chrono::milliseconds(lateMs)
                : p.mode == Serve::Never  ? Clock::time_point::max()
                                          : Clock::now();
        }
        mChanged.notify_all();
    }

    // Waits until at least `atLeast` reads have come, for at most `within`.
    bool waitForReads(int atLeast, std::chrono::milliseconds within)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, within, [&] { return reads >= atLeast; });
    }

    // The reads that have come so far, under the queue's lock.
    int readCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return reads;
    }

    // Reads queued or under way: one whose `done` the game has begun to call is completed.
    size_t outstanding()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPending.size() + (mServing && !mServingDone ? 1 : 0);
    }

    // Reads are outstanding, and every one of them is never served: the game has nothing left to serve.
    bool onlyNeverOutstanding()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return !mPending.empty() && !mServing
            && std::all_of(mPending.begin(), mPending.end(), [](const Pending& p) { return p.mode == Serve::Never; });
    }

protected:
    // Fills the read and sets its `bytesread`, on the game's thread: the result its `done` is called with.
    virtual ZEVO_RESULT fill(AsyncReadInfo* info) = 0;
    // How a read that comes is served, under the queue's lock: as the mode says, unless an owner serves some
    // reads its own way.
    virtual Serve serveFor(const AsyncReadInfo*) { return serve; }

private:
    struct Pending
    {
        AsyncReadInfo* info;
        Clock::time_point due;
        Serve mode;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            if (mStop)
                return;
            if (mPending.empty() || mPending.front().due == Clock::time_point::max()) {
                mChanged.wait(lock);
                continue;
            }
            if (Clock::now() < mPending.front().due) {
                mChanged.wait_until(lock, mPending.front().due);
                continue;
            }
            AsyncReadInfo* const info = mServing = mPending.front().info;
            mPending.pop_front();
            lock.unlock();
            const ZEVO_RESULT result = fill(info);
            lock.lock();
            // The engine may take the read as ended from here on, before `done` returns; a cancel still waits
            // for the return, after which the engine may free the read.
            mServingDone = true;
            lock.unlock();
            info->done(info, result);
            lock.lock();
            mServing = nullptr;
            mServingDone = false;
            mChanged.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Pending> mPending;
    AsyncReadInfo* mServing = nullptr;
    bool mServingDone = false;
    bool mStop = false;
    std::thread mServer; // last: it starts once the rest is made
};

} // namespace ZevoTest
