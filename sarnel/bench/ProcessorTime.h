// Wall and processor seconds of a benchmark's step: the benchmarks that hand work to threads or programs
// of their own report processor time beside wall time.
#pragma once

#include <sys/resource.h>

#include <chrono>

// Processor seconds (user and system) used so far by this process's threads, or by its ended child processes.
inline double processorSeconds(int who = RUSAGE_SELF)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A step's seconds; a negative wall time when the step failed.
struct Timing
{
    double wall = -1.0;
    double processor = 0.0;
};

// Times `work` (returning whether it succeeded), its processor time counted for `who`.
template <typename F> Timing timed(F&& work, int who = RUSAGE_SELF)
{
    const double processorBefore = processorSeconds(who);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? Timing { wall, processorSeconds(who) - processorBefore } : Timing {};
}
