// Preloaded into a test executable by the crash report's test: tells whether the crash handler allocates. Every
// handler installed through sigaction runs inside a wrapper that marks the thread as handling a signal; an
// allocation made there is said on standard error, and the process ends with 99 instead of by its signal. A
// signal from outside may come while the allocator is half way through a change of its heap, so a handler must
// leave the allocator alone.
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {

thread_local bool tInHandler = false;
void (*gHandlers[NSIG])(int) = {};

void refuse()
{
    static const char said[] = "*** an allocation in a signal handler\n";
    const ssize_t ignored = ::write(STDERR_FILENO, said, sizeof said - 1);
    (void)ignored;
    ::_exit(99);
}

void wrapped(int signal)
{
    tInHandler = true;
    gHandlers[signal](signal);
    tInHandler = false;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(size_t size)
{
    if (tInHandler)
        refuse();
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size)
{
    if (tInHandler)
        refuse();
    return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* pointer, size_t size)
{
    if (tInHandler)
        refuse();
    return __libc_realloc(pointer, size);
}

__attribute__((visibility("default"))) int sigaction(int signal, const struct sigaction* action, struct sigaction* previous)
{
    using Real = int (*)(int, const struct sigaction*, struct sigaction*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "sigaction"));
    if (!action || (action->sa_flags & SA_SIGINFO) || action->sa_handler == SIG_DFL || action->sa_handler == SIG_IGN
        || signal <= 0 || signal >= NSIG)
        return real(signal, action, previous);
    struct sigaction through = *action;
    gHandlers[signal] = action->sa_handler;
    through.sa_handler = &wrapped;
    return real(signal, &through, previous);
}
}
