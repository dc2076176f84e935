// The process's memory: the tests that play many levels and check that what a level takes it gives back.
#pragma once

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace ZevoTest {

// Whether resident memory follows what the process frees: a sanitizer keeps freed blocks in its quarantine and
// maps shadow memory as it goes, so there it grows whatever the code under test gives back.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ResidentFollowsFrees = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool ResidentFollowsFrees = false;
#else
constexpr bool ResidentFollowsFrees = true;
#endif
#else
constexpr bool ResidentFollowsFrees = true;
#endif

// In KB; 0 when it cannot be read. The C library's free blocks are given back to the system first, so that a
// peak some level reached (a busy machine queues more before it is worked off) is not counted as kept.
inline long residentKb()
{
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The bytes the C library's heap holds for the program, in KB: every block allocated and not yet freed, in every
// arena and mapped on its own. Unlike resident memory it does not move with how the freed blocks lie (the arena of
// a thread that allocated and freed keeps pages it may never trim), so a level that keeps nothing leaves it as it was.
inline long heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

} // namespace ZevoTest
