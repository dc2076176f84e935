// Timeline twins: instruments placed on the time-locked or triggered list in samples, automation
// curves drawn on the timeline sharing their track's master controller, and the timeline cursor
// and playhead against the audition instance.
#include "RuntimeEventTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationCurve.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"

#include <QSignalSpy>

// Places instruments, draws automation curves and moves the cursor on an event's main timeline,
// then checks what the runtime was told. The model side counts in seconds and the runtime in
// samples, at 48000 a second, so 1.5 s is expected as 72000. Pushes are read from the recorder,
// which is emptied before each step, and signals from spies. The cursor tests also read the
// position of the audition instance, which exists only after startPlaying().
TEST_F(RuntimeEventTest, InstrumentsArePlacedOnTheirListInSamples)
{
    QSignalSpy lengths(timeline, &RuntimeTimeline::lengthChanged);
    PlacedInstrument locked(sound->runtime(), event, 1.5, 2.0, false);
    PlacedInstrument triggered(sound->runtime(), event, 1.5, 2.0, true);
    // Drops whatever making the two instruments pushed, so the first case sees only its own
    // placement.
    recorder->take();
    const struct
    {
        // The cases run in order and build on each other: the instrument moved, switched and
        // removed is the one the first case added.
        const char* what;
        std::function<void()> change;
        Lines pushed;
    } cases[] = {
        { "time-locked", [&] { timeline->addModule(&locked); }, { "add time-locked 72000 96000" } },
        { "triggered", [&] { timeline->addModule(&triggered); }, { "add triggered 72000 96000" } },
        { "moved",
            [&] {
                // The start changes first and the timeline is told afterwards, so it reads the new
                // value: 0.5 s gives 24000, and the length stays at 96000.
                locked.setStart(0.5);
                timeline->repositionModule(&locked);
            },
            { "reposition time-locked 24000 96000" } },
        { "switched to triggered",
            [&] {
                // The instrument already says triggered when the timeline hears of the change, yet
                // it must leave the time-locked list. The timeline therefore has to go by the list
                // it put the instrument on, not by the present flag.
                locked.setAsync(true);
                timeline->moduleChanged(&locked);
            },
            { "remove time-locked", "add triggered 24000 96000" } },
        { "removed from the list it is on", [&] { timeline->removeModule(&locked); }, { "remove triggered" } },
    };
    int emitted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(recorder->take(), c.pushed);
        // The count runs on over all cases, so each step must add at least one signal to what the
        // step before it reached.
        EXPECT_GT(lengths.count(), emitted) << "every placement change tells the length";
        emitted = lengths.count();
    }
    EXPECT_FALSE(timeline->isTimeLocked(&locked));
    // Only the triggered instrument is left, from 72000 for 96000 samples, so the length is its
    // end at 168000.
    EXPECT_EQ(timeline->timelineHandle().calculateLength(), 72000u + 96000u);
    timeline->removeModule(&triggered);
}

TEST_F(RuntimeEventTest, TimelineCurvesOfOneTrackShareItsMasterController)
{
    RuntimeEventMasterBus* bus = twin->eventMasterBus();
    ASSERT_NE(bus, nullptr);
    RuntimeAutomationScale scale(QUuid::createUuid(), event);
    // The scale leaves the values used here unchanged: the point drawn at -6 below is expected in
    // the runtime as -6.
    scale.updateMappingPoints(std::make_shared<LinearCurveStrategy>(-80.0f, -80.0f, 10.0f, 10.0f));
    RuntimeAutomatableObjectProperty property(QStringLiteral("volume"), event);
    property.mOwner.setTarget(bus);
    property.mScale.setTarget(&scale);
    property.setCombiningBehaviour(0);
    RuntimeAutomationTrack track(QUuid::createUuid(), event);
    track.mAutomatableObjectProperty.setTarget(&property);
    ASSERT_TRUE(track.isValid());
    recorder->take();

    // The point is added while the curve has no links yet, so it is only stored. It is inserted
    // once the curve is valid, after the controller exists and has been added to its property and
    // owner.
    RuntimeAutomationCurve first(QUuid::createUuid(), event);
    first.addPoint(QUuid::createUuid(), 1.5, -6.0f, 0.0f, false);
    first.mAutomationTrack.setTarget(&track);
    first.mParameter.setTarget(timeline);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(recorder->take(), (Lines { "create controller", "add controller to property", "add controller to owner",
                                    "insert curve point at sample 72000 -6" }));
    EXPECT_TRUE(first.controllerHandle().id() == QUuid_toZevoGuid(track.id())) << "the controller has the track's id";

    // With the same track and timeline the second curve takes the controller already there. It has
    // no points of its own, so becoming valid pushes nothing and only raises the use count to 2.
    RuntimeAutomationCurve second(QUuid::createUuid(), event);
    second.mAutomationTrack.setTarget(&track);
    second.mParameter.setTarget(timeline);
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(track.masterTimelineControllerUses(), 2);
    EXPECT_EQ(recorder->take(), Lines {});

    // Unlinking the timeline gives up this curve's use of the controller. lineAt() answers the
    // size of the log for a line that is not in it, so equality here means nothing was destroyed;
    // the controller goes with the last use, below.
    first.mParameter.setTarget(nullptr);
    Lines lines = recorder->take();
    EXPECT_EQ(lineAt(lines, "destroy controller"), std::ptrdiff_t(lines.size())) << "the other curve still holds it";
    second.mParameter.setTarget(nullptr);
    lines = recorder->take();
    EXPECT_LT(lineAt(lines, "destroy controller"), std::ptrdiff_t(lines.size()));
    EXPECT_EQ(track.masterTimelineControllerUses(), 0);
    first.mAutomationTrack.setTarget(nullptr);
    second.mAutomationTrack.setTarget(nullptr);
}

TEST_F(RuntimeEventTest, WithoutAnAuditionThePlayheadIsTheValueGiven)
{
    QSignalSpy reported(timeline, &RuntimeParameter::playheadPositionChanged);
    timeline->setPlayheadPosition(2.5);
    // Stops the test if no signal came, because the next line reads the first one.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(0).toDouble(), 2.5);
    timeline->setPlayheadPosition(2.5);
    EXPECT_EQ(reported.count(), 1) << "the value last reported is not reported again";
}

TEST_F(RuntimeEventTest, MovingTheTimelineCursorSeeksTheAudition)
{
    // The sustain point lies far beyond the seeks to 1 s and 2 s, so the audition does not reach
    // it while the test runs.
    holdAtSustainPoint(30.0);
    startPlaying();
    QSignalSpy reported(timeline, &RuntimeParameter::playheadPositionChanged);
    timeline->setCursorPosition(1.0);
    EXPECT_EQ(twin->eventInstance()->timeline().getPosition(), 48000u);
    EXPECT_FALSE(twin->eventInstance()->isPaused()) << "a playing audition resumes after the seek";
    // last() needs at least one entry. The last report is compared rather than the first, since
    // the poll may have reported while the audition was starting.
    ASSERT_GE(reported.count(), 1);
    EXPECT_DOUBLE_EQ(reported.last().at(0).toDouble(), 1.0);

    // Between the begin and end calls the audition is paused, and a seek must not resume it. It
    // has to run again afterwards, because the wait at the end of the test needs a moving
    // playhead.
    twin->beginPauseAction();
    timeline->setCursorPosition(2.0);
    EXPECT_EQ(twin->eventInstance()->timeline().getPosition(), 96000u);
    EXPECT_TRUE(twin->eventInstance()->isPaused()) << "a paused audition stays paused";
    twin->endPauseAction();

    // While it plays, the poll reports the position moving on.
    const double seeked = timeline->playheadPosition();
    // A new spy, so the reports of the two seeks above do not count as movement. The wait gives up
    // after 5 seconds and fails the test.
    QSignalSpy moving(timeline, &RuntimeParameter::playheadPositionChanged);
    ASSERT_TRUE(moving.wait(5000));
    EXPECT_GT(moving.last().at(0).toDouble(), seeked);
}
