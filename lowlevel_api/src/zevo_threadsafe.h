// Scoped holders of an engine instance's API lock (main update lock) and sound lock.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class SystemI;

/// Holds numbered lock 11 of an instance until the end of its scope.
class AutoUpdateLock
{
public:
    AutoUpdateLock() : mSystem(nullptr) { }
    ~AutoUpdateLock() { leave(); }
    AutoUpdateLock(const AutoUpdateLock&) = delete;
    AutoUpdateLock& operator=(const AutoUpdateLock&) = delete;

    ZEVO_RESULT set(SystemI* system);
    /// Gives the lock back now (the holder is then empty).
    void leave();
    /// Records an instance whose lock the caller already took.
    void adopt(SystemI* system) { mSystem = system; }
    SystemI* get() const { return mSystem; }

private:
    SystemI* mSystem;
};

/// Holds numbered lock 10 (the sound lock) unless the instance is thread-unsafe.
class AutoApiLock
{
public:
    AutoApiLock() : mSystem(nullptr) { }
    ~AutoApiLock() { leave(); }
    AutoApiLock(const AutoApiLock&) = delete;
    AutoApiLock& operator=(const AutoApiLock&) = delete;

    ZEVO_RESULT set(SystemI* system);
    void leave();

private:
    SystemI* mSystem;
};

} // namespace Zevo
