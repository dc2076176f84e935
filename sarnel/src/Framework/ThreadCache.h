#pragma once

// A cache of one thread, made on its first use, that stays usable while the process exits: a
// plain thread-local object of the main thread is destroyed before the static objects are, and
// a static object whose destruction reaches the cache (a project closed by a static's
// destructor) would use it after it was freed. Once the thread's own cache is gone, the thread
// gets a new one that is never freed (the thread is ending). `Tag` tells caches of one type apart.
template <typename T, typename Tag> T& threadCache()
{
    // Trivially destructible, so readable for as long as the thread runs.
    thread_local bool sGone = false;
    thread_local T* sLate = nullptr;
    struct Holder
    {
        T value;
        bool* gone;
        ~Holder() { *gone = true; }
    };
    if (sGone) {
        if (!sLate)
            sLate = new T();
        return *sLate;
    }
    thread_local Holder sHolder { T(), &sGone };
    return sHolder.value;
}
