// Holds a manager's command-queue lock for a scope, when the manager has a command system.
#pragma once

#include "zevo_runtime_manager.h"

namespace Zevo {

class CommandLockScope
{
public:
    explicit CommandLockScope(Manager* manager)
    {
        if (manager && manager->asyncManager() && manager->asyncManager()->mCommandQueueLock) {
            mResult = manager->asyncManager()->enterCommandQueueLock();
            if (mResult == ZEVO_OK)
                mManager = manager;
        }
    }
    ~CommandLockScope() { leave(); }
    CommandLockScope(const CommandLockScope&) = delete;
    CommandLockScope& operator=(const CommandLockScope&) = delete;

    ZEVO_RESULT result() const { return mResult; }
    void leave()
    {
        if (mManager)
            mManager->asyncManager()->leaveCommandQueueLock();
        mManager = nullptr;
    }

private:
    Manager* mManager = nullptr;
    ZEVO_RESULT mResult = ZEVO_OK;
};

} // namespace Zevo
