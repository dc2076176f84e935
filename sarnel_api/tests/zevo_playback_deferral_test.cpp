// Deferred instances: a virtual instance whose parameter sheet only automates its sound's volume and pitch
// stores the values the game sets and works out their automation only when it updates again. Each case plays
// the same script twice, with deferral and without (parking on in both), while the game sweeps every
// instance's parameter in every update, and compares everything the game can see: each callback with the
// update it came in and its instance's clock, the states, which instance is virtual, the timeline positions
// and the rendered mix. A pitch the automation sets waits too, so there the sound's place may move on at its
// last pitch: how far is bounded, and it does not jump when the instance becomes audible.
#include "playback_test_support.h"
#include "runtime_test_support.h"
#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;
using RuntimeTest::guid;

namespace {

const int kInstances = 3;
const int kUpdates = 160;

/// Writes every callback as text with the update it came in and the instance's clock then.
struct Journal : EventInstance::CallbackInterface
{
    ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void*) override
    {
        if (type == EventCallback_SoundStopped && *stopped < 0)
            *stopped = *update;
        std::ostringstream line;
        line << "update " << *update << " instance " << index << " type " << type;
        // Once the runtime is released the clocks are no longer read: what the game hears of the end of the
        // instances still playing is the callback alone.
        if (*update < kUpdates)
            line << " clock " << instance->clock();
        lines->push_back(line.str());
        return ZEVO_OK;
    }
    int index = 0;
    const int* update = nullptr;
    std::vector<std::string>* lines = nullptr;
    int* stopped = nullptr;
};

/// What a script does at one update to instance `target` (0 loudest); a command wakes every parked and
/// deferred instance first, as the command queue does.
struct Touch
{
    int update;
    int target;
    std::function<void(PlaybackRuntime&, EventInstance*)> act;
    /// A command that only stores something on its instance: it wakes the parked instances, not the deferred.
    bool leavesDeferred = false;
};

struct Script
{
    const char* name;
    std::vector<Touch> touches;
    /// Seconds of the sound (and of its place on the timeline).
    float seconds = 10.0f;
    /// The update at which instances 1 and 2 start (instance 0 starts first).
    int lateStart = 0;
    /// The listener circles the origin, moving in every update.
    bool listenerCircles = false;
    /// The sheet automates the pitch too: 0 to 12 semitones over the parameter's range.
    bool pitch = false;
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

/// The value the game sets on instance `i` at update `u`: a sawtooth over the parameter's range 0 to 10.
float sweptValue(int i, int u) { return fmodf((float)u * 0.07f + (float)i * 3.1f, 10.0f); }

/// The pitch ratio the script's curve gives a value.
float pitchRatio(float value) { return powf(2.0f, value * 1.2f / 12.0f); }

struct Outcome
{
    std::vector<std::string> lines;
    std::vector<float> mix;
    int mostDeferred = 0;
    /// The placed sound's position (frames) of each instance after each update (-1: no channel).
    std::vector<std::vector<long>> positions;
    /// Whether each instance's placed sound still plays after each update.
    std::vector<std::vector<bool>> playing;
    /// The update in which each instance heard its sound stop (-1: never).
    std::vector<int> soundStopped = std::vector<int>(kInstances, -1);
};

bool soundPlays(EventInstance* instance)
{
    if (instance->timelocked().count() == 0 || !instance->timelocked().at(0)->channel())
        return false;
    bool playing = false;
    return instance->timelocked().at(0)->channel()->isPlaying(&playing) == ZEVO_OK && playing;
}

long soundPosition(EventInstance* instance)
{
    if (instance->timelocked().count() == 0 || !instance->timelocked().at(0)->channel())
        return -1;
    unsigned int position = 0;
    if (instance->timelocked().at(0)->channel()->getPosition(&position, ZEVO_TIMEUNIT_PCM) != ZEVO_OK)
        return -1;
    return (long)position;
}

/// Plays `kInstances` instances of the sample bank's event, one voice audible (the others virtual), through
/// `kUpdates` blocks, sweeping each instance's parameter in every update and applying the script's touches.
Outcome play(const Script& script, bool deferral)
{
    Outcome out;
    struct Switch
    {
        explicit Switch(bool on) { PlaybackSystem::setDeferralEnabled(on); }
        ~Switch() { PlaybackSystem::setDeferralEnabled(true); }
    } deferralSwitch(deferral);
    PlaybackRuntime runtime(48000, true);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, true);
    spec.frames = (uint32_t)(48000.0f * script.seconds);
    EXPECT_TRUE(runtime.loadBank(spec));
    Manager* manager = runtime.manager();
    ObjectLookup* lookup = manager->models().lookup();
    EventModel* event = lookup->get<EventModel>(eventId(0));
    ParameterLayoutModel* sheet = lookup->get<ParameterLayoutModel>(SampleBankTest::sheetLayoutId(0));
    EXPECT_NE(event, nullptr);
    EXPECT_NE(sheet, nullptr);
    if (!event || !sheet)
        return out;
    event->mMaximumPolyphony = 1;
    event->mPolyphonyLimitBehavior = PolyphonyLimitBehavior::Virtualize;
    // The sheet only automates: it starts no instrument of its own.
    sheet->mInstruments.clear();
    // The event's placed sound.
    WaveformInstrumentHandle sound(guid(2002), lookup);
    EXPECT_TRUE(
        SampleBankTest::automateFromSheet(manager, 800, sound.volume(), { { 0.0f, -20.0f }, { 10.0f, 0.0f } }));
    if (script.pitch) {
        EXPECT_TRUE(
            SampleBankTest::automateFromSheet(manager, 801, sound.pitch(), { { 0.0f, 0.0f }, { 10.0f, 12.0f } }));
    }
    int update = 0;
    EventInstance* instances[kInstances] = {};
    Journal journals[kInstances];
    for (int i = 0; i < kInstances; i++) {
        journals[i].index = i;
        journals[i].update = &update;
        journals[i].lines = &out.lines;
        journals[i].stopped = &out.soundStopped[i];
        EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instances[i]), ZEVO_OK);
        if (!instances[i])
            return out;
        EXPECT_EQ(instances[i]->setCallbackInterface(&journals[i]), ZEVO_OK);
        EXPECT_EQ(instances[i]->loadSoundData(), ZEVO_OK);
        EXPECT_EQ(instances[i]->setVolume(1.0f / (float)(1 << i)), ZEVO_OK);
    }
    runtime.update(2);
    out.positions.resize(kInstances);
    out.playing.resize(kInstances);
    bool started[kInstances] = {};
    for (update = 0; update < kUpdates; update++) {
        for (int i = 0; i < kInstances; i++)
            if (!started[i] && update >= (i == 0 ? 0 : script.lateStart)) {
                EXPECT_EQ(runtime.playback()->wakeParked(), ZEVO_OK);
                EXPECT_EQ(instances[i]->start(), ZEVO_OK);
                started[i] = true;
            }
        // The game's frame: every instance's parameter moves (the command wakes no deferred instance).
        for (int i = 0; i < kInstances; i++) {
            ParameterInstance* parameter = instances[i]->findParameterInstance(SampleBankTest::sheetParameterId(0));
            EXPECT_NE(parameter, nullptr);
            if (!parameter)
                return out;
            EXPECT_EQ(runtime.playback()->wakeParkedOnly(), ZEVO_OK);
            EXPECT_EQ(parameter->setUserValue(sweptValue(i, update)), ZEVO_OK);
        }
        if (script.listenerCircles) {
            const float angle = (float)update * 0.05f;
            const ZEVO_3D_ATTRIBUTES at = {
                { sinf(angle) * 10.0f, 0.0f, cosf(angle) * 10.0f }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 }
            };
            EXPECT_EQ(runtime.playback()->setListenerAttributes(0, at), ZEVO_OK);
        }
        for (const Touch& touch : script.touches) {
            if (touch.update != update)
                continue;
            if (touch.leavesDeferred) {
                EXPECT_EQ(runtime.playback()->wakeParkedOnly(), ZEVO_OK);
            } else {
                EXPECT_EQ(runtime.playback()->wakeParked(), ZEVO_OK);
            }
            touch.act(runtime, instances[touch.target]);
        }
        runtime.update();
        const int deferred = runtime.playback()->deferredInstanceCount();
        if (deferred > out.mostDeferred)
            out.mostDeferred = deferred;
        std::ostringstream line;
        line << "after update " << update << ":";
        for (int i = 0; i < kInstances; i++) {
            line << " [" << instances[i]->playbackState() << " " << instances[i]->publicState() << " "
                 << instances[i]->isVirtual() << " " << instances[i]->timelinePosition() << "]";
            out.positions[i].push_back(soundPosition(instances[i]));
            out.playing[i].push_back(soundPlays(instances[i]));
        }
        out.lines.push_back(line.str());
    }
    out.mix = runtime.finish();
    return out;
}

void expectSameLines(const Outcome& a, const Outcome& b)
{
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (size_t i = 0; i < a.lines.size(); i++)
        ASSERT_EQ(a.lines[i], b.lines[i]) << "line " << i << " of " << a.lines.size();
}

class DeferredInstances : public ::testing::TestWithParam<Script>
{
};

TEST_P(DeferredInstances, DoWhatTheyWouldHaveDoneUpdatingEveryBlock)
{
    const Script& script = GetParam();
    const Outcome deferred = play(script, true);
    const Outcome updated = play(script, false);
    EXPECT_GT(deferred.mostDeferred, 0) << "the virtual instances defer their automation";
    EXPECT_EQ(updated.mostDeferred, 0);
    expectSameLines(deferred, updated);
    ASSERT_EQ(deferred.mix.size(), updated.mix.size());
    ASSERT_FALSE(deferred.mix.empty());
    float loudest = 0.0f;
    for (size_t i = 0; i < deferred.mix.size(); i++) {
        ASSERT_EQ(deferred.mix[i], updated.mix[i]) << "sample " << i;
        loudest = fmaxf(loudest, fabsf(deferred.mix[i]));
    }
    EXPECT_GT(loudest, 0.0f);
}

void stopNow(PlaybackRuntime&, EventInstance* i) { EXPECT_EQ(i->stop(StopMode_Immediate, false), ZEVO_OK); }

void moveAway(PlaybackRuntime&, EventInstance* i)
{
    const ZEVO_3D_ATTRIBUTES at = { { 3, 0, 4 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };
    EXPECT_EQ(i->set3DAttributes(at), ZEVO_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeferredInstances,
    ::testing::Values(
        Script { "SweptWhileVirtual", {} },
        // The first instance ends by itself; a deferred one is made audible by the voice limit alone, at each
        // place in the round robin that brings the deferred ones back.
        Script { "AudibleOneEndsAndADeferredOneTakesOver", {}, 2.0f, 30 },
        Script { "AudibleOneEndsAndADeferredOneTakesOverLater", {}, 2.0f, 32 },
        Script { "AudibleOneEndsAndADeferredOneTakesOverLatest", {}, 2.0f, 35 },
        Script { "ListenerCircles", {}, 10.0f, 0, true },
        Script { "AudibleOneStopped", { { 40, 0, stopNow } } },
        Script { "DeferredOneMadeLouder",
                 { { 42, 2, [](PlaybackRuntime&, EventInstance* i) { EXPECT_EQ(i->setVolume(4.0f), ZEVO_OK); } } } },
        Script { "DeferredOneStoppedWithItsFade",
                 { { 41, 1, [](PlaybackRuntime&, EventInstance* i) {
                        EXPECT_EQ(i->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
                    } } } },
        // Moved while deferred, then made audible by the voice limit (the first instance stops by itself).
        Script { "DeferredOneMovedIn3DThenTakesOver",
                 { { 40, 1, moveAway, true }, { 47, 1, moveAway, true }, { 52, 2, moveAway, true } },
                 2.0f,
                 33 },
        Script { "DeferredOneMovedOnItsTimeline",
                 { { 40, 2, [](PlaybackRuntime&, EventInstance* i) {
                        EXPECT_EQ(i->setTimelinePosition(80000), ZEVO_OK);
                    } } } }),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

/// Frames by which a sound whose pitch follows `sweptValue` through the script's curve can drift in `updates`
/// updates of `block` frames when its pitch is worked out again only every `period` updates: in each update
/// the largest gap between the pitch then and one up to `period` updates before.
double driftBound(int instance, int from, int updates, int period, int block)
{
    double bound = 0.0;
    for (int u = from; u < from + updates; u++) {
        float gap = 0.0f;
        for (int k = 0; k <= period && u - k >= 0; k++)
            gap = fmaxf(gap, fabsf(pitchRatio(sweptValue(instance, u)) - pitchRatio(sweptValue(instance, u - k))));
        bound += (double)gap * block;
    }
    return bound;
}

TEST(DeferredPitch, ASoundDriftsBoundedlyAndDoesNotJumpWhenMadeAudible)
{
    // The audible instance stops at update 100: instance 1 is made audible.
    const int promoted = 100;
    Script script { "Pitch", { { promoted, 0, stopNow } } };
    script.pitch = true;
    const Outcome deferred = play(script, true);
    const Outcome updated = play(script, false);
    EXPECT_GT(deferred.mostDeferred, 0);
    expectSameLines(deferred, updated);
    // Up to the promotion only the first instance is heard, and it updates in every block.
    const size_t heardAlone = (size_t)promoted * 1024;
    ASSERT_GE(deferred.mix.size(), heardAlone);
    ASSERT_EQ(deferred.mix.size(), updated.mix.size());
    for (size_t i = 0; i < heardAlone; i++)
        ASSERT_EQ(deferred.mix[i], updated.mix[i]) << "sample " << i;
    // Where instance 1's sound is when it is made audible: off by no more than its stale pitches allow (its
    // automation is worked out again at least every 9 updates here, with one update's leeway).
    const long a = deferred.positions[1][promoted], b = updated.positions[1][promoted];
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const double bound = driftBound(1, 0, promoted + 1, 10, 1024);
    EXPECT_LE((double)labs(a - b), bound);
    ::testing::Test::RecordProperty("drift_frames", (int)labs(a - b));
    ::testing::Test::RecordProperty("drift_bound_frames", (int)bound);
    // From then on it plays on from where it was, each block moving it by its pitch at that block.
    for (int u = promoted + 1; u < promoted + 20; u++) {
        const long step = deferred.positions[1][u] - deferred.positions[1][u - 1];
        const long exactStep = updated.positions[1][u] - updated.positions[1][u - 1];
        EXPECT_GT(step, 1000) << "update " << u;
        EXPECT_NEAR((float)step, (float)exactStep, 2.0f) << "update " << u;
    }
}

TEST(DeferredPitch, ARaisedPitchBringsTheEndOfADeferredSoundForward)
{
    // Short sounds whose pitch the sweep raises while they are deferred: each is heard to stop in the update
    // in which it stops playing (or the next), not when its last pitch would have ended it.
    Script script { "ShortPitched", {}, 1.5f };
    script.pitch = true;
    const Outcome deferred = play(script, true);
    EXPECT_GT(deferred.mostDeferred, 0);
    for (int i = 1; i < kInstances; i++) {
        int stoppedPlaying = -1;
        for (int u = 0; u < kUpdates && stoppedPlaying < 0; u++)
            if (u > 0 && deferred.playing[i][u - 1] && !deferred.playing[i][u])
                stoppedPlaying = u;
        ASSERT_GE(stoppedPlaying, 0) << "instance " << i;
        ASSERT_GE(deferred.soundStopped[i], 0) << "instance " << i;
        EXPECT_LE(std::abs(deferred.soundStopped[i] - stoppedPlaying), 1)
            << "instance " << i << " stopped playing after update " << stoppedPlaying;
    }
}

} // namespace
