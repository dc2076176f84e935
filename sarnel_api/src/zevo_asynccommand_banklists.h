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
