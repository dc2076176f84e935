// The memory bound of the fuzz replays: every allocation of the process is counted, and one input whose live
// allocations grow past the limit ends the replay at once with a message naming it, as the fuzz run's allocation
// limit does. Without it a kept input that sizes a sample of gigabytes would pass wherever the machine has the
// memory, after minutes. The process's own malloc family, which forwards to the C library's, counts; under a
// sanitizer, whose runtime owns malloc, its allocation hook bounds each single allocation instead.
#include "replay_memory.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <unistd.h>

// A sanitizer's runtime owns malloc in every executable linked with it, whether this unit is instrumented or not
// (the sanitizer build compiles the replays no test run there selects without instrumentation, and still links
// the runtime that its libraries need): the build defines ZEVO_REPLAY_SANITIZED then, and an instrumented unit
// knows it from the compiler.
#ifndef ZEVO_REPLAY_SANITIZED
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZEVO_REPLAY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEVO_REPLAY_SANITIZED 1
#endif
#endif


namespace {

std::atomic<long long> gLive { 0 };
std::atomic<long long> gPeak { 0 };
std::atomic<long long> gLimit { 0 }; // above the live bytes at the input's start; 0: no input is running
std::atomic<long long> gBase { 0 };
char gInput[1024] = "";

void writeText(const char* text) { (void)!::write(2, text, std::strlen(text)); }

void writeNumber(long long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 23);
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = 0;
    writeText(text);
}

void counted(long long bytes)
{
    const long long live = gLive.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    const long long limit = gLimit.load(std::memory_order_relaxed);
    if (limit > 0 && live - gBase.load(std::memory_order_relaxed) > limit) {
        gLimit.store(0);
        writeText("\nThe replay of ");
        writeText(gInput);
        writeText(" holds more than ");
        writeNumber(limit >> 20);
        writeText(" MB at once (an allocation of ");
        writeNumber(bytes);
        writeText(" bytes): a kept input must not need that much memory.\n");
        std::abort();
    }
}

// Used by the C library allocator's wrappers below, not under a sanitizer.
[[maybe_unused]] void released(long long bytes) { gLive.fetch_sub(bytes, std::memory_order_relaxed); }

} // namespace

#ifdef ZEVO_REPLAY_SANITIZED

// The runtime's hook sees each allocation, not what a free gives back (asking the allocator for the size of a
// block being freed is not safe while a thread starts), so under a sanitizer the bound is on any one allocation.
extern "C" void __sanitizer_malloc_hook(const volatile void* ptr, size_t size)
{
    const long long limit = gLimit.load(std::memory_order_relaxed);
    if (ptr && limit > 0 && (long long)size > limit) {
        gLive.store(gBase.load() + (long long)size);
        counted(0);
    }
}

#else

// The C library's own allocator, which these forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* ptr);
}

namespace {
void* note(void* ptr)
{
    if (ptr)
        counted((long long)malloc_usable_size(ptr));
    return ptr;
}
} // namespace

extern "C" {

void* malloc(size_t size) { return note(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) { return note(__libc_calloc(count, size)); }

void free(void* ptr)
{
    if (ptr)
        released((long long)malloc_usable_size(ptr));
    __libc_free(ptr);
}

void* realloc(void* ptr, size_t size)
{
    const long long before = ptr ? (long long)malloc_usable_size(ptr) : 0;
    void* moved = __libc_realloc(ptr, size);
    if (moved) {
        released(before);
        counted((long long)malloc_usable_size(moved));
    } else if (size == 0 && ptr) {
        released(before);
    }
    return moved;
}

void* memalign(size_t alignment, size_t size) { return note(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return note(__libc_memalign(alignment, size)); }

int posix_memalign(void** out, size_t alignment, size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* ptr = note(__libc_memalign(alignment, size));
    if (!ptr && size)
        return ENOMEM;
    *out = ptr;
    return 0;
}

void* valloc(size_t size) { return note(__libc_memalign(size_t(sysconf(_SC_PAGESIZE)), size)); }

void* pvalloc(size_t size)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return note(__libc_memalign(page, (size + page - 1) / page * page));
}

} // extern "C"

#endif

namespace zevo_replay {

void beginInput(const char* path, long long limitBytes)
{
    std::strncpy(gInput, path, sizeof(gInput) - 1);
    const long long live = gLive.load();
    gBase.store(live);
    gPeak.store(live);
    gLimit.store(limitBytes);
}

long long endInput()
{
    gLimit.store(0);
    return gPeak.load() - gBase.load();
}

} // namespace zevo_replay
