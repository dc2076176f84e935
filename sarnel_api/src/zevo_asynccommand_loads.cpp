#include "zevo_asynccommand_loads.h"

#include "zevo_asyncmanager.h"
#include "zevo_debug.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"

#include <string.h>

namespace Zevo {

namespace {

const int MEMORY_ALIGNMENT = 32;

/// The shadow of a bank whose load is about to be queued: created with a handle and moved to loading.
ZEVO_RESULT createLoadingShadow(Manager* manager, uint32_t* handle)
{
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBank::create(manager, 0, &shadow));
    *handle = shadow->mHandleBits;
    if (shadow->mLoadingState == ShadowBank::Unloaded)
        shadow->mLoadingState = ShadowBank::Loading;
    return ZEVO_OK;
}

/// Starts the load; when no bank model took over the source, what the record owns of it is freed.
ZEVO_RESULT beginLoad(Manager* manager, uint32_t bank, BankSource* source, uint32_t flags)
{
    ShadowBank* shadow = nullptr;
    ZEVO_RESULT result = WeakHandleSystem::lookupAs(bank, &shadow);
    if (result == ZEVO_OK)
        result = manager->beginBankLoad(*source, flags, shadow);
    if (result != ZEVO_OK && !(shadow && shadow->mBank))
        releaseBankSource(source);
    return ZEVO_TRACE(result);
}

} // namespace

// System::loadBankMemory

int AsyncCommand_system_loadBankMemory::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).p(mBuffer).i(mLength).i(mMode).u(mFlags).u(mBank).length();
}

ZEVO_RESULT AsyncCommand_system_loadBankMemory::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).p(&mBuffer).i(&mLength).i(&mMode).u(&mFlags).u(&mBank).result();
}

ZEVO_RESULT AsyncCommand_system_loadBankMemory::executeShadow(Manager* manager)
{
    if (mMode == ZEVO_SARNEL_LOAD_MEMORY_POINT && ((uintptr_t)mBuffer % MEMORY_ALIGNMENT) != 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "AsyncCommandTableShadow::system_loadBankMemory",
                 "Error! ZEVO_SARNEL_LOAD_MEMORY_POINT buffer is not %d-byte aligned!\n", MEMORY_ALIGNMENT);
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (mLength <= 0) {
        ZEVO_ASSERT_FAILED("length > 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (mMode != ZEVO_SARNEL_LOAD_MEMORY && mMode != ZEVO_SARNEL_LOAD_MEMORY_POINT) {
        ZEVO_ASSERT_FAILED("mode == ZEVO_SARNEL_LOAD_MEMORY || mode == ZEVO_SARNEL_LOAD_MEMORY_POINT");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (mMode == ZEVO_SARNEL_LOAD_MEMORY) {
        // The caller may free its buffer as soon as the call returns.
        void* copy = gGlobals->mMemPool->allocAligned((size_t)mLength, MEMORY_ALIGNMENT, ZEVO_SRC, __LINE__, 0, false);
        if (!copy) {
            ZEVO_ASSERT_FAILED("bufferCopy");
            return ZEVO_ERR_MEMORY;
        }
        memcpy(copy, mBuffer, (size_t)mLength);
        mBuffer = copy;
    }
    ZEVO_RESULT result = createLoadingShadow(manager, &mBank);
    if (result != ZEVO_OK) {
        if (mMode == ZEVO_SARNEL_LOAD_MEMORY)
            gGlobals->mMemPool->freeAligned(mBuffer, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    return manager->asyncManager()->enqueueCommand(this);
}

ZEVO_RESULT AsyncCommand_system_loadBankMemory::executeMain(Manager* manager)
{
    BankSource source;
    memset(&source, 0, sizeof(source));
    source.location = mMode == ZEVO_SARNEL_LOAD_MEMORY ? BankSource::Memory : BankSource::MemoryPoint;
    source.memory.buffer = mBuffer;
    source.memory.length = mLength;
    return ZEVO_TRACE(beginLoad(manager, mBank, &source, mFlags));
}

// System::loadBankCustom

int AsyncCommand_system_loadBankCustom::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).s("{}").u(mFlags).u(mBank).length();
}

ZEVO_RESULT AsyncCommand_system_loadBankCustom::parseArguments(CommandTextCursor* cursor)
{
    char info[8];
    return ArgumentReader(cursor).s(info, (int)sizeof(info)).u(&mFlags).u(&mBank).result();
}

ZEVO_RESULT AsyncCommand_system_loadBankCustom::executeShadow(Manager* manager)
{
    if (!(mInfo.open && mInfo.close && mInfo.read && mInfo.seek)) {
        ZEVO_ASSERT_FAILED("info.opencallback && info.closecallback && info.readcallback && info.seekcallback");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (mInfo.userDataLength > 0) {
        if (!mInfo.userData) {
            ZEVO_ASSERT_FAILED("info.userdata");
            return ZEVO_ERR_INVALID_PARAM;
        }
        void* copy = ZEVO_Memory_Alloc((size_t)mInfo.userDataLength);
        if (!copy) {
            ZEVO_ASSERT_FAILED("newUserData");
            return ZEVO_ERR_MEMORY;
        }
        memcpy(copy, mInfo.userData, (size_t)mInfo.userDataLength);
        mInfo.userData = copy;
    }
    ZEVO_RESULT result = createLoadingShadow(manager, &mBank);
    if (result != ZEVO_OK) {
        if (mInfo.userDataLength > 0)
            ZEVO_Memory_Free(mInfo.userData);
        return ZEVO_TRACE(result);
    }
    return manager->asyncManager()->enqueueCommand(this);
}

ZEVO_RESULT AsyncCommand_system_loadBankCustom::executeMain(Manager* manager)
{
    BankSource source;
    memset(&source, 0, sizeof(source));
    source.location = BankSource::Custom;
    source.custom = mInfo;
    return ZEVO_TRACE(beginLoad(manager, mBank, &source, mFlags));
}

// System::registerPlugin and System::unregisterPlugin

int AsyncCommand_system_registerPlugin::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).length();
}

ZEVO_RESULT AsyncCommand_system_registerPlugin::executeShadow(Manager* manager)
{
    return manager->asyncManager()->enqueueCommand(this);
}

ZEVO_RESULT AsyncCommand_system_registerPlugin::executeMain(Manager* manager)
{
    unsigned int handle = 0;
    return ZEVO_TRACE(manager->registerDSP(&mDescription, &handle));
}

int AsyncCommand_system_unregisterPlugin::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).s(mName).length();
}

ZEVO_RESULT AsyncCommand_system_unregisterPlugin::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).s(mName, MAX_BUFFER_SIZE).result();
}

ZEVO_RESULT AsyncCommand_system_unregisterPlugin::executeShadow(Manager* manager)
{
    return manager->asyncManager()->enqueueCommand(this);
}

ZEVO_RESULT AsyncCommand_system_unregisterPlugin::executeMain(Manager* manager)
{
    return ZEVO_TRACE(manager->unregisterPlugin(mName));
}

} // namespace Zevo
