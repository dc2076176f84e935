// Processor seconds (user and system) used so far by this process's threads, or by its ended child
// processes: the benchmarks that hand work to threads or programs of their own report them beside wall time.
#pragma once

#include <sys/resource.h>

inline double processorSeconds(int who = RUSAGE_SELF)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
