// Weak handles: the 32-bit names of public runtime objects. A handle carries its manager, page, slot and a
// serial, so a handle whose object is gone fails its lookup (30) instead of reaching freed memory.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class Manager;

/// What a handle names. Handles of every kind share one table, so a typed lookup checks the kind.
enum class HandleKind : uint32_t { None = 0, Bank, EventDescription, EventInstance, ParameterInstance, Bus, VCA, CommandReplay };

/// The base of every object a handle can name: its current handle, 0 while it has none, and its kind, set by
/// the concrete target.
struct WeakHandleTarget
{
    WeakHandleTarget() = default;
    explicit WeakHandleTarget(HandleKind kind) : mHandleKind(kind) { }

    uint32_t mHandleBits = 0;
    HandleKind mHandleKind = HandleKind::None;
};

namespace WeakHandleSystem {

const int MAX_MANAGERS = 8;
const int MAX_PAGES = 32;
const int SLOTS_PER_PAGE = 8192;
/// Slots kept free: a page is added before the live count reaches capacity minus this.
const int RESERVE_SLOTS = 1024;

/// Prepares the manager's share with ceil(`initialBytes` / 65536) pages, at least one.
ZEVO_RESULT init(int managerIndex, int initialBytes);
/// Frees the manager's pages; refused (28) while a handle is live.
ZEVO_RESULT shutdown(int managerIndex);
ZEVO_RESULT allocHandle(int managerIndex, WeakHandleTarget* target);
ZEVO_RESULT releaseHandle(WeakHandleTarget* target);
/// Points the slot of the handle that `target` carries at `target`.
ZEVO_RESULT retarget(WeakHandleTarget* target);
ZEVO_RESULT getHandle(const WeakHandleTarget* target, uint32_t* handle);
/// 30 when `handle` names no live object; `target` may be null.
ZEVO_RESULT lookup(uint32_t handle, WeakHandleTarget** target);
/// 30 when `handle` names no live object of `kind` (a handle of another kind names none).
ZEVO_RESULT lookupKind(uint32_t handle, HandleKind kind, WeakHandleTarget** target);
/// The object of `kind` that begins one pointer before the target (event instance shadows).
ZEVO_RESULT lookupObject(uint32_t handle, HandleKind kind, void** object);
ZEVO_RESULT lookupChecked(uint32_t handle, WeakHandleTarget** target);
ZEVO_RESULT lookupManager(uint32_t handle, Manager** manager);
ZEVO_RESULT systemHandle(const Manager* manager, uint32_t* handle);
/// Gives the runtime just made in `managerIndex` its serial: every handle it hands out, its system handle
/// among them, carries a serial that no handle of a runtime released before in the slot carried.
void beginRuntime(int managerIndex);
/// The system handle of the runtime in `managerIndex`: page 31, slot 8191 and the runtime's serial.
uint32_t systemHandleOf(int managerIndex);
/// Whether `handle` has the system handle's page and slot.
inline bool isSystemHandle(uint32_t handle)
{
    return (handle & 0x1fff1fu) == 0x1fff1fu;
}

/// Admits a public call to the runtime of a handle's slot for its scope. While that runtime is being released
/// the call is refused, unless it comes from the releasing thread (a callback the teardown delivers); the
/// release waits until the calls admitted before it have ended.
class PublicCall
{
public:
    explicit PublicCall(uint32_t handle);
    ~PublicCall();
    PublicCall(const PublicCall&) = delete;
    PublicCall& operator=(const PublicCall&) = delete;
    bool admitted() const { return mAdmitted; }

private:
    int mSlot = -1;
    bool mAdmitted = true;
};
/// Refuses public calls of other threads to the runtime in `managerIndex` and waits until the ones admitted
/// before have ended; the release that follows then tears down what no other thread is reading.
void closeGate(int managerIndex);
/// Marks the calling thread as the runtime's own (its update thread): its calls are admitted while the
/// release ends it.
void adoptRuntimeThread(int managerIndex);
void openGate(int managerIndex);

/// The first statement of every public method: returns `refused` when the call is not admitted.
#define ZEVO_ADMIT_PUBLIC_CALL(handle, refused)                                                              \
    ::Zevo::WeakHandleSystem::PublicCall publicCall_(handle);                                                \
    if (!publicCall_.admitted())                                                                             \
    return refused

/// Counters of a manager's share, for tests and statistics.
struct Stats
{
    uint32_t capacity;
    uint32_t live;
    uint32_t peak;
    int32_t pages;
};
Stats stats(int managerIndex);

/// Typed lookup of a target type with its `HANDLE_KIND`: 30 when stale or of another kind.
template <typename T> ZEVO_RESULT lookupAs(uint32_t handle, T** out)
{
    WeakHandleTarget* target = nullptr;
    ZEVO_RESULT result = lookupKind(handle, T::HANDLE_KIND, &target);
    *out = result == ZEVO_OK ? static_cast<T*>(target) : nullptr;
    return result;
}

} // namespace WeakHandleSystem

} // namespace Zevo
