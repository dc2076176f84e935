// Trigger states of a playing event: an instrument plays while all of its timeline and parameter conditions
// hold, stops when one stops holding and goes with its last condition; the scheduler's chance, far-ahead
// refusal and instrument polyphony; and the event's track, quantisation and programmer-sound services.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_scheduling.h"
#include "zevo_playbacksystem.h"
#include "zevo_property.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// A started event of the sample bank whose instruments 2 and 3 are free for conditions made by the test.
class TriggerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(4, true);
        ASSERT_TRUE(runtime.loadBank(spec));
        ASSERT_NE(runtime.holdWaveform(0), nullptr);
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        x = SampleBankTest::extraInstrumentId(0, 2);
        y = SampleBankTest::extraInstrumentId(0, 3);
    }
    void TearDown() override
    {
        if (instance)
            instance->destroy();
    }
    InstrumentModel* model(const ZEVO_GUID& id) { return runtime.manager()->models().lookup()->get<InstrumentModel>(id); }
    int instancesOf(const ZEVO_GUID& id)
    {
        int n = 0;
        for (int i = 0; i < instance->triggered().count(); i++)
            n += instance->triggered().at(i)->model()->id() == id && !instance->triggered().at(i)->isCut() ? 1 : 0;
        for (int i = 0; i < instance->timelocked().count(); i++)
            n += instance->timelocked().at(i)->model()->id() == id && !instance->timelocked().at(i)->isCut() ? 1 : 0;
        return n;
    }

    PlaybackRuntime runtime { 48000, false };
    EventInstance* instance = nullptr;
    ZEVO_GUID x, y;
};

TEST_F(TriggerFixture, AnInstrumentPlaysWhileAllItsConditionsHold)
{
    model(x)->mCutoff = 1;
    ASSERT_EQ(instance->addParameterCondition(x, false, false), ZEVO_OK);
    EXPECT_EQ(instancesOf(x), 0);
    ASSERT_EQ(instance->triggerInstrument(x), ZEVO_OK);
    EXPECT_EQ(instancesOf(x), 1) << "its only condition holds";
    EXPECT_EQ(instance->triggerInstrument(x), ZEVO_ERR_INTERNAL) << "a condition that already holds";
    // A second condition that does not hold stops it; once it holds too, it starts again.
    ASSERT_EQ(instance->addParameterCondition(x, false, false), ZEVO_OK);
    EXPECT_EQ(instancesOf(x), 0);
    ASSERT_EQ(instance->triggerInstrument(x), ZEVO_OK);
    EXPECT_EQ(instancesOf(x), 1);
    EXPECT_EQ(instance->findTriggerState(x)->mInstanceCount, 1) << "the first was stopped before it sounded";
    // Removing one of the conditions never starts anything; removing the last removes the instances at once.
    ASSERT_EQ(instance->removeParameterCondition(x, true, false), ZEVO_OK);
    EXPECT_EQ(instance->findTriggerState(x)->mTriggerCount, 1);
    EXPECT_EQ(instancesOf(x), 1);
    ASSERT_EQ(instance->removeParameterCondition(x, true, false), ZEVO_OK);
    EXPECT_EQ(instance->findTriggerState(x), nullptr);
    EXPECT_EQ(instance->triggered().findNewestInstance(x), nullptr);
    EXPECT_EQ(instance->untriggerInstrument(x, 0), ZEVO_ERR_INTERNAL) << "no state left";
    EXPECT_EQ(instance->removeParameterCondition(x, false, false), ZEVO_ERR_INTERNAL);
    // Fixed and variable conditions move between their counts, never below zero.
    ASSERT_EQ(instance->addParameterCondition(x, false, true), ZEVO_OK);
    EXPECT_EQ(instance->setConditionFixed(x, true), ZEVO_ERR_INTERNAL);
    ASSERT_EQ(instance->setConditionFixed(x, false), ZEVO_OK);
    EXPECT_EQ(instance->findTriggerState(x)->mVariableConditionCount, 1);
    EXPECT_EQ(instance->removeParameterCondition(x, false, true), ZEVO_ERR_INTERNAL);
}

TEST_F(TriggerFixture, TimelineConditionsFollowTheCursor)
{
    ASSERT_EQ(instance->addTimelineCondition(y, Scheduler::inactive(), true, 0, false), ZEVO_OK);
    Scheduler scheduler = instance->timeline().makeScheduler();
    const unsigned long long regionStart = instance->clock() + instance->timeline().scheduleDelayTicks();
    ASSERT_EQ(instance->activateOnTimeline(y, &scheduler, true, regionStart, false), ZEVO_OK);
    EXPECT_EQ(instancesOf(y), 1);
    EXPECT_EQ(instance->findTriggerState(y)->mTimelockedStartTime, regionStart);
    EXPECT_EQ(instance->activateOnTimeline(y, &scheduler, true, regionStart, false), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(instance->activateOnTimeline(y, &scheduler, true, regionStart, true), ZEVO_OK) << "tolerated";
    // Leaving the region stops the timelocked instrument at the clock given.
    ASSERT_EQ(instance->deactivateOnTimeline(y, regionStart + 100, true, false), ZEVO_OK);
    EXPECT_EQ(instance->findTriggerState(y)->mTimelockedStartTime, 0u);
    EXPECT_EQ(instance->deactivateOnTimeline(y, regionStart, true, false), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(instance->deactivateOnTimeline(y, regionStart, true, true), ZEVO_OK);
    EXPECT_EQ(instance->activateOnTimeline(y, &scheduler, false, 5, false), ZEVO_ERR_INTERNAL)
        << "only timelocked instruments have a start time";
    // A parameter condition joins: the instrument needs both now.
    ASSERT_EQ(instance->addParameterCondition(y, false, false), ZEVO_OK);
    ASSERT_EQ(instance->activateOnTimeline(y, &scheduler, true, regionStart, false), ZEVO_OK);
    EXPECT_EQ(instance->findTriggerState(y)->mTriggerCount, 1);
    ASSERT_EQ(instance->removeTimelineCondition(y, true), ZEVO_OK);
    ASSERT_EQ(instance->removeParameterCondition(y, false, false), ZEVO_OK);
    EXPECT_EQ(instance->findTriggerState(y), nullptr);
}

TEST_F(TriggerFixture, InstrumentPolyphonyRefusesOrStealsTheOldest)
{
    struct Case
    {
        uint32_t behaviour;
        int expected;
    };
    for (const Case& c :
         { Case { PolyphonyLimitBehavior::None, 1 }, Case { PolyphonyLimitBehavior::StealOldest, 1 } }) {
        SCOPED_TRACE(c.behaviour);
        InstrumentModel* m = model(x);
        m->mMaximumPolyphony = 1;
        m->mPolyphonyLimitBehavior = c.behaviour;
        ASSERT_EQ(instance->addParameterCondition(x, true, false), ZEVO_OK);
        runtime.update(4);
        ASSERT_EQ(instancesOf(x), 1);
        InstrumentInstance* first = instance->triggered().findNewestInstance(x);
        // Out of range and back in: a second start while the first still sounds.
        ASSERT_EQ(instance->untriggerInstrument(x, instance->clock() + 64), ZEVO_OK);
        ASSERT_EQ(instance->triggerInstrument(x), ZEVO_OK);
        if (c.behaviour == PolyphonyLimitBehavior::None) {
            EXPECT_EQ(instance->triggered().findNewestInstance(x), first) << "refused";
        } else {
            EXPECT_NE(instance->triggered().findNewestInstance(x), first);
            EXPECT_TRUE(first->isCut() || first->hasEnded()) << "the oldest is stolen";
        }
        EXPECT_EQ(instancesOf(x), c.expected);
        ASSERT_EQ(instance->removeParameterCondition(x, true, false), ZEVO_OK);
    }
}

TEST_F(TriggerFixture, ChanceOfAHundredDrawsNothingAndStartsTooFarAheadAreRefused)
{
    runtime.playback()->seedRandom(99);
    ASSERT_EQ(instance->addParameterCondition(x, true, false), ZEVO_OK);
    ReferenceDraws draws(99);
    EXPECT_EQ(runtime.playback()->getRandomFloat(0.0f, 1.0f), draws.next(0.0f, 1.0f));
    // Ten minutes or more ahead of now is refused rather than scheduled.
    TriggerState* state = instance->findTriggerState(x);
    ASSERT_NE(state, nullptr);
    Scheduler far = instance->timeline().makeScheduler();
    far.mStartPosition = far.mAnchorPosition + 48000u * 60u * 10u + 48000u;
    EXPECT_EQ(far.schedule(state), ZEVO_ERR_INTERNAL);
    Scheduler near = instance->timeline().makeScheduler();
    near.mStartPosition = near.mAnchorPosition + 48000u * 60u;
    uint32_t position = 0;
    unsigned long long clock = 0;
    bool scheduled = false;
    ASSERT_EQ(near.calculateStartPosition(model(x), &position, &clock, &scheduled), ZEVO_OK);
    EXPECT_TRUE(scheduled);
    EXPECT_EQ(clock, instance->timeline().clockForPosition(near.mStartPosition, near.mAnchorTime, near.mAnchorPosition));
    // A delay that reaches the end position schedules nothing.
    Scheduler ending = instance->timeline().makeScheduler();
    ending.mEndPosition = ending.mStartPosition + 10;
    model(y)->mTriggerDelayMinimum = 1.0f;
    model(y)->mTriggerDelayMaximum = 1.0f;
    ASSERT_EQ(ending.calculateStartPosition(model(y), &position, &clock, &scheduled), ZEVO_OK);
    EXPECT_FALSE(scheduled);
}

/// Answers programmer sound requests with no sound.
struct NoProgrammerSound : EventInstance::CallbackInterface
{
    ZEVO_RESULT eventCallback(EventInstance*, uint32_t, void*) override { return ZEVO_OK; }
    ZEVO_RESULT createProgrammerSound(EventInstance*, const ZEVO_GUID&, const char*, Sound** sound, int*) override
    {
        *sound = nullptr;
        requests++;
        return ZEVO_OK;
    }
    int requests = 0;
};

TEST_F(TriggerFixture, TracksQuantisationAndProgrammerSounds)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
    BusInstance* track = nullptr;
    ASSERT_EQ(instance->getTrack(runtime.manager()->models().lookup()->get<EventModel>(eventId(0))->masterTrack(), &track),
              ZEVO_OK);
    EXPECT_EQ(track, instance->masterTrack());
    EXPECT_EQ(instance->getTrack(RuntimeTest::guid(4444), &track), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(track, nullptr);
    EXPECT_EQ(log.count("is missing track"), 1);
    float out = 0.0f;
    EXPECT_EQ(instance->quantizeDelay(10.0f, Quantization { 0, 0 }, &out), ZEVO_ERR_INTERNAL);
    Sound* sound = nullptr;
    int subsound = -1;
    ASSERT_EQ(instance->createProgrammerSoundImpl(x, "voice", &sound, &subsound), ZEVO_OK);
    EXPECT_EQ(log.count("returned no sound"), 0) << "without a callback nothing is asked";
    NoProgrammerSound callbacks;
    ASSERT_EQ(instance->setCallbackInterface(&callbacks), ZEVO_OK);
    ASSERT_EQ(instance->createProgrammerSoundImpl(x, "voice", &sound, &subsound), ZEVO_OK);
    EXPECT_EQ(callbacks.requests, 1);
    EXPECT_EQ(log.count("Programmer sound callback for instrument 'voice' returned no sound."), 1);
    ASSERT_EQ(instance->setCallbackInterface(nullptr), ZEVO_OK);
    EXPECT_EQ(instance->instrumentInstanceEnded(instance->timelocked().at(0)), ZEVO_OK);
    EXPECT_EQ(instance->instrumentInstanceEnded(instance->timelocked().at(0)), ZEVO_ERR_INTERNAL)
        << "more ends than starts";
}

} // namespace

namespace {

// Live edits of the event model reach the playing instance: a removed sheet takes its parameter and its
// instrument's conditions with it, an added one is built at its place in the list and starts what its value
// reaches; reassigning the timeline, input bus or master track of a playing event is refused.
TEST_F(TriggerFixture, SheetEditsReachThePlayingInstance)
{
    EventModel* event = runtime.manager()->models().lookup()->get<EventModel>(eventId(0));
    const ZEVO_GUID layout = SampleBankTest::sheetLayoutId(0);
    const ZEVO_GUID sheetInstrument = SampleBankTest::extraInstrumentId(0, 1);
    ASSERT_EQ(instance->parameterLayoutCount(), 1);
    const int parameters = runtime.playback()->parameterInstanceCount();
    ASSERT_EQ(event->mEventObservers.notify(Functor::call(&EventModelObserver::onRemoveParameterLayout)(event, layout)),
              ZEVO_OK);
    EXPECT_EQ(instance->parameterLayoutCount(), 0);
    EXPECT_EQ(runtime.playback()->parameterInstanceCount(), parameters - 1);
    EXPECT_EQ(instance->findParameterInstance(SampleBankTest::sheetParameterId(0)), nullptr);
    EXPECT_EQ(instance->onRemoveParameterLayout(event, layout), ZEVO_ERR_OBJECT_NOTFOUND);
    // Back again: its parameter is made anew and a value in range plays the instrument.
    ASSERT_EQ(event->mEventObservers.notify(Functor::call(&EventModelObserver::onAddParameterLayout)(event, layout)),
              ZEVO_OK);
    ASSERT_EQ(instance->parameterLayoutCount(), 1);
    ParameterInstance* parameter = instance->findParameterInstance(SampleBankTest::sheetParameterId(0));
    ASSERT_NE(parameter, nullptr);
    ASSERT_EQ(parameter->setUserValue(3.0f), ZEVO_OK);
    runtime.update();
    EXPECT_EQ(instancesOf(sheetInstrument), 1);
    EXPECT_EQ(instance->onAssignTimeline(event, RuntimeTest::guid(1)), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(instance->onAssignInputBus(event, RuntimeTest::guid(1)), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(instance->onAssignMasterTrack(event, RuntimeTest::guid(1)), ZEVO_ERR_INTERNAL);
}

} // namespace

namespace {

// Instrument instances own property instances: the volume reaches the sound as a gain, and a property driven
// by a modulator the runtime does not know refuses the instrument instead of playing it unmodulated.
TEST_F(TriggerFixture, InstrumentPropertiesReachTheSoundOrRefuseWhatCannotPlay)
{
    model(x)->mVolume = -6.0f;
    ModelProperty* pitch = nullptr;
    ASSERT_EQ(model(x)->getOrCreateProperty(PropertyIndex::Pitch, &pitch), ZEVO_OK);
    model(x)->mPitch = 12.0f;
    ASSERT_EQ(instance->addParameterCondition(x, true, false), ZEVO_OK);
    InstrumentInstance* played = instance->triggered().findNewestInstance(x);
    ASSERT_NE(played, nullptr);
    EXPECT_NEAR(played->gain(), 0.501187f, 1e-5);
    EXPECT_FLOAT_EQ(played->pitchRatio(), 2.0f);
    EXPECT_EQ(played->propertyInstanceCount(), 1);
    ModelProperty* volume = nullptr;
    ASSERT_EQ(model(y)->getOrCreateProperty(PropertyIndex::Volume, &volume), ZEVO_OK);
    ASSERT_EQ(volume->mModulators.add(RuntimeTest::guid(31)), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    EXPECT_EQ(instance->addParameterCondition(y, true, false), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(log.count("assertion: 'modulator' failed"), 1);
    EXPECT_EQ(instance->triggered().findNewestInstance(y), nullptr);
}

} // namespace
