// The audition transport of an event twin, driven the way the transport bar, the keyboard and
// scrubbing drive it: the stop control's press, release and 500 ms hold, pauses held and
// repeated, recording, key-off and loop playback. The runtime is stepped by the test or by the
// sound system's own update while a test waits on a signal.
#include "RuntimeEventTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The twin's single-shot timer of that interval that is running now, or none.
QTimer* runningTimer(RuntimeEvent* twin, int intervalMs)
{
    for (QTimer* timer : twin->findChildren<QTimer*>()) {
        // A timer that has run out can remain a child of the twin, so the interval alone does not
        // show that a pause or hold is pending.
        if (timer->isActive() && timer->interval() == intervalMs)
            return timer;
    }
    return nullptr;
}

// Each test of this fixture begins with an acquired instance that is already playing and is held
// by a sustain point at 30 seconds, far beyond what a test plays through.
class RuntimeEventTransportTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        RuntimeEventTest::SetUp();
        // A failed ASSERT returns only from the function it stands in, so SetUp has to ask after
        // each helper whether it may go on.
        ASSERT_FALSE(HasFatalFailure());
        holdAtSustainPoint(30.0);
        ASSERT_FALSE(HasFatalFailure());
        startPlaying();
    }
    // Also false without an instance, so a test that expects a pause cannot pass on a missing one.
    bool paused() const { return twin->eventInstance() && twin->eventInstance()->isPaused(); }
};

} // namespace

TEST_F(RuntimeEventTransportTest, AShortPressOfTheStopControlPausesAndPlayResumes)
{
    QSignalSpy playheads(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    twin->beginStopAction();
    EXPECT_TRUE(twin->isPlaying()) << "nothing happens until the release";
    twin->endStopAction();
    EXPECT_TRUE(paused());
    EXPECT_FALSE(twin->isPlaying());
    // The runtime still reports Playing for a paused instance. Pausing is a separate flag, and
    // isPlaying() of the twin takes it into account.
    EXPECT_EQ(state(), Zevo::PlaybackState_Playing);

    // The counter changes with each start of the instance, which tells a resume from a restart
    // when both end in the same state.
    const int starts = twin->eventInstance()->startCounter();
    twin->play();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(twin->isPlaying());
    EXPECT_EQ(twin->eventInstance()->startCounter(), starts) << "resumed, not restarted";
    EXPECT_EQ(playheads.count(), 0);
}

TEST_F(RuntimeEventTransportTest, HoldingTheStopControlFadesOutAndLoopPlaybackDoesNotRestart)
{
    // Looping is switched on so that the last check means something: without it, a stopped
    // audition would stay stopped anyway.
    twin->setLooping(true);
    QSignalSpy playState(twin, &RuntimeEvent::playStateChanged);
    QSignalSpy playheads(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    twin->beginStopAction();
    // The press is not released, so the 500 ms timer runs out inside this wait. The 5 seconds are
    // only an upper limit.
    ASSERT_TRUE(playState.wait(5000)) << "the hold timer stops the event";
    // The event has nothing to fade out: its stop may have ended by the time the change is seen.
    const auto stoppingOrStopped = [&] { return twin->isStopping() || state() == Zevo::PlaybackState_Stopped; };
    EXPECT_TRUE(stoppingOrStopped());
    twin->endStopAction();
    EXPECT_FALSE(paused()) << "the release after the hold does nothing";
    EXPECT_TRUE(stoppingOrStopped()) << "the release after the hold does nothing";

    // The signal may already have come during the earlier wait. Waiting for another one would then
    // time out, so the count is looked at first.
    ASSERT_TRUE(playheads.count() == 1 || playheads.wait(5000)) << "the stop completes";
    EXPECT_EQ(state(), Zevo::PlaybackState_Stopped);
    EXPECT_EQ(playheads.count(), 1);
    EXPECT_FALSE(twin->isPlaying()) << "a stop with fade-out never restarts a looping audition";
}

TEST_F(RuntimeEventTransportTest, PressingTheStopControlWhileFadingOutStopsAtOnce)
{
    // No runtime update runs between this call and the press, so the event is still stopping when
    // the control goes down. In that state the press itself acts, not the release.
    twin->stopNonImmediate();
    ASSERT_TRUE(twin->isStopping());
    QSignalSpy playheads(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    twin->beginStopAction();
    EXPECT_EQ(state(), Zevo::PlaybackState_Stopped);
    EXPECT_GE(playheads.count(), 1);
    twin->endStopAction();
    EXPECT_EQ(state(), Zevo::PlaybackState_Stopped);
}

TEST_F(RuntimeEventTransportTest, TheStopControlReturnsToStartOnStoppedAndPausedEvents)
{
    QSignalSpy cursors(twin, &RuntimeEvent::parameterCursorsReturnedToStart);
    QSignalSpy playheads(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    // The pause is held across the whole press of the stop control and let go only after it. That
    // late release must not bring the stopped event back.
    twin->beginPauseAction();
    ASSERT_TRUE(paused());
    twin->beginStopAction();
    EXPECT_EQ(state(), Zevo::PlaybackState_Stopped);
    EXPECT_EQ(playheads.count(), 1) << "a paused event returns its playheads";
    EXPECT_EQ(cursors.count(), 0);
    twin->endStopAction();
    twin->endPauseAction();

    twin->beginStopAction();
    twin->endStopAction();
    EXPECT_EQ(cursors.count(), 1) << "a stopped event returns its cursors";
    EXPECT_EQ(playheads.count(), 1);
}

TEST_F(RuntimeEventTransportTest, PlayOnAPlayingEventRestartsIt)
{
    QSignalSpy playheads(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    const int starts = twin->eventInstance()->startCounter();
    twin->play();
    // No update has run since the restart, so the instance may still be starting; only Stopped
    // would be wrong here.
    EXPECT_NE(state(), Zevo::PlaybackState_Stopped);
    EXPECT_NE(twin->eventInstance()->startCounter(), starts);
    EXPECT_GE(playheads.count(), 1);
}

TEST_F(RuntimeEventTransportTest, RecordingStartsAStoppedEventAndAnyPauseEndsIt)
{
    twin->stopImmediate();
    ASSERT_EQ(state(), Zevo::PlaybackState_Stopped);
    twin->toggleRecording();
    EXPECT_TRUE(twin->isRecording());
    EXPECT_NE(state(), Zevo::PlaybackState_Stopped);
    // The start has to finish first, so that the pause below meets an event that is really
    // playing.
    ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; }));
    twin->beginPeriodicPauseAction();
    EXPECT_FALSE(twin->isRecording());
}

TEST_F(RuntimeEventTransportTest, ScrubbingKeepsTheEventPausedUntil100MsAfterTheLastMove)
{
    QSignalSpy playState(twin, &RuntimeEvent::playStateChanged);
    for (int move = 0; move < 3; ++move)
        twin->beginPeriodicPauseAction();
    EXPECT_TRUE(paused());
    QTimer* periodic = runningTimer(twin, 100);
    ASSERT_NE(periodic, nullptr);
    // The spy sits on the timer itself. When its wait returns, the twin's own handling of the
    // timeout has run too, and the pause can be checked directly.
    QSignalSpy ended(periodic, &QTimer::timeout);
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(paused()) << "resumed once the moves stopped";

    // A held pause is not ended by the scrub's end.
    twin->beginPauseAction();
    twin->beginPeriodicPauseAction();
    // Looked up again because the first timer has run out, and the test does not assume that the
    // same object is used.
    periodic = runningTimer(twin, 100);
    ASSERT_NE(periodic, nullptr);
    QSignalSpy endedAgain(periodic, &QTimer::timeout);
    ASSERT_TRUE(endedAgain.wait(5000));
    EXPECT_TRUE(paused());
    twin->endPauseAction();
    EXPECT_FALSE(paused());

    // Nor is a pause made by the stop control.
    twin->beginStopAction();
    twin->endStopAction();
    ASSERT_TRUE(paused());
    twin->beginPeriodicPauseAction();
    // The event was already paused by the stop control, so scrubbing starts no timer whose end
    // could resume it.
    EXPECT_EQ(runningTimer(twin, 100), nullptr);
    EXPECT_TRUE(paused());
}

TEST_F(RuntimeEventTransportTest, LoopPlaybackStartsTheEventAgainWhenItEnds)
{
    // Content that ends at 0.2 s.
    ASSERT_EQ(timeline->timelineHandle().sustainPoints().remove(30 * 48000), ZEVO_OK);
    holdAtSustainPoint(0.2);
    twin->play();
    twin->setLooping(true);
    EXPECT_EQ(twin->eventInstance()->timeline().loopCount(), 0);
    QSignalSpy playheads(timeline, &RuntimeParameter::playheadPositionChanged);
    ASSERT_TRUE(playheads.wait(5000)) << "the poll reports the audition moving";
    // Drops the reports from the first run, so that a 0 found later can come only from the
    // restart.
    playheads.clear();

    // The key-off passes the sustain point, the content ends and the audition stops.
    const int starts = twin->eventInstance()->startCounter();
    QSignalSpy restarted(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    twin->keyOff();
    ASSERT_TRUE(restarted.wait(5000));
    EXPECT_NE(twin->eventInstance()->startCounter(), starts);
    EXPECT_NE(state(), Zevo::PlaybackState_Stopped);
    bool backAtStart = false;
    // Every report is searched, since the poll may have added later positions after the 0. The
    // exact comparison works because the playhead is set to 0, not computed.
    for (const QList<QVariant>& reported : playheads)
        backAtStart = backAtStart || reported.at(0).toDouble() == 0.0;
    EXPECT_TRUE(backAtStart) << "the timeline playhead is set back to 0";

    // Without loop playback the audition ends by itself with its content, and stays stopped.
    twin->setLooping(false);
    EXPECT_EQ(twin->eventInstance()->timeline().loopCount(), 0);
    // The restarted run is held at the same sustain point again and needs its own key-off to reach
    // the end, 0.2 * 48000 = 9600 samples.
    twin->keyOff();
    ASSERT_EQ(timeline->timelineHandle().calculateLength(), 9600u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state() == Zevo::PlaybackState_Stopped; }, 5000));
    EXPECT_FALSE(twin->isPlaying());
}

// Uses the base fixture, which neither adds a sustain point nor starts playback, so the timeline
// is really empty when the audition begins.
TEST_F(RuntimeEventTest, AnAuditionOfAnEmptyTimelineRunsUntilStoppedEvenWithLoopPlayback)
{
    twin->setLooping(true);
    startPlaying();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(twin->eventInstance()->timeline().loopCount(), -1) << "no content to loop";
    ASSERT_TRUE(waitUntilPast(0.5));
    EXPECT_EQ(state(), Zevo::PlaybackState_Playing);

    // Content arriving while it plays makes loop playback apply.
    holdAtSustainPoint(0.1);
    ASSERT_EQ(timeline->timelineHandle().calculateLength(), 4800u);
    // The loop count was chosen when the timeline was empty. This call works it out again for the
    // running instance, and it goes from -1 to 0.
    twin->updateInstanceLooping();
    EXPECT_EQ(twin->eventInstance()->timeline().loopCount(), 0);
}

TEST(RuntimeEventWithoutInstance, TransportDoesNothingButReturnsTheCursorToStart)
{
    // A plain TEST without project or sound system: the twin has no event and never gets an
    // instance, so each transport call must cope with null.
    RuntimeEvent twin(QUuid::createUuid(), nullptr, nullptr);
    QSignalSpy cursors(&twin, &RuntimeEvent::parameterCursorsReturnedToStart);
    QSignalSpy playheads(&twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    twin.play();
    twin.beginStopAction();
    twin.endStopAction();
    twin.keyOff();
    twin.toggleRecording();
    EXPECT_FALSE(twin.isPlaying());
    EXPECT_FALSE(twin.isRecording());
    EXPECT_EQ(playheads.count(), 0);
    twin.returnToStart();
    // The spy has listened since before the first call, so a total of 1 also shows that the stop
    // control's press and release did not move the cursors.
    EXPECT_EQ(cursors.count(), 1);
}
