#pragma once

// The minimal mode of the benchmark executables, which their exit test sets (ZEVO_BENCH_MINIMAL=1): every
// benchmark runs one small iteration, so that the test sees each of them run to its end and the process end
// cleanly in seconds. Benchmarks that fix their own time, iterations or sizes take them through these.

#include <benchmark/benchmark.h>

#include <stdlib.h>

namespace ZevoBench {

inline bool minimal()
{
    static const bool on = [] {
        const char* value = getenv("ZEVO_BENCH_MINIMAL");
        return value && *value && *value != '0';
    }();
    return on;
}

// The least time a benchmark measures for: `seconds`, or (minimal) as little as one iteration takes.
inline double minTime(double seconds)
{
    return minimal() ? 1e-9 : seconds;
}

// A benchmark's fixed iteration count: `count`, or one.
inline benchmark::IterationCount iterations(benchmark::IterationCount count)
{
    return minimal() ? 1 : count;
}

// A benchmark's fixed repetitions: `count`, or one.
inline int repetitions(int count)
{
    return minimal() ? 1 : count;
}

// A size the benchmark measures at: `full`, or the small one of the minimal mode.
template <typename T> inline T sized(T full, T small)
{
    return minimal() ? small : full;
}

} // namespace ZevoBench
