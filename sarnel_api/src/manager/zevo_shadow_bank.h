// The runtime-side state of a public bank object, as the public layer keeps it: its handle, its bank
// model, its loading state and result, and the queued and unload-requested marks of its load. Until the
// public interface exists the manager's callers create and list these themselves.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class Manager;
class RuntimeBankModel;

class ShadowBank
{
public:
    enum LoadingState : int32_t { Unloading = 0, Unloaded = 1, Loading = 2, Loaded = 3, Error = 4 };

    /// A shadow bank with `handleBits`, state unloaded and result 46, listed in the manager's shadow banks.
    static ZEVO_RESULT create(Manager* manager, uint32_t handleBits, ShadowBank** out);
    /// Gives up the handle, unlinks from the bank model and the manager's list, and frees itself.
    ZEVO_RESULT release();
    /// Unloads the bank's sample data held on the update side: each event of the bank gives back the load
    /// the bank made.
    ZEVO_RESULT unloadSampleData();

    Manager* mManager = nullptr;
    uint32_t mHandleBits = 0;
    RuntimeBankModel* mBank = nullptr;
    int32_t mSampleLoadCountShadow = 0;
    int32_t mSampleLoadCountMain = 0;
    int32_t mLoadingState = Unloaded;
    ZEVO_RESULT mLoadResult = ZEVO_ERR_NOT_READY;
    bool mQueued = false;
    bool mUnloadRequested = false;
    LinkedListNode mNode;
};

} // namespace Zevo
