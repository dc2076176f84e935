// Banks and instance settings through the public interface: the loading state a non-blocking load ends in
// (loaded, or the error with the load's failure), the bank list, an unload while the bank's events play
// through buses with effects, the release of every instance of an event, and an instance's volume and
// timeline position as the mix hears them.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <math.h>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

// The caller releases the system, and a mix file is read after that. The path travels to the wave
// writer as the last argument of initialize; without one the output is silent. Output and format
// are set before initialize.
Sarnel::System* startBankSystem(unsigned int flags, const char* mixFile = nullptr)
{
    Sarnel::System* system = nullptr;
    EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    if (mixFile) {
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        EXPECT_EQ(engine->setDriver(4), ZEVO_OK); // 32-bit float samples
        EXPECT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    } else {
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    }
    EXPECT_EQ(system->initialize(32, flags, 0, (void*)mixFile), ZEVO_OK);
    return system;
}

// Returns the state and passes the call's own result out beside it, since a failed bank gives both
// an error state and an error result. The state stays -1 if the call did not write it.
int loadingState(Sarnel::Bank* bank, ZEVO_RESULT* result)
{
    int state = -1;
    *result = bank->getLoadingState(&state);
    return state;
}

// Each test runs against a new bank file, with the initialization flags as its parameter.
class PublicBank : public ::testing::TestWithParam<unsigned int>
{
protected:
    void SetUp() override { ASSERT_TRUE(writeTestBank(mFolder.path(), 9600, &mBank, true, false, true)); }
    ZevoTest::TempFolder mFolder;
    TestBank mBank;
};

TEST_P(PublicBank, ANonBlockingLoadEndsLoadedOrInTheErrorStateWithTheLoadsFailure)
{
    Sarnel::System* system = startBankSystem(GetParam());
    const std::string missing = mFolder.file("missing.bank");
    Sarnel::Bank* good = nullptr;
    Sarnel::Bank* bad = nullptr;
    // The missing file is loaded first. Its failure must not keep the good bank behind it from
    // loading, and the order matters for the bank list below.
    ASSERT_EQ(system->loadBankFile(missing.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &bad), ZEVO_OK);
    ASSERT_EQ(system->loadBankFile(mBank.bankPath.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &good), ZEVO_OK);
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(good, nullptr);
    ZEVO_RESULT result = ZEVO_OK;
    const int first = loadingState(bad, &result);
    // Both states are right here: a loader thread may have found the file missing before this line
    // is reached.
    EXPECT_TRUE(first == ZEVO_SARNEL_LOADING_STATE_LOADING || first == ZEVO_SARNEL_LOADING_STATE_ERROR) << first;
    ASSERT_TRUE(updateUntil(system, [&] {
        // A throwaway result: while waiting the states alone count, and the failed bank returns
        // its error from every call after it has failed.
        ZEVO_RESULT ignored = ZEVO_OK;
        return loadingState(bad, &ignored) != ZEVO_SARNEL_LOADING_STATE_LOADING
               && loadingState(good, &ignored) != ZEVO_SARNEL_LOADING_STATE_LOADING;
    }));
    EXPECT_EQ(loadingState(bad, &result), ZEVO_SARNEL_LOADING_STATE_ERROR);
    EXPECT_EQ(result, ZEVO_ERR_FILE_NOTFOUND) << "the load's failure reaches the game";
    EXPECT_EQ(loadingState(good, &result), ZEVO_SARNEL_LOADING_STATE_LOADED);
    EXPECT_EQ(result, ZEVO_OK);

    // Both are the system's banks until unloaded; the failed one gives its sample data nothing to load.
    int count = 0;
    ASSERT_EQ(system->getBankCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 2);
    Sarnel::Bank* banks[4] = {};
    ASSERT_EQ(system->getBankList(banks, 4, &count), ZEVO_OK);
    ASSERT_EQ(count, 2);
    // The list keeps the order in which the loads were asked for, failed banks included.
    EXPECT_EQ(banks[0], bad);
    EXPECT_EQ(banks[1], good);
    ASSERT_EQ(system->getBankList(banks, 1, &count), ZEVO_OK);
    EXPECT_EQ(count, 1) << "no more than the capacity";
    const ZEVO_GUID id = bankId();
    Sarnel::Bank* found = nullptr;
    // The id is the one stored in the good bank's file, so the lookup must pass over the failed
    // bank.
    ASSERT_EQ(system->getBankByID(&id, &found), ZEVO_OK);
    EXPECT_EQ(found, good);
    EXPECT_EQ(bad->loadSampleData(), ZEVO_ERR_NOT_READY);

    int events = 0;
    ASSERT_EQ(good->getEventCount(&events), ZEVO_OK);
    EXPECT_EQ(events, 1);
    Sarnel::EventDescription* listed = nullptr;
    Sarnel::EventDescription* byPath = nullptr;
    ASSERT_EQ(good->getEventList(&listed, 1, &events), ZEVO_OK);
    ASSERT_EQ(system->getEvent("event:/Test", &byPath), ZEVO_OK);
    // The bank's list and the lookup by path hand out the same handle.
    EXPECT_EQ(listed, byPath);

    ASSERT_EQ(good->loadSampleData(), ZEVO_OK);
    int sampleState = -1;
    EXPECT_TRUE(updateUntil(system, [&] {
        return good->getSampleLoadingState(&sampleState) == ZEVO_OK && sampleState == ZEVO_SARNEL_LOADING_STATE_LOADED;
    }));
    ASSERT_EQ(good->unloadSampleData(), ZEVO_OK);

    // Unloaded, a bank's handle turns invalid once the update has carried the unload out.
    ASSERT_EQ(bad->unload(), ZEVO_OK);
    ASSERT_EQ(good->unload(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(bad) && !Sarnel::isValidHandle(good); }));
    // A call on a handle of an unloaded bank returns an error instead of touching the destroyed
    // object.
    EXPECT_EQ(good->getLoadingState(&sampleState), ZEVO_ERR_INVALID_HANDLE);
    ASSERT_EQ(system->getBankCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST_P(PublicBank, UnloadingABankWhileItsEventsPlayEndsThemAndTheirReverbTails)
{
    Sarnel::System* system = startBankSystem(GetParam());
    Sarnel::Bank* bank = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->loadBankFile(mBank.bankPath.c_str(), 0, &bank), ZEVO_OK);
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    // Two of the three are not released by the test, so the unload alone has to end them.
    std::vector<Sarnel::EventInstance*> instances(3);
    for (Sarnel::EventInstance*& instance : instances) {
        ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
    }
    Sarnel::Bus* group = nullptr;
    ASSERT_EQ(system->getBus("bus:/Group", &group), ZEVO_OK);
    // The group bus may have no channel group until its first update, so a failing call counts as
    // not yet. Frame 4800 is half of the 9600-frame waveform, late enough for the reverb to have
    // taken in sound.
    ASSERT_TRUE(updateUntil(system, [&] {
        Zevo::ChannelGroup* channels = nullptr;
        unsigned long long clock = 0;
        return group->getChannelGroup(&channels) == ZEVO_OK && channels->getDSPClock(&clock, nullptr) == ZEVO_OK
               && clock > 4800;
    })) << "the events play through the group bus";
    // The first instance goes before the unload, leaving its tail in the reverb.
    ASSERT_EQ(instances[0]->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
    ASSERT_EQ(instances[0]->release(), ZEVO_OK);
    // Carries out the stop and the release on their own, so the reverb holds the tail of an
    // instance that is gone when the unload comes.
    ASSERT_EQ(system->update(), ZEVO_OK);

    ASSERT_EQ(bank->unload(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, [&] {
        for (Sarnel::EventInstance* instance : instances)
            if (Sarnel::isValidHandle(instance))
                return false;
        // The event's description belongs to the bank, so its handle has to go with it.
        return !Sarnel::isValidHandle(bank) && !Sarnel::isValidHandle(description);
    })) << "the unload destroys the playing instances, and the bank and its event go";
    EXPECT_EQ(instances[1]->start(), ZEVO_ERR_INVALID_HANDLE);
    // The orphaned buses ring out and go while the system runs on.
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST_P(PublicBank, ReleaseAllInstancesDestroysPlayingAndIdleInstancesAlike)
{
    Sarnel::System* system = startBankSystem(GetParam());
    Sarnel::Bank* bank = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->loadBankFile(mBank.bankPath.c_str(), 0, &bank), ZEVO_OK);
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    Sarnel::EventInstance* playing = nullptr;
    Sarnel::EventInstance* idle = nullptr;
    ASSERT_EQ(description->createInstance(&playing), ZEVO_OK);
    ASSERT_EQ(description->createInstance(&idle), ZEVO_OK);
    ASSERT_EQ(playing->start(), ZEVO_OK);
    // Lets the start take effect, so that one instance is playing and the other has not been
    // started when both are released.
    ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_EQ(description->releaseAllInstances(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(playing) && !Sarnel::isValidHandle(idle); }));
    int count = -1;
    // The description is still valid because its bank stays loaded; only the instances go.
    ASSERT_EQ(description->getInstanceCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// Each test runs with the loader threads (0) and without them.
INSTANTIATE_TEST_SUITE_P(Loaders, PublicBank, ::testing::Values(0u, (unsigned int)ZEVO_SARNEL_INIT_NO_LOADER_THREADS),
                         [](const ::testing::TestParamInfo<unsigned int>& info) {
                             return std::string(info.param ? "FromUpdate" : "Threaded");
                         });

/// The stretches of sound in `samples`, split where at least `gap` frames are silent.
std::vector<std::pair<size_t, size_t>> soundStretches(const std::vector<float>& samples, size_t gap)
{
    std::vector<std::pair<size_t, size_t>> stretches;
    // Starts at the gap's length so that the first sound opens a stretch even at frame 0, and
    // back() is not reached on an empty list.
    size_t silent = gap;
    for (size_t i = 0; i < samples.size(); i++) {
        if (samples[i] == 0.0f) {
            silent++;
            continue;
        }
        // Ends are one past the last sounding frame. With a gap of 2, the samples 0.5, 0, 0.5, 0,
        // 0, 0.5 give (0, 3) and (5, 6): the single zero is bridged, the two zeros split.
        if (silent >= gap)
            stretches.emplace_back(i, i + 1);
        else
            stretches.back().second = i + 1;
        silent = 0;
    }
    return stretches;
}

// Three instances one after another: as authored, at volume 0.5 (a quarter of the energy), and started
// 50 ms into its timeline (the waveform from frame 2400 on).
TEST(PublicInstanceMix, VolumeAndTimelinePositionAreHeard)
{
    const int frames = 9600;
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), frames, &bank));
    const std::string mix = folder.file("mix.wav");
    Sarnel::System* system = startBankSystem(ZEVO_SARNEL_INIT_NO_LOADER_THREADS, mix.c_str());
    Sarnel::Bank* loaded = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    // All three go into one mix. Each instance has ended before the next starts, so each makes a
    // stretch of its own in the order of the steps.
    for (int step = 0; step < 3; step++) {
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
        if (step == 1) {
            ASSERT_EQ(instance->setVolume(0.5f), ZEVO_OK);
        }
        ASSERT_EQ(instance->start(), ZEVO_OK);
        if (step == 2) {
            // Set after the start and before the next update. At 48 kHz, 50 ms are 50 * 48 = 2400
            // frames.
            ASSERT_EQ(instance->setTimelinePosition(50), ZEVO_OK);
        }
        ASSERT_EQ(instance->release(), ZEVO_OK);
        ASSERT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(instance); }));
        for (int i = 0; i < 16; i++)
            ASSERT_EQ(system->update(), ZEVO_OK); // silence between the instances
    }
    ASSERT_EQ(system->release(), ZEVO_OK);

    const std::vector<float> all = ZevoTest::readFloatData(mix);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < all.size(); i += 2)
        left.push_back(all[i]);
    // 512 frames must be less than the silence mixed between the instances and more than a run of
    // zero samples inside the waveform.
    const auto stretches = soundStretches(left, 512);
    // An assertion, because the three stretches are indexed below.
    ASSERT_EQ(stretches.size(), 3u);
    // Sum of the squared samples from the first index up to but not including the second. Volume
    // scales each sample, so half the volume gives 0.5 * 0.5 = 0.25 of the energy.
    auto energy = [&](size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; i++)
            sum += (double)left[i] * left[i];
        return sum;
    };
    // Past the master track's ramp in over the first 64 frames.
    const size_t a = stretches[0].first, b = stretches[1].first, c = stretches[2].first;
    // Measured on the first stretch and used for the second too, so both sums cover the same part
    // of the waveform.
    const size_t length = stretches[0].second - a;
    EXPECT_NEAR((double)length, frames, 64.0);
    EXPECT_NEAR(energy(b + 64, b + length) / energy(a + 64, a + length), 0.25, 0.01) << "volume 0.5";
    const size_t late = stretches[2].second - c;
    // 9600 - 2400 = 7200 frames are left to play.
    EXPECT_NEAR((double)late, frames - 2400, 64.0) << "the last 150 ms of the waveform";
    // Counts all differing frames but reports the first five, so that a shifted waveform does not
    // flood the output.
    int mismatches = 0;
    // Leaves out 64 frames at both ends, where the ramp and the edge of the sound differ. Writing
    // i + 64 < late instead of subtracting keeps the unsigned bound from wrapping when the stretch
    // is short.
    for (size_t i = 64; i + 64 < late; i++)
        if (fabs(left[c + i] - left[a + 2400 + i]) > 1e-5f && mismatches++ < 5)
            ADD_FAILURE() << "frame " << i << ": " << left[c + i] << " against " << left[a + 2400 + i];
    EXPECT_EQ(mismatches, 0) << "the waveform from 50 ms on";
}

} // namespace
