// A game runtime on a silent non-real-time output with synchronous updates, run once with both loader
// threads and once loading from the update; everything it allocated must be freed by the end.
#pragma once

#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_runtime_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace BankTest {

struct LoaderMode
{
    const char* name;
    unsigned int flags;
};

class GameRuntime : public ::testing::TestWithParam<LoaderMode>
{
protected:
    void SetUp() override { start(262144); }
    /// Creates and initialises the runtime with an idle sample data budget.
    void start(int idleBudget)
    {
        mPoolAtStart = Zevo::gGlobals->mMemPool->getCurrentAlloced();
        ASSERT_EQ(Zevo::Manager::create(false, &mManager), ZEVO_OK);
        mManager->mAdvancedSettings.idlesampledatapoolsize = idleBudget;
        ASSERT_EQ(mManager->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mManager->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | GetParam().flags, 0, nullptr), ZEVO_OK);
    }
    /// Releases the runtime and expects the pool back where it started.
    void stop()
    {
        if (mManager) {
            EXPECT_EQ(mManager->release(), ZEVO_OK);
        }
        mManager = nullptr;
        EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), mPoolAtStart) << "everything the runtime made is freed";
    }
    void TearDown() override { stop(); }

    Zevo::Manager* mManager = nullptr;
    unsigned int mPoolAtStart = 0;
};

inline std::string loaderModeName(const ::testing::TestParamInfo<LoaderMode>& info) { return info.param.name; }

} // namespace BankTest

/// Instantiates a GameRuntime suite with the loader threads and without them.
#define ZEVO_INSTANTIATE_LOADER_MODES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Loaders, Suite,                                                                 \
                             ::testing::Values(BankTest::LoaderMode { "Threaded", 0 },                       \
                                               BankTest::LoaderMode { "FromUpdate",                          \
                                                                      ZEVO_SARNEL_INIT_NO_LOADER_THREADS }), \
                             BankTest::loaderModeName)
