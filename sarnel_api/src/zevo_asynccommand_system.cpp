// System and bank commands.
#include "zevo_asynccommand_impl.h"

#include "zevo_asyncmanager.h"
#include "zevo_bankmodel.h"
#include "zevo_banksource.h"
#include "zevo_debug.h"
#include "zevo_errors.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_string.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_RESULT resolveBank(uint32_t handle, ShadowBank** out) { return WeakHandleSystem::lookupAs(handle, out); }

} // namespace

// System::flushCommands: a mark in the command stream.

int AsyncCommand_system_flushCommands::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).length();
}
ZEVO_RESULT AsyncCommand_system_flushCommands::executeShadow(Manager* manager)
{
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_system_flushCommands::executeMain(Manager*) { return ZEVO_OK; }

// System::unloadAll

int AsyncCommand_system_unloadAll::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).length();
}
ZEVO_RESULT AsyncCommand_system_unloadAll::executeShadow(Manager* manager)
{
    return manager->asyncManager()->enqueueOrDefer(this, DeferredRequest::UnloadAll, 0);
}
ZEVO_RESULT AsyncCommand_system_unloadAll::executeMain(Manager* manager)
{
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    ZEVO_CHECK_RESULT(manager->playbackSystem()->destroyAllEventInstances());
    // The instances, then the buses still ringing, go before the models they read.
    manager->playbackSystem()->destroyRingingBuses();
    for (LinkedListNode* node = manager->mShadowBanks.getNext(); node != &manager->mShadowBanks;) {
        ShadowBank* shadow = static_cast<ShadowBank*>(node->getData());
        node = node->getNext();
        if (shadow->mBank)
            ZEVO_CHECK_RESULT(manager->unloadBank(shadow->mBank));
    }
    return ZEVO_OK;
}

// System::getEventByID (also the record of the lookup by path)

namespace {

ZEVO_RESULT getEventDescription(Manager* manager, const ZEVO_GUID& id, uint32_t* handle)
{
    ObjectLookup* lookup = manager->models().lookup();
    if (!lookup) {
        ZEVO_ASSERT_FAILED("lookup");
        return ZEVO_ERR_INTERNAL;
    }
    EventModel* model = lookup->get<EventModel>(id);
    if (!model)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    EventModelAPIData& api = model->mAPIData;
    if (api.mHandleBits == 0)
        ZEVO_CHECK_RESULT(WeakHandleSystem::allocHandle(manager->mManagerIndex, &api));
    *handle = api.mHandleBits;
    return ZEVO_OK;
}

} // namespace

int AsyncCommand_system_getEventByID::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).g(mID).u(mDescription).length();
}
ZEVO_RESULT AsyncCommand_system_getEventByID::executeShadow(Manager* manager)
{
    ZEVO_CHECK_RESULT(getEventDescription(manager, mID, &mDescription));
    return manager->asyncManager()->enqueueIfCapturing(this);
}
ZEVO_RESULT AsyncCommand_system_getEventByID::executeMain(Manager*) { return ZEVO_OK; }

// System::loadBankFile

int AsyncCommand_system_loadBankFile::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).s(mFilename).u(mFlags).u(mBank).length();
}

ZEVO_RESULT AsyncCommand_system_loadBankFile::executeShadow(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBank::create(manager, 0, &shadow));
    mBank = shadow->mHandleBits;
    if (shadow->mLoadingState == ShadowBank::Unloaded)
        shadow->mLoadingState = ShadowBank::Loading;
    return manager->asyncManager()->enqueueCommand(this);
}

ZEVO_RESULT AsyncCommand_system_loadBankFile::executeMain(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveBank(mBank, &shadow));
    BankSource source;
    memset(&source, 0, sizeof(source));
    source.location = BankSource::File;
    source.file.path = mFilename;
    return ZEVO_TRACE(manager->beginBankLoad(source, mFlags, shadow));
}

// Listeners

int AsyncCommand_system_setNumListeners::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).i(mCount).length();
}
ZEVO_RESULT AsyncCommand_system_setNumListeners::executeShadow(Manager* manager)
{
    if (!(mCount >= 1 && mCount <= ZEVO_MAX_LISTENERS)) {
        ZEVO_ASSERT_FAILED("numListeners >= 1 && numListeners <= 8");
        return ZEVO_ERR_INVALID_PARAM;
    }
    manager->mListenerCount = mCount;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_system_setNumListeners::executeMain(Manager* manager)
{
    ZEVO_CHECK_RESULT(manager->system()->set3DNumListeners(mCount));
    return ZEVO_TRACE(manager->playbackSystem()->setNumListeners(mCount));
}

int AsyncCommand_system_setListenerAttributes::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).i(mListener).attributes(mAttributes).length();
}
ZEVO_RESULT AsyncCommand_system_setListenerAttributes::executeShadow(Manager* manager)
{
    ZEVO_CHECK_RESULT(checkAttributes(mAttributes));
    ZEVO_CHECK_RESULT(checkListenerOrientation(mAttributes));
    if (!(mListener >= 0 && mListener < manager->mListenerCount)) {
        ZEVO_ASSERT_FAILED("listener >= 0 && listener < numlisteners");
        return ZEVO_ERR_INVALID_PARAM;
    }
    memcpy(&manager->mListenerAttributes[mListener], &mAttributes, sizeof(mAttributes));
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_system_setListenerAttributes::executeMain(Manager* manager)
{
    // The engine's listener gets the orientation the playback side fixed (a zero or NaN forward or up replaced).
    PlaybackSystem* playback = manager->playbackSystem();
    ZEVO_CHECK_RESULT(playback->setListenerAttributes(mListener, mAttributes));
    const ZEVO_3D_ATTRIBUTES& l = playback->listener(mListener).attributes();
    return ZEVO_TRACE(manager->system()->set3DListenerAttributes(mListener, &l.position, &l.velocity, &l.forward, &l.up));
}

int AsyncCommand_system_setListenerWeight::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).i(mListener).f(mWeight).length();
}
ZEVO_RESULT AsyncCommand_system_setListenerWeight::executeShadow(Manager* manager)
{
    if (isBadFloat(mWeight))
        return ZEVO_ERR_INVALID_FLOAT;
    if (!(mListener >= 0 && mListener < manager->mListenerCount)) {
        ZEVO_ASSERT_FAILED("listener >= 0 && listener < numlisteners");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // A weight is a listener's share of the mix: outside 0..1 the listeners' shares no longer sum to one.
    if (!(mWeight >= 0.0f && mWeight <= 1.0f)) {
        ZEVO_ASSERT_FAILED("weight >= 0.0f && weight <= 1.0f");
        return ZEVO_ERR_INVALID_PARAM;
    }
    manager->mListenerWeights[mListener] = mWeight;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_system_setListenerWeight::executeMain(Manager* manager)
{
    return ZEVO_TRACE(manager->playbackSystem()->setListenerWeight(mListener, mWeight));
}

// Bank::unload

namespace {

void logUnloadFailure(const char* where)
{
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, where,
             "Bank::unload failed, possibly due to the bank being unloaded twice or due to it not properly loading "
             "in the first place\n");
}

} // namespace

int AsyncCommand_bank_unload::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_bank_unload::executeShadow(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    if (resolveBank(mHandle, &shadow) != ZEVO_OK) {
        logUnloadFailure("AsyncCommand_bank_unload::executeShadow");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    shadow->mLoadingState = ShadowBank::Unloading;
    return manager->asyncManager()->enqueueOrDefer(this, DeferredRequest::BankUnload, mHandle);
}
ZEVO_RESULT AsyncCommand_bank_unload::executeMain(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    if (resolveBank(mHandle, &shadow) != ZEVO_OK) {
        logUnloadFailure("AsyncCommand_bank_unload::executeMain");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    if (!shadow->mBank) {
        // A load that never made its model (refused before reading): only the shadow is left.
        return ZEVO_TRACE(shadow->release());
    }
    return ZEVO_TRACE(manager->unloadBank(shadow->mBank));
}

// Bank::getLoadingState

int AsyncCommand_bank_getLoadingState::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mState).length();
}
ZEVO_RESULT AsyncCommand_bank_getLoadingState::executeShadow(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveBank(mHandle, &shadow));
    mState = shadow->mLoadingState;
    mResult = shadow->mLoadResult;
    return manager->asyncManager()->enqueueIfCapturing(this);
}
ZEVO_RESULT AsyncCommand_bank_getLoadingState::executeMain(Manager*) { return ZEVO_OK; }

// Bank sample data: only the first request and the last release reach the update thread.

int AsyncCommand_bank_loadSampleData::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_bank_loadSampleData::executeShadow(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveBank(mHandle, &shadow));
    if (shadow->mLoadResult != ZEVO_OK)
        return ZEVO_ERR_NOT_READY;
    if (shadow->mSampleLoadCountShadow++ != 0)
        return ZEVO_OK;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_bank_loadSampleData::executeMain(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveBank(mHandle, &shadow));
    if (shadow->mLoadResult != ZEVO_OK)
        return ZEVO_ERR_NOT_READY;
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    return ZEVO_TRACE(shadow->loadSampleDataMain());
}

int AsyncCommand_bank_unloadSampleData::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_bank_unloadSampleData::executeShadow(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveBank(mHandle, &shadow));
    if (shadow->mLoadResult != ZEVO_OK)
        return ZEVO_ERR_NOT_READY;
    const int32_t count = shadow->mSampleLoadCountShadow;
    if (count < 0) {
        ZEVO_ASSERT_FAILED("oldCount >= 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (count == 0)
        return ZEVO_ERR_NOT_LOADED;
    shadow->mSampleLoadCountShadow = count - 1;
    if (count - 1 != 0)
        return ZEVO_OK;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_bank_unloadSampleData::executeMain(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveBank(mHandle, &shadow));
    if (shadow->mLoadResult != ZEVO_OK)
        return ZEVO_ERR_NOT_READY;
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    ZEVO_CHECK_RESULT(shadow->unloadSampleData());
    return ZEVO_OK;
}

int AsyncCommand_bank_getSampleLoadingState::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mState).length();
}
ZEVO_RESULT AsyncCommand_bank_getSampleLoadingState::executeShadow(Manager* manager)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveBank(mHandle, &shadow));
    ZEVO_CHECK_RESULT(shadow->getSampleLoadingState(&mState));
    return manager->asyncManager()->enqueueIfCapturing(this);
}
ZEVO_RESULT AsyncCommand_bank_getSampleLoadingState::executeMain(Manager*) { return ZEVO_OK; }

// Argument text and checks shared by the commands.

char* ArgumentText::next()
{
    if (!mFirst && room() > 1)
        mLength += formatArgString(mBuffer + mLength, room(), ", ");
    mFirst = false;
    return mBuffer + mLength;
}

#define ZEVO_ARGUMENT(call)                                                                                  \
    do {                                                                                                     \
        char* at = next();                                                                                   \
        if (room() > 1)                                                                                      \
            mLength += call;                                                                                 \
        if (mLength >= mSize)                                                                                \
            mLength = mSize > 0 ? mSize - 1 : 0;                                                             \
        (void)at;                                                                                            \
    } while (0)

ArgumentText& ArgumentText::u(uint32_t value)
{
    ZEVO_ARGUMENT(formatArgUInt(at, room(), value));
    return *this;
}
ArgumentText& ArgumentText::i(int value)
{
    ZEVO_ARGUMENT(formatArgInt(at, room(), value));
    return *this;
}
ArgumentText& ArgumentText::f(float value)
{
    ZEVO_ARGUMENT(formatArgFloat(at, room(), value));
    return *this;
}
ArgumentText& ArgumentText::b(bool value)
{
    ZEVO_ARGUMENT(formatArgBool(at, room(), value));
    return *this;
}
ArgumentText& ArgumentText::s(const char* value)
{
    ZEVO_ARGUMENT(formatArgString(at, room(), value));
    return *this;
}
ArgumentText& ArgumentText::g(const ZEVO_GUID& value)
{
    ZEVO_ARGUMENT(formatGuid(at, room(), value));
    return *this;
}
ArgumentText& ArgumentText::p(const void* value)
{
    ZEVO_ARGUMENT(formatArgPointer(at, room(), value));
    return *this;
}
ArgumentText& ArgumentText::attributes(const ZEVO_3D_ATTRIBUTES& value)
{
    next();
    const ZEVO_VECTOR* parts[4] = { &value.position, &value.velocity, &value.forward, &value.up };
    for (int k = 0; k < 4 && room() > 1; k++) {
        mLength += formatString(mBuffer + mLength, room(), k == 0 ? "{" : ",");
        if (room() > 1)
            mLength += formatVector(mBuffer + mLength, room(), *parts[k]);
    }
    if (room() > 1)
        mLength += formatString(mBuffer + mLength, room(), "}");
    if (mLength >= mSize)
        mLength = mSize > 0 ? mSize - 1 : 0;
    return *this;
}

#undef ZEVO_ARGUMENT

bool isBadFloat(float value)
{
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

ZEVO_RESULT checkAttributes(const ZEVO_3D_ATTRIBUTES& a)
{
    for (const ZEVO_VECTOR* v : { &a.forward, &a.position, &a.up, &a.velocity })
        if (isBadFloat(v->x) || isBadFloat(v->y) || isBadFloat(v->z))
            return ZEVO_ERR_INVALID_FLOAT;
    return ZEVO_OK;
}

ZEVO_RESULT checkListenerOrientation(const ZEVO_3D_ATTRIBUTES& a)
{
    const auto isZero = [](const ZEVO_VECTOR& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    const ZEVO_VECTOR f = isZero(a.forward) ? ZEVO_VECTOR { 0.0f, 0.0f, 1.0f } : a.forward;
    const ZEVO_VECTOR u = isZero(a.up) ? ZEVO_VECTOR { 0.0f, 1.0f, 0.0f } : a.up;
    // In double precision, so that huge components cannot overflow into a length that passes.
    const auto dot = [](const ZEVO_VECTOR& p, const ZEVO_VECTOR& q) {
        return (double)p.x * q.x + (double)p.y * q.y + (double)p.z * q.z;
    };
    const auto unit = [&](const ZEVO_VECTOR& v) { return dot(v, v) >= 0.9 && dot(v, v) <= 1.1; };
    if (!unit(f) || !unit(u) || fabs(dot(f, u)) > 0.01)
        return ZEVO_ERR_INVALID_VECTOR;
    return ZEVO_OK;
}

void storeCommandString(AsyncCommand* command, char* buffer, const char* text)
{
    const int length = (int)strlen(text);
    memcpy(buffer, text, (size_t)length + 1);
    const int newSize = (int)((buffer - (char*)command) + length + 4) & ~3;
    if (!(newSize <= command->commandSize))
        ZEVO_ASSERT_FAILED("newCommandSize <= cmd->commandSize");
    else
        command->commandSize = newSize;
}

} // namespace Zevo
