// Two game threads drive one runtime at once (create, start, set values, stop, release) while its update
// thread and the engine's mixer run; every instance is created and destroyed, and the runtime ends clean.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

std::atomic<int> sCreated { 0 }, sDestroyed { 0 };

ZEVO_RESULT countLifetime(uint32_t type, Sarnel::EventInstance*, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED)
        sCreated++;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED)
        sDestroyed++;
    return ZEVO_OK;
}

TEST(PublicThreads, TwoGameThreadsWhileTheUpdateThreadAndTheMixerRun)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(system->initialize(64, 0, 0, nullptr), ZEVO_OK);
    Sarnel::Bank* loaded = nullptr;
    ASSERT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    sCreated = 0;
    sDestroyed = 0;

    const int kPerThread = 200;
    std::atomic<int> failures { 0 };
    auto game = [&](int seed) {
        for (int i = 0; i < kPerThread; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK) {
                failures++;
                continue;
            }
            ZEVO_3D_ATTRIBUTES at = { { (float)i, 0, (float)seed }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
            if (instance->setCallback(&countLifetime) != ZEVO_OK || instance->start() != ZEVO_OK
                || instance->set3DAttributes(&at) != ZEVO_OK || system->setNumListeners(1 + (i + seed) % 2) != ZEVO_OK)
                failures++;
            if (i % 3 == 0 && instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE) != ZEVO_OK)
                failures++;
            if (instance->release() != ZEVO_OK)
                failures++;
            if (i % 8 == 0 && system->update() != ZEVO_OK)
                failures++;
        }
    };
    std::thread first(game, 1), second(game, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    // The other thread's update may publish a creation before its callback is set, so only the destruction,
    // which always comes after the callback in command order, is counted exactly.
    EXPECT_LE(sCreated.load(), 2 * kPerThread);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(sDestroyed.load(), 2 * kPerThread) << "and destroyed, at the latest with the runtime";
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

} // namespace
