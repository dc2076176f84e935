// Transition timeline twins: their lengths, instruments and default fades pushed through the
// transition region of their marker, a drawn fade replacing the default one, automation of the
// main timeline overridden while the transition plays, and the lengths zeroed on teardown.
#include "RuntimeEventTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"
#include "Model/Runtime/RuntimeMarker.h"
#include "Model/Runtime/RuntimeTransitionModule.h"
#include "Model/Runtime/RuntimeTransitionTimeline.h"

namespace {

// A transition region's twin: the region is made on the main timeline by the test.
class TransitionRegionTwin : public RuntimeMarker
{
public:
    using RuntimeMarker::RuntimeMarker;
    // Answers the handle the fixture fills in when it creates the region, so the transition
    // timeline reaches a real region through its marker.
    Zevo::TransitionRegionHandle transitionRegionHandle() const override { return region; }
    Zevo::TransitionRegionHandle region;
};

// An event track's twin whose bus is the event's master bus.
class MasterTrackTwin : public RuntimeObject
{
public:
    explicit MasterTrackTwin(QObject* parent)
        : RuntimeObject(QUuid::createUuid(), parent)
    {
        // A registered link counts towards the twin's validity, so the track is valid only once
        // its strip is.
        registerLink("mixerStrip", mixerStrip);
    }
    RuntimeLinkTo<RuntimeObject> mixerStrip;
};

// Builds a transition timeline of 1 s, with 0.25 s of lead-in and 0.5 s of lead-out, over a region
// on the event's main timeline. The tests change it in seconds and expect sample counts at 48000 a
// second. Lengths, instruments and curves all go to the runtime through the marker's region, so
// the region has to exist before the transition is linked to its marker.
class RuntimeTransitionTimelineTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        RuntimeEventTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function. Without this
        // check the lines below would go on with an event or timeline that was never made.
        ASSERT_FALSE(HasFatalFailure());
        marker = std::make_unique<TransitionRegionTwin>(QUuid::createUuid(), event);
        // The region gets the marker's id, and its handle is written straight into the marker
        // twin.
        ASSERT_EQ(timeline->timelineHandle().createTransitionRegion(QUuid_toZevoGuid(marker->id()), &marker->region),
            ZEVO_OK);
        marker->mTimeline.setTarget(timeline);
        transition = std::make_unique<RuntimeTransitionTimeline>(QUuid::createUuid(), event);
        // The lengths are stored before the marker and owner are linked, so the first build
        // already has them.
        transition->setLength(1.0);
        transition->setLeadInLength(0.25);
        transition->setLeadOutLength(0.5);
        transition->mTransitionMarker.setTarget(marker.get());
        transition->setOwner(twin);
        track = std::make_unique<MasterTrackTwin>(event);
        track->mixerStrip.setTarget(twin->eventMasterBus());
        // The pushes of this first build are dropped, so each test starts with an empty recorder.
        recorder->take();
    }
    void TearDown() override
    {
        // The transition goes first, while the marker and region it writes to still exist. The
        // base fixture, which holds the event and its timeline, comes last.
        transition.reset();
        track.reset();
        marker.reset();
        RuntimeEventTest::TearDown();
    }

    // Makes a module on the transition timeline and routes it into the master track. Start and
    // length are set before the links, so when the last link makes the module valid, its default
    // fade is built once, at its final place.
    template <typename Module> std::unique_ptr<Module> transitionModule(double start, double length)
    {
        auto module = std::make_unique<Module>(QUuid::createUuid(), event);
        module->setStart(start);
        module->setLength(length);
        module->findLink("audioTrack")->setTarget(track.get());
        module->findLink("parameter")->setTarget(transition.get());
        return module;
    }

    std::unique_ptr<TransitionRegionTwin> marker;
    std::unique_ptr<RuntimeTransitionTimeline> transition;
    std::unique_ptr<MasterTrackTwin> track;
};

} // namespace

TEST_F(RuntimeTransitionTimelineTest, LengthsArePushedInSamplesAndZeroedOnTeardown)
{
    ASSERT_TRUE(transition->isValid());
    EXPECT_TRUE(transition->timelineHandle().id() == timeline->timelineHandle().id())
        << "markers made through a transition timeline live on the main timeline";
    // The region outlives the twin's teardown, so the twin writes zeros; otherwise the region
    // would keep its old lengths. Released, it pushes 1.0, 0.25 and 0.5 s as 48000, 12000 and
    // 24000 samples.
    transition->setHeldInvalid(true);
    EXPECT_EQ(recorder->take(), (Lines { "transition length 0", "lead-in length 0", "lead-out length 0" }));
    transition->setHeldInvalid(false);
    EXPECT_EQ(recorder->take(), (Lines { "transition length 48000", "lead-in length 12000", "lead-out length 24000" }));
}

TEST_F(RuntimeTransitionTimelineTest, InstrumentsGoToTheTransitionsListsAndModulesGetDefaultFades)
{
    PlacedInstrument locked(sound->runtime(), event, 0.5, 0.25, false);
    transition->addModule(&locked);
    EXPECT_EQ(recorder->take(), Lines { "add transition time-locked 24000 12000" });
    // Nothing about the instrument has changed, and still it is taken off its list and added
    // again: a change is handled by placing it anew.
    transition->moduleChanged(&locked);
    EXPECT_EQ(recorder->take(), (Lines { "remove transition time-locked", "add transition time-locked 24000 12000" }));
    transition->removeModule(&locked);
    recorder->take();

    // The destination starts at 0.5 s, so its default fade is a step one sample wide there: 0 at
    // sample 24000 and 1 at 24001.
    auto destination = transitionModule<RuntimeTransitionDestinationModule>(0.5, 0.5);
    ASSERT_TRUE(destination->isValid());
    EXPECT_EQ(recorder->take(), (Lines { "create lead-out curve", "insert curve point at sample 24000 0",
                                    "insert curve point at sample 24001 1" }));
    // The source is faded at its end, not its start: 1.0 s plus 0.5 s is 72000 samples, so the
    // value is 1 up to 71999 and 0 from 72000.
    auto source = transitionModule<RuntimeTransitionSourceModule>(1.0, 0.5);
    ASSERT_TRUE(source->isValid());
    EXPECT_EQ(recorder->take(), (Lines { "create lead-in curve", "insert curve point at sample 71999 1",
                                    "insert curve point at sample 72000 0" }));

    // Moved (the module tells its timeline), the default fade follows.
    source->setStart(0.5);
    // The curve itself is kept and only its points are replaced. The module now ends at 0.5 s plus
    // 0.5 s, which puts the step at sample 48000.
    EXPECT_EQ(recorder->take(), (Lines { "clear curve points", "insert curve point at sample 47999 1",
                                    "insert curve point at sample 48000 0" }));
    source->setHeldInvalid(true);
    EXPECT_EQ(recorder->take(), Lines { "destroy lead-in curve" });
    destination->setHeldInvalid(true);
    EXPECT_EQ(recorder->take(), Lines { "destroy lead-out curve" });
}

TEST_F(RuntimeTransitionTimelineTest, ADrawnFadeReplacesTheDefaultOneUntilItIsDeleted)
{
    auto destination = transitionModule<RuntimeTransitionDestinationModule>(0.5, 0.5);
    ASSERT_TRUE(destination->isValid());
    recorder->take();
    // The fade gets no automation track from the test, only the module that owns it and the
    // transition timeline. It rises from 0 at 0.5 s to 1 at 0.75 s, which is sample 36000.
    RuntimeTransitionDestinationFadeInCurve fade(QUuid::createUuid(), event);
    fade.addPoint(QUuid::createUuid(), 0.5, 0.0f, 0.0f, false);
    fade.addPoint(QUuid::createUuid(), 0.75, 1.0f, 0.0f, false);
    fade.mOwner.setTarget(destination.get());
    fade.mParameter.setTarget(transition.get());
    ASSERT_TRUE(fade.isValid()) << "its private track does not count";
    const Lines drawn = recorder->take();
    ASSERT_FALSE(drawn.empty());
    // The default step must be cleared before the drawn points go in, or both would shape the same
    // curve.
    EXPECT_EQ(drawn.front(), "clear curve points");
    // Counted rather than compared as a whole list, so the test asks only that the drawn end point
    // is inserted exactly once.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "insert curve point at sample 36000 1"), 1);

    fade.mParameter.setTarget(nullptr);
    const Lines restored = recorder->take();
    // Guards the iterator arithmetic below, which needs two lines to step back over.
    ASSERT_GE(restored.size(), 2u);
    // Only the end of the log matters: whatever was pushed on the way, the default step at the
    // destination's start is what remains.
    EXPECT_EQ(Lines(restored.end() - 2, restored.end()),
        (Lines { "insert curve point at sample 24000 0", "insert curve point at sample 24001 1" }));
    fade.mOwner.setTarget(nullptr);
}

TEST_F(RuntimeTransitionTimelineTest, ACurveOnTheTransitionOverridesTheMainTimelinesAutomation)
{
    RuntimeAutomationScale scale(QUuid::createUuid(), event);
    scale.updateMappingPoints(std::make_shared<LinearCurveStrategy>(-80.0f, -80.0f, 10.0f, 10.0f));
    RuntimeAutomatableObjectProperty property(QStringLiteral("volume"), event);
    property.mOwner.setTarget(twin->eventMasterBus());
    property.mScale.setTarget(&scale);
    property.setCombiningBehaviour(0);
    RuntimeAutomationTrack track(QUuid::createUuid(), event);
    track.mAutomatableObjectProperty.setTarget(&property);
    recorder->take();

    RuntimeAutomationCurve curve(QUuid::createUuid(), event);
    curve.addPoint(QUuid::createUuid(), 0.5, -12.0f, 0.0f, false);
    curve.mAutomationTrack.setTarget(&track);
    curve.mParameter.setTarget(transition.get());
    ASSERT_TRUE(curve.isValid());
    const Lines built = recorder->take();
    // Three strict comparisons, closed by one against the size, prove both the order and that
    // every line is there. The controller comes first because the override is made on it, and the
    // point at 0.5 s, sample 24000, follows once the override has a curve.
    EXPECT_LT(lineAt(built, "create controller"), lineAt(built, "create controller override"));
    EXPECT_LT(lineAt(built, "create controller override"), lineAt(built, "insert curve point at sample 24000 -12"))
        << "the points go to the override's curve";
    EXPECT_LT(lineAt(built, "insert curve point at sample 24000 -12"), std::ptrdiff_t(built.size()));

    // Torn down the other way round: the override goes before the controller it belongs to.
    curve.mParameter.setTarget(nullptr);
    const Lines torn = recorder->take();
    EXPECT_LT(lineAt(torn, "destroy controller override"), lineAt(torn, "destroy controller"));
    EXPECT_LT(lineAt(torn, "destroy controller"), std::ptrdiff_t(torn.size()));
    curve.mAutomationTrack.setTarget(nullptr);
}

TEST_F(RuntimeTransitionTimelineTest, TheCursorSeeksIntoTheTransitionAndTheMainPlayheadWaits)
{
    // The region spans 4 s to 5 s of the main timeline (well after the seek below, also on a
    // loaded machine) and leads to a marker at 6 s; a sustain point at 10 s keeps the audition
    // playing.
    Zevo::NamedMarkerHandle destination;
    ASSERT_EQ(timeline->timelineHandle().createNamedMarker(QUuid_toZevoGuid(QUuid::createUuid()), &destination), ZEVO_OK);
    ASSERT_EQ(destination.setPosition(6 * 48000), ZEVO_OK);
    // The range is given in samples of the main timeline, 192000 to 240000, and is as long as the
    // transition timeline, 1 s.
    ASSERT_EQ(marker->region.setRange(4 * 48000, 5 * 48000), ZEVO_OK);
    ASSERT_EQ(marker->region.setDestination(destination), ZEVO_OK);
    holdAtSustainPoint(10.0);
    ASSERT_TRUE(transition->isValid());

    // Without an audition instance both answer the last reported playheads.
    transition->setPlayheadPosition(0.125);
    timeline->setPlayheadPosition(0.75);
    EXPECT_DOUBLE_EQ(transition->instanceValue(), 0.125);
    EXPECT_DOUBLE_EQ(timeline->instanceValue(), 0.75);
    startPlaying();
    ASSERT_FALSE(HasFatalFailure());
    // Waits until the audition has really moved, so the next check is made on a running instance
    // and not on one about to start.
    ASSERT_TRUE(waitUntilPast(0.05));
    EXPECT_DOUBLE_EQ(transition->instanceValue(), 0.125) << "no transition plays yet";

    // Half a second into the transition timeline, which is 1 s long.
    transition->applyValue(0.5);
    EXPECT_TRUE(twin->isPlaying()) << "unpaused after the seek";
    Zevo::TimelineInstance* line = timeline->timelineInstance();
    ZEVO_GUID region = Zevo::NULL_GUID;
    quint32 cursor = 0;
    // Outside a transition the region id is null, so the wait ends once the instance is inside
    // one. The lambda writes to the outer variables, which afterwards hold the region and cursor
    // of its last call.
    ASSERT_TRUE(waitOnPlayheads(transition.get(), [&] {
        line->getTransitionCursorPosition(&region, &cursor);
        return region != Zevo::NULL_GUID;
    }));
    EXPECT_TRUE(region == marker->region.regionId());
    // A range and not one value, because the audition plays on between the seek and the reading:
    // at least 0.5 s, the place sought, and less than the 1 s the transition lasts.
    EXPECT_GE(cursor, 24000u);
    EXPECT_LT(cursor, 48000u);
    // The instance answers in seconds of the transition timeline: a cursor of 30000 samples would
    // be 0.625.
    EXPECT_DOUBLE_EQ(transition->instanceValue(), double(cursor) / 48000.0);
    EXPECT_DOUBLE_EQ(timeline->instanceValue(), timeline->playheadPosition())
        << "the main playhead keeps its last reported place";
    // Before or after the seek the poll may have reported; at most it saw the region's start,
    // where the transition left the main timeline.
    EXPECT_LE(timeline->playheadPosition(), 4.0);

    // Seeking the main timeline leaves the transition.
    timeline->applyValue(0.25);
    ASSERT_TRUE(waitOnPlayheads(timeline, [&] {
        line->getTransitionCursorPosition(&region, &cursor);
        return region == Zevo::NULL_GUID;
    }));
    // With no transition playing, the answer falls back to the playhead last reported, as it did
    // before the seek.
    EXPECT_DOUBLE_EQ(transition->instanceValue(), transition->playheadPosition());
    // The main timeline plays on from 0.25 s, so its position may already be later.
    EXPECT_GE(timeline->instanceValue(), 0.25);
}
