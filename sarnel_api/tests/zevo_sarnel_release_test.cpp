// Ending a system through the public interface at awkward moments: while an event plays through buses with
// effects, while a reverb tail rings on after the event went, and from inside an event callback, where the
// blocking call is refused instead of tearing down the update that runs it.
#include "public_event_fixture.h"
#include "zevo.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

unsigned long long clockOf(Sarnel::Bus* bus)
{
    ChannelGroup* group = nullptr;
    unsigned long long clock = 0, parent = 0;
    if (bus->getChannelGroup(&group) != ZEVO_OK || group->getDSPClock(&clock, &parent) != ZEVO_OK)
        return 0;
    return clock;
}

int dspCount(Sarnel::Bus* bus)
{
    ChannelGroup* group = nullptr;
    if (bus->getChannelGroup(&group) != ZEVO_OK)
        return -1;
    int count = 0;
    return group->getNumDSPs(&count) == ZEVO_OK ? count : -1;
}

struct ReleaseCase
{
    const char* name;
    unsigned int flags;
    /// Stop and release the instance first, so that only the reverb tail plays at the release.
    bool tailOnly;
};

class PublicRelease : public PublicEvent, public ::testing::WithParamInterface<ReleaseCase>
{
protected:
    void SetUp() override
    {
        mMixer = true;
        mEffects = true;
        mFrames = 9600;
        start(GetParam().flags);
    }
};

TEST_P(PublicRelease, ReleasingTheSystemWhileSoundPlaysThroughEffectsFreesEverythingInOrder)
{
    Sarnel::Bus* group = nullptr;
    ASSERT_EQ(mSystem->getBus("bus:/Group", &group), ZEVO_OK);
    CallbackLog& log = CallbackLog::reset();
    ASSERT_EQ(mInstance->start(), ZEVO_OK);
    auto played = [&] {
        for (uint32_t type : log.types())
            if (type == ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED)
                return true;
        return false;
    };
    ASSERT_TRUE(updateUntil(mSystem, played)) << "the waveform plays";
    ASSERT_GT(dspCount(group), 1) << "the group bus plays with its reverb";
    // A tenth of a second of the sound has gone into the reverb.
    const unsigned long long from = clockOf(group);
    ASSERT_TRUE(updateUntil(mSystem, [&] { return clockOf(group) >= from + 4800; }));
    if (GetParam().tailOnly) {
        ASSERT_EQ(mInstance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        ASSERT_EQ(mInstance->release(), ZEVO_OK);
        ASSERT_TRUE(updateUntil(mSystem, [&] { return !Sarnel::isValidHandle(mInstance); }));
        EXPECT_GT(dspCount(group), 1) << "the reverb still rings after the event went";
    }
    Sarnel::System* system = mSystem;
    mSystem = nullptr;
    EXPECT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(system->update(), ZEVO_ERR_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Moments, PublicRelease,
                         ::testing::Values(ReleaseCase { "PlayingThreaded", 0, false },
                                           ReleaseCase { "PlayingFromUpdate", ZEVO_SARNEL_INIT_NO_LOADER_THREADS, false },
                                           ReleaseCase { "TailThreaded", 0, true },
                                           ReleaseCase { "TailFromUpdate", ZEVO_SARNEL_INIT_NO_LOADER_THREADS, true }),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// A release, flush or blocking load from inside an event callback is refused with 35 and changes nothing;
// the game thread's release afterwards ends the system.
std::atomic<Sarnel::System*> sCallbackSystem { nullptr };
std::atomic<int> sReleaseResult { -1 };
std::atomic<int> sFlushResult { -1 };

ZEVO_RESULT releaseFromCallback(uint32_t type, Sarnel::EventInstance*, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED && sReleaseResult.load() == -1) {
        sReleaseResult = sCallbackSystem.load()->release();
        sFlushResult = sCallbackSystem.load()->flushCommands();
    }
    return ZEVO_OK;
}

class PublicReleaseFromCallback : public ::testing::TestWithParam<bool>
{
};

TEST_P(PublicReleaseFromCallback, IsRefusedAsABlockingCallInsteadOfHanging)
{
    const bool realTime = GetParam();
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank));
    Sarnel::System* system = startSystem(realTime);
    Sarnel::Bank* loaded = nullptr;
    Sarnel::EventDescription* description = nullptr;
    Sarnel::EventInstance* instance = nullptr;
    ASSERT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
    sCallbackSystem = system;
    sReleaseResult = -1;
    sFlushResult = -1;
    ASSERT_EQ(instance->setCallback(&releaseFromCallback), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The callback writes the flush's result after the release's: both are in once it is.
    while (sFlushResult.load() == -1 && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        if (realTime)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sReleaseResult.load(), (int)ZEVO_ERR_INVALID_THREAD);
    EXPECT_EQ(sFlushResult.load(), (int)ZEVO_ERR_INVALID_THREAD);
    EXPECT_EQ(system->update(), ZEVO_OK) << "the refused release left the system";
    EXPECT_TRUE(Sarnel::isValidHandle(instance));
    EXPECT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(system->update(), ZEVO_ERR_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Updates, PublicReleaseFromCallback, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UpdateThread" : "Synchronous");
                         });

} // namespace
