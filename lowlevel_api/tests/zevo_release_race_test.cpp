// An engine instance released while another thread calls it: every call ends before the release frees the
// instance (the release waits for it) or is refused with ZEVO_ERR_INVALID_HANDLE; none crashes or hangs.
#include "zevo.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace EngineReleaseRaceTest {

using Zevo::System;

struct Call
{
    const char* name;
    std::function<ZEVO_RESULT(System*)> call;
};

// Calls a game makes on the instance from another thread: the update, queries and settings, a group made and
// freed, the memory count that updates every instance.
std::vector<Call> calls()
{
    return {
        { "update", [](System* s) { return s->update(); } },
        { "getOutput",
            [](System* s) {
                int o = 0;
                return s->getOutput(&o);
            } },
        { "getSoftwareFormat",
            [](System* s) {
                int rate = 0;
                return s->getSoftwareFormat(&rate, nullptr, nullptr);
            } },
        { "getDSPBufferSize",
            [](System* s) {
                unsigned int length = 0;
                int count = 0;
                return s->getDSPBufferSize(&length, &count);
            } },
        { "get3DSettings",
            [](System* s) {
                float doppler = 0, distance = 0, rolloff = 0;
                return s->get3DSettings(&doppler, &distance, &rolloff);
            } },
        { "set3DListenerAttributes",
            [](System* s) {
                const ZEVO_VECTOR at = { 1.0f, 0.0f, 0.0f };
                return s->set3DListenerAttributes(0, &at, nullptr, nullptr, nullptr);
            } },
        { "getCPUUsage",
            [](System* s) {
                float total = 0;
                return s->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total);
            } },
        { "getMasterChannelGroup and its volume",
            [](System* s) {
                Zevo::ChannelGroup* group = nullptr;
                ZEVO_RESULT r = s->getMasterChannelGroup(&group);
                float volume = 0;
                return r == ZEVO_OK ? group->getVolume(&volume) : r;
            } },
        { "createChannelGroup and release",
            [](System* s) {
                // A group whose release the engine's release refuses goes with the instance.
                Zevo::ChannelGroup* group = nullptr;
                ZEVO_RESULT r = s->createChannelGroup("racing", &group);
                if (r == ZEVO_OK)
                    group->release();
                return r;
            } },
        { "getMemoryStats (blocking)",
            [](System*) {
                int current = 0;
                return Zevo::getMemoryStats(&current, nullptr, true);
            } },
    };
}

int runsPerMode()
{
    const char* runs = getenv("ZEVO_RELEASE_RACE_RUNS");
    return runs && atoi(runs) > 0 ? atoi(runs) : 100;
}

TEST(EngineReleaseRace, EveryCallOfAnotherThreadDuringTheReleaseEndsOrIsRefusedAndNoneWaitsForEver)
{
    const std::vector<Call> table = calls();
    const int runs = runsPerMode();
    // What a call made that the release refused to free again goes with the instance.
    const unsigned int poolBefore = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    for (int run = 0; run < runs; run++) {
        System* system = nullptr;
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&system, 8));
        std::mutex mutex;
        std::condition_variable changed;
        bool passed = false;
        bool stop = false;
        bool ended = false;
        std::vector<std::string> wrong;
        std::thread caller([&] {
            size_t i = (size_t)run % table.size();
            size_t done = 0;
            bool released = false;
            size_t refusedAfter = 0;
            for (;;) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    released = stop;
                }
                const ZEVO_RESULT r = table[i].call(system);
                if (r != ZEVO_OK && r != ZEVO_ERR_INVALID_HANDLE)
                    wrong.push_back(std::string(table[i].name) + " gave " + std::to_string(r));
                if (released) {
                    // A whole pass begun after the release returned is refused (the memory count has no
                    // handle).
                    if (r != ZEVO_ERR_INVALID_HANDLE
                        && std::string(table[i].name).rfind("getMemoryStats", 0) != 0)
                        wrong.push_back(
                            std::string(table[i].name) + " after the release gave " + std::to_string(r));
                    if (++refusedAfter >= table.size())
                        break;
                }
                i = (i + 1) % table.size();
                if (++done == table.size()) {
                    std::lock_guard<std::mutex> lock(mutex);
                    passed = true;
                    changed.notify_all();
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            changed.notify_all();
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return passed; }));
        }
        EXPECT_EQ(system->release(), ZEVO_OK);
        {
            std::unique_lock<std::mutex> lock(mutex);
            stop = true;
            if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended; }))
                abort(); // a hang is named, not waited for
        }
        caller.join();
        for (const std::string& w : wrong)
            ADD_FAILURE() << "run " << run << ": " << w;
        if (!wrong.empty())
            return;
    }
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), poolBefore)
        << "a racing call's object outlived the release";
}

} // namespace EngineReleaseRaceTest
