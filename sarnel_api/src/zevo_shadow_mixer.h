// The game-thread shadows of the public Bus and VCA handles: the values the caller has set (read back at once
// on the calling thread) and the link to the shared playback instance while one exists. One shadow per global
// bus or VCA model, made on its first lookup, released with the model.
#pragma once

#include "zevo_common.h"
#include "zevo_weakhandle_system.h"

namespace Zevo {

class BusInstance;
class BusModel;
class Manager;
class VCAInstance;
class VCAModel;

/// What bus and VCA shadows share: the handle and its kind, the manager and the caller's volume.
struct ShadowStrip : WeakHandleTarget
{
    Manager* mManager = nullptr;
    float mVolume = 1.0f;

protected:
    explicit ShadowStrip(HandleKind kind) : WeakHandleTarget(kind) { }
};

class ShadowBus : public ShadowStrip
{
public:
    /// The shadow of a global bus model that has none yet ("model->getGlobalShadowInstance() == 0", 28),
    /// with its handle; model and shadow point at each other.
    static ZEVO_RESULT create(Manager* manager, BusModel* model, ShadowBus** out);
    /// 30 unless `handle` names a live bus shadow.
    static ZEVO_RESULT resolve(uint32_t handle, ShadowBus** out);
    /// Links the playback instance (or none), under the command-queue lock.
    ZEVO_RESULT setInstance(BusInstance* instance);
    /// Gives back the handle, clears the instance's and the model's links and frees the shadow.
    ZEVO_RESULT release();

    BusInstance* instance() const { return mInstance; }
    BusModel* model() const { return mModel; }

    BusInstance* mInstance = nullptr;
    BusModel* mModel = nullptr;
    uint8_t mPaused = 0;
    uint8_t mMute = 0;
    uint8_t mLocked = 0;
    /// The lock holds a reference on `mInstance` (update thread): taken by the lock's execution, given back by
    /// the unlock's, or by the playback system when the instance leaves the bus for good (`endBusLock`).
    uint8_t mLockHeld = 0;

    /// Made through `create` only.
    ShadowBus() : ShadowStrip(HandleKind::Bus) { }
};

class ShadowVCA : public ShadowStrip
{
public:
    static ZEVO_RESULT create(Manager* manager, VCAModel* model, ShadowVCA** out);
    static ZEVO_RESULT resolve(uint32_t handle, ShadowVCA** out);
    ZEVO_RESULT setInstance(VCAInstance* instance);
    ZEVO_RESULT release();

    VCAInstance* instance() const { return mInstance; }
    VCAModel* model() const { return mModel; }

    VCAInstance* mInstance = nullptr;
    VCAModel* mModel = nullptr;

    /// Made through `create` only.
    ShadowVCA() : ShadowStrip(HandleKind::VCA) { }
};

/// The playback core made the shared instance of a bus or VCA: a model with a shadow links both ways
/// ("!shadow->getInstance()", 28 when the shadow already has one).
ZEVO_RESULT linkCreatedBusInstance(BusInstance* instance);
ZEVO_RESULT linkCreatedVCAInstance(VCAInstance* instance);
/// The playback core destroys the instance: its shadow, which must point back at it, loses it.
void unlinkDestroyedBusInstance(BusInstance* instance);
/// The instance leaves its bus model for good (the model goes with its bank): true when the game's lock held
/// a reference on it, which the caller then gives back; the lock is over.
bool endBusLock(BusInstance* instance);
void unlinkDestroyedVCAInstance(VCAInstance* instance);

/// The shadow of a global bus or VCA model (on the update thread, for the lookups' second half): the instance
/// and the shadow are linked when neither is; a broken pairing releases the shadow and gives 28.
ZEVO_RESULT linkBusShadow(Manager* manager, uint32_t handle);
ZEVO_RESULT linkVCAShadow(Manager* manager, uint32_t handle);

} // namespace Zevo
