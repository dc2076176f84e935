// The runtime's first end to end through its public interface: a bank written by the tool's bank writer is
// loaded with loadBankFile, its event found by path and by id, and an instance created, started and released;
// what it writes into the WAV writer (non-real-time and synchronous, or real-time with the update thread) is
// the engine playing the same waveform alone, at -6 dB.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <math.h>
#include <sched.h>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

/// The engine's 32-bit float WAV driver.
const int kFloatDriver = 4;
// At the 48000 Hz set below this is 0.1 s. The bank is written with this length, and the positions
// searched in the mix are offsets from it.
const int kFrames = 4800;

// Gives -1 when nothing but zeros follows, also when `from` lies past the end. The comparison is
// with exact zero, so the slightest residue counts as sound.
long firstSound(const std::vector<float>& samples, size_t from = 0)
{
    for (size_t i = from; i < samples.size(); i++)
        if (samples[i] != 0.0f)
            return (long)i;
    return -1;
}

// Filled by position in the list at the end of the file, so the order of the fields matters.
struct Mode
{
    const char* name;
    int output;
    unsigned int runtimeFlags;
    unsigned int engineFlags;
    // Chooses how the test waits: for a callback from the update thread, or by calling update()
    // itself. It has to agree with `output` and `runtimeFlags`.
    bool realTime;
};

class PublicEndToEnd : public ::testing::TestWithParam<Mode>
{
};

TEST_P(PublicEndToEnd, AnEventOfALoadedBankPlaysItsWaveformAtTheMasterTrackGain)
{
    const Mode& mode = GetParam();
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), kFrames, &bank));
    const std::string mix = folder.file("mix.wav");
    // Taken before the system exists, so that the same count after its release means nothing of it
    // is left in the pool.
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();

    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->setOutput(mode.output), ZEVO_OK);
    ASSERT_EQ(engine->setDriver(kFloatDriver), ZEVO_OK);
    // Stereo is relied on when the mix is read back: the samples are split as pairs.
    ASSERT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    ASSERT_EQ(system->initialize(64, mode.runtimeFlags, mode.engineFlags, (void*)mix.c_str()), ZEVO_OK);

    Sarnel::Bank* loaded = nullptr;
    ASSERT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Sarnel::isValidHandle(loaded));
    Sarnel::EventDescription* byPath = nullptr;
    Sarnel::EventDescription* byId = nullptr;
    ASSERT_EQ(system->getEvent("EVENT:/test", &byPath), ZEVO_OK) << "letters compare without case";
    const ZEVO_GUID id = eventId();
    ASSERT_EQ(system->getEventByID(&id, &byId), ZEVO_OK);
    EXPECT_EQ(byPath, byId);
    Sarnel::EventDescription* none = nullptr;
    EXPECT_EQ(system->getEvent("event:/Missing", &none), ZEVO_ERR_OBJECT_NOTFOUND);
    EXPECT_EQ(none, nullptr);

    // Both captures begin after the lookup of the missing event, so that its intended error is not
    // among what they hold.
    ZevoTest::ErrorCapture errors;
    ZevoTest::LogCapture errorLines(ZEVO_DEBUG_ERROR);
    CallbackLog& log = CallbackLog::reset();
    Sarnel::EventInstance* instance = nullptr;
    ASSERT_EQ(byId->createInstance(&instance), ZEVO_OK);
    // CREATED is still expected first in the log, although the callback is set after
    // createInstance has returned: the runtime reports it later than that.
    ASSERT_EQ(instance->setCallback(&CallbackLog::callback), ZEVO_OK);
    Sarnel::EventDescription* described = nullptr;
    EXPECT_EQ(instance->getDescription(&described), ZEVO_OK);
    EXPECT_EQ(described, byId);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    EXPECT_TRUE(Sarnel::isValidHandle(instance)) << "a released instance lives until it has stopped";

    // The instance plays 0.1 s and is destroyed after it stops.
    if (mode.realTime) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        ASSERT_TRUE(log.waitFor(ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED, 10.0));
        ASSERT_EQ(system->flushCommands(), ZEVO_OK) << "the cycle that destroyed the instance has ended";
    } else {
        // Seven is the length of the list expected below, and the two change together. If
        // callbacks are missing after 200 updates the loop just ends, and the comparison shows
        // which ones came.
        for (int i = 0; i < 200 && log.types().size() < 7; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
    }
    const std::vector<uint32_t> expected = { ZEVO_SARNEL_EVENT_CALLBACK_CREATED, ZEVO_SARNEL_EVENT_CALLBACK_STARTING,
                                             ZEVO_SARNEL_EVENT_CALLBACK_STARTED, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED,
                                             ZEVO_SARNEL_EVENT_CALLBACK_SOUND_STOPPED,
                                             ZEVO_SARNEL_EVENT_CALLBACK_STOPPED, ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED };
    EXPECT_EQ(log.types(), expected);
    // Runtime objects report nothing (the engine's own channel calls may report a channel that has already
    // ended when the mixer runs ahead of the update thread).
    for (const ZevoTest::ErrorReport& report : errors.reports())
        if (report.objectType >= 11)
            ADD_FAILURE() << report.function << "(" << report.arguments << "): " << report.result;
    // Unlike the reports above, error lines are not filtered by object: a single one fails the
    // test.
    for (const ZevoTest::LogLine& line : errorLines.lines())
        ADD_FAILURE() << line.function << ": " << line.message;
    errors.clear();
    EXPECT_FALSE(Sarnel::isValidHandle(instance)) << "the destroyed instance's handle is stale";
    EXPECT_EQ(instance->start(), ZEVO_ERR_INVALID_HANDLE);

    // The same waveform played by the engine alone, after a pause.
    Sound* sound = nullptr;
    ASSERT_EQ(engine->createSound(bank.wavPath.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
    unsigned long long clock = 0;
    ASSERT_EQ(master->getDSPClock(&clock, nullptr), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(engine->playSound(sound, master, true, &channel), ZEVO_OK);
    // The channel was created paused so that the delay is in place before its first sample is
    // mixed. 4096 frames, about 85 ms, keep the reference apart from whatever was mixed before it.
    ASSERT_EQ(channel->setDelay(clock + 4096, 0, false), ZEVO_OK);
    ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
    bool playing = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (playing && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        // An error counts as the end, since the handle of a channel that has ended may no longer
        // be valid. A channel that never ends leaves `playing` true at the deadline and fails
        // below.
        if (channel->isPlaying(&playing) != ZEVO_OK)
            playing = false;
        if (mode.realTime)
            sched_yield();
    }
    EXPECT_FALSE(playing);
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_EQ(sound->release(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_FALSE(Sarnel::isValidHandle(loaded));
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart) << "everything the runtime made is freed";

    // Read only after the system's release, when the writer is done with the file.
    const std::vector<float> all = ZevoTest::readFloatData(mix);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < all.size(); i += 2)
        left.push_back(all[i]);
    // Both starts are found in the audio itself, so start latency does not matter. The ramp may
    // lower the event's first sample but not make it exactly zero, or the two would be compared a
    // frame apart.
    const long eventStart = firstSound(left);
    ASSERT_GE(eventStart, 0);
    // The search skips the event's whole length and one block more: for an event starting at frame
    // 1000 it begins at 5864, so the event's own tail is not taken for the reference.
    const long referenceStart = firstSound(left, (size_t)eventStart + kFrames + 64);
    ASSERT_GE(referenceStart, 0);
    // Keeps the comparison loop inside the samples read.
    ASSERT_LE(referenceStart + kFrames, (long)left.size());
    // About 0.501: a reference sample of 0.8 is wanted as 0.401.
    const double gain = pow(10.0, -6.0 / 20.0);
    // Counts every frame that is off after the first block, but only the first five are printed:
    // twenty bad frames give five messages and a count of 20.
    int mismatches = 0;
    double energy = 0.0, wanted = 0.0;
    for (long i = 0; i < kFrames; i++) {
        const double want = left[(size_t)(referenceStart + i)] * gain;
        const double got = left[(size_t)(eventStart + i)];
        energy += got * got;
        wanted += want * want;
        // The event's master track ramps its volume in over the first block of 64 frames.
        if (i >= 64 && fabs(got - want) > 1e-5 && mismatches++ < 5)
            ADD_FAILURE() << "frame " << i << ": " << got << " against " << want;
    }
    EXPECT_EQ(mismatches, 0);
    // Without this, a nearly silent mix could pass, as tiny samples all agree within 1e-5.
    EXPECT_GT(wanted, 0.05) << "the engine alone plays the waveform";
    // The energy includes the first block, which the frame comparison leaves out. In an evenly
    // loud waveform that block is 64 / 4800, about 1.3 %, so the ramp fits within the 2 % allowed.
    EXPECT_NEAR(energy, wanted, wanted * 0.02) << "the whole waveform is heard, at -6 dB";
    EXPECT_EQ(firstSound(std::vector<float>(left.begin() + eventStart + kFrames + 64, left.begin() + referenceStart)),
              -1)
        << "nothing plays between the two";
}

// Each mode's name becomes part of its test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Outputs, PublicEndToEnd,
                         // Faster than real time, sample data is read in the update rather than by loader threads.
                         ::testing::Values(Mode { "NonRealTimeSynchronous", ZEVO_OUTPUTTYPE_WAVWRITER_NRT,
                                                  ZEVO_SARNEL_INIT_NO_LOADER_THREADS, ZEVO_INIT_STREAM_FROM_UPDATE,
                                                  false },
                                           Mode { "RealTimeWithUpdateThread", ZEVO_OUTPUTTYPE_WAVWRITER, 0, 0, true }),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

} // namespace
