// The record of one public runtime call (its arguments, results and the two halves of its execution), the
// filler record that covers the end of the command buffer, and the scope guard of the command-queue lock.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class Manager;
struct CommandTextCursor;

/// Public object types of the command records; error reports use 10 + the type.
enum AsyncObjectType : int {
    AsyncObject_None = 0,
    AsyncObject_System = 1,
    AsyncObject_EventDescription = 2,
    AsyncObject_EventInstance = 3,
    AsyncObject_ParameterInstance = 4,
    AsyncObject_Bus = 5,
    AsyncObject_VCA = 6,
    AsyncObject_Bank = 7
};

/// No record is larger; records built for immediate execution use storage of this size.
const int COMMAND_STORAGE_SIZE = 768;

class AsyncCommand
{
public:
    explicit AsyncCommand(int size) : commandSize(size) { }
    virtual ~AsyncCommand() = default;
    virtual const char* name() const = 0;
    /// The arguments as text; returns the characters written.
    virtual int printArguments(char* buffer, int size) const = 0;
    /// The name, then ", " and the arguments when there are any.
    int printCall(char* buffer, int size) const;
    /// Reads the arguments back from capture text.
    virtual ZEVO_RESULT parseArguments(CommandTextCursor* cursor) = 0;
    virtual ZEVO_RESULT parseArgumentsForVersion(uint32_t version, CommandTextCursor* cursor)
    {
        (void)version;
        return parseArguments(cursor);
    }
    /// The calling thread's half: shadows, results, then queued or recorded.
    virtual ZEVO_RESULT executeShadow(Manager* manager) = 0;
    /// The update thread's half.
    virtual ZEVO_RESULT executeMain(Manager* manager) = 0;
    virtual int objectType() const = 0;
    virtual uint32_t* inputHandle() { return nullptr; }
    virtual int outputType() const { return AsyncObject_None; }
    virtual uint32_t* outputHandle() { return nullptr; }
    virtual bool isReplayable() const { return true; }
    virtual bool isCaptured() const { return true; }
    /// It changes nothing that a deferred instance's update reads, apart from what the instance it names
    /// stores for its next update (see `PlaybackSystem::deferralAllowed`): the deferred instances stay so.
    virtual bool leavesDeferredInstances() const { return false; }
    /// It can end an instrument (a seek, a cue, a stop of others): asked for from an event callback, it waits
    /// until the runtime is back from the call that delivered the callback, as a stop does.
    virtual bool canEndInstruments() const { return false; }

    int32_t commandSize;
};

/// Covers the gap at the end of the command buffer; executes as nothing.
class AsyncCommandWrap final : public AsyncCommand
{
public:
    explicit AsyncCommandWrap(int size) : AsyncCommand(size) { }
    const char* name() const override { return nullptr; }
    int printArguments(char*, int) const override { return 0; }
    ZEVO_RESULT parseArguments(CommandTextCursor*) override { return ZEVO_ERR_UNSUPPORTED; }
    ZEVO_RESULT parseArgumentsForVersion(uint32_t, CommandTextCursor*) override { return ZEVO_ERR_UNSUPPORTED; }
    ZEVO_RESULT executeShadow(Manager*) override { return ZEVO_OK; }
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    int objectType() const override { return AsyncObject_None; }
    bool isReplayable() const override { return false; }
    bool isCaptured() const override { return false; }
    bool leavesDeferredInstances() const override { return true; }
};

static_assert(sizeof(AsyncCommandWrap) == 16, "a filler record is one 16-byte header");

/// Holds a manager's command-queue lock for a scope; a manager without command system is not locked.
class AsyncCommandLock
{
public:
    AsyncCommandLock() = default;
    ~AsyncCommandLock() { release(); }
    AsyncCommandLock(const AsyncCommandLock&) = delete;
    AsyncCommandLock& operator=(const AsyncCommandLock&) = delete;

    /// 35 from a thread inside an engine callback that forbids blocking calls.
    ZEVO_RESULT acquire(Manager* manager);
    void release();

private:
    Manager* mManager = nullptr;
};

} // namespace Zevo
