// The public runtime interface: creation and versions, the initialised check, when queued commands take
// effect (synchronous and with the update thread), calls from forbidden callback threads, deferred callbacks,
// error reports, and the argument checks of the commands in their order.
#include "public_api_support.h"
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommand_loads.h"
#include "zevo_asyncmanager.h"
#include "zevo_os_misc.h"
#include "zevo_parse.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_shadow_bank.h"
#include "zevo_shadow_event.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <math.h>
#include <new>
#include <stdio.h>
#include <string>

using namespace Zevo;
using namespace PublicApiTest;

namespace {


// The low byte of the version is free, the rest must match: 0x10900, 0x10905 and 0x109FF pass,
// while 0x10A00 and 0x10800 differ in the next byte and are refused.
TEST(PublicSystem, HeaderVersionsOfTheSameMajorAndMinorAreAccepted)
{
    struct Case
    {
        unsigned int version;
        ZEVO_RESULT result;
    } cases[] = { { 0x10905, ZEVO_OK }, { 0x109FF, ZEVO_OK }, { 0x10900, ZEVO_OK }, { 0x10A00, ZEVO_ERR_HEADER_VERSION },
                  { 0x10800, ZEVO_ERR_HEADER_VERSION } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // Preset to a value that is not null, so that the null expected after a refusal proves
        // create wrote it.
        Sarnel::System* system = (Sarnel::System*)1;
        EXPECT_EQ(Sarnel::System::create(&system, c.version), c.result);
        // Checked both ways: the message appears for a refused version and stays away for an
        // accepted one.
        EXPECT_EQ(log.contains("Version mismatch. Header version = "), c.result != ZEVO_OK);
        if (c.result == ZEVO_OK) {
            ASSERT_NE(system, nullptr);
            // Shows the layout of a handle: the low five bits hold the page (0x1F is 31) and bits
            // 8 to 20 the slot (0x1FFF is 8191). The mask leaves out bits 5 to 7, which differ
            // between runtimes, and the serial starts at bit 21.
            EXPECT_EQ(handleOf(system) & 0x1FFF1Fu, 0x1fff1fu) << "page 31, slot 8191";
            EXPECT_NE(handleOf(system) >> 21, 0u) << "the runtime's serial";
            EXPECT_EQ(system->release(), ZEVO_OK) << "never initialised: released at once";
            // The second call goes through a handle that no longer names anything; it is answered
            // with an error because a handle is looked up rather than followed as a pointer.
            EXPECT_EQ(system->release(), ZEVO_ERR_INVALID_HANDLE);
        } else {
            EXPECT_EQ(system, nullptr);
        }
    }
}

// Eight runtimes fit in a process, matching the three handle bits that tell them apart. The test
// therefore needs every earlier runtime to have been released, and a test that forgets its release
// takes a place from this one.
TEST(PublicSystem, ANinthSystemIsRefused)
{
    std::vector<Sarnel::System*> systems;
    for (int i = 0; i < 8; i++) {
        Sarnel::System* system = nullptr;
        ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
        systems.push_back(system);
    }
    Sarnel::System* ninth = (Sarnel::System*)1;
    EXPECT_EQ(Sarnel::System::create(&ninth), ZEVO_ERR_MEMORY);
    EXPECT_EQ(ninth, nullptr);
    // All eight go back, so that the refused ninth is shown to have done no harm and later tests
    // find the places free.
    for (Sarnel::System* system : systems)
        EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST(PublicSystem, BeforeInitialisationCommandsGive75AndShadowAccessGives30)
{
    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    // The engine can be reached before initialisation, which is when a game sets its output type.
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    EXPECT_NE(engine, nullptr);
    EXPECT_EQ(system->update(), ZEVO_ERR_RUNTIME_UNINITIALIZED);
    EXPECT_EQ(system->setNumListeners(2), ZEVO_ERR_RUNTIME_UNINITIALIZED);
    const ZEVO_GUID id = eventId();
    // The refused call still clears its result, so a caller does not keep a stray pointer.
    Sarnel::EventDescription* description = (Sarnel::EventDescription*)1;
    EXPECT_EQ(system->getEventByID(&id, &description), ZEVO_ERR_RUNTIME_UNINITIALIZED);
    EXPECT_EQ(description, nullptr);
    // A handle of this manager that names nothing yet.
    Sarnel::EventInstance* instance = (Sarnel::EventInstance*)(uintptr_t)(0x200000u | (handleOf(system) & 0xE0u));
    // 0x200000 is serial 1 with page 0 and slot 0, and the 0xE0 bits taken from the system's
    // handle lead the lookup to this runtime. The answer is therefore about the handle and not
    // about the initialisation.
    EXPECT_EQ(instance->setUserData(nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// The listener count exists twice: one on the calling side, which checks arguments and changes at
// once, and one on the playback side, which follows when the queue is carried out.
TEST(PublicSystem, SynchronouslyACommandTakesEffectInTheNextUpdate)
{
    Sarnel::System* system = startSystem(false);
    PlaybackSystem* playback = managerOf(system)->playbackSystem();
    ASSERT_EQ(system->setNumListeners(2), ZEVO_OK);
    EXPECT_EQ(playback->numListeners(), 1) << "queued until the update";
    ZEVO_3D_ATTRIBUTES attributes = { { 1, 2, 3 }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
    EXPECT_EQ(system->setListenerAttributes(1, &attributes), ZEVO_OK) << "the calling thread's count is 2 at once";
    ZEVO_3D_ATTRIBUTES read = {};
    // Read back before any update, so the value comes from the calling side's copy.
    ASSERT_EQ(system->getListenerAttributes(1, &read), ZEVO_OK);
    EXPECT_EQ(read.position.z, 3.0f);
    ASSERT_EQ(system->update(), ZEVO_OK);
    EXPECT_EQ(playback->numListeners(), 2);
    EXPECT_EQ(playback->listener(1).attributes().position.y, 2.0f);
    // With two listeners the valid indices are 0 and 1.
    EXPECT_EQ(system->getListenerAttributes(2, &read), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(read.position.z, 0.0f) << "zeroed on failure";
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// A listener command carried out without the caller-side check (a replayed capture) gives the engine the
// orientation the playback side uses: a zero or NaN forward or up is replaced, not passed on.
TEST(PublicSystem, ListenerOrientationWithNaNReachesTheEngineFixed)
{
    Sarnel::System* system = startSystem(false);
    Manager* manager = managerOf(system);
    const float nan = nanf("");
    AsyncCommand_system_setListenerAttributes command;
    // The record is built by hand and executed directly, which passes by the argument check that
    // would refuse a NaN.
    command.mListener = 0;
    command.mAttributes = { { 1, 2, 3 }, {}, { nan, 0, 0 }, { 0, nan, nan } };
    ASSERT_EQ(command.executeMain(manager), ZEVO_OK);
    ZEVO_VECTOR position, velocity, forward, up;
    ASSERT_EQ(manager->system()->get3DListenerAttributes(0, &position, &velocity, &forward, &up), ZEVO_OK);
    // The whole vector is replaced, not just the bad component: a forward of (NaN, 0, 0) becomes
    // (0, 0, 1) and an up of (0, NaN, NaN) becomes (0, 1, 0).
    EXPECT_EQ(forward.z, 1.0f);
    EXPECT_EQ(forward.x, 0.0f);
    EXPECT_EQ(up.y, 1.0f);
    EXPECT_EQ(up.z, 0.0f);
    // The playback side must hold the same corrected vector, or the two would place sounds
    // differently.
    EXPECT_EQ(manager->playbackSystem()->listener(0).attributes().forward.z, 1.0f);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// No update is called here: the thread has to carry the commands out by itself, and flushCommands
// is what makes the result visible to the test without a wait of its own.
TEST(PublicSystem, WithTheUpdateThreadFlushCommandsReturnsAfterTwoCycles)
{
    Sarnel::System* system = startSystem(true);
    AsyncManager* async = managerOf(system)->asyncManager();
    ASSERT_TRUE(async->isAsynchronous());
    for (int i = 0; i < 5; i++) {
        const int before = async->frameCount();
        // Runs through 1, 2, 3, 1, 2, so from the second round on the expected count differs from
        // the one before and an old value would show.
        ASSERT_EQ(system->setNumListeners(1 + i % 3), ZEVO_OK);
        ASSERT_EQ(system->flushCommands(), ZEVO_OK);
        // At least two, not exactly two, because the thread goes on cycling while the test reads
        // the counter.
        EXPECT_GE(async->frameCount() - before, 2);
        EXPECT_EQ(managerOf(system)->playbackSystem()->numListeners(), 1 + i % 3) << "carried out";
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// The mixer callback is called by hand with this thread's id, so the test thread itself becomes
// the one that may not block. No second thread or real mix is needed.
TEST(PublicSystem, ACallFromAThreadThatMayNotBlockGives35)
{
    Sarnel::System* system = startSystem(false);
    AsyncManager* async = managerOf(system)->asyncManager();
    uint64_t self = 0;
    ZEVO_OS_Thread_GetCurrentID(&self);
    // The thread id travels in a pointer argument. From here until the matching call with
    // 0x100004, commands from this thread are refused.
    ASSERT_EQ(AsyncManager::mixerCallback(nullptr, 0x100002u, (void*)(uintptr_t)self, (void*)1, async), ZEVO_OK);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(system->setNumListeners(2), ZEVO_ERR_INVALID_THREAD);
        // Repeated to show that the message is logged for each refused call and not only for the
        // first.
        EXPECT_EQ(system->setNumListeners(2), ZEVO_ERR_INVALID_THREAD);
        EXPECT_EQ(log.count("Cannot call blocking Sarnel commands from the callback on this thread."), 2);
    }
    EXPECT_EQ(AsyncManager::mixerCallback(nullptr, 0x100002u, (void*)(uintptr_t)self, (void*)1, async),
              ZEVO_ERR_INTERNAL)
        << "already inside a callback";
    // One end is enough, so the second begin, which was refused above, did not count as a nested
    // one.
    ASSERT_EQ(AsyncManager::mixerCallback(nullptr, 0x100004u, nullptr, nullptr, async), ZEVO_OK);
    EXPECT_EQ(system->setNumListeners(2), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// The callbacks are raised by hand on the shadow instance, so the test decides their order and
// does not depend on a timeline playing.
TEST_F(PublicEvent, MarkerAndBeatCallbacksWaitForTheNextGameThreadUpdateWhenDeferred)
{
    start(ZEVO_SARNEL_INIT_QUEUED_CALLBACKS);
    CallbackLog& log = CallbackLog::reset();
    ShadowEventInstance* s = shadow();
    ASSERT_NE(s->instance(), nullptr);
    uint8_t marker[16] = { 1, 2, 3 };
    uint8_t beat[24] = { 9 };
    ASSERT_EQ(s->eventCallback(s->instance(), ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_MARKER, marker), ZEVO_OK);
    ASSERT_EQ(s->eventCallback(s->instance(), ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_BEAT, beat), ZEVO_OK);
    ASSERT_EQ(s->eventCallback(s->instance(), ZEVO_SARNEL_EVENT_CALLBACK_STARTING, nullptr), ZEVO_OK);
    // The marker and the beat were raised first, yet only the starting callback has arrived.
    // Deferring changes the order between types, while the deferred ones keep theirs.
    EXPECT_EQ(log.types(), std::vector<uint32_t> { ZEVO_SARNEL_EVENT_CALLBACK_STARTING }) << "other types at once";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(log.types(), (std::vector<uint32_t> { ZEVO_SARNEL_EVENT_CALLBACK_STARTING,
                                                    ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_MARKER,
                                                    ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_BEAT }));
    // An entry whose instance has gone is dropped.
    ASSERT_EQ(s->eventCallback(s->instance(), ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_MARKER, marker), ZEVO_OK);
    // The instance is released while its marker still waits in the queue; the entry must not reach
    // the game through an instance that is gone.
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    // `log` is used again below without being bound anew, so reset has to clear and return the
    // same object.
    CallbackLog::reset();
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // Other types are allowed here, since the release may announce itself with callbacks of its
    // own; only the queued marker must stay away.
    for (uint32_t type : log.types())
        EXPECT_NE(type, ZEVO_SARNEL_EVENT_CALLBACK_TIMELINE_MARKER);
}

TEST_F(PublicEvent, AFailureIsReportedWithTheInstanceTypeHandleNameAndArguments)
{
    start(0);
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    // The release is only queued by the call above; after this update the handle is stale, which
    // the next assertion makes sure of before the errors are captured.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_FALSE(Sarnel::isValidHandle(mInstance));
    ZevoTest::ErrorCapture errors;
    EXPECT_EQ(mInstance->start(), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(mInstance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_ERR_INVALID_HANDLE);
    const std::vector<ZevoTest::ErrorReport> reports = errors.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].result, ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(reports[0].objectType, 13);
    // The report carries the handle as the game passed it, even though it no longer names an
    // object.
    EXPECT_EQ(reports[0].object, (void*)mInstance);
    EXPECT_EQ(reports[0].function, "EventInstance::start");
    EXPECT_EQ(reports[0].arguments, "");
    EXPECT_EQ(reports[1].function, "EventInstance::stop");
    // Arguments are reported as plain text: nothing for a call without any, and the stop mode as
    // its number.
    EXPECT_EQ(reports[1].arguments, "1");

    // A failure on the update thread is reported from the record itself, with the system handle, and the
    // update goes on: here the playback system has fewer listeners than the calling thread was told.
    errors.clear();
    // Raised by hand on the calling side only, while the playback side still has one listener.
    // Listener 1 then passes the check on submission and fails when the record is carried out;
    // this has to come before the submit.
    mManager->mListenerCount = 2;
    ASSERT_EQ(submit<AsyncCommand_system_setListenerWeight>([](void* m) {
                  auto* c = new (m) AsyncCommand_system_setListenerWeight();
                  c->mListener = 1;
                  c->mWeight = 0.5f;
                  return c;
              }),
              ZEVO_OK);
    // Queued behind the failing command, so both are carried out in the same update.
    ASSERT_EQ(mSystem->setNumListeners(1), ZEVO_OK);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // The update itself succeeds: a failing command is reported but does not become the result
        // of the call that carried it out.
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    const std::vector<ZevoTest::ErrorReport> main = errors.reports();
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].result, ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(main[0].objectType, 11);
    EXPECT_EQ(main[0].object, (void*)mSystem);
    EXPECT_EQ(main[0].function, "System::setListenerWeight");
    EXPECT_EQ(main[0].arguments, "1, 0.5");
    EXPECT_EQ(mManager->playbackSystem()->numListeners(), 1) << "the command after it ran";
}

// A name must fit its fixed buffer together with the terminating zero: 127 characters pass for a
// buffer of 128 and 128 do not, and a path may have 511 characters but not 512.
TEST_F(PublicEvent, NamesOfStringArgumentsAreBoundedByTheirBuffers)
{
    start(0);
    Sarnel::ParameterInstance* parameter = nullptr;
    // The not-found answer is the proof that the length check was passed, as the name got as far
    // as the lookup.
    EXPECT_EQ(mInstance->getParameter(std::string(127, 'a').c_str(), &parameter), ZEVO_ERR_OBJECT_NOTFOUND)
        << "accepted, and the event has no such parameter";
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(mInstance->getParameter(std::string(128, 'a').c_str(), &parameter), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("nameLen < AsyncCommand_eventInstance_getParameter::MAX_BUFFER_SIZE"));
    Sarnel::Bank* bank = (Sarnel::Bank*)1;
    EXPECT_EQ(mSystem->loadBankFile(std::string(512, 'b').c_str(), 0, &bank), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(bank, nullptr);
    // Built to exactly 511 characters: for a folder path of 40 these are 40, the slash and 470
    // letters. The folder path must be shorter than 510, because the subtraction is unsigned.
    const std::string longest = mFolder.path() + "/" + std::string(510 - mFolder.path().size(), 'c');
    ASSERT_EQ(longest.size(), 511u);
    const ZEVO_RESULT result = mSystem->loadBankFile(longest.c_str(), 0, &bank);
    // How a file system refuses so long a name differs between platforms, so the test rules out
    // only success and the argument error.
    EXPECT_NE(result, ZEVO_OK);
    EXPECT_NE(result, ZEVO_ERR_INVALID_PARAM) << "511 characters are accepted; the load itself fails";
    EXPECT_EQ(bank, nullptr);
    EXPECT_EQ(mSystem->loadBankFile(mFolder.file("missing.bank").c_str(), 0, &bank), ZEVO_ERR_FILE_NOTFOUND)
        << "a failed blocking load returns the load's failure";
    EXPECT_EQ(bank, nullptr) << "and leaves no bank";
    EXPECT_EQ(mInstance->setCallback(nullptr, 0xFFu), ZEVO_OK);
    EXPECT_EQ(shadow()->mCallbackMask, 0u) << "no callback, no mask";
}

// Records are submitted directly, with raw handles and values, so each case reaches the command's
// own check. Where a call breaks two rules that give different errors, the result tells which one
// is checked first.
TEST_F(PublicEvent, CommandArgumentsAreCheckedInTheirOrder)
{
    start(0);
    const uint32_t instance = handleOf(mInstance);
    const uint32_t bank = handleOf(mLoaded);
    const float nan = NAN, inf = INFINITY;
    using Kind = AsyncCommand_eventInstance_setValue::Kind;
    // Each of these helpers builds its record with placement new in the memory that submit passes
    // in, then fills the fields. The result is the answer to the submission, not that of a later
    // update.
    auto value = [&](Kind kind, int index, float v) {
        return submit<AsyncCommand_eventInstance_setValue>([&](void* m) {
            auto* c = new (m) AsyncCommand_eventInstance_setValue(instance, kind);
            c->mIndex = index;
            c->mValue = v;
            return c;
        });
    };
    auto listeners = [&](int count) {
        return submit<AsyncCommand_system_setNumListeners>([&](void* m) {
            auto* c = new (m) AsyncCommand_system_setNumListeners();
            c->mCount = count;
            return c;
        });
    };
    auto attributes = [&](int listener, float velocity) {
        return submit<AsyncCommand_system_setListenerAttributes>([&](void* m) {
            auto* c = new (m) AsyncCommand_system_setListenerAttributes();
            c->mListener = listener;
            c->mAttributes.velocity.y = velocity;
            return c;
        });
    };
    auto weight = [&](int listener) {
        return submit<AsyncCommand_system_setListenerWeight>([&](void* m) {
            auto* c = new (m) AsyncCommand_system_setListenerWeight();
            c->mListener = listener;
            c->mWeight = 2.0f;
            return c;
        });
    };
    auto sampleUnload = [&](uint32_t target) {
        return submit<AsyncCommand_bank_unloadSampleData>(
            [&](void* m) { return new (m) AsyncCommand_bank_unloadSampleData(target); });
    };
    auto parameterValue = [&](float v) {
        // Flipping bit 21 changes only the serial: page and slot still point at the instance's
        // place, but the handle counts as stale. An infinite value is refused before the handle is
        // looked at, a finite one only because of it.
        return submit<AsyncCommand_parameterInstance_setValue>(
            [&](void* m) { return new (m) AsyncCommand_parameterInstance_setValue(instance ^ 0x200000u, v); });
    };
    // Aligned to 32 bytes so that offset 0 meets the requirement of memory used in place and
    // offset 16 is certain to break it, wherever the array ends up.
    alignas(32) static unsigned char memoryBank[64];
    auto memoryLoad = [&](int offset, int length, int mode) {
        return submit<AsyncCommand_system_loadBankMemory>([&](void* m) {
            auto* c = new (m) AsyncCommand_system_loadBankMemory();
            c->mBuffer = memoryBank + offset;
            c->mLength = length;
            c->mMode = mode;
            return c;
        });
    };
    auto customLoad = [&](bool callbacks, int userDataLength) {
        return submit<AsyncCommand_system_loadBankCustom>([&](void* m) {
            auto* c = new (m) AsyncCommand_system_loadBankCustom();
            c->mInfo.size = (int)sizeof(c->mInfo);
            c->mInfo.userDataLength = userDataLength;
            if (callbacks) {
                // The open callback fails each time, yet the case with callbacks expects success:
                // the submission checks the arguments, and the load's own failure is not its
                // result.
                c->mInfo.open = [](const char*, unsigned int*, void**, void*) { return ZEVO_ERR_FILE_NOTFOUND; };
                c->mInfo.close = [](void*, void*) { return ZEVO_OK; };
                c->mInfo.read = [](void*, void*, unsigned int, unsigned int*, void*) { return ZEVO_ERR_FILE_EOF; };
                c->mInfo.seek = [](void*, unsigned int, void*) { return ZEVO_OK; };
            }
            return c;
        });
    };
    // The calls are stored and run in order by the loop below, not while the table is being built,
    // so a case sees the state the earlier ones left.
    struct Case
    {
        const char* what;
        std::function<ZEVO_RESULT()> call;
        ZEVO_RESULT result;
    };
    // The order of the rows is part of the test. The count of 8 makes listener index 7 valid, and
    // the later count of 1 makes weight index 1 invalid. A NaN velocity wins over a bad listener
    // index, whereas a bad reverb index wins over a NaN level.
    const Case cases[] = {
        { "memory in place 16 bytes past the alignment", [&] { return memoryLoad(16, 32, 1); }, ZEVO_ERR_INVALID_PARAM },
        { "memory of length 0 before its mode", [&] { return memoryLoad(0, 0, 2); }, ZEVO_ERR_INVALID_PARAM },
        { "memory copied, length 0", [&] { return memoryLoad(0, 0, 0); }, ZEVO_ERR_INVALID_PARAM },
        { "memory mode 2", [&] { return memoryLoad(0, 32, 2); }, ZEVO_ERR_INVALID_PARAM },
        { "custom without callbacks", [&] { return customLoad(false, 0); }, ZEVO_ERR_INVALID_PARAM },
        { "custom user data of 4 bytes missing", [&] { return customLoad(true, 4); }, ZEVO_ERR_INVALID_PARAM },
        { "custom without user data", [&] { return customLoad(true, 0); }, ZEVO_OK },
        { "listener count 0", [&] { return listeners(0); }, ZEVO_ERR_INVALID_PARAM },
        { "listener count 9", [&] { return listeners(9); }, ZEVO_ERR_INVALID_PARAM },
        { "listener count 8", [&] { return listeners(8); }, ZEVO_OK },
        { "NaN velocity before a bad index", [&] { return attributes(8, nan); }, ZEVO_ERR_INVALID_FLOAT },
        { "listener index 8", [&] { return attributes(8, 0.0f); }, ZEVO_ERR_INVALID_PARAM },
        { "listener index 7", [&] { return attributes(7, 0.0f); }, ZEVO_OK },
        { "weight index -1", [&] { return weight(-1); }, ZEVO_ERR_INVALID_PARAM },
        { "back to one listener", [&] { return listeners(1); }, ZEVO_OK },
        { "weight index 1 of 1", [&] { return weight(1); }, ZEVO_ERR_INVALID_PARAM },
        { "volume inf", [&] { return value(Kind::Volume, 0, inf); }, ZEVO_ERR_INVALID_FLOAT },
        { "volume 0.5", [&] { return value(Kind::Volume, 0, 0.5f); }, ZEVO_OK },
        { "pitch NaN", [&] { return value(Kind::Pitch, 0, nan); }, ZEVO_ERR_INVALID_FLOAT },
        { "pitch -0.5", [&] { return value(Kind::Pitch, 0, -0.5f); }, ZEVO_ERR_INVALID_PARAM },
        { "pitch 0", [&] { return value(Kind::Pitch, 0, 0.0f); }, ZEVO_OK },
        { "priority NaN", [&] { return value(Kind::Property, 0, nan); }, ZEVO_ERR_INVALID_FLOAT },
        { "priority 257", [&] { return value(Kind::Property, 0, 257.0f); }, ZEVO_ERR_INVALID_PARAM },
        { "priority -1", [&] { return value(Kind::Property, 0, -1.0f); }, ZEVO_OK },
        { "distance -0.5", [&] { return value(Kind::Property, 3, -0.5f); }, ZEVO_ERR_INVALID_PARAM },
        { "property 5", [&] { return value(Kind::Property, 5, 1.0f); }, ZEVO_ERR_INVALID_PARAM },
        { "reverb index 4 before NaN", [&] { return value(Kind::ReverbLevel, 4, nan); }, ZEVO_ERR_INVALID_PARAM },
        { "reverb NaN", [&] { return value(Kind::ReverbLevel, 3, nan); }, ZEVO_ERR_INVALID_FLOAT },
        { "reverb 3", [&] { return value(Kind::ReverbLevel, 3, 0.25f); }, ZEVO_OK },
        { "parameter inf before the handle", [&] { return parameterValue(inf); }, ZEVO_ERR_INVALID_FLOAT },
        { "parameter on a stale handle", [&] { return parameterValue(0.5f); }, ZEVO_ERR_INVALID_HANDLE },
        { "bank sample release without request", [&] { return sampleUnload(bank); }, ZEVO_ERR_NOT_LOADED },
        { "bank sample release on a stale bank", [&] { return sampleUnload(bank ^ 0x200000u); },
          ZEVO_ERR_INVALID_HANDLE },
    };
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_TRUE(log.contains("ZEVO_SARNEL_LOAD_MEMORY_POINT buffer is not 32-byte aligned"));
    // The accepted 0.5 came after a refused infinity. The shadow holds the accepted value, and
    // none of the refused ones shows in these fields.
    EXPECT_EQ(shadow()->mVolume, 0.5f) << "accepted values reach the shadow at once";
    EXPECT_EQ(shadow()->mPitch, 0.0f);
    EXPECT_EQ(shadow()->mReverbLevels[3], 0.25f);
    // Also carries out the accepted custom load, whose open callback fails; the update must still
    // succeed.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(shadow()->instance()->mReverbLevels[3], 0.25f) << "and the playback instance in the update";
}

// Handles of every kind share one table, so each typed call checks the kind of the object a handle names: a
// game passing a handle of another kind gets 30, as for a stale handle, and the named object is left as it was;
// the call's own kind still passes.
TEST_F(PublicEvent, AHandleOfAnotherKindIsRefusedAsInvalidByEveryTypedCall)
{
    mMixer = true;
    start(0);
    Sarnel::ParameterInstance* parameter = nullptr;
    Sarnel::Bus* bus = nullptr;
    Sarnel::VCA* vca = nullptr;
    Sarnel::CommandReplay* replay = nullptr;
    ASSERT_EQ(mInstance->getParameter("Speed", &parameter), ZEVO_OK);
    ASSERT_EQ(mSystem->getBus("bus:/Group", &bus), ZEVO_OK);
    ASSERT_EQ(mSystem->getVCA("vca:/Fader", &vca), ZEVO_OK);
    const std::string capture = mFolder.file("capture.txt");
    {
        FILE* file = fopen(capture.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The smallest replay this test needs: two frame records around a version record. It is
        // opened in binary mode so that the line ends are written as they stand here.
        const std::string text = "Playback::frame, 0\nPlayback::version, 2, 67846\nPlayback::frame, 4800\n";
        ASSERT_EQ(fwrite(text.data(), 1, text.size(), file), text.size());
        ASSERT_EQ(fclose(file), 0);
    }
    ASSERT_EQ(mSystem->loadCommandReplay(capture.c_str(), 0, &replay), ZEVO_OK);
    // Carries out what the lookups and the replay load queued, so that each handle names a
    // finished object before the kinds are mixed up.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);

    // kindNames and handles are indexed by these values and must keep the same order; a new kind
    // goes before KindCount and into both arrays. The names hide nothing below, because the
    // interface types are written with their namespace.
    enum Kind { Bank, Description, Instance, Parameter, Bus, VCA, Replay, KindCount };
    const char* kindNames[KindCount] = { "bank", "description", "instance", "parameter", "bus", "VCA", "replay" };
    void* handles[KindCount] = { mLoaded, mDescription, mInstance, parameter, bus, vca, replay };
    int count = 0;
    bool paused = false;
    float value = 0.0f;
    struct Call
    {
        const char* name;
        Kind kind;
        // Takes an untyped pointer so that any handle can be cast to the call's type. The cast
        // reads no memory; the kind is found out only when the runtime looks the handle up.
        std::function<ZEVO_RESULT(void*)> call;
    };
    // Readers and writers are mixed on purpose of coverage: both paths have to check the kind. The
    // bank has no call of its own and serves only as a wrong kind.
    const Call calls[] = {
        { "EventDescription::getInstanceCount", Description,
          [&](void* h) { return ((Sarnel::EventDescription*)h)->getInstanceCount(&count); } },
        { "EventDescription::getMinimumDistance", Description,
          [&](void* h) { return ((Sarnel::EventDescription*)h)->getMinimumDistance(&value); } },
        { "EventDescription::getSampleLoadingState", Description,
          [&](void* h) { return ((Sarnel::EventDescription*)h)->getSampleLoadingState(&count); } },
        { "EventInstance::getPaused", Instance, [&](void* h) { return ((Sarnel::EventInstance*)h)->getPaused(&paused); } },
        { "EventInstance::setPaused", Instance, [&](void* h) { return ((Sarnel::EventInstance*)h)->setPaused(false); } },
        { "EventInstance::getParameterCount", Instance,
          [&](void* h) { return ((Sarnel::EventInstance*)h)->getParameterCount(&count); } },
        { "EventInstance::setParameterValue", Instance,
          [&](void* h) { return ((Sarnel::EventInstance*)h)->setParameterValue("Speed", 1.0f); } },
        { "ParameterInstance::getValue", Parameter,
          [&](void* h) { return ((Sarnel::ParameterInstance*)h)->getValue(&value); } },
        { "ParameterInstance::setValue", Parameter,
          [&](void* h) { return ((Sarnel::ParameterInstance*)h)->setValue(1.0f); } },
        { "Bus::getVolume", Bus, [&](void* h) { return ((Sarnel::Bus*)h)->getVolume(&value); } },
        { "Bus::setMute", Bus, [&](void* h) { return ((Sarnel::Bus*)h)->setMute(false); } },
        { "VCA::getVolume", VCA, [&](void* h) { return ((Sarnel::VCA*)h)->getVolume(&value); } },
        { "VCA::setVolume", VCA, [&](void* h) { return ((Sarnel::VCA*)h)->setVolume(1.0f); } },
        { "CommandReplay::getLength", Replay, [&](void* h) { return ((Sarnel::CommandReplay*)h)->getLength(&value); } },
        { "CommandReplay::getPaused", Replay,
          [&](void* h) { return ((Sarnel::CommandReplay*)h)->getPaused(&paused); } },
    };
    ZevoTest::ErrorCapture errors;
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // The 15 calls meet 7 handles each, 105 in total, of which 15 match their kind and 90 must
        // be refused.
        for (int k = 0; k < KindCount; k++) {
            SCOPED_TRACE(kindNames[k]);
            EXPECT_EQ(c.call(handles[k]), k == c.kind ? ZEVO_OK : ZEVO_ERR_INVALID_HANDLE);
        }
    }
    for (const ZevoTest::ErrorReport& report : errors.reports())
        EXPECT_EQ(report.result, ZEVO_ERR_INVALID_HANDLE) << report.function << " reports the refusal";
    // The setters that matched are carried out here; a refused one that had been queued after all
    // would have its effect now, before the handles are checked again.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    for (int k = 0; k < KindCount; k++)
        EXPECT_TRUE(Sarnel::isValidHandle(handles[k])) << kindNames[k] << " is still there";
    EXPECT_EQ(mInstance->getParameterCount(&count), ZEVO_OK);
    // The shared variable was overwritten by several calls above, so the count is asked for again
    // before it is compared.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(replay->release(), ZEVO_OK);
}


TEST(ParseID, ThirtyEightCharactersInBracesWithHexadecimalGroups)
{
    struct Case
    {
        const char* text;
        ZEVO_RESULT result;
        ZEVO_GUID id;
    };
    // Accepted are 38 characters with braces at the ends and hexadecimal digits of either case
    // between them. The separators are not compared, which is why plus signs pass. The refused
    // rows have no braces, 39 characters, 37 characters, a letter g and no text at all.
    const Case cases[] = {
        { "{00000000-0000-0000-0000-000000000000}", ZEVO_OK, {} },
        { "{0123abcd-EF01-a2B3-c4D5-e6f708192a3b}", ZEVO_OK,
          { 0x0123abcd, 0xef01, 0xa2b3, { 0xc4, 0xd5, 0xe6, 0xf7, 0x08, 0x19, 0x2a, 0x3b } } },
        { "{0123abcd+EF01+a2B3+c4D5+e6f708192a3b}", ZEVO_OK,
          { 0x0123abcd, 0xef01, 0xa2b3, { 0xc4, 0xd5, 0xe6, 0xf7, 0x08, 0x19, 0x2a, 0x3b } } },
        { "0123abcd-EF01-a2B3-c4D5-e6f708192a3b", ZEVO_ERR_INVALID_PARAM, {} },
        { "{0123abcd-EF01-a2B3-c4D5-e6f708192a3b}x", ZEVO_ERR_INVALID_PARAM, {} },
        { "{0123abcd-EF01-a2B3-c4D5-e6f708192a3}", ZEVO_ERR_INVALID_PARAM, {} },
        { "{0123abcg-EF01-a2B3-c4D5-e6f708192a3b}", ZEVO_ERR_INVALID_PARAM, {} },
        { nullptr, ZEVO_ERR_INVALID_PARAM, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        ZEVO_GUID id;
        // Filled with a pattern first, so that the comparison with an all-zero id proves a refused
        // text clears the result, even if part of it had been read.
        memset(&id, 0x5A, sizeof(id));
        EXPECT_EQ(Sarnel::parseID(c.text, &id), c.result);
        // On success the last two groups fill the byte array in the order they are written: c4D5
        // gives 0xc4 and 0xd5, and the twelve digits after it the other six bytes.
        EXPECT_EQ(memcmp(&id, &c.id, sizeof(id)), 0);
    }
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // The text is a valid one, so the refusal can come only from the null result pointer.
    EXPECT_EQ(Sarnel::parseID("{00000000-0000-0000-0000-000000000000}", nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("assertion: 'id' failed"));
}

} // namespace
