/*
 * These tests build small event graphs through a live manager and check what EventQueries answers
 * about them: panner distances, whether an event is 3D, and whether it ends by itself. Objects are
 * created through the manager by GUID, then fetched from its lookup so that a test can write model
 * fields directly. The queries take an event model and the same lookup, and follow ids from the
 * event to its master track, timeline, parameter sheets and nested events. EventFacts extends the
 * EventDistances fixture with timelines and sheets, so its tests start with event 100, master
 * track 101 and timeline 5100 already linked.
 */
#include "test_ids.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_event_queries.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// A tool runtime whose effects bind the engine's parameter descriptions.
class EventDistances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Manager::create(true, &mManager), ZEVO_OK);
        // The silent output is chosen before init, so the tests run without an audio device.
        ASSERT_EQ(mManager->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mManager->init(8, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
        EventHandle event;
        MasterBusHandle track;
        ASSERT_EQ(mManager->createEvent(guid(100), &event), ZEVO_OK);
        ASSERT_EQ(mManager->createMasterBus(guid(101), false, &track), ZEVO_OK);
        mEvent = lookup()->get<EventModel>(guid(100));
        // Creating the bus does not tie it to the event. The link is this id, which the queries
        // resolve through the lookup, and a test can break it by storing an id that has no bus.
        mEvent->mMasterTrack = guid(101);
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a fatal failure in SetUp, so the manager may still be
        // null here.
        if (mManager) {
            EXPECT_EQ(mManager->release(), ZEVO_OK);
        }
    }
    ObjectLookup* lookup() { return mManager->models().lookup(); }
    /// A built-in effect on the event's master track with the given float parameter values.
    BuiltInEffectModel* addEffect(uint32_t n, uint32_t type, std::vector<std::pair<int, float>> values)
    {
        BuiltInEffectHandle handle;
        EXPECT_EQ(mManager->createBuiltInEffect(guid(n), type, &handle), ZEVO_OK);
        BuiltInEffectModel* effect = lookup()->get<BuiltInEffectModel>(guid(n));
        // Each pair is a parameter index and its value. The type is checked first because the cast
        // below is a static one and would not notice a parameter of another kind.
        for (const auto& v : values) {
            EXPECT_LT(v.first, effect->parameterCount());
            EXPECT_EQ(effect->parameter(v.first)->type(), (uint32_t)ZEVO_DSP_PARAMETER_TYPE_FLOAT);
            static_cast<EffectParameterFloat*>(effect->parameter(v.first))->mValue = v.second;
        }
        // The effect goes to bus 101 whichever event a test is working on. A test that wants it on
        // another event has to move it itself.
        EXPECT_EQ(lookup()->get<BusModel>(guid(101))->mPreFaderEffects.add(guid(n)), ZEVO_OK);
        return effect;
    }

    // Released in TearDown. The event below belongs to the manager's models, so the fixture never
    // frees it.
    Manager* mManager = nullptr;
    EventModel* mEvent = nullptr;
};

TEST_F(EventDistances, ThreeDPannersGiveTheSmallestAndLargestDistance)
{
    // Neither query can answer -1 here, so a result that was left unwritten would show up in the
    // comparisons with 0.
    float minimum = -1.0f, maximum = -1.0f;
    ASSERT_EQ(EventQueries::minimumDistance(mEvent, lookup(), &minimum), ZEVO_OK);
    ASSERT_EQ(EventQueries::maximumDistance(mEvent, lookup(), &maximum), ZEVO_OK);
    EXPECT_EQ(minimum, 0.0f) << "no panner";
    EXPECT_EQ(maximum, 0.0f);

    // A pan that is not 3D (blend 0) counts for nothing, nor does an effect that is no panner.
    addEffect(200, ZEVO_DSP_TYPE_PAN, { { 12, 0.5f }, { 13, 100.0f }, { 17, 0.0f } });
    // With the pan above skipped, the minimum distances are 2 and 4 and the maximum distances 30
    // and 40, so the answers are 2 and 40, taken from two different panners. Had the skipped pan
    // counted, they would be 0.5 and 100. The blend of 0.5 on the next one shows that a partial 3D
    // blend is enough.
    addEffect(201, ZEVO_DSP_TYPE_PAN, { { 12, 2.0f }, { 13, 30.0f }, { 17, 1.0f } });
    addEffect(202, ZEVO_DSP_TYPE_PAN, { { 12, 4.0f }, { 13, 40.0f }, { 17, 0.5f } });
    addEffect(203, ZEVO_DSP_TYPE_ECHO, {});
    ASSERT_EQ(EventQueries::minimumDistance(mEvent, lookup(), &minimum), ZEVO_OK);
    ASSERT_EQ(EventQueries::maximumDistance(mEvent, lookup(), &maximum), ZEVO_OK);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(maximum, 40.0f);

    // A master track that cannot be found is an inconsistency.
    mEvent->mMasterTrack = guid(999);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(EventQueries::maximumDistance(mEvent, lookup(), &maximum), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("masterTrack != 0"));
    // The output held 40 from the query before, so the failing query does write its result,
    // resetting it to 0.
    EXPECT_EQ(maximum, 0.0f);
    // The link is restored so that the event is consistent again when TearDown releases the
    // manager.
    mEvent->mMasterTrack = guid(101);
}

/// Events with timelines and parameter sheets, to tell whether they are 3D and whether they end by themselves.
class EventFacts : public EventDistances
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it creates the manager and the event used below.
        EventDistances::SetUp();
        TimelineHandle timeline;
        ASSERT_EQ(mManager->createTimeline(timelineOf(100), &timeline), ZEVO_OK);
        mEvent->mTimeline = timelineOf(100);
    }
    // A fixed offset lets a timeline be found from its event's number alone: event 100 has
    // timeline 5100. Ids from 5000 up are therefore best left to timelines.
    static ZEVO_GUID timelineOf(uint32_t event) { return guid(event + 5000); }
    TimelineModel* timeline(uint32_t event = 100) { return lookup()->get<TimelineModel>(timelineOf(event)); }
    /// A further event (master track `n + 1`, timeline of its own).
    EventModel* addEvent(uint32_t n)
    {
        // One call uses up the ids n, n + 1 and n + 5000, so callers space their events out and
        // take the ids of sheets and instruments from the gap.
        EventHandle event;
        MasterBusHandle track;
        TimelineHandle timeline;
        EXPECT_EQ(mManager->createEvent(guid(n), &event), ZEVO_OK);
        EXPECT_EQ(mManager->createMasterBus(guid(n + 1), false, &track), ZEVO_OK);
        EXPECT_EQ(mManager->createTimeline(timelineOf(n), &timeline), ZEVO_OK);
        EventModel* model = lookup()->get<EventModel>(guid(n));
        model->mMasterTrack = guid(n + 1);
        model->mTimeline = timelineOf(n);
        return model;
    }
    /// A parameter sheet of `event` on a parameter of `type`, holding `instrument` when given.
    void addSheet(EventModel* event, uint32_t n, uint32_t type, const ZEVO_GUID& instrument = NULL_GUID)
    {
        // The parameter takes id n and the sheet n + 1. A call with 300 makes parameter 300 and
        // sheet 301, so an instrument passed in needs an id outside that pair.
        ParameterHandle parameter;
        ParameterLayoutHandle layout;
        EXPECT_EQ(mManager->createParameter(guid(n), false, type, &parameter), ZEVO_OK);
        EXPECT_EQ(mManager->createParameterLayout(guid(n + 1), &layout), ZEVO_OK);
        EXPECT_EQ(layout.connectParameter(parameter), ZEVO_OK);
        EXPECT_EQ(EventHandle(event->id(), lookup()).parameterLayouts().add(layout), ZEVO_OK);
        // Without an instrument the sheet still ties the event to its parameter, which is what the
        // tests on the parameter type need.
        if (guidIsValid(instrument)) {
            EXPECT_EQ(lookup()->get<ParameterLayoutModel>(guid(n + 1))->mInstruments.add(LayoutEntry { instrument, 0, 1 }),
                      ZEVO_OK);
        }
    }
    ZEVO_GUID waveform(uint32_t n, int loopCount)
    {
        WaveformInstrumentHandle handle;
        EXPECT_EQ(mManager->createWaveformInstrument(guid(n), &handle), ZEVO_OK);
        // The tests use -1 for a waveform that loops without end and a positive number for one
        // that stops after that many plays.
        lookup()->get<InstrumentModel>(guid(n))->mLoopCount = loopCount;
        return guid(n);
    }
    ZEVO_GUID nested(uint32_t n, EventModel* event)
    {
        EventInstrumentHandle handle;
        EXPECT_EQ(mManager->createEventInstrument(guid(n), &handle), ZEVO_OK);
        // The instrument now plays the event but is not placed anywhere. It affects a query once
        // the caller puts the returned id on a sheet or a timeline.
        lookup()->get<EventInstrumentModel>(guid(n))->mEvent = event->id();
        return guid(n);
    }
    bool is3D(EventModel* event)
    {
        bool result = false;
        // The result code is checked apart from the answer, so a failed query is not mistaken for
        // a plain false.
        EXPECT_EQ(EventQueries::is3D(event, lookup(), &result), ZEVO_OK);
        return result;
    }
    bool isOneshot(EventModel* event)
    {
        bool result = false;
        EXPECT_EQ(EventQueries::isOneshot(event, lookup(), &result), ZEVO_OK);
        return result;
    }
};

TEST_F(EventFacts, AnEventIs3DThroughAPannerABuiltInParameterOrANestedEvent)
{
    EXPECT_FALSE(is3D(mEvent));
    addEffect(200, ZEVO_DSP_TYPE_PAN, { { 17, 0.0f } });
    EXPECT_FALSE(is3D(mEvent)) << "a pan without 3D blend";
    addSheet(mEvent, 300, 0);
    EXPECT_FALSE(is3D(mEvent)) << "a parameter the game sets";

    EventModel* byPanner = addEvent(400);
    addEffect(410, ZEVO_DSP_TYPE_PAN, { { 17, 0.5f } });
    // addEffect has just put 410 on bus 101 behind effect 200, so it sits at index 1. It is taken
    // off there and added to bus 401, leaving event 400 as the one with a 3D panner.
    lookup()->get<BusModel>(guid(101))->mPreFaderEffects.erase(1);
    EXPECT_EQ(lookup()->get<BusModel>(guid(401))->mPreFaderEffects.add(guid(410)), ZEVO_OK);
    EXPECT_TRUE(is3D(byPanner));

    EventModel* byParameter = addEvent(500);
    addSheet(byParameter, 510, 2);
    EXPECT_TRUE(is3D(byParameter)) << "a built-in 3D parameter";

    // A 3D nested event makes the event 3D, on a parameter sheet or on the timeline.
    EventModel* onSheet = addEvent(600);
    // The sheet's own parameter is of type 0, which was shown above not to make an event 3D, so
    // the answer has to come from the nested event 500.
    addSheet(onSheet, 610, 0, nested(620, byParameter));
    EXPECT_TRUE(is3D(onSheet));
    EventModel* onTimeline = addEvent(700);
    EXPECT_EQ(timeline(700)->mTriggeredInstruments.add(TimelineEntry { nested(720, byPanner), 0, 100 }), ZEVO_OK);
    EXPECT_TRUE(is3D(onTimeline));
}

TEST_F(EventFacts, AnEventIsAOneshotUnlessSomethingOnItLoopsOrItsTimelineCanHoldOrGoBack)
{
    EXPECT_TRUE(isOneshot(mEvent));
    // Reaching the end of the timeline ends this waveform too, so its endless loop does not count.
    // The same loop count on a parameter sheet does, as event 300 shows below.
    EXPECT_EQ(timeline()->mTimeLockedInstruments.add(TimelineEntry { waveform(200, -1), 0, 100 }), ZEVO_OK);
    EXPECT_TRUE(isOneshot(mEvent)) << "a looping waveform only on the timeline";
    addSheet(mEvent, 210, 0, waveform(220, 2));
    EXPECT_TRUE(isOneshot(mEvent)) << "a waveform played a number of times";

    EventModel* looping = addEvent(300);
    addSheet(looping, 310, 0, waveform(320, -1));
    EXPECT_FALSE(isOneshot(looping));

    struct Case
    {
        int32_t spawnCount;
        bool oneshot;
    };
    for (const Case& c : { Case { 0, false }, Case { 5, true } }) {
        // The ids depend on the spawn count so that the two rounds do not collide: count 0 uses
        // 400 to 404 and count 5 uses 450 to 454, plus a timeline each.
        const uint32_t n = 400 + (uint32_t)c.spawnCount * 10;
        EventModel* scatter = addEvent(n);
        SpawningInstrumentHandle handle;
        ASSERT_EQ(mManager->createSpawningInstrument(guid(n + 2), &handle), ZEVO_OK);
        lookup()->get<SpawningInstrumentModel>(guid(n + 2))->mSpawnCount = c.spawnCount;
        addSheet(scatter, n + 3, 0, guid(n + 2));
        // A spawn count of 0 sets no limit, so the event can go on for ever, while 5 spawns come
        // to an end.
        EXPECT_EQ(isOneshot(scatter), c.oneshot) << "spawn count " << c.spawnCount;
    }

    EventModel* holding = addEvent(500);
    // Playback can be held at a sustain point, so the event may never reach its end although
    // nothing on it loops.
    EXPECT_EQ(timeline(500)->mSustainPoints.add(1000u), ZEVO_OK);
    EXPECT_FALSE(isOneshot(holding)) << "a sustain point";

    EventModel* outer = addEvent(600);
    // The nested event 300 was found above not to be a oneshot, and that answer carries over to
    // the event containing it.
    addSheet(outer, 610, 0, nested(620, looping));
    EXPECT_FALSE(isOneshot(outer)) << "a nested event that loops";

    EventModel* snapshot = addEvent(700);
    // The snapshot id is the sole difference from a freshly added event, which would count as a
    // oneshot.
    snapshot->mSnapshot = guid(701);
    EXPECT_FALSE(isOneshot(snapshot));
}

TEST_F(EventFacts, ATransitionToAnEarlierMarkerMakesTheTimelineGoBack)
{
    TimelineHandle handle(timelineOf(100), lookup());
    NamedMarkerHandle marker;
    TransitionRegionHandle region;
    ASSERT_EQ(handle.createNamedMarker(guid(200), &marker), ZEVO_OK);
    ASSERT_EQ(handle.createTransitionRegion(guid(201), &region), ZEVO_OK);
    timeline()->findMarker(guid(200))->mPosition = 5000;
    // The region created above is the one entry in the list, so the first node is the one to edit.
    TransitionRegion* transition = static_cast<TransitionRegion*>(timeline()->mTransitionRegions.getNext()->getData());
    transition->mDestination = guid(200);
    transition->mStart = 1000;
    // The marker lies at 5000. Jumping there from 1000 skips ahead and the timeline still ends,
    // whereas from 9000 it would play 5000 to 9000 again and could repeat that without end.
    EXPECT_TRUE(isOneshot(mEvent)) << "forward";
    transition->mStart = 9000;
    EXPECT_FALSE(isOneshot(mEvent)) << "backward";
}

TEST_F(EventFacts, EventsThatContainEachOtherGive28InsteadOfRecursingForEver)
{
    EventModel* other = addEvent(300);
    // Event 100 contains 300 and 300 contains 100, once on a sheet and once on its timeline.
    // Nothing in the loop is 3D or repeats, so neither query finds an early answer and both
    // descend until the nesting limit stops them.
    addSheet(mEvent, 310, 0, nested(320, other));
    addSheet(other, 330, 0, nested(340, mEvent));
    EXPECT_EQ(timeline(300)->mTriggeredInstruments.add(TimelineEntry { nested(350, mEvent), 0, 100 }), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    bool result = true;
    EXPECT_EQ(EventQueries::is3D(mEvent, lookup(), &result), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(EventQueries::isOneshot(mEvent, lookup(), &result), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("depth < MAX_NESTING"));
}

} // namespace
