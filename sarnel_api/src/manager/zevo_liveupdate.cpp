#include "zevo_liveupdate.h"

#include "zevo_debug.h"

namespace Zevo {

ZEVO_RESULT LiveUpdateModelObservers::init(LiveUpdate* liveUpdate, ObserverList** lists, int count)
{
    if (!ZEVO_ASSERT(count >= 0 && count <= (int)(sizeof(mLists) / sizeof(mLists[0]))))
        return ZEVO_ERR_INVALID_PARAM;
    mLiveUpdate = liveUpdate;
    for (int i = 0; i < count; i++)
        mLists[i] = lists[i];
    mListCount = count;
    return ZEVO_OK;
}

LiveUpdate::LiveUpdate() = default;

LiveUpdate::~LiveUpdate() { release(); }

ZEVO_RESULT LiveUpdate::init(LiveUpdateModelObservers* observers, Profile* profile, ObjectLookup* lookup,
                             int speakerMode, bool isTool, void*, void*)
{
    mObservers = observers;
    mProfile = profile;
    mLookup = lookup;
    mSpeakerMode = speakerMode;
    mIsTool = isTool;
    mInitialized = true;
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::release()
{
    ObserverLists::detachAll(mObserverList);
    mInitialized = false;
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::update() { return ZEVO_OK; }

ZEVO_RESULT LiveUpdate::registerObserver(LiveUpdateObserver* observer)
{
    return ObserverLists::registerObserver(mObserverList, observer);
}

ZEVO_RESULT LiveUpdate::unregisterObserver(LiveUpdateObserver* observer)
{
    return ObserverLists::unregisterObserver(mObserverList, observer);
}

ZEVO_RESULT LiveUpdate::setPaused(bool paused)
{
    if (!ZEVO_ASSERT(!isGame()))
        return ZEVO_ERR_INTERNAL;
    mPaused = paused;
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::sendHash(const void*, int) { return ZEVO_ERR_UNIMPLEMENTED; }
ZEVO_RESULT LiveUpdate::sendConnectTimeHash(const BankHashRecord*, int count)
{
    mLastConnectTimeCount = count;
    return ZEVO_ERR_UNIMPLEMENTED;
}
ZEVO_RESULT LiveUpdate::sendLoadTimeHash(const BankHashRecord*) { return ZEVO_ERR_UNIMPLEMENTED; }
ZEVO_RESULT LiveUpdate::sendSyncFinished() { return ZEVO_ERR_UNIMPLEMENTED; }

} // namespace Zevo
