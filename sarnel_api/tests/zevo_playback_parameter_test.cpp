// Parameter instances: clamping, seeking at the model's speeds, velocity and the fixed flag; and parameter
// sheets heard through the WAV writer: the instrument whose range the value enters sounds from the scheduled
// clock (on the next bar when it is quantised), and a cut-off instrument whose range the value leaves stops
// 64 ticks after the change.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// Records every value a parameter instance applies.
struct ValueRecorder : ParameterInstanceObserver
{
    ZEVO_RESULT valueChanged(ParameterInstance*, float, float newValue) override
    {
        values.push_back(newValue);
        return ZEVO_OK;
    }
    ZEVO_RESULT fixedChanged(bool, bool isFixed) override
    {
        fixed.push_back(isFixed);
        return ZEVO_OK;
    }
    std::vector<float> values;
    std::vector<bool> fixed;
};

struct SeekCase
{
    const char* name;
    // Units per second. The second speed applies to downward moves only with `asymmetric` set: 4.0
    // over 0.25 s takes 3.0 down to 2.0, but without the flag the first speed of 1.0 takes it to
    // 2.75. A speed of 0 sets no limit, and the value arrives in one update.
    float seekSpeed, seekSpeedDown;
    bool asymmetric;
    float velocity;
    float start;
    /// Set before the steps (NaN: none).
    float user;
    /// Elapsed seconds of each update and the current value expected after it.
    std::vector<std::pair<float, float>> steps;
};

class ParameterSeek : public ::testing::TestWithParam<SeekCase>
{
};

TEST_P(ParameterSeek, CurrentValueFollowsTheModelSpeeds)
{
    const SeekCase& c = GetParam();
    ParameterModel model(RuntimeTest::guid(1), false, 0);
    model.mMinimum = 0.0f;
    model.mMaximum = 5.0f;
    model.mDefaultValue = c.start;
    model.mSeekSpeed = c.seekSpeed;
    model.mSeekSpeedDown = c.seekSpeedDown;
    model.mSeekSpeedAsymmetric = c.asymmetric ? 1 : 0;
    model.mVelocity = c.velocity;
    ParameterInstance instance(&model, 1, nullptr, nullptr);
    ValueRecorder recorder;
    ASSERT_EQ(instance.addObserver(&recorder), ZEVO_OK);
    // Activity matters here: an active instance keeps a user value until its next update and seeks
    // towards it, while an inactive one applies it at once and would leave the steps nothing to
    // measure.
    ASSERT_EQ(instance.setActive(true), ZEVO_OK);
    if (!isnan(c.user)) {
        ASSERT_EQ(instance.setUserValue(c.user), ZEVO_OK);
    }
    // Steps build on one another. At 2 units per second towards 1.0, 0.25 s gives 0.5; a further
    // 0.75 s would cover 1.5 units, but the value stops at the target, 1.0.
    for (const auto& step : c.steps) {
        ASSERT_EQ(instance.update(step.first), ZEVO_OK);
        EXPECT_FLOAT_EQ(instance.currentValue(), step.second);
        EXPECT_FLOAT_EQ(instance.value(), step.second) << "no modulation: the value is the current value";
    }
    // Reading back() of an empty vector is undefined, hence the fatal check before the last
    // recorded value is compared.
    ASSERT_FALSE(recorder.values.empty());
    EXPECT_FLOAT_EQ(recorder.values.back(), c.steps.back().second);
}

const float kNone = NAN;

// In the velocity case 10 units per second reach 2.5 after 0.25 s, then 5.0, and a third update
// stays there because the maximum is 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterSeek,
    ::testing::Values(
        SeekCase { "SeeksTwoPerSecond", 2.0f, 0.0f, false, 0.0f, 0.0f, 1.0f, { { 0.25f, 0.5f }, { 0.25f, 1.0f } } },
        SeekCase { "ReachesTheTargetExactly", 2.0f, 0.0f, false, 0.0f, 0.0f, 1.0f, { { 0.25f, 0.5f }, { 0.75f, 1.0f } } },
        SeekCase { "UpUsesTheSeekSpeed", 1.0f, 4.0f, true, 0.0f, 1.0f, 3.0f, { { 0.5f, 1.5f } } },
        SeekCase { "DownUsesTheSeekSpeedDown", 1.0f, 4.0f, true, 0.0f, 3.0f, 1.0f, { { 0.25f, 2.0f } } },
        SeekCase { "SymmetricDownUsesTheSeekSpeed", 1.0f, 4.0f, false, 0.0f, 3.0f, 1.0f, { { 0.25f, 2.75f } } },
        SeekCase { "NoSpeedMovesAtOnce", 0.0f, 0.0f, false, 0.0f, 0.0f, 4.0f, { { 0.01f, 4.0f } } },
        SeekCase { "AboveTheMaximumClamps", 0.0f, 0.0f, false, 0.0f, 0.0f, 9.0f, { { 0.01f, 5.0f } } },
        SeekCase { "NotANumberIsTheMinimum", 0.0f, 0.0f, false, 0.0f, 3.0f, NAN, { { 0.01f, 3.0f } } },
        SeekCase { "VelocityStopsAtTheMaximum", 0.0f, 0.0f, false, 10.0f, 0.0f, kNone,
                   { { 0.25f, 2.5f }, { 0.25f, 5.0f }, { 0.25f, 5.0f } } }),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

TEST(ParameterInstanceRules, UserValuesClampAndFixedActiveInstancesIgnoreThem)
{
    ParameterModel model(RuntimeTest::guid(2), false, 0);
    model.mMinimum = -1.0f;
    model.mMaximum = 1.0f;
    ParameterInstance instance(&model, 1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(instance.value(), -1.0f) << "without a default the minimum";
    // Inactive: applied at once.
    ASSERT_EQ(instance.setUserValue(-7.0f), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.value(), -1.0f);
    ASSERT_EQ(instance.setUserValue(nanf("")), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.value(), -1.0f);
    ASSERT_EQ(instance.setUserValue(0.5f), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.value(), 0.5f);
    // Active: waits for the update.
    ASSERT_EQ(instance.setActive(true), ZEVO_OK);
    ASSERT_EQ(instance.setUserValue(0.75f), ZEVO_OK);
    // The old value stands until the update. The following 0.02 s update then covers the whole
    // 0.25 at once, as the test gave the model no seek speed.
    EXPECT_FLOAT_EQ(instance.value(), 0.5f);
    ASSERT_EQ(instance.update(0.02f), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.value(), 0.75f);
    // Fixed while active: ignored; once inactive again, accepted.
    ValueRecorder recorder;
    ASSERT_EQ(instance.addObserver(&recorder), ZEVO_OK);
    // The refused second call must leave the list unchanged too: the single entry found in `fixed`
    // below shows that the recorder was told once.
    ASSERT_EQ(instance.addObserver(&recorder), ZEVO_ERR_INTERNAL) << "an observer joins once";
    ASSERT_EQ(instance.onSetFixed(&model, true), ZEVO_OK);
    EXPECT_EQ(recorder.fixed, std::vector<bool>({ true }));
    ASSERT_EQ(instance.setUserValue(0.0f), ZEVO_OK);
    ASSERT_EQ(instance.update(0.02f), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.value(), 0.75f);
    // The fixed flag is not cleared here. Deactivating is enough for the next user value to be
    // taken, which shows that the flag binds only while the instance is active.
    ASSERT_EQ(instance.setActive(false), ZEVO_OK);
    ASSERT_EQ(instance.setUserValue(0.0f), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.value(), 0.0f);
    EXPECT_EQ(instance.update(0.02f), ZEVO_ERR_INTERNAL) << "an inactive instance is not updated";
    // A range change pulls the current value in.
    ASSERT_EQ(instance.onSetRange(&model, 0.25f, 1.0f), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.currentValue(), 0.25f);
}

TEST(ParameterInstanceRules, BuiltInParameterTypesIgnoreUserValues)
{
    ParameterModel model(RuntimeTest::guid(3), false, 1);
    // 50 lies below the maximum of 100, so it is the type and not a clamp that keeps the value at
    // 0. The setter still returns ZEVO_OK: a user value that is ignored is no error.
    model.mMaximum = 100.0f;
    ParameterInstance instance(&model, 1, nullptr, nullptr);
    ASSERT_EQ(instance.setUserValue(50.0f), ZEVO_OK);
    EXPECT_FLOAT_EQ(instance.value(), 0.0f);
}

/// The playing event of a sheet test: instrument 0 sounds at position 0 and instrument 2 at `lastAt`, which
/// keeps the event playing; instrument 1 sits on the sheet over [2, 4] and cuts off.
struct SheetRun
{
    std::vector<float> left;
    unsigned long long origin = 0;
    std::vector<unsigned long long> changeClocks;
    unsigned long long delay = 0;
};

// Edits the loaded models, starts and releases the event, then counts updates and applies each
// change just before the update it names. `lastAt` is in timeline samples at 48,000 a second
// whatever `rate` is; the clocks in the result are in ticks of `rate`.
SheetRun runSheet(int rate, uint32_t lastAt, const std::vector<std::pair<int, float>>& changes, bool quantise)
{
    SheetRun run;
    PlaybackRuntime runtime(rate);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(3, true);
    EXPECT_TRUE(runtime.loadBank(spec));
    ObjectLookup* lookup = runtime.manager()->models().lookup();
    EventModel* event = lookup->get<EventModel>(eventId(0));
    // In this mode instruments are planned a scheduling delay ahead of the clock, which is the
    // `delay` the tests add to the clock of a change.
    event->mSchedulingMode = 1;
    TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
    EXPECT_EQ(timeline->mTimeLockedInstruments.add(TimelineEntry { SampleBankTest::extraInstrumentId(0, 2), lastAt, 4800 }),
              ZEVO_OK);
    InstrumentModel* sheet = lookup->get<InstrumentModel>(SampleBankTest::extraInstrumentId(0, 1));
    sheet->mCutoff = 1;
    if (quantise) {
        TempoMarker marker;
        marker.mTempo = 120.0f;
        EXPECT_EQ(timeline->mTempoMarkers.add(marker), ZEVO_OK);
        sheet->mQuantization = Quantization { 1, 1 };
    }
    EXPECT_NE(runtime.holdWaveform(0), nullptr);
    EventInstance* instance = nullptr;
    EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    // Fatal gtest assertions need a function returning void, so this one reports with EXPECT and
    // leaves by hand before the null pointer is used.
    if (!instance)
        return run;
    EXPECT_EQ(instance->parameterLayoutCount(), 1);
    ParameterInstance* parameter = instance->findParameterInstance(SampleBankTest::sheetParameterId(0));
    EXPECT_NE(parameter, nullptr);
    EXPECT_EQ(instance->start(), ZEVO_OK);
    run.origin = instance->timeline().originClock();
    run.delay = instance->timeline().scheduleDelayTicks();
    // Released before the first change, so the event goes away without further calls. `instance`
    // and `parameter` stay usable just as long as it plays, so the changes have to come well
    // before `lastAt` is reached.
    EXPECT_EQ(instance->release(), ZEVO_OK);
    size_t next = 0;
    // The cap of 400 updates turns an event that does not end into a failed check below instead of
    // an endless loop.
    for (int i = 0; i < 400 && runtime.playback()->eventInstanceCount() > 0; i++) {
        // `next` moves on only when its update number comes up. The changes must therefore be in
        // ascending order with distinct numbers: with two at update 5, the second would never
        // match and would also block those after it.
        if (next < changes.size() && changes[next].first == i) {
            EXPECT_EQ(parameter->setUserValue(changes[next].second), ZEVO_OK);
            runtime.update();
            // The value applied in that update, at the clock it sampled.
            EXPECT_FLOAT_EQ(parameter->value(), changes[next].second);
            run.changeClocks.push_back(instance->clock());
            next++;
            // The update of this pass has already run; falling through would run a second one and
            // put `i` out of step with the blocks played.
            continue;
        }
        runtime.update();
    }
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0) << "the event ends by itself";
    run.left = runtime.finish();
    return run;
}

class SheetPlayback : public ::testing::TestWithParam<int>
{
};

TEST_P(SheetPlayback, EnteringTheRangeStartsTheInstrumentAndLeavingItCutsIt)
{
    const int rate = GetParam();
    const uint32_t lastAt = 96000;
    // 1 is outside [2, 4]; 3 enters it; 4 stays in it (bounds count); 4.5 leaves it.
    SheetRun run = runSheet(rate, lastAt, { { 5, 1.0f }, { 20, 3.0f }, { 21, 4.0f }, { 22, 4.5f } }, false);
    ASSERT_EQ(run.changeClocks.size(), 4u);
    std::vector<long> found = onsets(run.left, 200);
    ASSERT_EQ(found.size(), 3u);
    // Instrument 0 starts at the origin clock, so its onset gives the constant offset between
    // frames of the mix and DSP clocks. Subtracting it lets the other onsets be compared with
    // clocks exactly.
    const long lead = found[0] - (long)run.origin;
    const long sheetStart = (long)(run.changeClocks[1] + run.delay);
    EXPECT_EQ(found[1] - lead, sheetStart) << "the scheduling delay after the update that applied the value";
    // At 44,100 the position becomes 96,000 * 44,100 / 48,000 = 88,200 ticks. The product is
    // formed in 64 bits, as 4,233,600,000 does not fit a signed 32-bit integer, and before the
    // division, so no fraction is lost early.
    EXPECT_EQ(found[2] - lead, (long)run.origin + (long)((unsigned long long)lastAt * (unsigned)rate / 48000));
    const long sheetEnd = stretchEnd(run.left, found[1], 200) - lead;
    const long cut = (long)(run.changeClocks[3] + run.delay + 64);
    EXPECT_NEAR(sheetEnd, cut, 2) << "cut 64 ticks after the clock of the change";
}

TEST_P(SheetPlayback, AQuantisedInstrumentStartsOnTheNextBar)
{
    // The change at update 10 falls well inside the first bar, so the next one begins at 96,000.
    // The last instrument, at 288,000, keeps the event playing beyond that.
    const int rate = GetParam();
    // 120 beats per minute in 4/4: a bar is 2 s, 96,000 timeline samples.
    SheetRun run = runSheet(rate, 3 * 96000, { { 10, 3.0f } }, true);
    ASSERT_EQ(run.changeClocks.size(), 1u);
    std::vector<long> found = onsets(run.left, 200);
    ASSERT_EQ(found.size(), 3u);
    const long lead = found[0] - (long)run.origin;
    EXPECT_EQ(found[1] - lead, (long)run.origin + (long)(96000ull * (unsigned)rate / 48000));
}

INSTANTIATE_TEST_SUITE_P(Rates, SheetPlayback, ::testing::Values(48000, 44100), ::testing::PrintToStringParamName());

} // namespace

namespace {

// A global parameter has one instance, made at the root and shared by every event that uses it; it updates
// with the playback core and outlives the events.
TEST(GlobalParameters, OneSharedInstanceOutlivesTheEvents)
{
    PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, true);
    ASSERT_TRUE(runtime.loadBank(spec));
    ObjectLookup* lookup = runtime.manager()->models().lookup();
    ParameterModel* model = lookup->get<ParameterModel>(SampleBankTest::sheetParameterId(0));
    model->mIsGlobal = 1;
    model->mSeekSpeed = 4.0f;
    EventInstance* a = nullptr;
    EventInstance* b = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &a), ZEVO_OK);
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &b), ZEVO_OK);
    EXPECT_EQ(runtime.playback()->parameterInstanceCount(), 1);
    ParameterInstance* shared = runtime.playback()->findParameterInstance(model->mID, GLOBAL_INDEX);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(a->parameterLayout(0)->parameter(), shared);
    EXPECT_EQ(b->parameterLayout(0)->parameter(), shared);
    EXPECT_TRUE(shared->isActive()) << "global instances are active from their creation";
    // It seeks with the playback core's updates: 4 units per second.
    ASSERT_EQ(shared->setUserValue(8.0f), ZEVO_OK);
    // With blocks of 1,024 samples this is 46 + 1 = 47 blocks, 48,128 samples or just over a
    // second, so about 4 of the 8 units are covered. The bounds of 3 and 5 allow a quarter of a
    // second either way.
    const int blocks = 48000 / runtime.blockLength() + 1;
    // Neither event has been started, so the movement comes from the core's own update of the
    // parameter.
    runtime.update(blocks);
    EXPECT_GT(shared->value(), 3.0f);
    EXPECT_LT(shared->value(), 5.0f);
    ASSERT_EQ(a->destroy(), ZEVO_OK);
    ASSERT_EQ(b->destroy(), ZEVO_OK);
    EXPECT_EQ(runtime.playback()->parameterInstanceCount(), 1);
}

} // namespace

namespace {

ZEVO_3D_ATTRIBUTES placedAt(float x, float y, float z)
{
    return ZEVO_3D_ATTRIBUTES { { x, y, z }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };
}

// A built-in parameter measures the event from the listeners: its sheet plays the instrument whose range
// holds the distance, and the value follows every move of the event or of a listener in the next update.
class BuiltInParameter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.loadBank(SampleBankTest::eventSpec(3, true)));
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        model = lookup->get<ParameterModel>(SampleBankTest::sheetParameterId(0));
        ASSERT_NE(model, nullptr);
        // The type has to be changed before the event instance is created below, since the
        // parameter instance is made along with it.
        model->mType = 1;
        lookup->get<InstrumentModel>(SampleBankTest::extraInstrumentId(0, 1))->mCutoff = 1;
        // An instrument late on the timeline keeps the event playing.
        TimelineModel* timeline = lookup->get<TimelineModel>(lookup->get<EventModel>(eventId(0))->timeline());
        ASSERT_EQ(timeline->mTimeLockedInstruments.add(
                      TimelineEntry { SampleBankTest::extraInstrumentId(0, 2), 48000 * 60, 4800 }),
                  ZEVO_OK);
        ASSERT_NE(runtime.holdWaveform(0), nullptr);
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        parameter = instance->findParameterInstance(SampleBankTest::sheetParameterId(0));
        ASSERT_NE(parameter, nullptr);
    }
    // Runs before the members are destroyed, so the runtime still exists when the instance goes.
    // The pointer is null when SetUp stopped early.
    void TearDown() override
    {
        if (instance)
            instance->destroy();
    }
    /// Sounding instances of the instrument on the sheet over [2, 4] (cut off when the value leaves).
    int sheetInstances() const
    {
        const ZEVO_GUID id = SampleBankTest::extraInstrumentId(0, 1);
        int n = 0;
        for (int i = 0; i < instance->triggered().count(); i++)
            n += instance->triggered().at(i)->model()->id() == id && !instance->triggered().at(i)->isCut() ? 1 : 0;
        return n;
    }
    void moveTo(float x)
    {
        ASSERT_EQ(instance->set3DAttributes(placedAt(x, 0, 0)), ZEVO_OK);
        runtime.update();
    }

    PlaybackRuntime runtime { 48000, false };
    ParameterModel* model = nullptr;
    EventInstance* instance = nullptr;
    ParameterInstance* parameter = nullptr;
};

TEST_F(BuiltInParameter, DistanceFollowsTheEventAndTheListener)
{
    ASSERT_EQ(instance->set3DAttributes(placedAt(3, 0, 0)), ZEVO_OK);
    EXPECT_FLOAT_EQ(parameter->value(), 0.0f) << "measured when the event starts";
    ASSERT_EQ(instance->start(), ZEVO_OK);
    EXPECT_FLOAT_EQ(parameter->value(), 3.0f);
    EXPECT_EQ(sheetInstances(), 1) << "3 lies in [2, 4]";
    ASSERT_EQ(parameter->setUserValue(9.0f), ZEVO_OK);
    runtime.update();
    EXPECT_FLOAT_EQ(parameter->value(), 3.0f) << "callers cannot set a built-in parameter";
    ASSERT_EQ(instance->set3DAttributes(placedAt(8, 0, 0)), ZEVO_OK);
    EXPECT_FLOAT_EQ(parameter->value(), 3.0f) << "the move reaches the parameter in the update";
    runtime.update();
    EXPECT_FLOAT_EQ(parameter->value(), 8.0f);
    runtime.update(2);
    EXPECT_EQ(sheetInstances(), 0) << "8 left the range: cut 64 ticks later";
    // The listener moves towards the event.
    ASSERT_EQ(runtime.playback()->setListenerAttributes(0, placedAt(5, 0, 0)), ZEVO_OK);
    runtime.update();
    // The event at 8 is now 3 away from the listener at 5. Back inside the range, the sheet's
    // instrument starts afresh although the event itself has not moved.
    EXPECT_FLOAT_EQ(parameter->value(), 3.0f);
    EXPECT_EQ(sheetInstances(), 1);
    EXPECT_FALSE(runtime.playback()->listenersChanged()) << "the update passed the change on";
    // Beyond the range: the value stops at the maximum, the target keeps the distance.
    moveTo(35.0f);
    // From the listener at 5 to 35 are 30 units; the value is held to the maximum of 10 and only
    // the target shows the full distance.
    EXPECT_FLOAT_EQ(parameter->value(), 10.0f);
    EXPECT_FLOAT_EQ(parameter->targetValue(), 30.0f);
    runtime.update();
    EXPECT_FLOAT_EQ(parameter->value(), 10.0f) << "no seeking beyond the range";
}

TEST_F(BuiltInParameter, ListenersCountByTheirWeightAndTheMask)
{
    PlaybackSystem* playback = runtime.playback();
    ASSERT_EQ(playback->setNumListeners(2), ZEVO_OK);
    ASSERT_EQ(playback->setListenerAttributes(1, placedAt(11, 0, 0)), ZEVO_OK);
    ASSERT_EQ(playback->setListenerWeight(0, 0.25f), ZEVO_OK);
    ASSERT_EQ(playback->setListenerWeight(1, 0.75f), ZEVO_OK);
    ASSERT_EQ(instance->set3DAttributes(placedAt(7, 0, 0)), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    // The event at 7 is 7 from listener 0 and 4 from listener 1: 0.25 * 7 + 0.75 * 4 = 4.75.
    EXPECT_FLOAT_EQ(parameter->value(), 0.25f * 7.0f + 0.75f * 4.0f);
    // 0x2 has just bit 1 set, for listener 1. Its weight is not scaled up to 1 when the other
    // drops out, so the result is 3.0 and not 4.0.
    ASSERT_EQ(instance->setListenerMask(0x2u), ZEVO_OK);
    runtime.update();
    EXPECT_FLOAT_EQ(parameter->value(), 0.75f * 4.0f) << "only listener 1 hears it, at its own weight";
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    ASSERT_EQ(instance->setListenerMask(0u), ZEVO_OK);
    runtime.update();
    EXPECT_TRUE(log.contains("Event has a listener mask with no active listeners."));
    EXPECT_FLOAT_EQ(parameter->value(), 0.0f) << "nobody hears it";
}

TEST_F(BuiltInParameter, AFixedParameterKeepsItsValueButRecordsTheMeasure)
{
    ASSERT_EQ(instance->set3DAttributes(placedAt(3, 0, 0)), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    ASSERT_EQ(parameter->onSetFixed(model, true), ZEVO_OK);
    moveTo(6.0f);
    EXPECT_FLOAT_EQ(parameter->value(), 3.0f);
    EXPECT_FLOAT_EQ(parameter->targetValue(), 6.0f);
    // The measured 6 lies outside [2, 4], but the sheet follows the value, still 3, and so the
    // instrument is not cut.
    EXPECT_EQ(sheetInstances(), 1);
    // Stopped, it is no longer held and takes the measure again when the event restarts.
    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    ASSERT_EQ(parameter->onSetFixed(model, false), ZEVO_OK);
    moveTo(2.5f);
    EXPECT_FLOAT_EQ(parameter->value(), 2.5f);
}

} // namespace
