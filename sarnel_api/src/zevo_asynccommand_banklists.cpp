/*
 * Lets captures record list queries, bank lookups and sample flushes, and lets a replay find the
 * same objects again. Where a record both prints and parses its arguments, the two walk the same
 * fields in the same order, so they must change together. A list item resolves its object through
 * a nested event, bus or VCA lookup, while a bank is found by id and answers with its shadow's
 * handle. The recorded values are filled in by the caller and pass through the async manager
 * unchanged. The work is done in the calling thread's half; the update thread's half returns at
 * once.
 */
#include "zevo_asynccommand_banklists.h"

#include "zevo_asyncmanager.h"
#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_objectlookup.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"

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
    // Cleared first, so that a failed lookup leaves 0 here and not the handle that parseArguments
    // read from the capture.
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
    // The nested record ends its own shadow half with enqueueCommand; as calls run at once here,
    // the shadow is linked before its handle is copied out.
    ZEVO_CHECK_RESULT(lookup.executeShadow(manager));
    mHandleOut = lookup.mHandleOut;
    return ZEVO_OK;
}

int AsyncCommand_system_getBankByID::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).g(mID).u(mBank).length();
}

ZEVO_RESULT AsyncCommand_system_getBankByID::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).g(&mID).u(&mBank).result();
}

ZEVO_RESULT AsyncCommand_system_getBankByID::executeShadow(Manager* manager)
{
    ObjectLookup* lookup = manager->models().lookup();
    if (!lookup) {
        ZEVO_ASSERT_FAILED("lookup");
        return ZEVO_ERR_INTERNAL;
    }
    // The lookup logs an unknown id; a bank model without a shadow is not the game's.
    RuntimeBankModel* bank = lookup->get<RuntimeBankModel>(mID);
    if (!bank || !bank->getShadow())
        return ZEVO_ERR_OBJECT_NOTFOUND;
    // Set before the record is handed on, so that a capture prints the handle the caller gets.
    mBank = bank->getShadow()->mHandleBits;
    return manager->asyncManager()->enqueueIfCapturing(this);
}

const char* AsyncCommand_recordedValues::name() const
{
    // Indexed by mKind, so the order must follow the Kind enum: VCAList is 8 and gives
    // "Bank::getVCAList".
    static const char* const names[] = { "System::getBankCount", "System::getBankList", "System::getBankListItem",
                                         "Bank::getEventCount",  "Bank::getEventList",  "Bank::getBusCount",
                                         "Bank::getBusList",     "Bank::getVCACount",   "Bank::getVCAList",
                                         "EventInstance::getParameterCount" };
    return names[mKind];
}

int AsyncCommand_recordedValues::objectType() const
{
    return isSystem() ? AsyncObject_System : mKind == ParameterCount ? AsyncObject_EventInstance : AsyncObject_Bank;
}

int AsyncCommand_recordedValues::printArguments(char* buffer, int size) const
{
    ArgumentText text(buffer, size);
    // System kinds have no owner and print no handle: BankCount gives one value, while EventList
    // gives the bank, mFirst and mSecond.
    if (!isSystem())
        text.u(mHandle);
    text.i(mFirst);
    // A list item's second value is a bank handle, printed unsigned so that a set top bit does not
    // make it negative.
    if (mKind == BankListItem)
        text.u((uint32_t)mSecond);
    else if (isList())
        text.i(mSecond);
    return text.length();
}

ZEVO_RESULT AsyncCommand_recordedValues::parseArguments(CommandTextCursor* cursor)
{
    // The tests are those of printArguments; a handle read for a system kind would swallow the
    // value meant for mFirst.
    ArgumentReader reader(cursor);
    if (!isSystem())
        reader.u(&mHandle);
    reader.i(&mFirst);
    if (mKind == BankListItem)
        reader.u((uint32_t*)&mSecond);
    else if (isList())
        reader.i(&mSecond);
    return reader.result();
}

ZEVO_RESULT AsyncCommand_recordedValues::executeShadow(Manager* manager)
{
    return manager->asyncManager()->enqueueIfCapturing(this);
}

int AsyncCommand_system_flushSampleLoading::printArguments(char* buffer, int size) const
{
    // There are no arguments: the text is ended as empty when there is room, and the 0 tells
    // printCall to leave out the separator.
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
