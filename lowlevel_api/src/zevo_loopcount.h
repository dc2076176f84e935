// A loop count (loops left; -1 for ever, 0 none) that one thread counts down as the loops go by while the API
// thread may set a new count at any moment: a channel's, counted by the mixer or the stream service, and a
// stream's, counted by its decoder.
#pragma once

#include <atomic>

namespace Zevo {

class LoopCount
{
public:
    explicit LoopCount(int count = -1)
        : mCount(count)
    {
    }
    LoopCount(const LoopCount&) = delete;
    LoopCount& operator=(const LoopCount&) = delete;

    int get() const { return mCount.load(std::memory_order_relaxed); }
    void set(int count) { mCount.store(count, std::memory_order_relaxed); }

    /// Takes `loops` loops that went by off the count `seen` that let them loop (at most down to 0). A count
    /// set since then stands as it was set: the loops it allows are counted from that moment. A count of -1
    /// or 0 is left alone.
    void take(int seen, unsigned long long loops)
    {
        if (seen <= 0 || !loops)
            return;
        const int left = loops < (unsigned long long)seen ? seen - (int)loops : 0;
        mCount.compare_exchange_strong(seen, left, std::memory_order_relaxed, std::memory_order_relaxed);
    }

private:
    std::atomic<int> mCount;
};

} // namespace Zevo
