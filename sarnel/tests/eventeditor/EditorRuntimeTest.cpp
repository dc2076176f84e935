// The editor over the tool's own runtime: an audition started through the event's twin moves the
// playhead and the view follows it; an instrument drag moves the runtime instrument, and undo
// moves it back.
#include "EventEditorTestSupport.h"

#include "EditorSettings.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeTimeline.h"

#include "zevo_timelinemodel.h"

#include <QSignalSpy>

namespace {

class EditorRuntimeTest : public EventEditorTest
{
protected:
    // The runtime placement of the timeline's only instrument, in samples.
    static const Zevo::TimelineEntry* placement(Timeline* timeline)
    {
        auto* twin = dynamic_cast<RuntimeTimeline*>(timeline->runtimeObject());
        if (!twin)
            return nullptr;
        const Zevo::TimelineModel* model = twin->timelineHandle().model();
        if (!model)
            return nullptr;
        if (model->mTimeLockedInstruments.count() == 1)
            return &model->mTimeLockedInstruments[0];
        if (model->mTriggeredInstruments.count() == 1)
            return &model->mTriggeredInstruments[0];
        return nullptr;
    }
};

TEST_F(EditorRuntimeTest, AnInstrumentDragMovesTheRuntimeInstrumentAndUndoMovesItBack)
{
    SingleSound* sound = instrument(group(0), 1.0, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    const Zevo::TimelineEntry* before = placement(event->timeline());
    ASSERT_NE(before, nullptr) << "the timeline's twin places the instrument";
    const double samplesPerSecond = before->start / 1.0;
    ASSERT_GT(samplesPerSecond, 0.0);

    ModuleGraphicsWidget* item = itemOf(sound);
    const QPoint from = viewportPoint(item, QPointF(50, 30));
    QList<QPoint> path{ from };
    for (int i = 1; i <= 12; ++i)
        path << from + QPoint(5 * i, 0);
    dragThrough(path, Qt::AltModifier);
    ASSERT_NEAR(sound->start(), 1.6, 1e-9);
    const Zevo::TimelineEntry* moved = placement(event->timeline());
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->start, 1.6 * samplesPerSecond, 1.0);

    undoStack()->undo();
    const Zevo::TimelineEntry* back = placement(event->timeline());
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->start, samplesPerSecond, 1.0);
}

TEST_F(EditorRuntimeTest, APlayingAuditionMovesThePlayheadAndTheViewFollows)
{
    instrument(group(0), 0.0, 30.0);
    openEditor();
    EditorSettings::instance()->setFollowCursor(true);
    // Two seconds span about three views, so the playhead soon passes the centre.
    timelineRuler()->setScaleRatio(0.001);
    AudioTrackGraphicsView* shown = audioView();
    shown->horizontalScrollBar()->setValue(0);
    event->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return event->isPlaying(); }, 5000));
    const double centreX = shown->viewport()->width() / 2.0;
    // Wait for the playhead to pass the centre of the first view.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return timelineRuler()->pixelOf(event->timeline()->playheadPosition()) > centreX + 50; }, 10000))
        << "the runtime moves the playhead";
    QApplication::processEvents();
    const QRectF visible = shown->mapToScene(shown->viewport()->rect()).boundingRect();
    const double playheadX = timelineRuler()->pixelOf(event->timeline()->playheadPosition());
    EXPECT_GT(shown->horizontalScrollBar()->value(), 0) << "the view scrolled along";
    EXPECT_GE(playheadX, visible.left());
    EXPECT_LE(playheadX, visible.right());
    event->stopImmediate();
}

TEST_F(EditorRuntimeTest, AScrollByHandDuringPlaybackStopsFollowingAndAZoomDoesNot)
{
    instrument(group(0), 0.0, 30.0);
    openEditor();
    EditorSettings::instance()->setFollowCursor(true);
    timelineRuler()->setScaleRatio(0.01);
    event->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return event->isPlaying(); }, 5000));
    AudioTrackGraphicsView* shown = audioView();
    // The follower's own zoom keeps following on.
    shown->zoomCommand(ZoomCommand::ZoomIn)->execute();
    EXPECT_TRUE(EditorSettings::instance()->followCursor());
    // A scroll with a button held (a scroll-bar drag) turns it off.
    QTest::mousePress(shown->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    shown->horizontalScrollBar()->setValue(shown->horizontalScrollBar()->value() + 300);
    QTest::mouseRelease(shown->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(EditorSettings::instance()->followCursor());
    event->stopImmediate();
}

TEST_F(EditorRuntimeTest, ACursorDragOnTheTimelineRulerPausesTheAuditionUntilRelease)
{
    instrument(group(0), 0.0, 30.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    event->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return event->isPlaying(); }, 5000));
    QWidget* ruler = editor->parameterBar()->currentWidget();
    ASSERT_NE(qobject_cast<TimelineRulerWidget*>(ruler), nullptr);
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    EXPECT_FALSE(event->isPlaying()) << "paused while the cursor is dragged";
    EXPECT_NEAR(event->timeline()->cursorPosition(), 2.0, 0.011);
    moveWithButton(ruler, QPoint(300, 10));
    EXPECT_NEAR(event->timeline()->cursorPosition(), 3.0, 0.011);
    EXPECT_FALSE(event->isPlaying());
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return event->isPlaying(); }, 5000)) << "playing again after the release";
    event->stopImmediate();
}

} // namespace
