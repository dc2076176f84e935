// The process's resident memory, as the kernel counts it: the tests that play many levels and check that what
// a level takes it gives back.
#pragma once

#include <cstdio>
#include <unistd.h>

namespace ZevoTest {

// In KB; 0 when it cannot be read.
inline long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace ZevoTest
