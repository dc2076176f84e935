// The public runtime classes: each method is a wrapper that calls its implementation and reports a failure
// with its arguments; the implementations resolve the handle, take the API lock and build a command record.
#include "zevo_sarnel.h"

#include "zevo.h"
#include "zevo_asynccommand_banklists.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommand_loads.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_asyncmanager.h"
#include "zevo_debug.h"
#include "zevo_errors.h"
#include "zevo_event_queries.h"
#include "zevo_eventmodel.h"
#include "zevo_os_misc.h"
#include "zevo_parse.h"
#include "zevo_playbacksystem.h"
#include "zevo_resource_loader.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_shadow_event.h"
#include "zevo_shadow_mixer.h"
#include "zevo_vcamodel.h"

#include <new>
#include <string.h>

namespace Zevo {
namespace Sarnel {

namespace {

// The version this runtime was built with. createImpl holds it against two others: the caller's
// header, where the low byte may differ, and the engine's own answer, which must be equal in full.
const uint32_t kVersion = ZEVO_VERSION;

// A public object is no real object: the value of its pointer is the 32-bit handle. So methods of
// these classes may use `this` only through this function and must not touch members or virtual
// calls. A null pointer gives handle 0.
template <typename T> uint32_t handleOf(const T* object) { return (uint32_t)(uintptr_t)object; }
// The way back: the handle is widened as an unsigned number before it becomes a pointer, so a
// handle with its top bit set is not sign-extended on a 64-bit platform. Handle 0 gives a null
// pointer. The type T is only a label; nothing checks that the handle is of that kind.
template <typename T> T* objectOf(uint32_t handle) { return (T*)(uintptr_t)handle; }

/// Traces a failure and, when the error callback takes errors, reports it with the formatted arguments.
template <typename... A>
ZEVO_RESULT reported(ZEVO_RESULT result, int type, uint32_t handle, const char* name, A... args)
{
    // Success ends here, before any argument is formatted, so wrapping a call costs next to
    // nothing when it works.
    if (result == ZEVO_OK)
        return ZEVO_OK;
    // The line traced is this one for all the wrappers, so the method's name, which only the error
    // callback receives, is what tells the failing calls apart.
    traceResult(result, ZEVO_SRC, __LINE__);
    if (errorCallbackWantsErrors()) {
        char text[256];
        // Makes the buffer a terminated, empty string first, so a method without arguments, such
        // as System::release, still hands the callback a readable text.
        text[0] = 0;
        formatArgs(text, sizeof(text), args...);
        // The handle is passed on as a number in pointer form and is not resolved here. That lets
        // a failure be reported even after the object behind the handle is gone.
        invokeErrorCallback(result, (ZEVO_ERROR_OBJECT_TYPE)type, (void*)(uintptr_t)handle, name, text);
    }
    return result;
}

/// Resolves the public handles of the interface.
struct HandleFactory
{
    /// The manager of a handle, initialised, with the API lock taken when `lock` is given.
    static ZEVO_RESULT getManager(uint32_t handle, Manager** manager, AsyncCommandLock* lock);
};

// Three steps in a fixed order: find the manager, refuse it when it is not initialised, then lock.
// *manager is already set when the second or third step fails, so callers must go by the result.
// The lock belongs to the caller and is held until the caller's variable goes out of scope, not
// just during this function.
ZEVO_RESULT HandleFactory::getManager(uint32_t handle, Manager** manager, AsyncCommandLock* lock)
{
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(handle, manager));
    // Checked before the lock and before anybody asks for the async manager, so an uninitialised
    // runtime gets no further than this. Calls that must work earlier, such as System::initialize,
    // use lookupManager directly.
    if (!(*manager)->mIsInitialized)
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    if (lock)
        ZEVO_CHECK_RESULT(lock->acquire(*manager));
    return ZEVO_OK;
}

/// Builds a `Cmd` record from `args`, lets `prepare` fill the rest, submits it and lets `done` read its
/// results, all under the API lock.
template <typename Cmd, typename Prepare, typename Done, typename... A>
ZEVO_RESULT issue(uint32_t handle, Prepare prepare, Done done, A... args)
{
    // The common path of nearly all commands. `handle` only serves to find the manager, so any
    // handle of the runtime will do: readBankEvents issues an event lookup with a bank handle.
    // What the command itself acts on must be given again in `args` or set by `prepare`.
    Manager* manager = nullptr;
    // Declared in the outermost scope so that it covers building, submitting and reading back on
    // each return path. readInstances calls this function while holding the lock itself, so
    // acquiring it must be able to nest on one thread.
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(HandleFactory::getManager(handle, &manager, &lock));
    // The record is constructed in memory that the async manager hands out, and there is no delete
    // here: after the placement new the manager is in charge of it. The arguments arrive by value,
    // so the constructor never sees a reference into the caller's frame.
    void* memory = nullptr;
    ZEVO_CHECK_RESULT(manager->asyncManager()->allocateCommand(&memory, (int)sizeof(Cmd)));
    Cmd* command = new (memory) Cmd(args...);
    prepare(command);
    // On failure `done` is not called. Output pointers therefore keep what the public method
    // stored beforehand, usually null or 0, and no handle of a failed command gets out.
    ZEVO_CHECK_RESULT(manager->asyncManager()->submitCommand(command));
    // The record may be read only here, while the lock is still held. The `done` lambdas copy the
    // fields they want and keep no pointer to the record.
    done(command);
    return ZEVO_OK;
}

// For commands whose constructor arguments say everything and which have no result to read.
// Callers often pass the same handle twice: the first finds the manager, the second goes into the
// record, as in issueQueued<AsyncCommand_bank_unload>(handle, handle).
template <typename Cmd, typename... A> ZEVO_RESULT issueQueued(uint32_t handle, A... args)
{
    return issue<Cmd>(handle, [](Cmd*) {}, [](Cmd*) {}, args...);
}

// Waits until the commands issued so far are carried out. The blocking operations in this unit,
// which are bank loads without the non-blocking flag, sample flushing and release, are an issued
// command followed by this call.
ZEVO_RESULT flushImpl(uint32_t system)
{
    Manager* manager = nullptr;
    // No lock is asked for: this call waits below, and other threads must be able to issue
    // commands meanwhile.
    ZEVO_CHECK_RESULT(HandleFactory::getManager(system, &manager, nullptr));
    // Waiting for updates from inside one would wait for ever.
    if (manager->asyncManager()->isInsideUpdate())
        return AsyncManager::refuseBlockingCall("System::flushCommands");
    // The real wait comes first. The flush is issued as a command of its own afterwards, and only
    // when printers are attached, so without a capture no extra record is made.
    ZEVO_CHECK_RESULT(manager->asyncManager()->flushCommands());
    if (manager->asyncManager()->hasPrinters())
        ZEVO_CHECK_RESULT(issueQueued<AsyncCommand_system_flushCommands>(system));
    return ZEVO_OK;
}

// Gives two separate answers: the return value says whether the bank's shadow could be reached,
// *result how the load itself ended. When the handle cannot be resolved, *result is left as it
// was, so the return value has to be checked first.
ZEVO_RESULT bankLoadResult(uint32_t bank, ZEVO_RESULT* result)
{
    Manager* manager = nullptr;
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(HandleFactory::getManager(bank, &manager, &lock));
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(bank, &shadow));
    *result = shadow->mLoadResult;
    return ZEVO_OK;
}

// Checks the caller's header, makes a manager, checks the engine behind it and only then hands out
// a handle. *out is null from the first check on, so the caller never receives a handle together
// with a failure. The handle is built from the manager's index, not from its address.
ZEVO_RESULT createImpl(System** out, unsigned int headerVersion)
{
    if (!out) {
        ZEVO_ASSERT_FAILED("system");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *out = nullptr;
    // Only the two middle bytes count; the low byte and anything above 24 bits are masked off.
    // With the current version printed as 1.09.06, a header of 0x010902 becomes 0x010900 on both
    // sides and passes, while 0x010806 becomes 0x010800 and is refused.
    if ((headerVersion & 0xFFFF00u) != (kVersion & 0xFFFF00u)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "System::create",
                 "Version mismatch. Header version = %x.%02x.%02x. Current version = %x.%02x.%02x. Oldest supported "
                 "version = %x.%02x.%02x. Newest supported version = %x.%02x.%02x.\n",
                 (headerVersion >> 16) & 0xFF, (headerVersion >> 8) & 0xFF, headerVersion & 0xFF, 1, 9, 6, 1, 9, 0, 1,
                 9, 0xff);
        return ZEVO_ERR_HEADER_VERSION;
    }
    Manager* manager = nullptr;
    // From here on there is something to give back, which is why the engine check below collects
    // its outcome in `result` instead of returning at once.
    ZEVO_CHECK_RESULT(Manager::create(false, &manager));
    unsigned int engineVersion = 0;
    ZEVO_RESULT result = manager->system()->getVersion(&engineVersion);
    // Stricter than the header check: the engine has to report exactly the same number, low byte
    // included. An engine at 1.09.05 under a runtime at 1.09.06 is refused.
    if (result == ZEVO_OK && engineVersion != kVersion) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "System::create",
                 "Version mismatch between Zevo Sarnel and Zevo Low Level. Low Level version = %x.%02x.%02x. Current "
                 "version = %x.%02x.%02x.\n",
                 (engineVersion >> 16) & 0xFF, (engineVersion >> 8) & 0xFF, engineVersion & 0xFF, 1, 9, 6);
        result = ZEVO_ERR_HEADER_VERSION;
    }
    // The one cleanup point for both a failed version query and a mismatch: the manager has to be
    // released before returning, since the caller gets no handle to do it with.
    if (result != ZEVO_OK) {
        manager->release();
        return result;
    }
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "System::create",
             "Header version = %x.%02x.%02x. Current version = %x.%02x.%02x.\n", (headerVersion >> 16) & 0xFF,
             (headerVersion >> 8) & 0xFF, headerVersion & 0xFF, 1, 9, 6);
    *out = objectOf<System>(WeakHandleSystem::systemHandleOf(manager->mManagerIndex));
    return ZEVO_OK;
}

// Ends a runtime in order: refuse when it is already going or when called from inside an update,
// empty the command queue and unload the banks if it was initialised, then release the manager.
// Failures of the middle part are logged and do not stop the release.
ZEVO_RESULT releaseImpl(uint32_t system)
{
    Manager* manager = nullptr;
    // Uses the plain lookup, without the initialised check of getManager, so that a system which
    // was created but never initialised can be released too.
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(system, &manager));
    // A callback that the teardown delivers asks again: the runtime is already going, under that callback.
    if (__atomic_load_n(&manager->mReleasing, __ATOMIC_ACQUIRE))
        return AsyncManager::refuseBlockingCall("System::release");
    // The update running this call (an event callback) would be torn down under itself.
    if (manager->mIsInitialized && manager->asyncManager() && manager->asyncManager()->isInsideUpdate())
        return AsyncManager::refuseBlockingCall("System::release");
    if (manager->mIsInitialized) {
        // Pairs the outcome of one teardown step with the log text for its failure. The text is a
        // format string and must contain exactly one %d for the result.
        struct Step
        {
            const char* message;
            ZEVO_RESULT result;
        };
        // Building this array is what performs the work. Elements of a braced list are evaluated
        // from left to right, so the pending commands are flushed first, then unloadAll is issued,
        // and the last flush carries that unload out. Reordering the entries would change the
        // teardown; with unloadAll last, nothing would wait for it.
        Step steps[4] = {
            { "Failed to call stopRecordCommands during system release (Error code %d)\n", flushImpl(system) },
            { "Failed to call destroyCommandPlaybacks during system release (Error code %d)\n", ZEVO_OK },
            { "Failed to call unloadAll during system release (Error code %d)\n",
              issueQueued<AsyncCommand_system_unloadAll>(system) },
            { "Failed to call flushCommands during system release (Error code %d)\n", flushImpl(system) },
        };
        // By now all the steps have run, so this loop only reports. One failed step does not keep
        // the later ones from being tried.
        for (const Step& step : steps)
            if (step.result != ZEVO_OK)
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "system_release", step.message, (int)step.result);
    }
    // Reached whatever the steps returned, and its result is the only one the caller sees.
    return ZEVO_TRACE(manager->release());
}

/// Hands out the bank of a load just issued: at once for a non-blocking load, otherwise once the load has
/// ended; a failed load is unloaded again and its failure returned.
ZEVO_RESULT finishBankLoad(uint32_t system, uint32_t handle, unsigned int flags, Bank** bank)
{
    // The handle is given out while the load may still be running. The game then follows it with
    // Bank::getLoadingState, which also returns the reason when the load has failed.
    if (flags & ZEVO_SARNEL_LOAD_BANK_NONBLOCKING) {
        *bank = objectOf<Bank>(handle);
        return ZEVO_OK;
    }
    flushImpl(system);
    ZEVO_RESULT loaded = ZEVO_OK;
    // The load's own outcome is read from the bank's shadow, because issuing the load command only
    // told that the command was accepted.
    ZEVO_CHECK_RESULT(bankLoadResult(handle, &loaded));
    if (loaded != ZEVO_OK) {
        // The caller gets no handle for a failed load, so nobody else could unload this bank. The
        // unload is issued and flushed here, which keeps the failed bank from staying in the bank
        // list after the return.
        issueQueued<AsyncCommand_bank_unload>(handle, handle);
        flushImpl(system);
        // The load's failure is returned, not the outcome of the unload, so the caller learns why
        // the bank could not be loaded.
        return loaded;
    }
    *bank = objectOf<Bank>(handle);
    return ZEVO_OK;
}

ZEVO_RESULT loadBankFileImpl(uint32_t system, const char* filename, unsigned int flags, Bank** bank)
{
    // The output is checked before the other arguments so that it can be cleared at once: after
    // any later failure *bank is null.
    if (!bank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *bank = nullptr;
    // A null name has to be refused before the length test, since strnlen would read through it.
    if (!filename) {
        ZEVO_ASSERT_FAILED("filename");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // The name must fit the record's fixed buffer together with its terminator: MAX_BUFFER_SIZE -
    // 1 characters pass, MAX_BUFFER_SIZE are refused. strnlen stops at the limit, so an
    // unterminated or very long text is not read beyond it.
    if (!(strnlen(filename, AsyncCommand_system_loadBankFile::MAX_BUFFER_SIZE)
          < (size_t)AsyncCommand_system_loadBankFile::MAX_BUFFER_SIZE)) {
        ZEVO_ASSERT_FAILED("filenameLen < AsyncCommand_system_loadBankFile::MAX_BUFFER_SIZE");
        return ZEVO_ERR_INVALID_PARAM;
    }
    uint32_t handle = 0;
    // Both lambdas capture local variables by reference. That is sound only because issue() calls
    // them before it returns and does not store them.
    ZEVO_CHECK_RESULT(issue<AsyncCommand_system_loadBankFile>(
        system,
        [&](AsyncCommand_system_loadBankFile* c) {
            c->mFlags = flags;
            storeCommandString(c, c->mFilename, filename);
        },
        [&](AsyncCommand_system_loadBankFile* c) { handle = c->mBank; }));
    // A handle exists from here on even though the load may still fail; finishBankLoad decides
    // whether the caller gets to see it.
    return finishBankLoad(system, handle, flags, bank);
}

/// The record checks mode, length and alignment and copies the buffer for ZEVO_SARNEL_LOAD_MEMORY.
ZEVO_RESULT loadBankMemoryImpl(uint32_t system, const char* buffer, int length, int mode, unsigned int flags,
                               Bank** bank)
{
    if (!bank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *bank = nullptr;
    // Only the pointer is tested at this level. Everything that depends on the mode, such as the
    // length and the alignment, is judged when the record is submitted.
    if (!buffer) {
        ZEVO_ASSERT_FAILED("buffer");
        return ZEVO_ERR_INVALID_PARAM;
    }
    uint32_t handle = 0;
    ZEVO_CHECK_RESULT(issue<AsyncCommand_system_loadBankMemory>(
        system,
        [&](AsyncCommand_system_loadBankMemory* c) {
            // The const is cast away merely to fit the type of the record's field. What is set
            // here is the pointer, not the contents, so the buffer must at least live until
            // issue() has returned.
            c->mBuffer = (void*)buffer;
            c->mLength = length;
            c->mMode = mode;
            c->mFlags = flags;
        },
        [&](AsyncCommand_system_loadBankMemory* c) { handle = c->mBank; }));
    return finishBankLoad(system, handle, flags, bank);
}

// Equal size is all that this line can prove. The memcpy below also needs both structures to have
// the same fields in the same order, so a field added to or moved in one must be changed in the
// other too.
static_assert(sizeof(ZEVO_SARNEL_BANK_INFO) == sizeof(BankSourceCustomInfo), "the public bank info is the source's");

/// The caller's record is read up to its declared size; the record checks the callbacks and copies the user
/// data.
ZEVO_RESULT loadBankCustomImpl(uint32_t system, const ZEVO_SARNEL_BANK_INFO* info, unsigned int flags, Bank** bank)
{
    if (!bank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *bank = nullptr;
    if (!info) {
        ZEVO_ASSERT_FAILED("info");
        return ZEVO_ERR_INVALID_PARAM;
    }
    BankSourceCustomInfo copy;
    // Cleared first, so the fields beyond the size the caller declared read as zero or null
    // instead of stack contents.
    memset(&copy, 0, sizeof(copy));
    // Limits the declared size to 0..sizeof(copy). If the structure has 56 bytes, a declared 40
    // copies 40 and leaves 16 zero, 80 copies 56, and 0 or -1 copies nothing. This lets callers
    // built with a shorter or longer structure pass theirs, without reading past either one.
    const size_t size = info->size <= 0 ? 0 : (size_t)info->size < sizeof(copy) ? (size_t)info->size : sizeof(copy);
    memcpy(&copy, info, size);
    uint32_t handle = 0;
    ZEVO_CHECK_RESULT(issue<AsyncCommand_system_loadBankCustom>(
        system,
        [&](AsyncCommand_system_loadBankCustom* c) {
            // The record receives the local copy, so nothing it does depends on the caller's
            // structure after this point, except for what the pointers inside it refer to.
            c->mInfo = copy;
            c->mFlags = flags;
        },
        [&](AsyncCommand_system_loadBankCustom* c) { handle = c->mBank; }));
    return finishBankLoad(system, handle, flags, bank);
}

/// A bank by path: the path becomes an id through the loaded banks' string tables.
ZEVO_RESULT getBankImpl(uint32_t system, const char* path, Bank** bank)
{
    // The path is tested before the output, so with a null path *bank is not cleared.
    if (!path) {
        ZEVO_ASSERT_FAILED("path");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!bank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *bank = nullptr;
    // Declared outside the block because the block exists to end the lock: the path is resolved
    // under it, and issue() takes it anew. The bank may be unloaded in between; the lookup by id
    // then gives the answer, not this step.
    ZEVO_GUID id;
    {
        Manager* manager = nullptr;
        AsyncCommandLock lock;
        ZEVO_CHECK_RESULT(HandleFactory::getManager(system, &manager, &lock));
        // An unknown path ends the call here with the lookup's own result, before any command is
        // made.
        ZEVO_CHECK_RESULT(manager->lookupID(path, &id));
    }
    // The last argument marks this as the path form; System::getBankByID issues the same record
    // with false, so the two calls stay distinguishable in the record.
    return issue<AsyncCommand_system_getBankByID>(
        system, [&](AsyncCommand_system_getBankByID* c) { c->mID = id; },
        [&](AsyncCommand_system_getBankByID* c) { *bank = objectOf<Bank>(c->mBank); }, true);
}

/// Waits for the banks asked for and then for every queued or running sample-data load.
ZEVO_RESULT flushSampleLoadingImpl(uint32_t system)
{
    Manager* manager = nullptr;
    // Asks for no lock, since the loop below may run for a long time and other threads go on
    // issuing commands.
    ZEVO_CHECK_RESULT(HandleFactory::getManager(system, &manager, nullptr));
    // The loop below drives updates itself, so running it inside an update would start a second
    // one within the first.
    if (manager->asyncManager()->isInsideUpdate())
        return AsyncManager::refuseBlockingCall("System::flushSampleLoading");
    // The order matters: the command has to be issued and then carried out by the flush before the
    // batches are counted. Counting earlier could find no active batch although loads had been
    // asked for.
    ZEVO_CHECK_RESULT(issueQueued<AsyncCommand_system_flushSampleLoading>(system));
    ZEVO_CHECK_RESULT(flushImpl(system));
    PlaybackSystem* playback = manager->playbackSystem();
    // A manager without a playback system has no loader; the loop is then skipped and the call
    // succeeds.
    ResourceLoader* loader = playback ? playback->resourceLoader() : nullptr;
    // Sleeping lets the loading go on, and each update moves its results forward. There is no time
    // limit: the wait ends when no batch is active or when an update fails, and that failure is
    // returned.
    while (loader && loader->batchesActive() > 0) {
        ZEVO_OS_Time_Sleep(1);
        ZEVO_CHECK_RESULT(manager->asyncManager()->update());
    }
    return ZEVO_OK;
}

// Takes a plug-in back by the name it was registered under. The null and length tests are the same
// as for bank file names, against this record's own buffer size.
ZEVO_RESULT unregisterPluginImpl(uint32_t system, const char* name)
{
    if (!name) {
        ZEVO_ASSERT_FAILED("name");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // The length is bounded the same way as above: the terminator must fit too, so the longest
    // accepted name is one character shorter than the buffer.
    if (!(strnlen(name, AsyncCommand_system_unregisterPlugin::MAX_BUFFER_SIZE)
          < (size_t)AsyncCommand_system_unregisterPlugin::MAX_BUFFER_SIZE)) {
        ZEVO_ASSERT_FAILED("nameLen < AsyncCommand_system_unregisterPlugin::MAX_BUFFER_SIZE");
        return ZEVO_ERR_INVALID_PARAM;
    }
    return issue<AsyncCommand_system_unregisterPlugin>(
        system, [&](AsyncCommand_system_unregisterPlugin* c) { storeCommandString(c, c->mName, name); },
        [](AsyncCommand_system_unregisterPlugin*) {});
}

// The lookup that both System::getEventByID and getEventImpl end in. A failed lookup leaves *out
// null, because `done` does not run in that case.
ZEVO_RESULT getEventByIDImpl(uint32_t system, const ZEVO_GUID* id, EventDescription** out)
{
    if (!id) {
        ZEVO_ASSERT_FAILED("id");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!out) {
        ZEVO_ASSERT_FAILED("description");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *out = nullptr;
    // The id is copied into the record, so the caller's ZEVO_GUID is not needed after the return.
    // The event is named by this id alone; the record's constructor takes no arguments.
    return issue<AsyncCommand_system_getEventByID>(
        system, [&](AsyncCommand_system_getEventByID* c) { c->mID = *id; },
        [&](AsyncCommand_system_getEventByID* c) { *out = objectOf<EventDescription>(c->mDescription); });
}

// Resolves the path to an id and then goes on as a lookup by id. Unlike getBankImpl it passes no
// mark for the path form, so the command made is the same one that getEventByID makes.
ZEVO_RESULT getEventImpl(uint32_t system, const char* path, EventDescription** out)
{
    if (!path) {
        ZEVO_ASSERT_FAILED("path");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!out) {
        ZEVO_ASSERT_FAILED("description");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *out = nullptr;
    // The block below keeps the lock to the path lookup alone; getEventByIDImpl issues its command
    // afterwards and locks again by itself.
    ZEVO_GUID id;
    {
        Manager* manager = nullptr;
        AsyncCommandLock lock;
        ZEVO_CHECK_RESULT(HandleFactory::getManager(system, &manager, &lock));
        ZEVO_CHECK_RESULT(manager->lookupID(path, &id));
    }
    return getEventByIDImpl(system, &id, out);
}

// Copies the stored attributes out under the lock. It is a plain read: no command is built, so
// nothing of it reaches a capture.
ZEVO_RESULT getListenerAttributesImpl(uint32_t system, int listener, ZEVO_3D_ATTRIBUTES* attributes)
{
    if (!attributes) {
        ZEVO_ASSERT_FAILED("attributes");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Cleared before anything can fail, so on an unknown handle or a wrong index the caller reads
    // zeros and not old values.
    memset(attributes, 0, sizeof(*attributes));
    Manager* manager = nullptr;
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(HandleFactory::getManager(system, &manager, &lock));
    // Tested under the lock because the count can be changed by other calls. With a count of 2,
    // listeners 0 and 1 pass and 2 is refused, as is -1, which would index before the array.
    if (!(listener >= 0 && listener < manager->mListenerCount)) {
        ZEVO_ASSERT_FAILED("listener >= 0 && listener < numlisteners");
        return ZEVO_ERR_INVALID_PARAM;
    }
    memcpy(attributes, &manager->mListenerAttributes[listener], sizeof(*attributes));
    return ZEVO_OK;
}

/// The shadow of an instance handle under the API lock, for the calls that touch only the shadow.
ZEVO_RESULT shadowAccess(uint32_t handle, AsyncCommandLock* lock, ShadowEventInstance** shadow)
{
    // Works for handles of event instances only. Like the other shadow reads it uses
    // lookupManager, so it makes no check for an initialised runtime.
    Manager* manager = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(handle, &manager));
    // The lock is the caller's on purpose: *shadow may be used only as long as that variable
    // lives. A lock local to this function would be gone at the return and leave the caller with
    // an unprotected pointer.
    ZEVO_CHECK_RESULT(lock->acquire(manager));
    return ShadowEventInstance::resolve(handle, shadow);
}

/// The bus (`vca` false) or VCA lookups by id.
template <typename Out>
ZEVO_RESULT getStripByIDImpl(uint32_t system, const ZEVO_GUID* id, Out** out, AsyncCommand_system_getStripByID::Kind kind)
{
    if (!id) {
        ZEVO_ASSERT_FAILED("id");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!out) {
        // Picks the word by the order of the enumerators: kinds up to and including BusByPath
        // count as buses, later ones as VCAs. A new kind must be placed accordingly.
        ZEVO_ASSERT_FAILED(kind <= AsyncCommand_system_getStripByID::BusByPath ? "bus" : "vca");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *out = nullptr;
    // `Out` and `kind` have to agree, Bus with the bus kinds and VCA with the VCA kinds. objectOf
    // only casts, so a wrong pairing would compile and give the caller a handle under the wrong
    // type.
    return issue<AsyncCommand_system_getStripByID>(
        system, [&](AsyncCommand_system_getStripByID* c) { c->mID = *id; },
        [&](AsyncCommand_system_getStripByID* c) { *out = objectOf<Out>(c->mHandleOut); }, kind);
}

/// The path forms: the path becomes an id through the loaded banks' string tables.
template <typename Out>
ZEVO_RESULT getStripImpl(uint32_t system, const char* path, Out** out, AsyncCommand_system_getStripByID::Kind kind)
{
    if (!path) {
        ZEVO_ASSERT_FAILED("path");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // A null output is let through here and refused by getStripByIDImpl. The path is looked up
    // before that, so with both an unknown path and a null output the caller gets the lookup's
    // failure.
    if (out)
        *out = nullptr;
    // Resolved under a lock of its own, as for banks and events; the command below takes the lock
    // again.
    ZEVO_GUID id;
    {
        Manager* manager = nullptr;
        AsyncCommandLock lock;
        ZEVO_CHECK_RESULT(HandleFactory::getManager(system, &manager, &lock));
        ZEVO_CHECK_RESULT(manager->lookupID(path, &id));
    }
    // `kind` still says that the call came by path although an id is passed, so the record keeps
    // the form the caller used.
    return getStripByIDImpl(system, &id, out, kind);
}

/// A shadow read of a bus or VCA under the API lock: `read` gets the resolved shadow.
template <typename Shadow, typename Read> ZEVO_RESULT readStrip(uint32_t handle, Read read)
{
    // The type to resolve to is given by `Shadow`, ShadowBus or ShadowVCA; a handle that does not
    // resolve as that type ends the call with the result of the resolve.
    Manager* manager = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(handle, &manager));
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    Shadow* shadow = nullptr;
    ZEVO_CHECK_RESULT(Shadow::resolve(handle, &shadow));
    // Runs under the lock and only after everything else succeeded. The getters built on this do
    // not preset their output, so after a failure the caller's variable is unchanged.
    read(shadow);
    return ZEVO_OK;
}

// One record type serves volume, pause and mute, and `kind` says which of them is meant. Callers
// pass 0.0 or false for the value that their kind does not use.
ZEVO_RESULT setBusValue(uint32_t bus, AsyncCommand_bus_setValue::Kind kind, float volume, bool flag)
{
    return issue<AsyncCommand_bus_setValue>(
        bus,
        [&](AsyncCommand_bus_setValue* c) {
            // Both fields are filled whatever the kind is, so the unused one holds a defined value
            // when the record is read.
            c->mVolume = volume;
            c->mFlag = flag ? 1 : 0;
        },
        [](AsyncCommand_bus_setValue*) {}, bus, kind);
}

// The object types under which the wrappers report failures. Each has to match the class of the
// method that uses it, because the error callback gets the handle only as an untyped pointer
// beside this number.
const int kSystem = ZEVO_ERROR_OBJECT_SARNEL_SYSTEM;
const int kBus = ZEVO_ERROR_OBJECT_BUS;
const int kVCA = ZEVO_ERROR_OBJECT_VCA;
const int kDescription = ZEVO_ERROR_OBJECT_EVENTDESCRIPTION;
const int kInstance = ZEVO_ERROR_OBJECT_EVENTINSTANCE;
const int kParameter = ZEVO_ERROR_OBJECT_PARAMETERINSTANCE;
const int kBank = ZEVO_ERROR_OBJECT_BANK;

/// Reads a list the public entry gathered (`gather` fills the handles under the API lock), hands out up to
/// `capacity` of them and records the count, the list and its items for a capture.
template <typename T, typename Gather, typename Item>
ZEVO_RESULT readList(uint32_t handle, T** array, int capacity, int* count, AsyncCommand_recordedValues::Kind countKind,
                     AsyncCommand_recordedValues::Kind listKind, Gather gather, Item recordItem)
{
    // The two arrays run in parallel: `gather` must add exactly one id for each handle, since the
    // last loop reads handles[i] and ids[i] together.
    DynamicArray<uint32_t> handles;
    DynamicArray<ZEVO_GUID> ids;
    {
        Manager* manager = nullptr;
        AsyncCommandLock lock;
        ZEVO_CHECK_RESULT(HandleFactory::getManager(handle, &manager, &lock));
        // The whole list is taken in one go under the lock, which is then released before the
        // caller's array is filled and the records are issued. The result is therefore a snapshot;
        // a bank may be unloaded right afterwards.
        ZEVO_CHECK_RESULT(gather(manager, &handles, &ids));
    }
    typedef AsyncCommand_recordedValues Record;
    // The bank list belongs to the system rather than to an object in it, so its records carry 0
    // as owner; the event lists carry the handle of their bank.
    const uint32_t recorded = countKind == Record::BankCount ? 0 : handle;
    // Issues the count or the list record. For a count the first value is the count; for a list
    // the first is the capacity and the second the number written.
    auto record = [&](Record::Kind kind, int32_t first, int32_t second) {
        return issue<Record>(
            handle,
            [&](Record* c) {
                c->mFirst = first;
                c->mSecond = second;
            },
            [](Record*) {}, kind, recorded);
    };
    // A null array asks for the count alone, so capacity and `recordItem` play no part. The public
    // list methods refuse a null array before they get here, which keeps the two uses apart.
    if (!array) {
        *count = handles.count();
        return record(countKind, *count, 0);
    }
    // With 5 items and room for 3 this gives 3, with room for 8 it gives 5. A caller that wants
    // all of them asks for the count first and sizes its array by it.
    const int written = handles.count() < capacity ? handles.count() : capacity;
    for (int i = 0; i < written; i++)
        array[i] = objectOf<T>(handles[i]);
    *count = written;
    // The list record goes before its items, so that who reads a capture in order knows how many
    // items follow. The array and the count are filled by now and stay so even when issuing a
    // record fails.
    ZEVO_CHECK_RESULT(record(listKind, capacity, written));
    for (int i = 0; i < written; i++)
        ZEVO_CHECK_RESULT(recordItem(i, handles[i], ids[i]));
    return ZEVO_OK;
}

/// The banks of the manager's bank list, in load order.
ZEVO_RESULT gatherBanks(Manager* manager, DynamicArray<uint32_t>* handles, DynamicArray<ZEVO_GUID>* ids)
{
    // The list is circular and mShadowBanks is its head, which holds no bank itself. The walk ends
    // when it is back at the head; for an empty list that is at once.
    for (LinkedListNode* node = manager->mShadowBanks.getNext(); node != &manager->mShadowBanks; node = node->getNext()) {
        ShadowBank* shadow = static_cast<ShadowBank*>(node->getData());
        // A bank is listed as soon as it has a shadow, so the count also includes banks that are
        // still loading or have failed.
        ZEVO_CHECK_RESULT(handles->add(shadow->mHandleBits));
        // A bank's id is read from its file by the update thread's load; it is the game's to read once the load
        // was reported (under the command lock this list is read under).
        const bool loaded = shadow->mLoadingState == ShadowBank::Loaded && shadow->mBank;
        // An empty id stands in for a bank that has not finished loading. Leaving it out would
        // shift the ids against the handles, which readList indexes together.
        ZEVO_CHECK_RESULT(ids->add(loaded ? shadow->mBank->id() : ZEVO_GUID {}));
    }
    return ZEVO_OK;
}

/// The events of a loaded bank, each with its description handle (made on first use).
ZEVO_RESULT gatherBankEvents(uint32_t bank, Manager* manager, DynamicArray<uint32_t>* handles,
                             DynamicArray<ZEVO_GUID>* ids)
{
    // The handle was already used to find the manager; here it is resolved again, as a bank, under
    // the lock that readList holds around this call.
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(bank, &shadow));
    // Without a finished load there is no model to walk, so the call fails instead of answering
    // with an empty list that could be taken for a bank without events.
    if (shadow->mLoadingState != ShadowBank::Loaded || !shadow->mBank)
        return ZEVO_ERR_NOT_READY;
    const DynamicArray<ModelBase*>& events = shadow->mBank->mModels[ModelType_Event];
    for (int i = 0; i < events.count(); i++) {
        EventModel* event = static_cast<EventModel*>(events[i]);
        // Handle 0 means that nobody has asked for this event yet. Making the handle under the API
        // lock keeps two threads from both seeing 0 and giving one event two handles.
        if (event->mAPIData.mHandleBits == 0)
            ZEVO_CHECK_RESULT(WeakHandleSystem::allocHandle(manager->mManagerIndex, &event->mAPIData));
        ZEVO_CHECK_RESULT(handles->add(event->mAPIData.mHandleBits));
        ZEVO_CHECK_RESULT(ids->add(event->id()));
    }
    return ZEVO_OK;
}

// Carries the simple setters of an event instance in one record type. `kind` says which slot
// counts: volume and pitch use `value`, properties and reverb levels use `index` and `value`, the
// timeline position uses `index`, the listener mask uses `bits`. The setters pass zero in the
// others.
ZEVO_RESULT setInstanceValue(uint32_t instance, AsyncCommand_eventInstance_setValue::Kind kind, int32_t index,
                             float value, uint32_t bits)
{
    typedef AsyncCommand_eventInstance_setValue Record;
    return issue<Record>(
        instance,
        [&](Record* c) {
            c->mIndex = index;
            c->mValue = value;
            c->mBits = bits;
        },
        [](Record*) {}, instance, kind);
}

} // namespace

// Answers with a bool and reports nothing, since an expired handle is an expected outcome of this
// question. It says only that the handle resolves at this moment; it takes no lock, so another
// thread may end the object right after.
bool isValidHandle(const void* handle)
{
    // The second argument is the answer when the call is not admitted, here false. The other
    // methods that work on a handle start the same way with ZEVO_ERR_INVALID_HANDLE, before they
    // touch anything.
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(handle), false);
    // No destination is passed because only the result matters.
    return WeakHandleSystem::lookup(handleOf(handle), nullptr) == ZEVO_OK;
}

// Needs no runtime and no handle, so its result is returned as it is, without a trace or an error
// callback from here.
ZEVO_RESULT parseID(const char* text, ZEVO_GUID* id) { return parseGUID(text, id); }

// System

ZEVO_RESULT System::create(System** system, unsigned int headerVersion)
{
    // No object exists yet, so type 0 and handle 0 are reported and there is no handle to admit.
    // The implementation runs first, as an argument of reported(); what is formatted afterwards is
    // the address of the caller's variable, not its content.
    return reported(createImpl(system, headerVersion), 0, 0, "System::create", (void*)system, headerVersion);
}

ZEVO_RESULT System::initialize(int maxChannels, unsigned int runtimeFlags, unsigned int engineFlags,
                               void* extraDriverData)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    Manager* manager = nullptr;
    // getManager would refuse here, because the runtime is not initialised until init() below has
    // succeeded.
    ZEVO_RESULT result = WeakHandleSystem::lookupManager(handleOf(this), &manager);
    if (result == ZEVO_OK) {
        // Once this has failed with anything but ZEVO_ERR_AFTER_INIT, the System handle is used
        // up: the game has to create a new system instead of calling initialize again.
        result = manager->init(maxChannels, runtimeFlags, engineFlags, extraDriverData);
        // A failed initialisation has given back the manager's slot; the object goes with it. A runtime that
        // was started already stays.
        if (result != ZEVO_OK && result != ZEVO_ERR_AFTER_INIT)
            manager->release();
    }
    // The manager may be released by now. That does no harm, since only the number of the handle
    // is used for the report.
    return reported(result, kSystem, handleOf(this), "System::initialize", maxChannels, runtimeFlags, engineFlags,
                    extraDriverData);
}

ZEVO_RESULT System::release()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // After a successful release the handle no longer leads to a manager; as above, the report
    // needs only its number.
    return reported(releaseImpl(handleOf(this)), kSystem, handleOf(this), "System::release");
}

ZEVO_RESULT System::update()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    Manager* manager = nullptr;
    // Fetches the manager without the lock, so the update does not run under a lock taken by this
    // method.
    ZEVO_RESULT result = HandleFactory::getManager(handleOf(this), &manager, nullptr);
    // An update inside one (from a callback) would carry out again the command still being carried out.
    if (result == ZEVO_OK && manager->asyncManager()->isInsideUpdate())
        result = AsyncManager::refuseBlockingCall("System::update");
    else if (result == ZEVO_OK)
        result = manager->asyncManager()->update();
    return reported(result, kSystem, handleOf(this), "System::update");
}

ZEVO_RESULT System::flushCommands()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Shares flushImpl with the blocking loads and with release; unlike loads, it hands the result
    // of the flush to the caller, including the refusal from within an update.
    return reported(flushImpl(handleOf(this)), kSystem, handleOf(this), "System::flushCommands");
}

ZEVO_RESULT System::getLowLevelSystem(Zevo::System** system) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    Manager* manager = nullptr;
    if (!system) {
        ZEVO_ASSERT_FAILED("lowLevelSystem");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        *system = nullptr;
        // The plain lookup makes the engine object available before System::initialize as well,
        // when getManager would still refuse.
        result = WeakHandleSystem::lookupManager(handleOf(this), &manager);
        if (result == ZEVO_OK)
            *system = manager->system();
    }
    return reported(result, kSystem, handleOf(this), "System::getLowLevelSystem", (void*)system);
}

ZEVO_RESULT System::getEvent(const char* path, EventDescription** description) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The path goes to the report as text, while the output goes as an address, hence the cast to
    // void*.
    return reported(getEventImpl(handleOf(this), path, description), kSystem, handleOf(this), "System::getEvent",
                    path, (void*)description);
}

ZEVO_RESULT System::getEventByID(const ZEVO_GUID* id, EventDescription** description) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(getEventByIDImpl(handleOf(this), id, description), kSystem, handleOf(this),
                    "System::getEventByID", id, (void*)description);
}

ZEVO_RESULT System::loadBankFile(const char* filename, unsigned int flags, Bank** bank)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The filename is formatted even when the implementation refused it as null or too long, so
    // the callback shows what was really passed.
    return reported(loadBankFileImpl(handleOf(this), filename, flags, bank), kSystem, handleOf(this),
                    "System::loadBankFile", filename, flags, (void*)bank);
}

ZEVO_RESULT System::loadBankMemory(const char* buffer, int length, int mode, unsigned int flags, Bank** bank)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The buffer is cast to a void pointer so that it is reported as an address. As a char pointer
    // it would have the same type as a path and would be taken for text, although bank data has no
    // terminator.
    return reported(loadBankMemoryImpl(handleOf(this), buffer, length, mode, flags, bank), kSystem, handleOf(this),
                    "System::loadBankMemory", (const void*)buffer, length, mode, flags, (void*)bank);
}

ZEVO_RESULT System::loadBankCustom(const ZEVO_SARNEL_BANK_INFO* info, unsigned int flags, Bank** bank)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(loadBankCustomImpl(handleOf(this), info, flags, bank), kSystem, handleOf(this),
                    "System::loadBankCustom", (const void*)info, flags, (void*)bank);
}

ZEVO_RESULT System::getBank(const char* path, Bank** bank) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(getBankImpl(handleOf(this), path, bank), kSystem, handleOf(this), "System::getBank", path,
                    (void*)bank);
}

ZEVO_RESULT System::flushSampleLoading()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Blocks the calling thread until no sample batch is active, and drives updates while it
    // waits, so event callbacks can arrive on this thread during the call.
    return reported(flushSampleLoadingImpl(handleOf(this)), kSystem, handleOf(this), "System::flushSampleLoading");
}

ZEVO_RESULT System::registerPlugin(const ZEVO_DSP_DESCRIPTION* description)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Starts as a failure, so the branches that refuse an argument only need to log its name; the
    // last branch replaces it. Many methods below use the same pattern.
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!description) {
        ZEVO_ASSERT_FAILED("description");
    } else if (description->name[0] == 0) {
        // A plug-in is found by its name, by the banks that use it and by unregisterPlugin: without one it
        // could never be used or taken back.
        ZEVO_ASSERT_FAILED("description->name[0] != 0");
    } else {
        // The description is copied as a structure, so the caller's variable may go away after the
        // return. Pointers inside it are copied as pointers, and what they refer to has to stay.
        result = issue<AsyncCommand_system_registerPlugin>(
            handleOf(this), [&](AsyncCommand_system_registerPlugin* c) { c->mDescription = *description; },
            [](AsyncCommand_system_registerPlugin*) {});
    }
    return reported(result, kSystem, handleOf(this), "System::registerPlugin", (const void*)description);
}

ZEVO_RESULT System::unregisterPlugin(const char* name)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(unregisterPluginImpl(handleOf(this), name), kSystem, handleOf(this), "System::unregisterPlugin",
                    name);
}

ZEVO_RESULT System::getBus(const char* path, Bus** bus) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The type of `bus` selects Out = Bus for the template, and the kind must name the same sort
    // of strip.
    return reported(getStripImpl(handleOf(this), path, bus, AsyncCommand_system_getStripByID::BusByPath), kSystem,
                    handleOf(this), "System::getBus", path, (void*)bus);
}

ZEVO_RESULT System::getBusByID(const ZEVO_GUID* id, Bus** bus) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(getStripByIDImpl(handleOf(this), id, bus, AsyncCommand_system_getStripByID::BusByID), kSystem,
                    handleOf(this), "System::getBusByID", id, (void*)bus);
}

ZEVO_RESULT System::getVCA(const char* path, VCA** vca) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The same two steps as for a bus, path to id and id to handle, with the VCA kind and VCA as
    // the output type.
    return reported(getStripImpl(handleOf(this), path, vca, AsyncCommand_system_getStripByID::VCAByPath), kSystem,
                    handleOf(this), "System::getVCA", path, (void*)vca);
}

ZEVO_RESULT System::getVCAByID(const ZEVO_GUID* id, VCA** vca) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(getStripByIDImpl(handleOf(this), id, vca, AsyncCommand_system_getStripByID::VCAByID), kSystem,
                    handleOf(this), "System::getVCAByID", id, (void*)vca);
}

ZEVO_RESULT System::setNumListeners(int count)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The count goes into the record as given; this wrapper sets no limits of its own.
    return reported(issue<AsyncCommand_system_setNumListeners>(
                        handleOf(this), [&](AsyncCommand_system_setNumListeners* c) { c->mCount = count; },
                        [](AsyncCommand_system_setNumListeners*) {}),
                    kSystem, handleOf(this), "System::setNumListeners", count);
}

ZEVO_RESULT System::setListenerAttributes(int listener, const ZEVO_3D_ATTRIBUTES* attributes)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!attributes) {
        ZEVO_ASSERT_FAILED("attributes");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        // Only the pointer is tested here. The listener index goes into the record unchecked and
        // the attributes are copied, so the caller may reuse its structure at once.
        result = issue<AsyncCommand_system_setListenerAttributes>(
            handleOf(this),
            [&](AsyncCommand_system_setListenerAttributes* c) {
                c->mListener = listener;
                c->mAttributes = *attributes;
            },
            [](AsyncCommand_system_setListenerAttributes*) {});
    }
    return reported(result, kSystem, handleOf(this), "System::setListenerAttributes", listener, (const void*)attributes);
}

ZEVO_RESULT System::setListenerWeight(int listener, float weight)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Both values are stored as given, and the outcome is whatever submitting the record returns.
    return reported(issue<AsyncCommand_system_setListenerWeight>(
                        handleOf(this),
                        [&](AsyncCommand_system_setListenerWeight* c) {
                            c->mListener = listener;
                            c->mWeight = weight;
                        },
                        [](AsyncCommand_system_setListenerWeight*) {}),
                    kSystem, handleOf(this), "System::setListenerWeight", listener, weight);
}

ZEVO_RESULT System::getBankByID(const ZEVO_GUID* id, Bank** bank) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!id) {
        ZEVO_ASSERT_FAILED("id");
    } else if (!bank) {
        ZEVO_ASSERT_FAILED("bank");
    } else {
        *bank = nullptr;
        // Issues the same record as getBankImpl, with false for the id form. The bank is null when
        // the lookup fails.
        result = issue<AsyncCommand_system_getBankByID>(
            handleOf(this), [&](AsyncCommand_system_getBankByID* c) { c->mID = *id; },
            [&](AsyncCommand_system_getBankByID* c) { *bank = objectOf<Bank>(c->mBank); }, false);
    }
    return reported(result, kSystem, handleOf(this), "System::getBankByID", (const void*)id, (void*)bank);
}

ZEVO_RESULT System::getBankCount(int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!count) {
        ZEVO_ASSERT_FAILED("count");
    } else {
        *count = 0;
        // Passing no array makes readList stop after the count, so the item lambda is never
        // called. It is there because the template needs one that returns a result.
        result = readList<Bank>(handleOf(this), nullptr, 0, count, AsyncCommand_recordedValues::BankCount,
                                AsyncCommand_recordedValues::BankList, gatherBanks,
                                [](int, uint32_t, const ZEVO_GUID&) { return ZEVO_OK; });
    }
    return reported(result, kSystem, handleOf(this), "System::getBankCount", (void*)count);
}

ZEVO_RESULT System::getBankList(Bank** array, int capacity, int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!array) {
        ZEVO_ASSERT_FAILED("array");
    } else if (capacity < 0) {
        ZEVO_ASSERT_FAILED("capacity >= 0");
    } else if (!count) {
        ZEVO_ASSERT_FAILED("count");
    } else {
        *count = 0;
        // Taken once into a number, which the item lambda can then capture by value instead of
        // capturing `this`.
        const uint32_t system = handleOf(this);
        result = readList<Bank>(system, array, capacity, count, AsyncCommand_recordedValues::BankCount,
                                AsyncCommand_recordedValues::BankList, gatherBanks,
                                [system](int index, uint32_t bank, const ZEVO_GUID&) {
                                    typedef AsyncCommand_recordedValues Record;
                                    return issue<Record>(
                                        system,
                                        [&](Record* c) {
                                            c->mFirst = index;
                                            // The handle travels in a signed field. A handle with
                                            // its top bit set becomes a negative number there but
                                            // keeps its bits, so casting back gives the same
                                            // handle.
                                            c->mSecond = (int32_t)bank;
                                        },
                                        [](Record*) {}, Record::BankListItem, 0u);
                                });
    }
    return reported(result, kSystem, handleOf(this), "System::getBankList", (void*)array, capacity, (void*)count);
}

ZEVO_RESULT System::unloadAll()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Issues the command and returns; a caller that must see the banks gone calls flushCommands
    // next, as releaseImpl does. The record needs no argument, as the manager it is submitted to
    // says which banks are meant.
    return reported(issueQueued<AsyncCommand_system_unloadAll>(handleOf(this)), kSystem, handleOf(this),
                    "System::unloadAll");
}

ZEVO_RESULT System::getListenerAttributes(int listener, ZEVO_3D_ATTRIBUTES* attributes) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // A listener index outside the current count is a reported failure and leaves the attributes
    // zero.
    return reported(getListenerAttributesImpl(handleOf(this), listener, attributes), kSystem, handleOf(this),
                    "System::getListenerAttributes", listener, (void*)attributes);
}

// EventDescription

ZEVO_RESULT EventDescription::createInstance(EventInstance** instance) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!instance) {
        ZEVO_ASSERT_FAILED("instance");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        *instance = nullptr;
        // The description's handle is used twice: the first finds the manager, the last goes to
        // the record as the event to make an instance of. The new handle is read back at once, so
        // it can be used for further commands without waiting for an update.
        result = issue<AsyncCommand_eventDescription_createInstance>(
            handleOf(this), [](AsyncCommand_eventDescription_createInstance*) {},
            [&](AsyncCommand_eventDescription_createInstance* c) { *instance = objectOf<EventInstance>(c->mInstance); },
            handleOf(this));
    }
    return reported(result, kDescription, handleOf(this), "EventDescription::createInstance", (void*)instance);
}

namespace {

/// The shadow-access path of the description queries: the model under the API lock, no command.
ZEVO_RESULT describe(uint32_t handle, float* distance, ZEVO_RESULT (*query)(EventModel*, ObjectLookup*, float*))
{
    if (!distance) {
        ZEVO_ASSERT_FAILED("distance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *distance = 0.0f;
    Manager* manager = nullptr;
    // Goes by lookupManager, so like the shadow reads this makes no check for an initialised
    // runtime.
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(handle, &manager));
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(handle, &description));
    // The query has to run under the lock, because it walks the event's model and the models it
    // refers to. `query` is a plain function pointer, which lets the minimum and the maximum share
    // all the steps above.
    return query(description->mOwner, manager->models().lookup(), distance);
}

} // namespace

ZEVO_RESULT EventDescription::getMinimumDistance(float* distance) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // On failure the distance reads 0.0, which is also a possible real answer, so the result has
    // to be checked.
    return reported(describe(handleOf(this), distance, EventQueries::minimumDistance), kDescription, handleOf(this),
                    "EventDescription::getMinimumDistance", distance);
}

ZEVO_RESULT EventDescription::getMaximumDistance(float* distance) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(describe(handleOf(this), distance, EventQueries::maximumDistance), kDescription, handleOf(this),
                    "EventDescription::getMaximumDistance", distance);
}

ZEVO_RESULT EventDescription::loadSampleData()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Asks for the event's sample data and returns without waiting; getSampleLoadingState tells
    // how far it has come, and System::flushSampleLoading waits for it.
    return reported(issueQueued<AsyncCommand_eventDescription_loadSampleData>(handleOf(this), handleOf(this)),
                    kDescription, handleOf(this), "EventDescription::loadSampleData");
}

ZEVO_RESULT EventDescription::unloadSampleData()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(issueQueued<AsyncCommand_eventDescription_unloadSampleData>(handleOf(this), handleOf(this)),
                    kDescription, handleOf(this), "EventDescription::unloadSampleData");
}

namespace {

/// The handles of the description's live instances, at most `capacity`, and records of what was read.
ZEVO_RESULT readInstances(uint32_t description, EventInstance** array, int capacity, int* count, bool list)
{
    Manager* manager = nullptr;
    AsyncCommandLock lock;
    // Unlike readList this keeps the lock to the end, so the instances cannot change between the
    // walk and the records. The records are issued through issue(), which takes the same lock a
    // second time on this thread.
    ZEVO_CHECK_RESULT(HandleFactory::getManager(description, &manager, &lock));
    EventModelAPIData* data = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(description, &data));
    typedef AsyncCommand_eventDescription_instances Record;
    // The description is stored as owner in each record; the second value is unsigned here because
    // for list items it is an instance handle.
    auto record = [&](Record::Kind kind, int32_t first, uint32_t second) {
        return issue<Record>(
            description,
            [&](Record* c) {
                c->mFirst = first;
                c->mSecond = second;
            },
            [](Record*) {}, description, kind);
    };
    // The count is kept with the list (every listed shadow has its handle): no walk over the instances under
    // the lock.
    if (!list) {
        *count = data->shadowInstanceCount();
        return record(Record::Count, *count, 0);
    }
    DynamicArray<uint32_t> handles;
    // Carries a failure out of the walk. A failing check inside the lambda could only leave the
    // lambda, not this function.
    ZEVO_RESULT gathered = ZEVO_OK;
    // The walk cannot be stopped from the lambda, so once the array is full or an add has failed,
    // the remaining visits do nothing. With 4 live instances and a capacity of 2, the first two
    // are kept and the others passed over.
    data->forEachShadowInstance([&](void* each) {
        ShadowEventInstance* shadow = static_cast<ShadowEventInstance*>(each);
        // An instance whose handle is 0 is skipped: objectOf would turn it into a null pointer in
        // the caller's list.
        if (gathered == ZEVO_OK && handles.count() < capacity && shadow->handle())
            gathered = handles.add(shadow->handle());
    });
    // Checked before the caller's array is touched, so a failed walk leaves the array as it was
    // and the count at 0.
    ZEVO_CHECK_RESULT(gathered);
    for (int i = 0; i < handles.count(); i++)
        array[i] = objectOf<EventInstance>(handles[i]);
    *count = handles.count();
    // The records are made after the walk and not during it, the list first and then one for each
    // item by position and handle.
    ZEVO_CHECK_RESULT(record(Record::List, capacity, (uint32_t)*count));
    for (int i = 0; i < handles.count(); i++)
        ZEVO_CHECK_RESULT(record(Record::ListItem, i, handles[i]));
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT EventDescription::getInstanceCount(int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!count) {
        ZEVO_ASSERT_FAILED("count");
    } else {
        *count = 0;
        // The array and the capacity are not looked at when `list` is false.
        result = readInstances(handleOf(this), nullptr, 0, count, false);
    }
    return reported(result, kDescription, handleOf(this), "EventDescription::getInstanceCount", (void*)count);
}

ZEVO_RESULT EventDescription::getInstanceList(EventInstance** array, int capacity, int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The three arguments are tested in the order of the signature, and only the first bad one is
    // logged. A capacity of 0 is allowed and gives a count of 0.
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!array) {
        ZEVO_ASSERT_FAILED("array");
    } else if (capacity < 0) {
        ZEVO_ASSERT_FAILED("capacity >= 0");
    } else if (!count) {
        ZEVO_ASSERT_FAILED("count");
    } else {
        *count = 0;
        result = readInstances(handleOf(this), array, capacity, count, true);
    }
    return reported(result, kDescription, handleOf(this), "EventDescription::getInstanceList", (void*)array,
                    capacity, (void*)count);
}

ZEVO_RESULT EventDescription::releaseAllInstances()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(issueQueued<AsyncCommand_eventDescription_releaseAllInstances>(handleOf(this), handleOf(this)),
                    kDescription, handleOf(this), "EventDescription::releaseAllInstances");
}

ZEVO_RESULT EventDescription::getSampleLoadingState(int* state) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The state is set to the error value before the command is issued, so a caller that looks
    // only at the state does not mistake a failed query for loaded data.
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
    } else {
        *state = ZEVO_SARNEL_LOADING_STATE_ERROR;
        result = issue<AsyncCommand_eventDescription_getSampleLoadingState>(
            handleOf(this), [](AsyncCommand_eventDescription_getSampleLoadingState*) {},
            [&](AsyncCommand_eventDescription_getSampleLoadingState* c) { *state = c->mState; }, handleOf(this));
    }
    return reported(result, kDescription, handleOf(this), "EventDescription::getSampleLoadingState", (void*)state);
}

// EventInstance

ZEVO_RESULT EventInstance::start()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Success means that the start was accepted as a command, not that the event is already
    // playing.
    return reported(issueQueued<AsyncCommand_eventInstance_start>(handleOf(this), handleOf(this)), kInstance,
                    handleOf(this), "EventInstance::start");
}

ZEVO_RESULT EventInstance::stop(int mode)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The mode is passed on as given; this wrapper does not test which values are allowed.
    return reported(issueQueued<AsyncCommand_eventInstance_stop>(handleOf(this), handleOf(this), (int32_t)mode),
                    kInstance, handleOf(this), "EventInstance::stop", mode);
}

ZEVO_RESULT EventInstance::release()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Goes through the same queue as start and stop, so a release issued after a start is carried
    // out after it.
    return reported(issueQueued<AsyncCommand_eventInstance_release>(handleOf(this), handleOf(this)), kInstance,
                    handleOf(this), "EventInstance::release");
}

ZEVO_RESULT EventInstance::triggerCue()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(issueQueued<AsyncCommand_eventInstance_triggerCue>(handleOf(this), handleOf(this)), kInstance,
                    handleOf(this), "EventInstance::triggerCue");
}

ZEVO_RESULT EventInstance::set3DAttributes(const ZEVO_3D_ATTRIBUTES* attributes)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!attributes) {
        ZEVO_ASSERT_FAILED("attributes");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        // The attributes are copied into the record before this returns, so the caller may reuse
        // one structure for many instances.
        result = issue<AsyncCommand_eventInstance_set3DAttributes>(
            handleOf(this), [&](AsyncCommand_eventInstance_set3DAttributes* c) { c->mAttributes = *attributes; },
            [](AsyncCommand_eventInstance_set3DAttributes*) {}, handleOf(this));
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::set3DAttributes", (const void*)attributes);
}

ZEVO_RESULT EventInstance::getParameter(const char* name, ParameterInstance** parameter)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!name) {
        ZEVO_ASSERT_FAILED("name");
        result = ZEVO_ERR_INVALID_PARAM;
    } else if (!parameter) {
        ZEVO_ASSERT_FAILED("parameter");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        *parameter = nullptr;
        // Tested only after *parameter was cleared, so a name that is too long leaves null behind.
        // The limit again leaves room for the terminator.
        if (!(strnlen(name, AsyncCommand_eventInstance_getParameter::MAX_BUFFER_SIZE)
              < (size_t)AsyncCommand_eventInstance_getParameter::MAX_BUFFER_SIZE)) {
            ZEVO_ASSERT_FAILED("nameLen < AsyncCommand_eventInstance_getParameter::MAX_BUFFER_SIZE");
            result = ZEVO_ERR_INVALID_PARAM;
        } else {
            // The handle of the parameter is read back while the lock is held, and is null when
            // there is no such parameter, as a failed submit never reaches the second lambda.
            result = issue<AsyncCommand_eventInstance_getParameter>(
                handleOf(this),
                [&](AsyncCommand_eventInstance_getParameter* c) { storeCommandString(c, c->mName, name); },
                [&](AsyncCommand_eventInstance_getParameter* c) {
                    *parameter = objectOf<ParameterInstance>(c->mParameter);
                },
                handleOf(this));
        }
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::getParameter", name, (void*)parameter);
}

ZEVO_RESULT EventInstance::getParameterByIndex(int index, ParameterInstance** parameter)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!parameter) {
        ZEVO_ASSERT_FAILED("parameter");
    } else {
        *parameter = nullptr;
        // The index is not tested here; a failure for it comes back as the result of the submit
        // and leaves *parameter null.
        result = issue<AsyncCommand_eventInstance_getParameterByIndex>(
            handleOf(this), [&](AsyncCommand_eventInstance_getParameterByIndex* c) { c->mIndex = index; },
            [&](AsyncCommand_eventInstance_getParameterByIndex* c) {
                *parameter = objectOf<ParameterInstance>(c->mParameter);
            },
            handleOf(this));
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::getParameterByIndex", index, (void*)parameter);
}

ZEVO_RESULT EventInstance::getParameterCount(int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!count) {
        ZEVO_ASSERT_FAILED("count");
    } else {
        *count = 0;
        // Held back in a local until the record has been issued as well, so *count becomes
        // non-zero only when the whole call succeeded.
        int found = 0;
        {
            // This lock lives only in the inner block. The shadow must not be used after it, which
            // is why the number is copied out.
            AsyncCommandLock lock;
            ShadowEventInstance* shadow = nullptr;
            result = shadowAccess(handleOf(this), &lock, &shadow);
            if (result == ZEVO_OK)
                found = shadow->parameterCount();
        }
        // A capture keeps the count that was read.
        typedef AsyncCommand_recordedValues Record;
        if (result == ZEVO_OK)
            result = issue<Record>(
                handleOf(this), [&](Record* c) { c->mFirst = found; }, [](Record*) {}, Record::ParameterCount,
                handleOf(this));
        if (result == ZEVO_OK)
            *count = found;
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::getParameterCount", (void*)count);
}

ZEVO_RESULT EventInstance::setParameterValue(const char* name, float value)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!name) {
        ZEVO_ASSERT_FAILED("name");
    } else if (!(strnlen(name, AsyncCommand_eventInstance_setParameterValue::MAX_BUFFER_SIZE)
                 < (size_t)AsyncCommand_eventInstance_setParameterValue::MAX_BUFFER_SIZE)) {
        ZEVO_ASSERT_FAILED("nameLen < AsyncCommand_eventInstance_getParameter::MAX_BUFFER_SIZE");
    } else {
        // Sets by name in one call, without the caller holding a parameter handle.
        // setParameterValueByIndex does the same by position and spares the string.
        result = issue<AsyncCommand_eventInstance_setParameterValue>(
            handleOf(this),
            [&](AsyncCommand_eventInstance_setParameterValue* c) {
                c->mValue = value;
                storeCommandString(c, c->mName, name);
            },
            [](AsyncCommand_eventInstance_setParameterValue*) {}, handleOf(this));
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::setParameterValue", name, value);
}

ZEVO_RESULT EventInstance::setParameterValueByIndex(int index, float value)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Index and value go into the record as given, with the instance handle as the constructor's
    // argument.
    return reported(issue<AsyncCommand_eventInstance_setParameterValueByIndex>(
                        handleOf(this),
                        [&](AsyncCommand_eventInstance_setParameterValueByIndex* c) {
                            c->mIndex = index;
                            c->mValue = value;
                        },
                        [](AsyncCommand_eventInstance_setParameterValueByIndex*) {}, handleOf(this)),
                    kInstance, handleOf(this), "EventInstance::setParameterValueByIndex", index, value);
}

ZEVO_RESULT EventInstance::setPaused(bool paused)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Uses the same record type as setInstanceValue but fills only the bits, with 1 for paused and
    // 0 for running. The index and the value stay as the constructor left them.
    return reported(issue<AsyncCommand_eventInstance_setValue>(
                        handleOf(this), [&](AsyncCommand_eventInstance_setValue* c) { c->mBits = paused ? 1 : 0; },
                        [](AsyncCommand_eventInstance_setValue*) {}, handleOf(this),
                        AsyncCommand_eventInstance_setValue::Paused),
                    kInstance, handleOf(this), "EventInstance::setPaused", paused);
}

ZEVO_RESULT EventInstance::setVolume(float volume)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The level goes in the value slot; index and bits are zero and have no meaning for this kind.
    return reported(setInstanceValue(handleOf(this), AsyncCommand_eventInstance_setValue::Volume, 0, volume, 0),
                    kInstance, handleOf(this), "EventInstance::setVolume", volume);
}

ZEVO_RESULT EventInstance::setPitch(float pitch)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(setInstanceValue(handleOf(this), AsyncCommand_eventInstance_setValue::Pitch, 0, pitch, 0),
                    kInstance, handleOf(this), "EventInstance::setPitch", pitch);
}

ZEVO_RESULT EventInstance::setProperty(int index, float value)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The index is the number of the property here, in the same slot that carries milliseconds for
    // the timeline position.
    return reported(setInstanceValue(handleOf(this), AsyncCommand_eventInstance_setValue::Property, index, value, 0),
                    kInstance, handleOf(this), "EventInstance::setProperty", index, value);
}

ZEVO_RESULT EventInstance::setReverbLevel(int index, float level)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(
        setInstanceValue(handleOf(this), AsyncCommand_eventInstance_setValue::ReverbLevel, index, level, 0),
        kInstance, handleOf(this), "EventInstance::setReverbLevel", index, level);
}

ZEVO_RESULT EventInstance::setTimelinePosition(int milliseconds)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The position is an integer, so it travels in the index slot; in the float slot, large
    // positions would lose exact milliseconds. For example, 16777217 has no exact 32-bit float.
    return reported(setInstanceValue(handleOf(this), AsyncCommand_eventInstance_setValue::TimelinePosition,
                                     milliseconds, 0.0f, 0),
                    kInstance, handleOf(this), "EventInstance::setTimelinePosition", milliseconds);
}

ZEVO_RESULT EventInstance::setListenerMask(unsigned int mask)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The mask uses the unsigned bits slot, so all 32 bits arrive unchanged.
    return reported(setInstanceValue(handleOf(this), AsyncCommand_eventInstance_setValue::ListenerMask, 0, 0.0f, mask),
                    kInstance, handleOf(this), "EventInstance::setListenerMask", mask);
}

ZEVO_RESULT EventInstance::getPaused(bool* paused) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!paused) {
        ZEVO_ASSERT_FAILED("paused");
    } else {
        *paused = false;
        // Reads the shadow directly, so no command is made and a capture does not show the call.
        // The lock ends with this branch, before the result is reported.
        AsyncCommandLock lock;
        ShadowEventInstance* shadow = nullptr;
        result = shadowAccess(handleOf(this), &lock, &shadow);
        if (result == ZEVO_OK)
            *paused = shadow->mPaused != 0;
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::getPaused", (void*)paused);
}

ZEVO_RESULT EventInstance::getChannelGroup(Zevo::ChannelGroup** group) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!group) {
        ZEVO_ASSERT_FAILED("group");
    } else {
        *group = nullptr;
        // What comes back is a pointer to an engine object and not a handle, so it is stored
        // without objectOf and can be used with the engine's own calls.
        result = issue<AsyncCommand_eventInstance_getChannelGroup>(
            handleOf(this), [](AsyncCommand_eventInstance_getChannelGroup*) {},
            [&](AsyncCommand_eventInstance_getChannelGroup* c) { *group = c->mChannelGroup; }, handleOf(this));
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::getChannelGroup", (void*)group);
}

ZEVO_RESULT EventInstance::getDescription(EventDescription** description) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!description) {
        ZEVO_ASSERT_FAILED("description");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        *description = nullptr;
        // The way back from an instance to its event; the handle is the same kind that getEvent
        // gives and can be used in its place.
        result = issue<AsyncCommand_eventInstance_getDescription>(
            handleOf(this), [](AsyncCommand_eventInstance_getDescription*) {},
            [&](AsyncCommand_eventInstance_getDescription* c) {
                *description = objectOf<EventDescription>(c->mDescription);
            },
            handleOf(this));
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::getDescription", (void*)description);
}

ZEVO_RESULT EventInstance::setCallback(EventCallback callback, unsigned int mask)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Lives for the whole method, so unlike in the getters it is still held while a failure is
    // reported below.
    AsyncCommandLock lock;
    ShadowEventInstance* shadow = nullptr;
    ZEVO_RESULT result = shadowAccess(handleOf(this), &lock, &shadow);
    if (result == ZEVO_OK) {
        // Written straight into the shadow and not sent as a command, so it applies from now on,
        // also to events caused by commands that were issued earlier and are still waiting.
        // Callback and mask change together under the lock.
        shadow->mCallback = callback;
        // Without a callback the mask is stored as 0 whatever was passed: setCallback(nullptr,
        // 0xFF) leaves mask 0, so no event type remains selected.
        shadow->mCallbackMask = callback ? mask : 0;
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::setCallback", (void*)callback, mask);
}

ZEVO_RESULT EventInstance::setUserData(void* userData)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    AsyncCommandLock lock;
    ShadowEventInstance* shadow = nullptr;
    // Only the pointer is stored in the shadow. The data behind it stays the game's, which has to
    // keep it valid as long as it reads it back.
    ZEVO_RESULT result = shadowAccess(handleOf(this), &lock, &shadow);
    if (result == ZEVO_OK)
        shadow->mUserData = userData;
    return reported(result, kInstance, handleOf(this), "EventInstance::setUserData", userData);
}

ZEVO_RESULT EventInstance::getUserData(void** userData) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!userData) {
        ZEVO_ASSERT_FAILED("data");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        *userData = nullptr;
        // Gives back the pointer that setUserData stored, read under the same lock, without a
        // command.
        AsyncCommandLock lock;
        ShadowEventInstance* shadow = nullptr;
        result = shadowAccess(handleOf(this), &lock, &shadow);
        if (result == ZEVO_OK)
            *userData = shadow->mUserData;
    }
    return reported(result, kInstance, handleOf(this), "EventInstance::getUserData", (void*)userData);
}

// ParameterInstance

ZEVO_RESULT ParameterInstance::getValue(float* value) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_OK;
    if (!value) {
        ZEVO_ASSERT_FAILED("value");
        result = ZEVO_ERR_INVALID_PARAM;
    } else {
        *value = 0.0f;
        Manager* manager = nullptr;
        AsyncCommandLock lock;
        ShadowParameter* entry = nullptr;
        // The steps are chained through `result` instead of returning early, so that each failure
        // still reaches reported() at the end.
        result = WeakHandleSystem::lookupManager(handleOf(this), &manager);
        if (result == ZEVO_OK)
            result = lock.acquire(manager);
        if (result == ZEVO_OK)
            result = WeakHandleSystem::lookupAs(handleOf(this), &entry);
        // The value comes from the parameter's shadow, not from a round trip through an update, so
        // the call does not block on one.
        if (result == ZEVO_OK)
            *value = entry->mValue;
    }
    return reported(result, kParameter, handleOf(this), "ParameterInstance::getValue", value);
}

ZEVO_RESULT ParameterInstance::setValue(float value)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The record carries the parameter's own handle, so neither a name nor an index is looked up
    // on this path.
    return reported(issueQueued<AsyncCommand_parameterInstance_setValue>(handleOf(this), handleOf(this), value),
                    kParameter, handleOf(this), "ParameterInstance::setValue", value);
}

// Bus

ZEVO_RESULT Bus::setVolume(float volume)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(setBusValue(handleOf(this), AsyncCommand_bus_setValue::Volume, volume, false), kBus,
                    handleOf(this), "Bus::setVolume", volume);
}

ZEVO_RESULT Bus::setFaderLevel(float volume)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Issues exactly the command that setVolume issues; the two differ only in the name that a
    // failure is reported under.
    return reported(setBusValue(handleOf(this), AsyncCommand_bus_setValue::Volume, volume, false), kBus,
                    handleOf(this), "Bus::setFaderLevel", volume);
}

ZEVO_RESULT Bus::setPaused(bool paused)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The volume given here is a filler; the kind Paused makes the flag the value that counts.
    return reported(setBusValue(handleOf(this), AsyncCommand_bus_setValue::Paused, 0.0f, paused), kBus,
                    handleOf(this), "Bus::setPaused", paused);
}

ZEVO_RESULT Bus::setMute(bool mute)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(setBusValue(handleOf(this), AsyncCommand_bus_setValue::Mute, 0.0f, mute), kBus, handleOf(this),
                    "Bus::setMute", mute);
}

ZEVO_RESULT Bus::getVolume(float* volume) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Stays a failure when the pointer is null. The output is not cleared in advance, so after a
    // failed read *volume still holds what the caller had in it.
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!volume)
        ZEVO_ASSERT_FAILED("volume");
    else
        result = readStrip<ShadowBus>(handleOf(this), [&](ShadowBus* s) { *volume = s->mVolume; });
    return reported(result, kBus, handleOf(this), "Bus::getVolume", (void*)volume);
}

ZEVO_RESULT Bus::getPaused(bool* paused) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!paused)
        ZEVO_ASSERT_FAILED("paused");
    else
        result = readStrip<ShadowBus>(handleOf(this), [&](ShadowBus* s) { *paused = s->mPaused != 0; });
    return reported(result, kBus, handleOf(this), "Bus::getPaused", (void*)paused);
}

ZEVO_RESULT Bus::getMute(bool* mute) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The shadow keeps the flag as a number, matching the 1 or 0 that setBusValue sends, so it is
    // compared with 0 to make a bool.
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!mute)
        ZEVO_ASSERT_FAILED("mute");
    else
        result = readStrip<ShadowBus>(handleOf(this), [&](ShadowBus* s) { *mute = s->mMute != 0; });
    return reported(result, kBus, handleOf(this), "Bus::getMute", (void*)mute);
}

ZEVO_RESULT Bus::stopAllEvents(int mode)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Acts on the events of the bus through one command; the mode is handed on as given, as in
    // EventInstance::stop.
    return reported(issueQueued<AsyncCommand_bus_stopAllEvents>(handleOf(this), handleOf(this), (int32_t)mode), kBus,
                    handleOf(this), "Bus::stopAllEvents", mode);
}

ZEVO_RESULT Bus::lockChannelGroup()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Locking and unlocking are separate commands on the bus handle, carried out in the order they
    // were issued.
    return reported(issueQueued<AsyncCommand_bus_lockChannelGroup>(handleOf(this), handleOf(this)), kBus,
                    handleOf(this), "Bus::lockChannelGroup");
}

ZEVO_RESULT Bus::unlockChannelGroup()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(issueQueued<AsyncCommand_bus_unlockChannelGroup>(handleOf(this), handleOf(this)), kBus,
                    handleOf(this), "Bus::unlockChannelGroup");
}

ZEVO_RESULT Bus::getChannelGroup(Zevo::ChannelGroup** group) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!group) {
        ZEVO_ASSERT_FAILED("group");
    } else {
        *group = nullptr;
        // As for an instance, this is an engine pointer and not a handle. It is null when the
        // command fails.
        result = issue<AsyncCommand_bus_getChannelGroup>(
            handleOf(this), [](AsyncCommand_bus_getChannelGroup*) {},
            [&](AsyncCommand_bus_getChannelGroup* c) { *group = c->mChannelGroup; }, handleOf(this));
    }
    return reported(result, kBus, handleOf(this), "Bus::getChannelGroup", (void*)group);
}

// Bank

ZEVO_RESULT Bank::getLoadingState(int* state) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
    } else {
        *state = ZEVO_SARNEL_LOADING_STATE_ERROR;
        // Holds how the load ended, apart from `result`, which says whether the question could be
        // answered.
        ZEVO_RESULT loaded = ZEVO_OK;
        result = issue<AsyncCommand_bank_getLoadingState>(
            handleOf(this), [](AsyncCommand_bank_getLoadingState*) {},
            [&](AsyncCommand_bank_getLoadingState* c) {
                *state = c->mState;
                loaded = (ZEVO_RESULT)c->mResult;
            },
            handleOf(this));
        // A bank in the error state turns the load's own failure into the return value. If the
        // load failed with a missing-file code, the query itself succeeds, the state is error, and
        // that code is returned and reported. This is how the cause of a failed non-blocking load
        // reaches the game.
        if (result == ZEVO_OK && *state == ZEVO_SARNEL_LOADING_STATE_ERROR)
            result = loaded;
    }
    return reported(result, kBank, handleOf(this), "Bank::getLoadingState", (void*)state);
}

ZEVO_RESULT Bank::loadSampleData()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Applies to the bank's sample data only; the bank itself must have been loaded by one of the
    // System calls. The progress is read with getSampleLoadingState.
    return reported(issueQueued<AsyncCommand_bank_loadSampleData>(handleOf(this), handleOf(this)), kBank,
                    handleOf(this), "Bank::loadSampleData");
}

ZEVO_RESULT Bank::unloadSampleData()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(issueQueued<AsyncCommand_bank_unloadSampleData>(handleOf(this), handleOf(this)), kBank,
                    handleOf(this), "Bank::unloadSampleData");
}

ZEVO_RESULT Bank::getSampleLoadingState(int* state) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
    } else {
        *state = ZEVO_SARNEL_LOADING_STATE_ERROR;
        // Differs from getLoadingState in that only the state is read: a sample load that failed
        // shows as the error state, while the call itself returns success.
        result = issue<AsyncCommand_bank_getSampleLoadingState>(
            handleOf(this), [](AsyncCommand_bank_getSampleLoadingState*) {},
            [&](AsyncCommand_bank_getSampleLoadingState* c) { *state = c->mState; }, handleOf(this));
    }
    return reported(result, kBank, handleOf(this), "Bank::getSampleLoadingState", (void*)state);
}

ZEVO_RESULT Bank::unload()
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The same command that finishBankLoad uses to drop a failed load. It is only issued here, so
    // the handle may still resolve until the command is carried out.
    return reported(issueQueued<AsyncCommand_bank_unload>(handleOf(this), handleOf(this)), kBank, handleOf(this),
                    "Bank::unload");
}

namespace {

// Serves both the count and the list of a bank's events: a null array asks for the count. The bank
// handle takes the place of the system handle, as any handle leads to the manager.
ZEVO_RESULT readBankEvents(uint32_t bank, EventDescription** array, int capacity, int* count)
{
    // Each listed event is recorded as a lookup by its id, which a replay maps to its own description.
    return readList<EventDescription>(
        bank, array, capacity, count, AsyncCommand_recordedValues::EventCount, AsyncCommand_recordedValues::EventList,
        [bank](Manager* manager, DynamicArray<uint32_t>* handles, DynamicArray<ZEVO_GUID>* ids) {
            // Adds the bank to the parameters that readList passes, so the generic reader need not
            // know which object the list belongs to.
            return gatherBankEvents(bank, manager, handles, ids);
        },
        [bank](int, uint32_t, const ZEVO_GUID& id) {
            // Only the id is used of what readList hands over. The description handle read back
            // from this lookup is ignored, because the array already holds it.
            return issue<AsyncCommand_system_getEventByID>(
                bank, [&](AsyncCommand_system_getEventByID* c) { c->mID = id; },
                [](AsyncCommand_system_getEventByID*) {});
        });
}

} // namespace

ZEVO_RESULT Bank::getEventCount(int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!count) {
        ZEVO_ASSERT_FAILED("count");
    } else {
        *count = 0;
        // Counting also makes the handles of the events, since it gathers the same list and merely
        // does not hand it out.
        result = readBankEvents(handleOf(this), nullptr, 0, count);
    }
    return reported(result, kBank, handleOf(this), "Bank::getEventCount", (void*)count);
}

ZEVO_RESULT Bank::getEventList(EventDescription** array, int capacity, int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!array) {
        ZEVO_ASSERT_FAILED("array");
    } else if (capacity < 0) {
        ZEVO_ASSERT_FAILED("capacity >= 0");
    } else if (!count) {
        ZEVO_ASSERT_FAILED("count");
    } else {
        *count = 0;
        // A bank that is still loading fails here with ZEVO_ERR_NOT_READY and a count of 0.
        result = readBankEvents(handleOf(this), array, capacity, count);
    }
    return reported(result, kBank, handleOf(this), "Bank::getEventList", (void*)array, capacity, (void*)count);
}

namespace {

/// The ids of a loaded bank's global buses (`vcas` false) or of its VCAs, in the bank's order.
ZEVO_RESULT gatherBankStrips(uint32_t bank, bool vcas, DynamicArray<ZEVO_GUID>* ids)
{
    Manager* manager = nullptr;
    AsyncCommandLock lock;
    // Only ids are gathered, so nothing points into the bank's models once this lock is released
    // at the return.
    ZEVO_CHECK_RESULT(HandleFactory::getManager(bank, &manager, &lock));
    ShadowBank* shadow = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(bank, &shadow));
    // The same rule as for events: without a finished load the call fails instead of answering
    // with none.
    if (shadow->mLoadingState != ShadowBank::Loaded || !shadow->mBank)
        return ZEVO_ERR_NOT_READY;
    if (vcas) {
        const DynamicArray<ModelBase*>& models = shadow->mBank->mModels[ModelType_VCA];
        for (int i = 0; i < models.count(); i++)
            ZEVO_CHECK_RESULT(ids->add(static_cast<VCAModel*>(models[i])->id()));
        return ZEVO_OK;
    }
    // Buses inside events (input buses, an event's own group and master buses) have no public handle.
    const ModelType types[] = { ModelType_GroupBus, ModelType_ReturnBus, ModelType_MasterBus };
    // Goes through one type after the other, so the list has all group buses first, then the
    // return buses and then the master buses; within a type the order is the bank's.
    for (ModelType type : types) {
        const DynamicArray<ModelBase*>& models = shadow->mBank->mModels[type];
        for (int i = 0; i < models.count(); i++)
            if (static_cast<BusModel*>(models[i])->isGlobal())
                ZEVO_CHECK_RESULT(ids->add(static_cast<BusModel*>(models[i])->id()));
    }
    return ZEVO_OK;
}

/// The count (`array` null) or the list of a bank's buses or VCAs. Each listed strip is looked up by its id,
/// which makes its handle and records the lookup for a capture to map.
template <typename T>
ZEVO_RESULT readBankStrips(uint32_t bank, bool vcas, T** array, int capacity, int* count)
{
    DynamicArray<ZEVO_GUID> ids;
    // The lock is released again when this returns, so the bank may change before the lookups
    // below, each of which takes the lock anew.
    ZEVO_CHECK_RESULT(gatherBankStrips(bank, vcas, &ids));
    typedef AsyncCommand_recordedValues Record;
    auto record = [&](Record::Kind kind, int32_t first, int32_t second) {
        return issue<Record>(
            bank,
            [&](Record* c) {
                c->mFirst = first;
                c->mSecond = second;
            },
            [](Record*) {}, kind, bank);
    };
    // A null array ends the call after the count, and no strip is looked up, so no handles are
    // made for it.
    if (!array) {
        *count = ids.count();
        return record(vcas ? Record::VCACount : Record::BusCount, *count, 0);
    }
    // With 4 buses and room for 3 only the first 3 are looked up; the fourth gets no handle from
    // this call.
    const int written = ids.count() < capacity ? ids.count() : capacity;
    ZEVO_CHECK_RESULT(record(vcas ? Record::VCAList : Record::BusList, capacity, written));
    typedef AsyncCommand_system_getStripByID Lookup;
    for (int i = 0; i < written; i++) {
        uint32_t handle = 0;
        // Looks each strip up through the ordinary command instead of making a handle here, so a
        // listed bus has the same handle that System::getBusByID would give for its id.
        ZEVO_CHECK_RESULT(issue<Lookup>(
            bank, [&](Lookup* c) { c->mID = ids[i]; }, [&](Lookup* c) { handle = c->mHandleOut; },
            vcas ? Lookup::VCAByID : Lookup::BusByID));
        // The count grows with each filled entry. If the second of three lookups fails, the call
        // returns that failure with a count of 1, and exactly array[0] has been filled.
        array[i] = objectOf<T>(handle);
        *count = i + 1;
    }
    return ZEVO_OK;
}

// Adds the argument checks to readBankStrips. T is deduced from the array and must agree with
// `vcas`: Bus with false, VCA with true. The null array has to be refused here because below it
// would turn the call into a count.
template <typename T>
ZEVO_RESULT readBankStripList(uint32_t bank, bool vcas, T** array, int capacity, int* count)
{
    if (!array) {
        ZEVO_ASSERT_FAILED("array");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (capacity < 0) {
        ZEVO_ASSERT_FAILED("capacity >= 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!count) {
        ZEVO_ASSERT_FAILED("count");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *count = 0;
    return readBankStrips(bank, vcas, array, capacity, count);
}

// Counts buses or VCAs of a loaded bank; `vcas` alone decides which.
ZEVO_RESULT readBankStripCount(uint32_t bank, bool vcas, int* count)
{
    if (!count) {
        ZEVO_ASSERT_FAILED("count");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *count = 0;
    // T has to be spelled out because it cannot be deduced from nullptr. Bus is used for VCAs as
    // well, since with no array no handle is ever cast to it.
    return readBankStrips<Bus>(bank, vcas, nullptr, 0, count);
}

} // namespace

ZEVO_RESULT Bank::getBusCount(int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(readBankStripCount(handleOf(this), false, count), kBank, handleOf(this), "Bank::getBusCount",
                    (void*)count);
}

ZEVO_RESULT Bank::getBusList(Bus** array, int capacity, int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The array's type gives T = Bus, which goes with the false for `vcas`.
    return reported(readBankStripList(handleOf(this), false, array, capacity, count), kBank, handleOf(this),
                    "Bank::getBusList", (void*)array, capacity, (void*)count);
}

ZEVO_RESULT Bank::getVCACount(int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    return reported(readBankStripCount(handleOf(this), true, count), kBank, handleOf(this), "Bank::getVCACount",
                    (void*)count);
}

ZEVO_RESULT Bank::getVCAList(VCA** array, int capacity, int* count) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The counterpart with true and T = VCA; both arguments have to change together.
    return reported(readBankStripList(handleOf(this), true, array, capacity, count), kBank, handleOf(this),
                    "Bank::getVCAList", (void*)array, capacity, (void*)count);
}

// VCA

ZEVO_RESULT VCA::setVolume(float volume)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // A VCA has nothing but a volume to set here, so it has a command of its own without a kind,
    // and the value goes in through the constructor.
    return reported(issueQueued<AsyncCommand_vca_setVolume>(handleOf(this), handleOf(this), volume), kVCA,
                    handleOf(this), "VCA::setVolume", volume);
}

ZEVO_RESULT VCA::setFaderLevel(float volume)
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // The same command as setVolume; only the reported name differs, as with the two methods of
    // Bus.
    return reported(issueQueued<AsyncCommand_vca_setVolume>(handleOf(this), handleOf(this), volume), kVCA,
                    handleOf(this), "VCA::setFaderLevel", volume);
}

ZEVO_RESULT VCA::getVolume(float* volume) const
{
    ZEVO_ADMIT_PUBLIC_CALL(handleOf(this), ZEVO_ERR_INVALID_HANDLE);
    // Reads the VCA's shadow through readStrip. As with a bus, *volume is written only when the
    // read succeeds.
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (!volume)
        ZEVO_ASSERT_FAILED("volume");
    else
        result = readStrip<ShadowVCA>(handleOf(this), [&](ShadowVCA* s) { *volume = s->mVolume; });
    return reported(result, kVCA, handleOf(this), "VCA::getVolume", (void*)volume);
}

} // namespace Sarnel
} // namespace Zevo
