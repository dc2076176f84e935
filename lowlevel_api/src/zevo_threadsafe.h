// Scoped holders of an engine instance's API lock (main update lock) and sound lock.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class SystemI;

int admitInstanceCall(const SystemI* system);
void endInstanceCall(int slot);

/// Holds numbered lock 11 of an instance until the end of its scope.
class AutoUpdateLock
{
public:
    AutoUpdateLock() : mSystem(nullptr) { }
    ~AutoUpdateLock() { leave(); }
    AutoUpdateLock(const AutoUpdateLock&) = delete;
    AutoUpdateLock& operator=(const AutoUpdateLock&) = delete;

    /// Refused with ZEVO_ERR_INVALID_HANDLE while the instance is being released, on any thread but the
    /// releasing one; until the holder lets go, the release waits for it.
    ZEVO_RESULT set(SystemI* system);
    /// Gives the lock back now (the holder is then empty).
    void leave();
    /// Records an instance whose lock the caller already took, admitted in instance slot `gateSlot`.
    void adopt(SystemI* system, int gateSlot)
    {
        mSystem = system;
        mGateSlot = gateSlot;
    }
    SystemI* get() const { return mSystem; }

private:
    SystemI* mSystem;
    int mGateSlot = -1;
};

/// Public calls on each instance slot, counted in memory that is never freed: a release closes its slot's
/// gate, waits for the calls admitted before, and only then frees the instance, its locks with it. Admits a
/// call on `system` (looked for among the registered instances, never read): the slot, or -1 when the
/// instance is not registered or is being released by another thread.
int admitInstanceCall(const SystemI* system);
void endInstanceCall(int slot);
/// Refuses the calls of other threads from now on and waits for those admitted before; false when another
/// thread has closed it already (its release runs).
bool closeInstanceGate(int slot);
/// Admits calls in the slot again: as the release that closed it ends, or for a new instance in the slot.
void openInstanceGate(int slot, bool newInstance);

/// Counts a public call on an instance that takes no API lock until the end of its scope: the instance's
/// release waits for it.
class InstanceCall
{
public:
    InstanceCall() = default;
    ~InstanceCall() { endInstanceCall(mSlot); }
    InstanceCall(const InstanceCall&) = delete;
    InstanceCall& operator=(const InstanceCall&) = delete;

    /// False when the instance is not registered, or is being released by another thread.
    bool admit(const SystemI* system)
    {
        if (mSlot < 0)
            mSlot = admitInstanceCall(system);
        return mSlot >= 0;
    }

private:
    int mSlot = -1;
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
