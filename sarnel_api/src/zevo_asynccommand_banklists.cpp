#include "zevo_asynccommand_banklists.h"

#include "zevo_asyncmanager.h"
#include "zevo_debug.h"
#include "zevo_runtime_manager.h"

namespace Zevo {

const char* AsyncCommand_bank_getListItem::name() const
{
    return mKind == Event ? "Bank::getEventListItem" : mKind == Bus ? "Bank::getBusListItem" : "Bank::getVCAListItem";
}

int AsyncCommand_bank_getListItem::outputType() const
{
    return mKind == Event ? AsyncObject_EventDescription : mKind == Bus ? AsyncObject_Bus : AsyncObject_VCA;
}

int AsyncCommand_bank_getListItem::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mIndex).g(mID).u(mHandleOut).length();
}

ZEVO_RESULT AsyncCommand_bank_getListItem::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).i(&mIndex).g(&mID).u(&mHandleOut).result();
}

ZEVO_RESULT AsyncCommand_bank_getListItem::executeShadow(Manager* manager)
{
    // The lookup records below run at once here; queued from a game thread they would need buffer memory.
    if (!manager->asyncManager()->shouldExecuteCommandImmediately())
        return ZEVO_ERR_UNSUPPORTED;
    mHandleOut = 0;
    if (mKind == Event) {
        AsyncCommand_system_getEventByID lookup;
        lookup.mID = mID;
        ZEVO_CHECK_RESULT(lookup.executeShadow(manager));
        mHandleOut = lookup.mDescription;
        return ZEVO_OK;
    }
    AsyncCommand_system_getStripByID lookup(mKind == Bus ? AsyncCommand_system_getStripByID::BusByID
                                                         : AsyncCommand_system_getStripByID::VCAByID);
    lookup.mID = mID;
    ZEVO_CHECK_RESULT(lookup.executeShadow(manager));
    mHandleOut = lookup.mHandleOut;
    return ZEVO_OK;
}

int AsyncCommand_system_flushSampleLoading::printArguments(char* buffer, int size) const
{
    if (size > 0)
        buffer[0] = 0;
    return 0;
}

ZEVO_RESULT AsyncCommand_system_flushSampleLoading::executeShadow(Manager* manager)
{
    return manager->asyncManager()->enqueueIfCapturing(this);
}

ZEVO_RESULT AsyncCommand_system_flushSampleLoading::executeMain(Manager*) { return ZEVO_OK; }

} // namespace Zevo
