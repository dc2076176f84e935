// The game-thread shadow of a public bank: its handle, its bank model, its loading state and result, the
// sample-data requests of the calling threads and of the update thread, and the queued and unload-requested
// marks of its load.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"
#include "zevo_weakhandle_system.h"

namespace Zevo {

class Manager;
class RuntimeBankModel;

class ShadowBank : public WeakHandleTarget
{
public:
    enum LoadingState : int32_t { Unloading = 0, Unloaded = 1, Loading = 2, Loaded = 3, Error = 4 };
    static constexpr HandleKind HANDLE_KIND = HandleKind::Bank;

    ShadowBank() : WeakHandleTarget(HANDLE_KIND) { }

    /// A shadow bank, state unloaded and result 46, listed in the manager's shadow banks; it gets a weak
    /// handle of the manager when `handleBits` is 0, else it carries the given bits without a handle slot.
    static ZEVO_RESULT create(Manager* manager, uint32_t handleBits, ShadowBank** out);
    /// Gives up the handle, unlinks from the bank model and the manager's list, and frees itself.
    ZEVO_RESULT release();
    /// The update thread's load of the bank's sample data: each event of the bank takes a bank-level load.
    ZEVO_RESULT loadSampleDataMain();
    /// Unloads the bank's sample data held on the update side: each event of the bank gives back the load
    /// the bank made.
    ZEVO_RESULT unloadSampleData();
    /// The sample loading state the calling threads see (0 to 4).
    ZEVO_RESULT getSampleLoadingState(int32_t* state) const;

    Manager* mManager = nullptr;
    /// True when the handle is a slot of the weak-handle table.
    bool mOwnsHandle = false;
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
