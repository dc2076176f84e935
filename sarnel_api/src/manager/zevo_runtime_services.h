// The runtime services a manager starts besides its models, in the form they have until the command system,
// the monitoring sender and the public handle table are built: each keeps what it is given, and whatever it
// cannot do yet is refused as unimplemented (66), never reported as done.
#pragma once

#include "zevo_common.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class Profile;
class Manager;
class System;

/// The command system. Without its update thread it only keeps the period, rounded to whole mixer blocks.
class AsyncManager
{
public:
    ~AsyncManager();
    /// `withThread` asks for the update thread, which does not exist yet (66).
    ZEVO_RESULT init(Manager* manager, System* system, bool withThread, float periodSeconds);
    ZEVO_RESULT release();
    /// A period rounded up to whole mixer blocks of `block` samples at `rate` Hz (at least one block).
    static float roundPeriod(unsigned int block, int rate, float periodSeconds);
    /// The update period after rounding up to whole mixer blocks (at least one), in seconds.
    float roundedPeriod() const { return mRoundedPeriod; }

    /// The command-queue lock: recursive, owned by one thread at a time.
    ZEVO_RESULT enterCommandQueueLock();
    /// 35 when the calling thread does not hold the lock.
    ZEVO_RESULT leaveCommandQueueLock();
    bool isLockedByCaller() const;

    Manager* mManager = nullptr;
    float mRoundedPeriod = 0.0f;
    ZEVO_OS_CRITICALSECTION* mCommandQueueLock = nullptr;
};

namespace Monitoring {

/// The monitoring sender: keeps the profiler connection; record builders and capture come later (66).
class Module
{
public:
    ZEVO_RESULT init(Profile* profile);
    ZEVO_RESULT buildRecords() { return ZEVO_ERR_UNIMPLEMENTED; }
    ZEVO_RESULT createCaptureDSP() { return ZEVO_ERR_UNIMPLEMENTED; }

    Profile* mProfile = nullptr;
    bool mInitialized = false;
};

} // namespace Monitoring

/// The table of public weak handles, one per manager slot.
namespace WeakHandleSystem {
ZEVO_RESULT init(int managerIndex, int initialCount);
ZEVO_RESULT release(int managerIndex);
/// The count a slot was initialised with; 0 while released.
int capacity(int managerIndex);
} // namespace WeakHandleSystem

} // namespace Zevo
