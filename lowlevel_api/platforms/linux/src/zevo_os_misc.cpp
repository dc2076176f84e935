// POSIX implementation of the engine's OS layer.
#include "zevo_os_misc.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_string.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>

// Sanitizer builds: gcc names them with macros, clang only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZEVO_SANITIZED_STACKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEVO_SANITIZED_STACKS 1
#endif
#ifndef ZEVO_SANITIZED_STACKS
#define ZEVO_SANITIZED_STACKS 0
#endif

struct ZEVO_OS_CRITICALSECTION
{
    pthread_mutex_t mutex;
    // Owner and depth let IsOwner answer for the calling thread; written only by the holder.
    uint64_t owner;
    int depth;
};

namespace {

ZEVO_OS_CRITICALSECTION sStaticCrit = { PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP, 0, 0 };

uint64_t currentThreadId()
{
    static thread_local uint64_t sId = 0;
    if (!sId)
        sId = (uint64_t)syscall(SYS_gettid);
    return sId;
}

struct ThreadStart
{
    ZEVO_OS_THREAD_FUNC function;
    void* argument;
    int priority;
    char name[16];
};

struct OsThread
{
    pthread_t thread;
};

void* threadEntry(void* arg)
{
    ThreadStart* start = (ThreadStart*)arg;
    ZEVO_OS_THREAD_FUNC function = start->function;
    void* argument = start->argument;
    pthread_setname_np(pthread_self(), start->name);
    // Best effort: a niceness the process may not take (raising needs privileges) is simply not applied.
    setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), ZEVO_OS_Thread_MapPriority(start->priority));
    ZEVO_Memory_Free(start);
    function(argument);
    return nullptr;
}

bool debuggerAttached()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool attached = false;
    while (fgets(line, sizeof(line), status)) {
        if (strncmp(line, "TracerPid:", 10) == 0) {
            attached = atoi(line + 10) != 0;
            break;
        }
    }
    fclose(status);
    return attached;
}

} // namespace

ZEVO_RESULT ZEVO_OS_CriticalSection_Create(ZEVO_OS_CRITICALSECTION** out, bool useStatic)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    if (useStatic) {
        *out = &sStaticCrit;
        return ZEVO_OK;
    }
    ZEVO_OS_CRITICALSECTION* crit = (ZEVO_OS_CRITICALSECTION*)::Zevo::gGlobals->mMemPool->alloc(
        (int)sizeof(ZEVO_OS_CRITICALSECTION), "zevo_os_misc", __LINE__, ZEVO_MEMORY_PERSISTENT, true);
    if (!crit) {
        *out = nullptr;
        return ZEVO_ERR_MEMORY;
    }
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&crit->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    crit->owner = 0;
    crit->depth = 0;
    *out = crit;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_CriticalSection_Free(ZEVO_OS_CRITICALSECTION* crit, bool useStatic)
{
    if (!crit)
        return ZEVO_ERR_INVALID_PARAM;
    // The static section serves the global pool for the whole process; it is never destroyed.
    if (useStatic || crit == &sStaticCrit)
        return ZEVO_OK;
    pthread_mutex_destroy(&crit->mutex);
    ZEVO_Memory_Free(crit);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_CriticalSection_Enter(ZEVO_OS_CRITICALSECTION* crit)
{
    if (!crit)
        return ZEVO_ERR_INVALID_PARAM;
    pthread_mutex_lock(&crit->mutex);
    if (crit->depth++ == 0)
        __atomic_store_n(&crit->owner, currentThreadId(), __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_CriticalSection_TryEnter(ZEVO_OS_CRITICALSECTION* crit, bool* entered)
{
    if (!crit || !entered)
        return ZEVO_ERR_INVALID_PARAM;
    *entered = pthread_mutex_trylock(&crit->mutex) == 0;
    if (*entered && crit->depth++ == 0)
        __atomic_store_n(&crit->owner, currentThreadId(), __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_CriticalSection_Leave(ZEVO_OS_CRITICALSECTION* crit)
{
    if (!crit)
        return ZEVO_ERR_INVALID_PARAM;
    if (--crit->depth == 0)
        __atomic_store_n(&crit->owner, (uint64_t)0, __ATOMIC_RELAXED);
    pthread_mutex_unlock(&crit->mutex);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_CriticalSection_IsOwner(ZEVO_OS_CRITICALSECTION* crit, bool* out)
{
    if (!crit || !out)
        return ZEVO_ERR_INVALID_PARAM;
    *out = __atomic_load_n(&crit->owner, __ATOMIC_RELAXED) == currentThreadId();
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Semaphore_Create(ZEVO_OS_SEMAPHORE* out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    sem_t* sem = (sem_t*)ZEVO_Memory_AllocType(sizeof(sem_t), ZEVO_MEMORY_PERSISTENT);
    if (!sem)
        return ZEVO_ERR_MEMORY;
    if (sem_init(sem, 0, 0) != 0) {
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_Semaphore_Create",
                         "sem_init failed, errno = %d.\n", errno);
        ZEVO_Memory_Free(sem);
        return ZEVO_ERR_INTERNAL;
    }
    *out = (ZEVO_OS_SEMAPHORE)sem;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Semaphore_Free(ZEVO_OS_SEMAPHORE semaphore)
{
    if (semaphore == ZEVO_OS_SEMAPHORE_NONE || !semaphore)
        return ZEVO_ERR_INVALID_PARAM;
    sem_destroy((sem_t*)semaphore);
    ZEVO_Memory_Free((void*)semaphore);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Semaphore_Signal(ZEVO_OS_SEMAPHORE semaphore)
{
    if (semaphore == ZEVO_OS_SEMAPHORE_NONE || !semaphore)
        return ZEVO_ERR_INVALID_PARAM;
    sem_post((sem_t*)semaphore);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Semaphore_Wait(ZEVO_OS_SEMAPHORE semaphore)
{
    if (semaphore == ZEVO_OS_SEMAPHORE_NONE || !semaphore)
        return ZEVO_ERR_INVALID_PARAM;
    while (sem_wait((sem_t*)semaphore) != 0 && errno == EINTR) {
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Semaphore_WaitTimeout(ZEVO_OS_SEMAPHORE semaphore, unsigned int ms, bool* signalled)
{
    if (semaphore == ZEVO_OS_SEMAPHORE_NONE || !semaphore || !signalled)
        return ZEVO_ERR_INVALID_PARAM;
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int result;
    while ((result = sem_clockwait((sem_t*)semaphore, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR) {
    }
    *signalled = result == 0;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_File_Open(const char* name, int mode, unsigned int* outFileSize, ZEVO_OS_FILE* outHandle)
{
    if (!name || !outHandle)
        return ZEVO_ERR_INVALID_PARAM;
    *outHandle = nullptr;
    if (outFileSize)
        *outFileSize = 0;
    // The name must fit 254 UTF-16 units, as on the platform the engine was designed for.
    if (!ZEVO_validate_utf8(name))
        return ZEVO_ERR_TRUNCATED;
    int units = 0;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
        if ((*p & 0xC0) != 0x80)
            units += ((*p & 0xF8) == 0xF0) ? 2 : 1;
    }
    if (units > 254)
        return ZEVO_ERR_TRUNCATED;

    if (mode == 0) {
        int fd = open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            int err = errno;
            if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG)
                return ZEVO_ERR_FILE_NOTFOUND;
            ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_File_Open",
                             "open failed, errno = %d (name = %s)\n", err, name);
            return ZEVO_ERR_FILE_BAD;
        }
        struct stat st;
        const bool statFailed = fstat(fd, &st) != 0;
        if (statFailed || S_ISDIR(st.st_mode)) {
            ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_File_Open",
                             "fstat failed, errno = %d (name = %s)\n", statFailed ? errno : EISDIR, name);
            ::close(fd);
            return ZEVO_ERR_FILE_BAD;
        }
        if (outFileSize)
            *outFileSize = (unsigned int)st.st_size;
        *outHandle = (ZEVO_OS_FILE)(intptr_t)(fd + 1);
        return ZEVO_OK;
    }
    if (mode == 1) {
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_File_Open",
                             "open failed, errno = %d (name = %s)\n", errno, name);
            return ZEVO_ERR_FILE_BAD;
        }
        *outHandle = (ZEVO_OS_FILE)(intptr_t)(fd + 1);
        return ZEVO_OK;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_File_Read(ZEVO_OS_FILE handle, void* buffer, unsigned int size, unsigned int* outBytesRead)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    int fd = (int)(intptr_t)handle - 1;
    unsigned int total = 0;
    while (total < size) {
        ssize_t n = read(fd, (char*)buffer + total, size - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_File_Read", "read failed, errno = %d.\n",
                             errno);
            if (outBytesRead)
                *outBytesRead = total;
            return ZEVO_ERR_FILE_BAD;
        }
        if (n == 0)
            break;
        total += (unsigned int)n;
    }
    if (outBytesRead)
        *outBytesRead = total;
    return total < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_File_Seek(ZEVO_OS_FILE handle, unsigned int position)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    int fd = (int)(intptr_t)handle - 1;
    if (lseek(fd, (off_t)position, SEEK_SET) < 0) {
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_File_Seek", "lseek failed, errno = %d.\n",
                         errno);
        return ZEVO_ERR_FILE_BAD;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_File_Close(ZEVO_OS_FILE handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    int fd = (int)(intptr_t)handle - 1;
    if (::close(fd) != 0) {
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_File_Close", "close failed, errno = %d.\n",
                         errno);
        return ZEVO_ERR_FILE_BAD;
    }
    return ZEVO_OK;
}

void ZEVO_OS_Library_MapName(const char* name, char* out, int outSize)
{
    const char* slash = ::Zevo::stringFindLastChar(name, '/');
    const char* base = slash ? slash + 1 : name;
    int len = ::Zevo::stringLength(base);
    if (len > 4 && ::Zevo::stringCompareNoCase(base + len - 4, ".dll") == 0) {
        char stem[256];
        int stemLen = len - 4 < 255 ? len - 4 : 255;
        memcpy(stem, base, (size_t)stemLen);
        stem[stemLen] = 0;
        if (slash)
            ::Zevo::formatString(out, outSize, "%.*slib%s.so", (int)(base - name), name, stem);
        else
            ::Zevo::formatString(out, outSize, "lib%s.so", stem);
        return;
    }
    ::Zevo::stringCopy(out, name, outSize);
}

ZEVO_RESULT ZEVO_OS_Library_Load(const char* path, ZEVO_OS_LIBRARY* outHandle)
{
    if (!path || !outHandle)
        return ZEVO_ERR_INVALID_PARAM;
    *outHandle = nullptr;
    char mapped[1024];
    ZEVO_OS_Library_MapName(path, mapped, sizeof(mapped));

    char candidate[1024 + 256];
    const char* tryPath = mapped;
    if (!::Zevo::stringFindChar(mapped, '/')) {
        // A bare name is looked up beside the executable first, then by the loader's search.
        char exe[1024];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n > 0) {
            exe[n] = 0;
            char* slash = (char*)::Zevo::stringFindLastChar(exe, '/');
            if (slash) {
                *slash = 0;
                ::Zevo::formatString(candidate, sizeof(candidate), "%s/%s", exe, mapped);
                if (access(candidate, F_OK) == 0)
                    tryPath = candidate;
            }
        }
    }

    bool exists = ::Zevo::stringFindChar(tryPath, '/') ? access(tryPath, F_OK) == 0 : true;
    void* handle = exists ? dlopen(tryPath, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!handle) {
        const char* why = exists ? dlerror() : "no such file";
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_Library_Load",
                         "LoadLibrary failed to open '%s', GetLastError = %d\n", tryPath, exists ? 193 : 2);
        (void)why;
        // A bare name the loader could not find is "not found"; a file that is there but will not load is bad.
        if (exists && ::Zevo::stringFindChar(tryPath, '/'))
            return ZEVO_ERR_FILE_BAD;
        return ZEVO_ERR_FILE_NOTFOUND;
    }
    *outHandle = handle;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Library_GetProcAddress(ZEVO_OS_LIBRARY handle, const char* name, void** outAddress)
{
    if (!handle || !name || !outAddress)
        return ZEVO_ERR_INVALID_PARAM;
    *outAddress = dlsym(handle, name);
    return *outAddress ? ZEVO_OK : ZEVO_ERR_FILE_BAD;
}

ZEVO_RESULT ZEVO_OS_Library_RequireProcAddress(ZEVO_OS_LIBRARY handle, const char* name, void** outAddress)
{
    ZEVO_RESULT result = ZEVO_OS_Library_GetProcAddress(handle, name, outAddress);
    if (result == ZEVO_ERR_FILE_BAD)
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, "zevo_os_misc", 127, "ZEVO_OS_Library_RequireProcAddress",
                         "Symbol '%s' not found in dynamic library\n", name);
    return result;
}

ZEVO_RESULT ZEVO_OS_Library_Free(ZEVO_OS_LIBRARY handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    if (dlclose(handle) != 0) {
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_Library_Free",
                         "FreeLibrary failed, GetLastError = %d\n", 0);
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

int ZEVO_OS_Thread_MapPriority(int priority)
{
    // Best effort niceness: higher engine priority, lower nice value. Any unknown value is the lowest.
    switch (priority) {
    case -2:
        return 10;
    case -1:
        return 5;
    case 0:
        return 0;
    case 1:
        return -5;
    case 2:
        return -10;
    case 3:
        return -15;
    default:
        return 10;
    }
}

// The largest stack a thread's budget is grown to when the process's thread-local storage does not fit
// beside it.
constexpr size_t kLargestGrownStack = 8u << 20;
// The inaccessible region below every thread's stack. Threads run callers' code (file, event and plug-in
// callbacks) whose frames may be large: a frame that overruns the stack by less than this faults at once,
// where one page would let it skip past into the memory beyond (another thread's stack). Address space only.
constexpr size_t kStackGuard = 1u << 20;

namespace {

// The stack the probe thread runs on: ours, so that the probe knows where it ends, and large enough for any
// thread's start (a sanitizer's runtime runs frames of its own there before the thread's function). Address space
// only, but for the pages the start touches.
constexpr size_t kProbeStack = 4u << 20;

void* probeThread(void* frame)
{
    *static_cast<uintptr_t*>(frame) = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return nullptr;
}

// What the C library carves out of every thread's stack for the process's thread-local storage and the thread's
// descriptor, which it puts at the top of the stack it is given: a thread started on a stack of ours finds them
// between that top and its own first frame (with the thread start's frames, counted too), in whole pages. Measured
// once and kept: a stack is the budget with this beside it, so that the thread has all of its budget for its own
// frames. Measured anew, and at least doubled, when a stack of that size no longer takes the storage (a library
// loaded since brought more).
std::atomic<size_t> sStorageAllowance { 0 };

size_t measureStorage()
{
    void* block = mmap(nullptr, kProbeStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (block == MAP_FAILED)
        return 0;
    size_t used = 0;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    uintptr_t frame = 0;
    pthread_t probe;
    if (pthread_attr_setstack(&attr, block, kProbeStack) == 0
        && pthread_create(&probe, &attr, probeThread, &frame) == 0) {
        pthread_join(probe, nullptr);
        const uintptr_t top = reinterpret_cast<uintptr_t>(block) + kProbeStack;
        if (frame && frame < top)
            used = top - frame;
    }
    pthread_attr_destroy(&attr);
    munmap(block, kProbeStack);
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return (used + page - 1) / page * page;
}

size_t storageAllowance(bool again)
{
    const size_t known = sStorageAllowance.load(std::memory_order_acquire);
    if (known && !again)
        return known;
    size_t measured = measureStorage();
    // A probe that could not run, or a measure that a stack has just refused: grown as the refusals go on.
    if (!measured || (again && measured <= known))
        measured = known ? known * 2 : PTHREAD_STACK_MIN;
    if (measured > kLargestGrownStack)
        return known;
    sStorageAllowance.store(measured, std::memory_order_release);
    return measured;
}

} // namespace

ZEVO_RESULT ZEVO_OS_Thread_Create(const char* name, ZEVO_OS_THREAD_FUNC function, void* argument, int priority,
                                  unsigned int stackSize, ZEVO_OS_THREAD* outHandle)
{
    if (!function || !outHandle)
        return ZEVO_ERR_INVALID_PARAM;
    *outHandle = nullptr;
    ThreadStart* start = (ThreadStart*)::Zevo::gGlobals->mMemPool->alloc((int)sizeof(ThreadStart), "zevo_os_misc",
                                                                          __LINE__, 0, true);
    if (!start)
        return ZEVO_ERR_MEMORY;
    OsThread* os = (OsThread*)ZEVO_Memory_CallocType(sizeof(OsThread), ZEVO_MEMORY_PERSISTENT);
    if (!os) {
        ZEVO_Memory_Free(start);
        return ZEVO_ERR_MEMORY;
    }
    start->function = function;
    start->argument = argument;
    start->priority = priority;
    // Thread names are limited to 15 characters here.
    ::Zevo::stringCopy(start->name, name ? name : "", sizeof(start->name));

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setguardsize(&attr, kStackGuard);
    size_t size = 0;
    if (stackSize) {
        size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
        // Sanitizer builds need far more stack than the engine's budgets.
#if ZEVO_SANITIZED_STACKS
        size *= 8;
#endif
        // The C library carves the thread-local storage of every loaded library out of the stack it is
        // given: the budget is what the thread itself needs, so the storage goes beside it.
        pthread_attr_setstacksize(&attr, size + storageAllowance(false));
    }
    int err = pthread_create(&os->thread, &attr, threadEntry, start);
    // A library loaded since brought more of that storage: it is measured again.
    for (int again = 0; err == EINVAL && size && again < 8; again++) {
        pthread_attr_setstacksize(&attr, size + storageAllowance(true));
        err = pthread_create(&os->thread, &attr, threadEntry, start);
    }
    pthread_attr_destroy(&attr);
    if (err != 0) {
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_Thread_Create",
                         "pthread_create failed, errno = %d.\n", err);
        ZEVO_Memory_Free(start);
        ZEVO_Memory_Free(os);
        return ZEVO_ERR_INTERNAL;
    }
    *outHandle = os;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Thread_Destroy(ZEVO_OS_THREAD handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    OsThread* os = (OsThread*)handle;
    // The thread has signalled its end; joining releases its resources.
    int err = pthread_join(os->thread, nullptr);
    ZEVO_Memory_Free(os);
    if (err != 0) {
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ZEVO_OS_Thread_Destroy",
                         "pthread_join failed, errno = %d.\n", err);
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Thread_GetCurrentID(uint64_t* out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    *out = currentThreadId();
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Time_GetMs(unsigned int* out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    *out = (unsigned int)((unsigned long long)ts.tv_sec * 1000ull + (unsigned long long)ts.tv_nsec / 1000000ull);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Time_GetUs(unsigned int* out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    *out = (unsigned int)((unsigned long long)ts.tv_sec * 1000000ull + (unsigned long long)ts.tv_nsec / 1000ull);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Time_Sleep(unsigned int ms)
{
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Debug_OutputString(const char* text)
{
    static int sAttached = -1;
    if (sAttached < 0)
        sAttached = debuggerAttached() ? 1 : 0;
    if (sAttached && text)
        fputs(text, stderr);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_DenormalFlush_Enable(unsigned int* outSaved)
{
    if (!outSaved)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int word = _mm_getcsr();
    *outSaved = word;
    // Flush-to-zero (bit 15), underflow mask (bit 11) and denormals-are-zero (bit 6, SSE2 and later).
    _mm_setcsr(word | 0x8000u | 0x0800u | 0x0040u);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_DenormalFlush_Restore(unsigned int saved)
{
    _mm_setcsr(saved);
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Init() { return ZEVO_OK; }

ZEVO_RESULT ZEVO_OS_Release() { return ZEVO_OK; }
