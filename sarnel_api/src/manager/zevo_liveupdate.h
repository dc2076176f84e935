// The live-update link of a runtime and the set of observers that turn model edits into live-update
// commands. The link never connects yet: every send is refused as unimplemented, and the observer set only
// keeps the lists it is given.
#pragma once

#include "zevo_linkedlist.h"
#include "zevo_observer.h"
#include "zevo_serialization.h"

namespace Zevo {

class ObjectLookup;
class Profile;
class ProfileClient;


/// What the manager hands the link: model edits become commands to the connected game.
class LiveUpdate;
class RuntimeBankModel;

/// What one end tells the other about a loaded bank: id, stored hash value, file version, export flags.
typedef BankHash BankHashRecord;
static_assert(sizeof(BankHashRecord) == 32, "a bank hash record is 32 bytes");

/// The synchronisation partner of a live-update link; live-update commands reach it through the lookup.
class LiveUpdateSyncManager
{
public:
    virtual ~LiveUpdateSyncManager() = default;
    virtual ZEVO_RESULT sendConnectTimeHash() = 0;
    virtual ZEVO_RESULT sendLoadTimeHash(RuntimeBankModel* bank) = 0;
    virtual ZEVO_RESULT blindlyAcceptLegacyModelHash(const void* legacy) = 0;
    virtual ZEVO_RESULT compareConnectTimeHash(const BankHashRecord* records, int count) = 0;
    virtual ZEVO_RESULT compareLoadTimeHash(const BankHashRecord* record) = 0;
    virtual ZEVO_RESULT finishSync() = 0;
};

class LiveUpdateModelObservers
{
public:
    virtual ~LiveUpdateModelObservers() = default;
    /// Keeps the link and the shared lists (further list, all-models list, then the kind lists).
    virtual ZEVO_RESULT init(LiveUpdate* liveUpdate, ObserverList** lists, int count);
    virtual ZEVO_RESULT attach() { return ZEVO_OK; }
    virtual ZEVO_RESULT detach() { return ZEVO_OK; }

    LiveUpdate* mLiveUpdate = nullptr;
    ObserverList* mLists[32] = {};
    int mListCount = 0;
};

class LiveUpdate
{
public:
    /// Told when a live-update connection comes up and when an established one is reset.
    class LiveUpdateObserver : public ObserverBase
    {
    public:
        virtual ~LiveUpdateObserver() = default;
        virtual ZEVO_RESULT connected(ProfileClient* client) = 0;
        virtual ZEVO_RESULT disconnected(ProfileClient* client) = 0;
    };

    LiveUpdate();
    ~LiveUpdate();

    ZEVO_RESULT init(LiveUpdateModelObservers* observers, Profile* profile, ObjectLookup* lookup, int speakerMode,
                     bool isTool, void* busInstances, void* effectInstances);
    ZEVO_RESULT release();
    ZEVO_RESULT update();

    /// 28 for a null observer or one already registered.
    ZEVO_RESULT registerObserver(LiveUpdateObserver* observer);
    ZEVO_RESULT unregisterObserver(LiveUpdateObserver* observer);
    bool isRegistered(LiveUpdateObserver* observer) const { return ObserverLists::contains(mObserverList, observer); }

    bool isConnected() const { return false; }
    /// Pauses or resumes sending model edits; the tool side only (28 on a game's link).
    ZEVO_RESULT setPaused(bool paused);
    bool isGame() const { return !mIsTool; }
    /// No connection can be made yet: every send is refused with 66.
    ZEVO_RESULT sendHash(const void* data, int length);
    ZEVO_RESULT sendConnectTimeHash(const BankHashRecord* records, int count);
    ZEVO_RESULT sendLoadTimeHash(const BankHashRecord* record);
    ZEVO_RESULT sendSyncFinished();

    LiveUpdateModelObservers* mObservers = nullptr;
    Profile* mProfile = nullptr;
    ObjectLookup* mLookup = nullptr;
    int mSpeakerMode = 0;
    bool mIsTool = false;
    bool mInitialized = false;
    bool mPaused = false;
    ObserverList mObserverList;
    /// Records in the last connect-time description handed over; -1 before any.
    int mLastConnectTimeCount = -1;
};

} // namespace Zevo
