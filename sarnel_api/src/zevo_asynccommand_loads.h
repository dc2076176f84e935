// The records of the bank loads from memory and from the caller's file callbacks, and of plug-in registration.
// Captures carry them so that a replay can report what it cannot perform: a memory address and callbacks do
// not outlive the recorded run, so these loads and the registration are not replayable.
#pragma once

#include "zevo_asynccommand_impl.h"
#include "zevo_banksource.h"
#include "zevo_dsp_description.h"

namespace Zevo {

/// What the two loads share: load flags, the new bank's handle, and no replay.
class LoadBankCommand : public SystemCommand
{
public:
    explicit LoadBankCommand(int size) : SystemCommand(size) { }
    int outputType() const override { return AsyncObject_Bank; }
    uint32_t* outputHandle() override { return &mBank; }
    bool isReplayable() const override { return false; }
    uint32_t mFlags = 0;
    uint32_t mBank = 0;
};

class AsyncCommand_system_loadBankMemory final : public LoadBankCommand
{
public:
    AsyncCommand_system_loadBankMemory() : LoadBankCommand(sizeof(*this)) { }
    const char* name() const override { return "System::loadBankMemory"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    /// Checks alignment, length and mode, copies the buffer for mode 0, then makes the bank's shadow.
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
    void* mBuffer = nullptr;
    int32_t mLength = 0;
    int32_t mMode = 0;
};

class AsyncCommand_system_loadBankCustom final : public LoadBankCommand
{
public:
    AsyncCommand_system_loadBankCustom() : LoadBankCommand(sizeof(*this)) { }
    const char* name() const override { return "System::loadBankCustom"; }
    /// The callbacks are written as "{}".
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    /// Checks the callbacks and the user data, copies the user data, then makes the bank's shadow.
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
    BankSourceCustomInfo mInfo = {};
};

class AsyncCommand_system_registerPlugin final : public SystemCommand
{
public:
    AsyncCommand_system_registerPlugin() : SystemCommand(sizeof(*this)) { }
    const char* name() const override { return "System::registerPlugin"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
    bool isReplayable() const override { return false; }
    ZEVO_DSP_DESCRIPTION mDescription = {};
};

class AsyncCommand_system_unregisterPlugin final : public SystemCommand
{
public:
    static const int MAX_BUFFER_SIZE = 128;
    AsyncCommand_system_unregisterPlugin() : SystemCommand(sizeof(*this)) { mName[0] = 0; }
    const char* name() const override { return "System::unregisterPlugin"; }
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
    char mName[MAX_BUFFER_SIZE];
};

} // namespace Zevo
