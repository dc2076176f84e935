// A streamed waveform whose file cannot be opened (its bank moved after loading), through the public interface
// in both loader modes: the instrument ends, the event plays its other instrument, reports its start and stop
// and is destroyed once released; every update succeeds and another event plays meanwhile.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

/// The callback types each instance received, in order.
struct InstanceLog
{
    std::mutex mutex;
    std::vector<std::pair<Sarnel::EventInstance*, uint32_t>> entries;

    int count(Sarnel::EventInstance* instance, uint32_t type)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& entry : entries)
            n += entry.first == instance && entry.second == type ? 1 : 0;
        return n;
    }
};

InstanceLog sLog;

ZEVO_RESULT logCallback(uint32_t type, Sarnel::EventInstance* event, void*)
{
    std::lock_guard<std::mutex> lock(sLog.mutex);
    sLog.entries.emplace_back(event, type);
    return ZEVO_OK;
}

struct LoaderMode
{
    const char* name;
    unsigned int runtimeFlags;
    unsigned int engineFlags;
};

class UnopenableStream : public ::testing::TestWithParam<LoaderMode>
{
};

/// Calls update until `done` holds or `seconds` pass; every update must succeed.
template <typename Done> ::testing::AssertionResult updateUntil(Sarnel::System* system, double seconds, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        const ZEVO_RESULT result = system->update();
        if (result != ZEVO_OK)
            return ::testing::AssertionFailure() << "update returned " << result;
        if (std::chrono::steady_clock::now() > end)
            return ::testing::AssertionFailure() << "not within " << seconds << " s";
    }
    return ::testing::AssertionSuccess();
}

TEST_P(UnopenableStream, EndsTheInstrumentNotTheEvent)
{
    const LoaderMode& mode = GetParam();
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank, false, true));

    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | mode.runtimeFlags, mode.engineFlags,
                                 nullptr),
              ZEVO_OK);
    Sarnel::Bank* loaded = nullptr;
    ASSERT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    Sarnel::EventDescription* test = nullptr;
    Sarnel::EventDescription* other = nullptr;
    ASSERT_EQ(system->getEvent("event:/Test", &test), ZEVO_OK);
    ASSERT_EQ(system->getEvent("event:/Other", &other), ZEVO_OK);
    // The in-memory sample data is read before the bank file moves away; the stream opens from it only later.
    ASSERT_EQ(test->loadSampleData(), ZEVO_OK);
    ASSERT_EQ(other->loadSampleData(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, 20.0, [&] {
        int a = 0, b = 0;
        EXPECT_EQ(test->getSampleLoadingState(&a), ZEVO_OK);
        EXPECT_EQ(other->getSampleLoadingState(&b), ZEVO_OK);
        return a == ZEVO_SARNEL_LOADING_STATE_LOADED && b == ZEVO_SARNEL_LOADING_STATE_LOADED;
    }));
    ASSERT_EQ(std::rename(bank.bankPath.c_str(), (bank.bankPath + ".moved").c_str()), 0);

    {
        std::lock_guard<std::mutex> lock(sLog.mutex);
        sLog.entries.clear();
    }
    Sarnel::EventInstance* broken = nullptr;
    Sarnel::EventInstance* playing = nullptr;
    ASSERT_EQ(test->createInstance(&broken), ZEVO_OK);
    ASSERT_EQ(other->createInstance(&playing), ZEVO_OK);
    ASSERT_EQ(broken->setCallback(&logCallback), ZEVO_OK);
    ASSERT_EQ(playing->setCallback(&logCallback), ZEVO_OK);
    ASSERT_EQ(broken->start(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, 20.0, [&] { return sLog.count(broken, ZEVO_SARNEL_EVENT_CALLBACK_STARTED) > 0; }));
    // Another event started while the broken one plays is heard.
    ASSERT_EQ(playing->start(), ZEVO_OK);
    ASSERT_EQ(broken->release(), ZEVO_OK);
    ASSERT_EQ(playing->release(), ZEVO_OK);
    EXPECT_TRUE(updateUntil(system, 20.0, [&] {
        return !Sarnel::isValidHandle(broken) && !Sarnel::isValidHandle(playing);
    })) << "both instances end once released";

    EXPECT_EQ(sLog.count(broken, ZEVO_SARNEL_EVENT_CALLBACK_STARTED), 1);
    EXPECT_EQ(sLog.count(broken, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED), 1) << "its in-memory instrument plays";
    EXPECT_EQ(sLog.count(broken, ZEVO_SARNEL_EVENT_CALLBACK_STOPPED), 1);
    EXPECT_EQ(sLog.count(playing, ZEVO_SARNEL_EVENT_CALLBACK_STARTED), 1);
    EXPECT_EQ(sLog.count(playing, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED), 1);
    EXPECT_EQ(sLog.count(playing, ZEVO_SARNEL_EVENT_CALLBACK_STOPPED), 1);
    // Nothing of the failed stream is left behind: a few more updates succeed.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(system->update(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

INSTANTIATE_TEST_SUITE_P(LoaderModes, UnopenableStream,
                         ::testing::Values(LoaderMode { "LoaderThreads", 0, 0 },
                                           LoaderMode { "NoLoaderThreads", ZEVO_SARNEL_INIT_NO_LOADER_THREADS,
                                                        ZEVO_INIT_STREAM_FROM_UPDATE }),
                         [](const ::testing::TestParamInfo<LoaderMode>& info) { return info.param.name; });

} // namespace
