// The records of a bank's list items in a capture: the bank, the index, the object's id and its handle. A
// replay finds the object by its id; the game makes these calls through the list queries.
#pragma once

#include "zevo_asynccommand_impl.h"

namespace Zevo {

class AsyncCommand_bank_getListItem final : public BankCommand
{
public:
    enum Kind : int32_t { Event, Bus, VCA };
    explicit AsyncCommand_bank_getListItem(Kind kind) : BankCommand(sizeof(*this), 0), mKind(kind) { }
    const char* name() const override;
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    /// Looks the object up by its id (only where calls run at once: a replay on the update thread).
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    int outputType() const override;
    uint32_t* outputHandle() override { return &mHandleOut; }
    Kind mKind;
    int32_t mIndex = 0;
    ZEVO_GUID mID = {};
    uint32_t mHandleOut = 0;
};

/// "System::getBank" and "System::getBankByID": the handle of a loaded bank's shadow, found by the bank's id
/// (the path form is turned into the id by whoever builds the record).
class AsyncCommand_system_getBankByID final : public SystemCommand
{
public:
    explicit AsyncCommand_system_getBankByID(bool byPath) : SystemCommand(sizeof(*this)), mByPath(byPath) { }
    const char* name() const override { return mByPath ? "System::getBank" : "System::getBankByID"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    /// 74 for an unknown id or a bank model without a shadow.
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    int outputType() const override { return AsyncObject_Bank; }
    uint32_t* outputHandle() override { return &mBank; }
    bool mByPath;
    ZEVO_GUID mID = {};
    uint32_t mBank = 0;
};

/// The counts and lists of the system's banks, of a bank's events, buses and VCAs, and an instance's
/// parameter count: values the caller read, kept for a capture; executing them only records them.
class AsyncCommand_recordedValues final : public AsyncCommand
{
public:
    enum Kind : int32_t {
        BankCount,
        BankList,
        BankListItem,
        EventCount,
        EventList,
        BusCount,
        BusList,
        VCACount,
        VCAList,
        ParameterCount
    };
    AsyncCommand_recordedValues(Kind kind, uint32_t handle)
        : AsyncCommand(sizeof(*this)), mKind(kind), mHandle(handle)
    {
    }
    const char* name() const override;
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    int objectType() const override;
    uint32_t* inputHandle() override { return isSystem() ? nullptr : &mHandle; }
    bool isSystem() const { return mKind <= BankListItem; }
    bool isList() const { return mKind == BankList || mKind == EventList || mKind == BusList || mKind == VCAList; }
    Kind mKind;
    /// The bank or instance the values belong to; none for the system's.
    uint32_t mHandle;
    /// A count or capacity, or the index of a list item.
    int32_t mFirst = 0;
    /// A list's count, or the bank handle of a list item.
    int32_t mSecond = 0;
};

/// Waits until the banks and sample data requested so far have loaded.
class AsyncCommand_system_flushSampleLoading final : public SystemCommand
{
public:
    AsyncCommand_system_flushSampleLoading() : SystemCommand(sizeof(*this)) { }
    const char* name() const override { return "System::flushSampleLoading"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
};

} // namespace Zevo
