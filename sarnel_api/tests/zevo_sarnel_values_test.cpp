// Numbers through the public interface: every entry that takes one refuses NaN, the infinities and values
// outside its range at the call and keeps the value it had, or clamps where it says so; and what the mix
// hears of listener weights, volumes and listener masks: nothing above full scale, no instance silenced by
// another's values, no update failed by a mask that names no listener.
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_event.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

const float kNaN = NAN;
const float kInf = INFINITY;

struct Attempt
{
    float value;
    ZEVO_RESULT result;
    /// The value read back afterwards; NaN: the one set before the attempt.
    float kept;
};

struct NumberEntry
{
    const char* name;
    std::function<ZEVO_RESULT(float)> set;
    std::function<float()> get;
    /// A valid value set before each attempt.
    float before;
    std::vector<Attempt> attempts;
};

/// NaN and both infinities: refused with 29.
std::vector<Attempt> withBadFloats(std::vector<Attempt> attempts)
{
    for (float bad : { kNaN, kInf, -kInf })
        attempts.push_back(Attempt { bad, ZEVO_ERR_INVALID_FLOAT, kNaN });
    return attempts;
}

class PublicValues : public PublicEvent
{
protected:
    void SetUp() override
    {
        mMixer = true;
        start(0);
        ASSERT_EQ(mSystem->getBus("bus:/Group", &mBus), ZEVO_OK);
        ASSERT_EQ(mSystem->getVCA("vca:/Fader", &mVCA), ZEVO_OK);
        ASSERT_EQ(mInstance->getParameter("Speed", &mParameter), ZEVO_OK);
        ASSERT_EQ(mSystem->setNumListeners(2), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    float parameterValue()
    {
        float value = -100.0f;
        EXPECT_EQ(mParameter->getValue(&value), ZEVO_OK);
        return value;
    }
    template <typename T> float volumeOf(T* object)
    {
        float value = -100.0f;
        EXPECT_EQ(object->getVolume(&value), ZEVO_OK);
        return value;
    }

    Sarnel::Bus* mBus = nullptr;
    Sarnel::VCA* mVCA = nullptr;
    Sarnel::ParameterInstance* mParameter = nullptr;
};

TEST_F(PublicValues, EveryEntryThatTakesANumberRefusesWhatIsOutsideItsRangeAndKeepsTheOldValue)
{
    // Linear gains from 0 to 1e6 (+120 dB).
    const std::vector<Attempt> levels = withBadFloats({ { -1.0f, ZEVO_ERR_INVALID_PARAM, kNaN },
                                                        { -1e-6f, ZEVO_ERR_INVALID_PARAM, kNaN },
                                                        { 0.0f, ZEVO_OK, 0.0f },
                                                        { 2.0f, ZEVO_OK, 2.0f },
                                                        { 1e6f, ZEVO_OK, 1e6f },
                                                        { 1.5e6f, ZEVO_ERR_INVALID_PARAM, kNaN },
                                                        { 3.4e38f, ZEVO_ERR_INVALID_PARAM, kNaN } });
    // The parameter "Speed" has the range 0 to 10.
    const std::vector<Attempt> speed = withBadFloats(
        { { -5.0f, ZEVO_OK, 0.0f }, { 20.0f, ZEVO_OK, 10.0f }, { 3.0f, ZEVO_OK, 3.0f } });
    const std::vector<NumberEntry> entries = {
        { "System::setListenerWeight", [&](float v) { return mSystem->setListenerWeight(1, v); },
          [&] { return mManager->mListenerWeights[1]; }, 0.5f,
          withBadFloats({ { -1.0f, ZEVO_ERR_INVALID_PARAM, kNaN },
                          { 2.0f, ZEVO_ERR_INVALID_PARAM, kNaN },
                          { 1.0001f, ZEVO_ERR_INVALID_PARAM, kNaN },
                          { 0.0f, ZEVO_OK, 0.0f },
                          { 1.0f, ZEVO_OK, 1.0f } }) },
        { "EventInstance::setVolume", [&](float v) { return mInstance->setVolume(v); },
          [&] { return shadow()->mVolume; }, 0.5f, levels },
        { "EventInstance::setPitch", [&](float v) { return mInstance->setPitch(v); }, [&] { return shadow()->mPitch; },
          0.5f, withBadFloats({ { -0.5f, ZEVO_ERR_INVALID_PARAM, kNaN }, { 0.0f, ZEVO_OK, 0.0f } }) },
        { "EventInstance::setReverbLevel", [&](float v) { return mInstance->setReverbLevel(2, v); },
          [&] { return shadow()->mReverbLevels[2]; }, 0.5f, levels },
        { "EventInstance::setProperty", [&](float v) { return mInstance->setProperty(3, v); },
          [&] { return shadow()->mProperties[3]; }, 5.0f,
          withBadFloats({ { -2.0f, ZEVO_ERR_INVALID_PARAM, kNaN }, { -1.0f, ZEVO_OK, -1.0f } }) },
        { "EventInstance::setParameterValue", [&](float v) { return mInstance->setParameterValue("Speed", v); },
          [&] { return parameterValue(); }, 2.0f, speed },
        { "EventInstance::setParameterValueByIndex",
          [&](float v) { return mInstance->setParameterValueByIndex(0, v); }, [&] { return parameterValue(); }, 2.0f,
          speed },
        { "ParameterInstance::setValue", [&](float v) { return mParameter->setValue(v); },
          [&] { return parameterValue(); }, 2.0f, speed },
        { "Bus::setVolume", [&](float v) { return mBus->setVolume(v); }, [&] { return volumeOf(mBus); }, 0.5f,
          levels },
        { "Bus::setFaderLevel", [&](float v) { return mBus->setFaderLevel(v); }, [&] { return volumeOf(mBus); }, 0.5f,
          levels },
        { "VCA::setVolume", [&](float v) { return mVCA->setVolume(v); }, [&] { return volumeOf(mVCA); }, 0.5f,
          levels },
        { "VCA::setFaderLevel", [&](float v) { return mVCA->setFaderLevel(v); }, [&] { return volumeOf(mVCA); }, 0.5f,
          levels },
    };
    ZevoTest::ErrorCapture errors;
    ZevoTest::LogCapture assertions(ZEVO_DEBUG_ERROR);
    for (const NumberEntry& entry : entries) {
        for (const Attempt& attempt : entry.attempts) {
            SCOPED_TRACE(std::string(entry.name) + "(" + std::to_string(attempt.value) + ")");
            ASSERT_EQ(entry.set(entry.before), ZEVO_OK);
            EXPECT_EQ(entry.set(attempt.value), attempt.result);
            const float want = isnan(attempt.kept) ? entry.before : attempt.kept;
            EXPECT_EQ(entry.get(), want);
        }
    }
    // Whatever was accepted is carried out without a failure.
    errors.clear();
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    for (const ZevoTest::ErrorReport& report : errors.reports())
        ADD_FAILURE() << report.function << "(" << report.arguments << "): " << report.result;
}

/// The engine's 32-bit float WAV driver.
const int kFloatDriver = 4;

/// A non-real-time system writing its mix into a WAV file, with or without loader threads.
struct Render
{
    Render(const std::string& path, unsigned int runtimeFlags) : wav(path)
    {
        EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
        Zevo::System* engine = nullptr;
        EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        EXPECT_EQ(engine->setDriver(kFloatDriver), ZEVO_OK);
        EXPECT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        EXPECT_EQ(system->initialize(64, runtimeFlags, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)wav.c_str()), ZEVO_OK);
    }
    ~Render()
    {
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    /// Releases the system, which closes the file, and reads the mix back.
    std::vector<float> finish()
    {
        EXPECT_EQ(system->release(), ZEVO_OK);
        system = nullptr;
        return ZevoTest::readFloatData(wav);
    }
    Sarnel::EventInstance* instance(Sarnel::EventDescription* description)
    {
        Sarnel::EventInstance* made = nullptr;
        EXPECT_EQ(description->createInstance(&made), ZEVO_OK);
        if (made) {
            EXPECT_EQ(made->setCallback(&CallbackLog::callback), ZEVO_OK);
        }
        return made;
    }
    /// Updates until `count` instances have stopped since the log was reset; false when an update failed or
    /// they did not within the wall-time bound.
    bool untilStopped(CallbackLog& log, int count)
    {
        return PublicApiTest::updateUntil(system, [&] {
            const std::vector<uint32_t> types = log.types();
            return std::count(types.begin(), types.end(), ZEVO_SARNEL_EVENT_CALLBACK_STOPPED) >= count;
        });
    }

    std::string wav;
    Sarnel::System* system = nullptr;
};

double energyOf(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += (double)s * s;
    return sum;
}

/// The largest magnitude; a NaN counts as infinite.
float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, isnan(s) ? INFINITY : fabsf(s));
    return peak;
}

struct Threads
{
    const char* name;
    unsigned int flags;
};

const Threads kThreads[] = { { "NoLoaderThreads", ZEVO_SARNEL_INIT_NO_LOADER_THREADS }, { "LoaderThreads", 0 } };

class PublicValuesHeard : public ::testing::TestWithParam<Threads>
{
protected:
    void SetUp() override { ASSERT_TRUE(writeTestBank(mFolder.path(), 9600, &mBank, true, false, false, 0, true)); }
    /// One instance played alone with every value as authored, with `listeners` listeners (listener 1 at x =
    /// `aside`): the mix the others are measured against.
    void renderReference(int listeners, float aside)
    {
        Render render(mFolder.file("reference.wav"), GetParam().flags);
        Sarnel::EventDescription* description = load(render);
        ASSERT_EQ(render.system->setNumListeners(listeners), ZEVO_OK);
        if (listeners > 1) {
            ASSERT_EQ(render.system->setListenerAttributes(1, &placed(aside)), ZEVO_OK);
        }
        CallbackLog& log = CallbackLog::reset();
        Sarnel::EventInstance* instance = render.instance(description);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_TRUE(render.untilStopped(log, 1));
        const std::vector<float> mix = render.finish();
        mReference = energyOf(mix);
        mReferencePeak = peakOf(mix);
        ASSERT_GT(mReference, 0.1 * energyOf(mBank.samples)) << "the event is heard";
    }
    static const ZEVO_3D_ATTRIBUTES& placed(float x)
    {
        static ZEVO_3D_ATTRIBUTES attributes;
        attributes = ZEVO_3D_ATTRIBUTES {};
        attributes.position.x = x;
        attributes.forward.z = 1.0f;
        attributes.up.y = 1.0f;
        return attributes;
    }
    Sarnel::EventDescription* load(Render& render)
    {
        Sarnel::Bank* bank = nullptr;
        Sarnel::EventDescription* description = nullptr;
        EXPECT_EQ(render.system->loadBankFile(mBank.bankPath.c_str(), 0, &bank), ZEVO_OK);
        EXPECT_EQ(render.system->getEvent("event:/Test", &description), ZEVO_OK);
        return description;
    }

    ZevoTest::TempFolder mFolder;
    TestBank mBank;
    double mReference = 0.0;
    float mReferencePeak = 0.0f;
};

TEST_P(PublicValuesHeard, RefusedWeightsAndLevelsLeaveTheMixAsAuthored)
{
    ASSERT_NO_FATAL_FAILURE(renderReference(2, 5.0f));
    Render render(mFolder.file("mix.wav"), GetParam().flags);
    Sarnel::EventDescription* description = load(render);
    Sarnel::System* system = render.system;
    Sarnel::Bus* bus = nullptr;
    Sarnel::VCA* vca = nullptr;
    ASSERT_EQ(system->getBus("bus:/Group", &bus), ZEVO_OK);
    ASSERT_EQ(system->getVCA("vca:/Fader", &vca), ZEVO_OK);
    ASSERT_EQ(system->setNumListeners(2), ZEVO_OK);
    ASSERT_EQ(system->setListenerAttributes(1, &placed(5.0f)), ZEVO_OK);
    CallbackLog& log = CallbackLog::reset();
    Sarnel::EventInstance* first = render.instance(description);
    // Listener 1 is offered every bad weight and set back to 1; listener 0, nearest, is left with the last
    // one offered (NaN) where it was taken.
    const float bads[] = { kInf, -kInf, -1.0f, 2.0f, kNaN };
    for (int listener : { 1, 0 }) {
        for (float bad : bads) {
            SCOPED_TRACE(bad);
            EXPECT_NE(system->setListenerWeight(listener, bad), ZEVO_OK);
        }
        if (listener == 1) {
            ASSERT_EQ(system->setListenerWeight(1, 1.0f), ZEVO_OK);
        }
    }
    for (float bad : { kInf, -kInf, -1.0f, kNaN }) {
        SCOPED_TRACE(bad);
        EXPECT_NE(first->setVolume(bad), ZEVO_OK);
        EXPECT_NE(bus->setVolume(bad), ZEVO_OK);
        EXPECT_NE(vca->setVolume(bad), ZEVO_OK);
    }
    ASSERT_EQ(first->start(), ZEVO_OK);
    ASSERT_TRUE(render.untilStopped(log, 1));
    // Set back as authored: an instance started afterwards is heard the same.
    ASSERT_EQ(system->setListenerWeight(0, 1.0f), ZEVO_OK);
    ASSERT_EQ(system->setListenerWeight(1, 1.0f), ZEVO_OK);
    Sarnel::EventInstance* second = render.instance(description);
    ASSERT_EQ(second->start(), ZEVO_OK);
    ASSERT_TRUE(render.untilStopped(log, 2));
    const std::vector<float> mix = render.finish();
    EXPECT_LE(peakOf(mix), mReferencePeak * 1.01f) << "nothing louder than the event as authored";
    EXPECT_NEAR(energyOf(mix), 2.0 * mReference, 0.05 * mReference) << "both instances heard as authored";
}

/// An instance whose listener mask names no listener in use, set before it starts or while it plays.
struct Mask
{
    const char* name;
    int listeners;
    unsigned int mask;
    bool whilePlaying;
};

TEST_P(PublicValuesHeard, AMaskWithoutAListenerSilencesItsInstanceAndNoOther)
{
    const Mask masks[] = {
        { "zero", 1, 0u, false },
        { "zero while playing", 1, 0u, true },
        { "an absent listener", 1, 0x8u, false },
        { "an absent listener while playing", 2, 0x4u, true },
        { "zero of two listeners", 2, 0u, false },
    };
    for (const Mask& m : masks) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(renderReference(m.listeners, 5.0f));
        Render render(mFolder.file(std::string("mask ") + m.name + ".wav"), GetParam().flags);
        Sarnel::EventDescription* description = load(render);
        ASSERT_EQ(render.system->setNumListeners(m.listeners), ZEVO_OK);
        if (m.listeners > 1) {
            ASSERT_EQ(render.system->setListenerAttributes(1, &placed(5.0f)), ZEVO_OK);
        }
        CallbackLog& log = CallbackLog::reset();
        Sarnel::EventInstance* unheard = render.instance(description);
        Sarnel::EventInstance* heard = render.instance(description);
        if (!m.whilePlaying) {
            ASSERT_EQ(unheard->setListenerMask(m.mask), ZEVO_OK);
        }
        ASSERT_EQ(unheard->start(), ZEVO_OK);
        ASSERT_EQ(heard->start(), ZEVO_OK);
        if (m.whilePlaying) {
            ASSERT_TRUE(PublicApiTest::updateUntil(render.system, [&] {
                const std::vector<uint32_t> types = log.types();
                return std::count(types.begin(), types.end(), ZEVO_SARNEL_EVENT_CALLBACK_STARTED) >= 2;
            }));
            ASSERT_EQ(unheard->setListenerMask(m.mask), ZEVO_OK);
        }
        ASSERT_TRUE(render.untilStopped(log, 2)) << "every update succeeds and both instances end";
        // Heard again once its mask names a listener.
        ASSERT_EQ(unheard->setListenerMask(0xFFFFFFFFu), ZEVO_OK);
        ASSERT_EQ(unheard->start(), ZEVO_OK);
        ASSERT_TRUE(render.untilStopped(log, 3));
        const std::vector<float> mix = render.finish();
        const double energy = energyOf(mix);
        if (m.whilePlaying) {
            // The mask takes an update to arrive: the masked instance's start is heard with the other.
            EXPECT_LE(peakOf(mix), 1.0f);
            EXPECT_GT(energy, 1.95 * mReference);
            EXPECT_LT(energy, 2.6 * mReference) << "the masked instance falls silent";
        } else {
            EXPECT_LE(peakOf(mix), mReferencePeak * 1.01f);
            EXPECT_NEAR(energy, 2.0 * mReference, 0.05 * mReference)
                << "the other instance and the restart heard, the masked instance not";
        }
    }
}

// The largest level each entry takes, on the instance, its bus and the VCA at once, is loud but finite, and an
// instance started after the levels are set back is heard as authored; a larger one is refused.
TEST_P(PublicValuesHeard, TheLargestLevelsLeaveTheMixFiniteAndLaterInstancesAsAuthored)
{
    ASSERT_NO_FATAL_FAILURE(renderReference(1, 0.0f));
    Render render(mFolder.file("loud.wav"), GetParam().flags);
    Sarnel::EventDescription* description = load(render);
    Sarnel::Bus* bus = nullptr;
    Sarnel::VCA* vca = nullptr;
    ASSERT_EQ(render.system->getBus("bus:/Group", &bus), ZEVO_OK);
    ASSERT_EQ(render.system->getVCA("vca:/Fader", &vca), ZEVO_OK);
    CallbackLog& log = CallbackLog::reset();
    Sarnel::EventInstance* loud = render.instance(description);
    for (float level : { 1e7f, 1e30f, 3.4e38f }) {
        SCOPED_TRACE(level);
        EXPECT_EQ(loud->setVolume(level), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(loud->setReverbLevel(0, level), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(bus->setVolume(level), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(vca->setVolume(level), ZEVO_ERR_INVALID_PARAM);
    }
    ASSERT_EQ(loud->setVolume(1e6f), ZEVO_OK);
    ASSERT_EQ(loud->setReverbLevel(0, 1e6f), ZEVO_OK);
    ASSERT_EQ(bus->setVolume(1e6f), ZEVO_OK);
    ASSERT_EQ(vca->setVolume(1e6f), ZEVO_OK);
    ASSERT_EQ(loud->start(), ZEVO_OK);
    ASSERT_TRUE(render.untilStopped(log, 1));
    ASSERT_EQ(bus->setVolume(1.0f), ZEVO_OK);
    ASSERT_EQ(vca->setVolume(1.0f), ZEVO_OK);
    std::vector<float> mix;
    long loudFrames = 0;
    {
        unsigned long long clock = 0;
        Zevo::System* engine = nullptr;
        ASSERT_EQ(render.system->getLowLevelSystem(&engine), ZEVO_OK);
        Zevo::ChannelGroup* master = nullptr;
        ASSERT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
        // The later instance starts a second of the mix after the loud one has ended, so that the two parts of
        // the mix are told apart.
        unsigned long long ended = 0;
        ASSERT_EQ(master->getDSPClock(&ended, nullptr), ZEVO_OK);
        ASSERT_TRUE(PublicApiTest::updateUntil(render.system, [&] {
            EXPECT_EQ(master->getDSPClock(&clock, nullptr), ZEVO_OK);
            return clock > ended + 48000;
        }));
        loudFrames = (long)clock;
    }
    Sarnel::EventInstance* later = render.instance(description);
    ASSERT_EQ(later->start(), ZEVO_OK);
    ASSERT_TRUE(render.untilStopped(log, 2));
    mix = render.finish();
    ASSERT_GT((long)mix.size(), 2 * loudFrames);
    const std::vector<float> loudPart(mix.begin(), mix.begin() + 2 * loudFrames);
    const std::vector<float> laterPart(mix.begin() + 2 * loudFrames, mix.end());
    EXPECT_TRUE(std::isfinite(peakOf(loudPart))) << "loud, but every sample a number";
    EXPECT_GT(peakOf(loudPart), 1000.0f * mReferencePeak);
    EXPECT_NEAR(energyOf(laterPart), mReference, 0.05 * mReference) << "the later instance as authored";
}

// Timeline positions of every size: one not above 0 starts the event from its start, one past its end plays
// nothing of it and lets it end, and none fails an update.
TEST_P(PublicValuesHeard, TimelinePositionsNotAbove0StartAtTheStartAndPastTheEndPlayNothing)
{
    ASSERT_NO_FATAL_FAILURE(renderReference(1, 0.0f));
    struct Position
    {
        int milliseconds;
        /// Heard as a whole playing, or not at all.
        bool whole;
    };
    for (const Position& p : { Position { 0, true }, Position { -1, true }, Position { INT_MIN, true },
                               Position { 10000, false }, Position { INT_MAX, false } }) {
        SCOPED_TRACE(p.milliseconds);
        Render render(mFolder.file("position.wav"), GetParam().flags);
        Sarnel::EventDescription* description = load(render);
        CallbackLog& log = CallbackLog::reset();
        Sarnel::EventInstance* instance = render.instance(description);
        ASSERT_EQ(instance->setTimelinePosition(p.milliseconds), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_TRUE(render.untilStopped(log, 1)) << "every update succeeds and the event ends";
        const std::vector<float> mix = render.finish();
        if (p.whole) {
            EXPECT_NEAR(energyOf(mix), mReference, 0.02 * mReference);
        } else {
            EXPECT_EQ(peakOf(mix), 0.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, PublicValuesHeard, ::testing::ValuesIn(kThreads),
                         [](const ::testing::TestParamInfo<Threads>& info) { return std::string(info.param.name); });

/// Buses as deep as the parameter, under the master bus.
class PublicLevelChain : public ::testing::TestWithParam<int>
{
};

// Every level at the largest it takes, on the instance and on every bus from the deepest to the master, and the
// VCA: loud, but every sample a number, however deep the chain.
TEST_P(PublicLevelChain, EveryLevelAtItsLargestOnTheInstanceAndEveryBusLeavesTheMixFinite)
{
    const int depth = GetParam();
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 9600, &bank, true, false, false, 0, false, depth));
    Render render(folder.file("chain.wav"), ZEVO_SARNEL_INIT_NO_LOADER_THREADS);
    Sarnel::Bank* loaded = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(render.system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    ASSERT_EQ(render.system->getEvent("event:/Test", &description), ZEVO_OK);
    const float largest = 1e6f;
    // Every bus of the bank: the master bus and the chain of group buses.
    int count = 0;
    ASSERT_EQ(loaded->getBusCount(&count), ZEVO_OK);
    ASSERT_EQ(count, depth + 1);
    std::vector<Sarnel::Bus*> buses((size_t)count);
    ASSERT_EQ(loaded->getBusList(buses.data(), count, &count), ZEVO_OK);
    for (Sarnel::Bus* bus : buses)
        ASSERT_EQ(bus->setVolume(largest), ZEVO_OK);
    Sarnel::VCA* vca = nullptr;
    ASSERT_EQ(render.system->getVCA("vca:/Fader", &vca), ZEVO_OK);
    ASSERT_EQ(vca->setVolume(largest), ZEVO_OK);
    CallbackLog& log = CallbackLog::reset();
    Sarnel::EventInstance* loud = render.instance(description);
    ASSERT_EQ(loud->setVolume(largest), ZEVO_OK);
    ASSERT_EQ(loud->setReverbLevel(0, largest), ZEVO_OK);
    ZevoTest::ErrorCapture errors;
    ASSERT_EQ(loud->start(), ZEVO_OK);
    ASSERT_TRUE(render.untilStopped(log, 1)) << "every update succeeds and the instance ends";
    for (const ZevoTest::ErrorReport& report : errors.reports())
        ADD_FAILURE() << report.function << "(" << report.arguments << "): " << report.result;
    const std::vector<float> mix = render.finish();
    ASSERT_FALSE(mix.empty());
    const float peak = peakOf(mix);
    EXPECT_TRUE(std::isfinite(peak)) << "loud, but every sample a number";
    EXPECT_GT(peak, 1e6f) << "the levels are taken";
}

INSTANTIATE_TEST_SUITE_P(Depths, PublicLevelChain, ::testing::Values(1, 3, 9, 12),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Deep"; });

} // namespace
namespace {

// Plug-in registration: a description without a name is refused at the call; an unregister is carried out by the
// update, which reports a name that no plug-in has through the error callback; neither fails the update.
TEST_F(PublicValues, PluginEntriesRefuseANamelessDescriptionAndReportAnUnknownNameFromTheUpdate)
{
    Zevo::System* engine = nullptr;
    ASSERT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
    int before = 0;
    ASSERT_EQ(engine->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &before), ZEVO_OK);
    ZEVO_DSP_DESCRIPTION described;
    memset(&described, 0, sizeof(described));
    described.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    described.numinputbuffers = 1;
    described.numoutputbuffers = 1;
    {
        ZevoTest::LogCapture assertions(ZEVO_DEBUG_ERROR);
        ZEVO_DSP_DESCRIPTION zero;
        memset(&zero, 0, sizeof(zero));
        EXPECT_EQ(mSystem->registerPlugin(&zero), ZEVO_ERR_INVALID_PARAM) << "all zero";
        EXPECT_EQ(mSystem->registerPlugin(&described), ZEVO_ERR_INVALID_PARAM) << "callbacks but no name";
    }
    ZevoTest::ErrorCapture errors;
    struct Unregister
    {
        const char* name;
        ZEVO_RESULT reported;
    };
    strcpy(described.name, "Values Test Plug-in");
    ASSERT_EQ(mSystem->registerPlugin(&described), ZEVO_OK);
    for (const Unregister& u : { Unregister { "Never Registered", ZEVO_ERR_PLUGIN_UNAVAILABLE },
                                 Unregister { "Values Test Plug-in", ZEVO_OK },
                                 Unregister { "Values Test Plug-in", ZEVO_ERR_PLUGIN_UNAVAILABLE } }) {
        SCOPED_TRACE(u.name);
        errors.clear();
        EXPECT_EQ(mSystem->unregisterPlugin(u.name), ZEVO_OK) << "carried out by the update";
        ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
        const std::vector<ZevoTest::ErrorReport> reports = errors.reports();
        if (u.reported == ZEVO_OK) {
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].function, "System::unregisterPlugin");
            EXPECT_EQ(reports[0].arguments, u.name);
            EXPECT_EQ(reports[0].result, u.reported);
        }
    }
    int after = 0;
    ASSERT_EQ(engine->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &after), ZEVO_OK);
    EXPECT_EQ(after, before) << "nothing nameless was registered, the named one is gone again";
}

} // namespace

namespace {

// A replay's seek time: NaN and the infinities are refused with 29; times before the start and past the end are
// taken (the first frame, the end).
TEST(PublicReplayValues, SeekToTimeRefusesNaNAndTheInfinities)
{
    ZevoTest::TempFolder folder;
    const std::string path = folder.file("capture.txt");
    {
        std::ofstream out(path);
        out << "Playback::frame, 0\nPlayback::version, 2, 67846\nPlayback::frame, 4800\nPlayback::frame, 9600\n"
               "Playback::frame, 9600\n";
    }
    Sarnel::System* system = startSystem(false);
    Sarnel::CommandReplay* replay = nullptr;
    ASSERT_EQ(system->loadCommandReplay(path.c_str(), ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT, &replay), ZEVO_OK);
    struct Seek
    {
        float seconds;
        ZEVO_RESULT result;
    };
    for (const Seek& seek : { Seek { kNaN, ZEVO_ERR_INVALID_FLOAT }, Seek { kInf, ZEVO_ERR_INVALID_FLOAT },
                              Seek { -kInf, ZEVO_ERR_INVALID_FLOAT }, Seek { -1.0f, ZEVO_OK }, Seek { 0.2f, ZEVO_OK },
                              Seek { 100.0f, ZEVO_OK } }) {
        SCOPED_TRACE(seek.seconds);
        EXPECT_EQ(replay->seekToTime(seek.seconds), seek.result);
    }
    ASSERT_EQ(replay->start(), ZEVO_OK);
    ASSERT_TRUE(PublicApiTest::updateUntil(system, [&] {
        bool playing = true;
        EXPECT_EQ(replay->isPlaying(&playing), ZEVO_OK);
        return !playing;
    })) << "the replay plays to its end from where the last seek put it";
    ASSERT_EQ(replay->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

} // namespace
