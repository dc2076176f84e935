// Helpers of the public runtime interface tests: handles as numbers, a started system, and a fixture with the
// test bank loaded and one event instance.
#pragma once

#include "public_api_support.h"
#include "zevo_asynccommand.h"
#include "zevo_asyncmanager.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_shadow_event.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

namespace PublicApiTest {

using namespace Zevo;

inline uint32_t handleOf(const void* object) { return (uint32_t)(uintptr_t)object; }

inline Manager* managerOf(Sarnel::System* system)
{
    Manager* manager = nullptr;
    EXPECT_EQ(WeakHandleSystem::lookupManager(handleOf(system), &manager), ZEVO_OK);
    return manager;
}

/// A created and initialised system on a silent output; `realTime` keeps the update thread.
inline Sarnel::System* startSystem(bool realTime, unsigned int flags = 0)
{
    Sarnel::System* system = nullptr;
    EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    EXPECT_EQ(engine->setOutput(realTime ? ZEVO_OUTPUTTYPE_NOSOUND : ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(system->initialize(32, flags, 0, nullptr), ZEVO_OK);
    return system;
}

/// Builds a record the way the public entries and the text parser do, and submits it to `manager`.
template <typename Cmd, typename Fill> ZEVO_RESULT submitRecord(Manager* manager, Fill fill)
{
    AsyncCommandLock lock;
    EXPECT_EQ(lock.acquire(manager), ZEVO_OK);
    void* memory = nullptr;
    EXPECT_EQ(manager->asyncManager()->allocateCommand(&memory, (int)sizeof(Cmd)), ZEVO_OK);
    Cmd* command = fill(memory);
    return manager->asyncManager()->submitCommand(command);
}

/// A system with the test bank loaded and one instance of its event.
class PublicEvent : public ::testing::Test
{
protected:
    void start(unsigned int flags)
    {
        ASSERT_TRUE(writeTestBank(mFolder.path(), mFrames, &mBank, mMixer, false, mEffects, 0, false, mBusDepth));
        mSystem = startSystem(false, flags);
        ASSERT_EQ(mSystem->loadBankFile(mBank.bankPath.c_str(), 0, &mLoaded), ZEVO_OK);
        ASSERT_EQ(mSystem->getEvent("event:/Test", &mDescription), ZEVO_OK);
        ASSERT_EQ(mDescription->createInstance(&mInstance), ZEVO_OK);
        ASSERT_EQ(mInstance->setCallback(&CallbackLog::callback), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        mManager = managerOf(mSystem);
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    ShadowEventInstance* shadow()
    {
        ShadowEventInstance* found = nullptr;
        EXPECT_EQ(ShadowEventInstance::resolve(handleOf(mInstance), &found), ZEVO_OK);
        return found;
    }
    /// Builds a record the way the public entries and the text parser do, and submits it.
    template <typename Cmd, typename Fill> ZEVO_RESULT submit(Fill fill) { return submitRecord<Cmd>(mManager, fill); }

    /// Whether the bank has the group bus, the VCA and the parameter.
    bool mMixer = false;
    /// Whether the group bus and the master track have effects (with `mMixer`).
    bool mEffects = false;
    /// Group buses in the chain under "bus:/Group" (with `mMixer`): "bus:/Group/1", "bus:/Group/1/2", ...
    int mBusDepth = 1;
    /// Length of the event's waveform.
    int mFrames = 4800;
    ZevoTest::TempFolder mFolder;
    TestBank mBank;
    Sarnel::System* mSystem = nullptr;
    Manager* mManager = nullptr;
    Sarnel::Bank* mLoaded = nullptr;
    Sarnel::EventDescription* mDescription = nullptr;
    Sarnel::EventInstance* mInstance = nullptr;
};

} // namespace PublicApiTest
