// How long a call of the calling thread waited: its wall time less what the thread ran and stood ready to run
// meanwhile (the kernel's schedstat), so that a loaded machine that leaves the thread unscheduled is not
// taken for a call that waits (on a source, a lock or anything else). Where the kernel keeps no such count,
// the wall time.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace ZevoTest {

/// Nanoseconds the calling thread has run and has stood ready to run, or -1 where the kernel keeps no such
/// count.
inline long long ranOrReadyNs()
{
    FILE* f = fopen("/proc/thread-self/schedstat", "r");
    if (!f)
        return -1;
    unsigned long long ran = 0, ready = 0;
    const bool read = fscanf(f, "%llu %llu", &ran, &ready) == 2;
    fclose(f);
    return read ? (long long)(ran + ready) : -1;
}

/// Started at its construction, on the thread whose call it times.
struct CallClock
{
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    long long sched = ranOrReadyNs();

    double wallMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    }
    double waitedMs() const
    {
        const double all = wallMs();
        const long long now = sched >= 0 ? ranOrReadyNs() : -1;
        return now >= 0 ? std::max(0.0, all - (double)(now - sched) / 1e6) : all;
    }
};

} // namespace ZevoTest
