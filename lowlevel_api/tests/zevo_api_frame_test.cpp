// The public frame: handle checks, the instance table, error reports with argument texts.
#include "zevo.h"
#include "zevo_channeli.h"
#include "zevo_errors.h"
#include "zevo_threadsafe.h"
#include "zevo_systemi.h"

#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZevoTest::ErrorCapture;

// Each bad handle is refused with an error code and a report, without touching the caller's
// outputs. The three handles are zeroed memory that was never a system, a misaligned address, and
// a system already released.
TEST(PublicFrame, NullUnknownAndReleasedSystemHandles)
{
    ErrorCapture errors;
    Zevo::System* released = nullptr;
    ASSERT_EQ(Zevo::createSystem(&released), ZEVO_OK);
    ASSERT_EQ(released->release(), ZEVO_OK);
    alignas(16) static char neverRegistered[64];

    // A null handle fails the same check (calling through a null pointer is left out of the test).
    Zevo::SystemI* out = (Zevo::SystemI*)1;
    // The output pointer starts as a non-null dummy, so the null found afterwards was written by
    // validate. The lock stays empty as well, so nothing is held after a refusal.
    Zevo::AutoUpdateLock lock;
    EXPECT_EQ(Zevo::SystemI::validate(nullptr, &out, &lock), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(lock.get(), nullptr);

    Zevo::System* handles[] = { (Zevo::System*)neverRegistered, (Zevo::System*)(neverRegistered + 1), released };
    for (Zevo::System* handle : handles) {
        SCOPED_TRACE((void*)handle);
        errors.clear();
        int driver = -1;
        EXPECT_EQ(handle->getDriver(&driver), ZEVO_ERR_INVALID_HANDLE);
        EXPECT_EQ(driver, -1);
        EXPECT_EQ(handle->init(8, 0, nullptr), ZEVO_ERR_INVALID_HANDLE);
        EXPECT_EQ(handle->release(), ZEVO_ERR_INVALID_HANDLE);
        auto reports = errors.reports();
        // One report for each of the three failing calls, in call order.
        ASSERT_EQ(reports.size(), 3u);
        EXPECT_EQ(reports[0].result, ZEVO_ERR_INVALID_HANDLE);
        EXPECT_EQ(reports[0].objectType, ZEVO_ERROR_OBJECT_SYSTEM);
        EXPECT_EQ(reports[0].object, (void*)handle);
        EXPECT_EQ(reports[0].function, "System::getDriver");
        EXPECT_EQ(reports[1].function, "System::init");
        // Only the start of the text is compared, as the form of the trailing pointer argument is
        // left open.
        EXPECT_EQ(reports[1].arguments.substr(0, 6), "8, 0, ");
        EXPECT_EQ(reports[2].function, "System::release");
        EXPECT_EQ(reports[2].arguments, "");
    }
}

// The table has eight places, filled from index 0 upwards. The index check needs an empty table at
// the start, so an earlier test that leaked a system would fail here.
TEST(PublicFrame, NinthInstanceIsRefusedAndAFreedSlotIsReused)
{
    std::vector<Zevo::System*> systems;
    for (int i = 0; i < 8; i++) {
        Zevo::System* system = nullptr;
        ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
        EXPECT_EQ(((Zevo::SystemI*)system)->mIndex, i);
        systems.push_back(system);
    }
    // Preset to a dummy value to show that a refused creation sets the output to null.
    Zevo::System* ninth = (Zevo::System*)1;
    EXPECT_EQ(Zevo::createSystem(&ninth), ZEVO_ERR_MEMORY);
    EXPECT_EQ(ninth, nullptr);
    EXPECT_EQ(Zevo::createSystem(nullptr), ZEVO_ERR_INVALID_PARAM);

    // With only slot 3 free, the next system must take index 3. It is put back into the vector so
    // that the loop below releases all eight.
    ASSERT_EQ(systems[3]->release(), ZEVO_OK);
    Zevo::System* again = nullptr;
    ASSERT_EQ(Zevo::createSystem(&again), ZEVO_OK);
    EXPECT_EQ(((Zevo::SystemI*)again)->mIndex, 3);
    systems[3] = again;
    for (Zevo::System* system : systems)
        EXPECT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), 0u);
}

TEST(PublicFrame, NothingIsBuiltWithoutAnErrorCallback)
{
    // No callback: failures return their code and produce no report.
    alignas(16) static char unknown[16];
    Zevo::System* system = (Zevo::System*)unknown;
    int driver = 0;
    EXPECT_EQ(system->getDriver(&driver), ZEVO_ERR_INVALID_HANDLE);
    ErrorCapture errors;
    // Takes the capture's callback off again while the object stays alive, so the failure that
    // follows must leave its list empty.
    Zevo::setErrorCallback(nullptr, 0, nullptr);
    EXPECT_EQ(system->getDriver(&driver), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(errors.reports().empty());
}

TEST(PublicFrame, ArgumentTextShowsOutputsAfterTheCall)
{
    Zevo::System* system = nullptr;
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    ErrorCapture errors;
    // Plain values are printed as passed, and reports keep the order of the calls, so each is
    // found by its index.
    EXPECT_EQ(system->setSoftwareFormat(7, 3, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->set3DNumListeners(9), ZEVO_ERR_INVALID_PARAM);
    // A vector of length 0.5 is refused because a direction has to be of unit length.
    ZEVO_VECTOR forward = { 0.0f, 0.0f, 0.5f };
    EXPECT_EQ(system->set3DListenerAttributes(0, nullptr, nullptr, &forward, nullptr), ZEVO_ERR_INVALID_VECTOR);
    auto reports = errors.reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].function, "System::setSoftwareFormat");
    EXPECT_EQ(reports[0].arguments, "7, 3, 0");
    EXPECT_EQ(reports[1].arguments, "9");
    // The vector's contents follow its address in the text. The address differs from run to run,
    // so the test searches for the part after it.
    EXPECT_NE(reports[2].arguments.find(":{0,0,0.5}"), std::string::npos) << reports[2].arguments;
    EXPECT_EQ(reports[2].arguments.substr(0, 3), "0, ");
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST(PublicFrame, ChannelGroupAndChannelControlHandles)
{
    Zevo::System* system = nullptr;
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    Zevo::ChannelGroup* master = nullptr;
    EXPECT_EQ(system->getMasterChannelGroup(&master), ZEVO_ERR_NOT_STARTED) << "no master group before init";
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
    ASSERT_NE(master, nullptr);

    ErrorCapture errors;
    // The handle is good here, yet the engine's own root group still answers as if it were not.
    // The calls after this show that the group is unharmed.
    EXPECT_EQ(master->release(), ZEVO_ERR_INVALID_HANDLE) << "the master group cannot be released";
    // Starts as a dummy, so the null result shows that the root group has no parent, not that the
    // output was left alone.
    Zevo::ChannelGroup* parent = (Zevo::ChannelGroup*)1;
    EXPECT_EQ(master->getParentGroup(&parent), ZEVO_OK);
    EXPECT_EQ(parent, nullptr);
    Zevo::System* owner = nullptr;
    EXPECT_EQ(master->getSystemObject(&owner), ZEVO_OK);
    EXPECT_EQ(owner, system);

    // Bad group handles: null, misaligned, and an address without the check word.
    Zevo::ChannelGroupI* found = nullptr;
    EXPECT_EQ(Zevo::ChannelGroupI::validate(nullptr, &found, nullptr), ZEVO_ERR_INVALID_HANDLE);
    // A missing output is a parameter error even when the handle is valid.
    EXPECT_EQ(Zevo::ChannelGroupI::validate(master, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    // As large as a group, so the check word read through the bogus handle lies inside it.
    alignas(16) static unsigned char notAGroup[sizeof(Zevo::ChannelGroupI)] = {};
    // The first address lies inside a real group but two bytes off its alignment; the second is
    // aligned but holds only zeros.
    Zevo::ChannelGroup* badGroups[] = { (Zevo::ChannelGroup*)((char*)master + 2), (Zevo::ChannelGroup*)notAGroup };
    for (Zevo::ChannelGroup* bad : badGroups) {
        int count = 0;
        EXPECT_EQ(bad->getNumGroups(&count), ZEVO_ERR_INVALID_HANDLE);
    }
    // The same check through ChannelControl reports object type 4.
    errors.clear();
    // The same object called through its base class must be reported as a channel control, not as
    // a channel group. The capture was cleared just before, so only the two failures here are
    // counted.
    Zevo::ChannelControl* control = master;
    EXPECT_EQ(((Zevo::ChannelControl*)notAGroup)->getSystemObject(&owner), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(control->getSystemObject(nullptr), ZEVO_ERR_INVALID_PARAM);
    auto reports = errors.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].objectType, ZEVO_ERROR_OBJECT_CHANNELCONTROL);
    EXPECT_EQ(reports[1].objectType, ZEVO_ERROR_OBJECT_CHANNELCONTROL);
    EXPECT_EQ(reports[1].function, "ChannelControl::getSystemObject");
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// A released group's handle must stay invalid even after a new group is created, and must not
// reach that new group by accident.
TEST(PublicFrame, ReleasedChannelGroupHandlesAreRefused)
{
    Zevo::System* system = nullptr;
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    Zevo::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
    Zevo::ChannelGroup* kept = nullptr;
    ASSERT_EQ(system->createChannelGroup("kept", &kept), ZEVO_OK);
    ASSERT_EQ(kept->release(), ZEVO_OK);
    // The next group is made where the released one was as often as not.
    Zevo::ChannelGroup* next = nullptr;
    ASSERT_EQ(system->createChannelGroup("next", &next), ZEVO_OK);
    EXPECT_NE(next, kept) << "a new group never answers to a released group's handle";

    ErrorCapture errors;
    float volume = -1.0f;
    int count = -1;
    char name[16] = {};
    Zevo::System* owner = nullptr;
    Zevo::DSPConnection* connection = nullptr;
    // Six calls on the stale handle and one that passes it as an argument make the seven reports
    // expected below.
    EXPECT_EQ(kept->setVolume(0.0f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(kept->getVolume(&volume), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(kept->getNumGroups(&count), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(kept->getName(name, (int)sizeof(name)), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(kept->getSystemObject(&owner), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(kept->release(), ZEVO_ERR_INVALID_HANDLE) << "a second release";
    EXPECT_EQ(master->addGroup(kept, true, &connection), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(errors.reports().size(), 7u);
    // Had the stale setVolume(0) reached the new group, its volume would no longer be the default
    // 1.
    ASSERT_EQ(next->getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(volume, 1.0f) << "the stale handle left the new group alone";
    ASSERT_EQ(next->getName(name, (int)sizeof(name)), ZEVO_OK);
    EXPECT_STREQ(name, "next");
    ASSERT_EQ(master->getNumGroups(&count), ZEVO_OK);
    // Only the new group hangs below the master: the released one is gone and the refused addGroup
    // did not bring it back.
    EXPECT_EQ(count, 1);

    // Handles kept past the release of their system.
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(next->setVolume(0.5f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(master->getNumGroups(&count), ZEVO_ERR_INVALID_HANDLE);
}

// A channel handle carries the instance slot, the channel index, a play counter, the instance's
// serial and the number of times the counter has wrapped. Each case changes one or more of these
// against channel 2's current handle and expects a specific answer.
TEST(PublicFrame, StaleChannelHandles)
{
    Zevo::System* system = nullptr;
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    Zevo::SystemI* s = (Zevo::SystemI*)system;
    int slot = s->mIndex;
    const uint32_t serial = s->mHandleSerial;
    // A channel handle for an instance without a channel pool.
    Zevo::ChannelI* found = nullptr;
    // The instance is found but has no channels before init, so the answer is that it is not
    // started, not that the handle is bad.
    EXPECT_EQ(Zevo::ChannelI::validate(Zevo::makeChannelHandle(slot, 0, 1, serial), &found, nullptr),
        ZEVO_ERR_NOT_STARTED);
    ASSERT_EQ(system->init(8, 0, nullptr), ZEVO_OK);
    // Channel 2 is playing its fifth sound after its counter wrapped three times.
    s->mChannelPool[2].mHandleCurrent = Zevo::makeChannelHandle(slot, 2, 5, serial, 3);

    // Pairs a handle value with the result expected from both validate and a public call.
    struct Case
    {
        uint64_t handle;
        ZEVO_RESULT expected;
    };
    // The channel is at counter 5 after 3 wraps. Counter 4, the play just before, gives an invalid
    // handle; 2 and 6 are further away or ahead and give a reused channel. A lower wrap number
    // also means reused, even with the same counter 5, while a different slot or serial is
    // invalid.
    const Case cases[] = {
        { Zevo::makeChannelHandle(slot, 2, 5, serial, 3), ZEVO_OK },
        { Zevo::makeChannelHandle(slot, 2, 0xFFFF, serial), ZEVO_OK }, // matches any generation
        { Zevo::makeChannelHandle(slot, 2, 4, serial, 3), ZEVO_ERR_INVALID_HANDLE }, // stopped since
        { Zevo::makeChannelHandle(slot, 2, 2, serial, 3), ZEVO_ERR_CHANNEL_REUSED },
        { Zevo::makeChannelHandle(slot, 2, 6, serial, 3), ZEVO_ERR_CHANNEL_REUSED },
        { Zevo::makeChannelHandle(slot, 2, 0, serial, 3), ZEVO_ERR_INVALID_HANDLE },
        { Zevo::makeChannelHandle(slot, 8, 5, serial, 3), ZEVO_ERR_INVALID_HANDLE }, // past the pool
        { Zevo::makeChannelHandle((slot + 1) % 8, 2, 5, serial, 3), ZEVO_ERR_INVALID_HANDLE },
        // The same counter, and the last play, before the counter's last wraps: the voice played again since.
        { Zevo::makeChannelHandle(slot, 2, 5, serial, 2), ZEVO_ERR_CHANNEL_REUSED },
        { Zevo::makeChannelHandle(slot, 2, 5, serial, 0), ZEVO_ERR_CHANNEL_REUSED },
        { Zevo::makeChannelHandle(slot, 2, 0xFFFE, serial, 2), ZEVO_ERR_CHANNEL_REUSED },
        // Another instance that had the slot, and the bare 32-bit form.
        { Zevo::makeChannelHandle(slot, 2, 5, serial + 1, 3), ZEVO_ERR_INVALID_HANDLE },
        { Zevo::makeChannelHandle(slot, 2, 0xFFFF, serial + 1), ZEVO_ERR_INVALID_HANDLE },
        { (uint32_t)Zevo::makeChannelHandle(slot, 2, 5, serial, 3), ZEVO_ERR_INVALID_HANDLE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        EXPECT_EQ(Zevo::ChannelI::validate(c.handle, &found, nullptr), c.expected);
        // A public channel pointer is the handle value itself and not an address, so the number is
        // cast straight to the pointer type.
        Zevo::Channel* channel = (Zevo::Channel*)(uintptr_t)c.handle;
        Zevo::Sound* sound = (Zevo::Sound*)1;
        EXPECT_EQ(channel->getCurrentSound(&sound), c.expected);
        EXPECT_EQ(sound, nullptr) << "the output is null also when the check fails";
    }
    // With no place for the result the call reports a parameter error, not a handle error.
    EXPECT_EQ(Zevo::ChannelI::validate(1, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST(PublicFrame, MemoryStats)
{
    // Both outputs are optional, and the call works with no system in existence.
    EXPECT_EQ(Zevo::getMemoryStats(nullptr, nullptr, false), ZEVO_OK);
    Zevo::System* system = nullptr;
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    // Mixing from update: the callback is installed with no mixer thread reading it.
    ASSERT_EQ(system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE | ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
    // A lambda converts to a plain function pointer only if it captures nothing, so the counter is
    // static. It is reset on the next line because a static keeps its value when the test is
    // repeated in one process.
    static int updates = 0;
    updates = 0;
    Zevo::SystemI* s = (Zevo::SystemI*)system;
    s->mCallback = [](ZEVO_SYSTEM*, uint32_t, void*, void*, void*) -> ZEVO_RESULT {
        updates++;
        return ZEVO_OK;
    };
    // With only the pre-update type enabled, each update pass raises the counter by one.
    s->mCallbackMask = ZEVO_CALLBACK_TYPE_PREUPDATE;
    int current = 0, peak = 0;
    // Passing true makes the call run an update on the system before it reads the counters, which
    // the callback count shows.
    ASSERT_EQ(Zevo::getMemoryStats(&current, &peak, true), ZEVO_OK);
    EXPECT_EQ(updates, 1) << "one update pass on the registered instance";
    EXPECT_EQ((unsigned int)current, Zevo::gGlobals->mMemPool->getCurrentAlloced());
    EXPECT_GE(peak, current);
    EXPECT_GT(current, 0);
    // With false the figures are read without an update, so the count stays at 1.
    ASSERT_EQ(Zevo::getMemoryStats(&current, nullptr, false), ZEVO_OK);
    EXPECT_EQ(updates, 1);
    // Removed before release, so closing the system cannot call back into the test.
    s->mCallback = nullptr;
    EXPECT_EQ(system->release(), ZEVO_OK);
}

} // namespace
