// The editor over the tool's own runtime: an audition started through the event's twin moves the
// playhead and the view follows it; an instrument drag moves the runtime instrument, and undo
// moves it back.
#include "EventEditorTestSupport.h"

#include "EditorSettings.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/Marker.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeTimeline.h"

#include "zevo_timelinemodel.h"

#include <QDir>
#include <QSignalSpy>

#include <cmath>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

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

// A playing audition's playhead step repaints the columns the line left and reached, not the whole
// track area: what the window shows stays what a fresh paint shows (no line left behind, the
// automation curve whole), the marker lines it crosses stay drawn at their markers, and the part
// of the view it never reached is not repainted. At a fast and a slow zoom (several pixels a step, under a pixel a step).
TEST_F(EditorRuntimeTest, APlayheadStepRepaintsOnlyTheColumnsItCrossesAndLeavesNoTrail)
{
    struct Case
    {
        const char* name;
        double secondsPerPixel;
        int reach; // viewport pixels the playhead passes before the check
    };
    const Case cases[] = {
        { "fast", 0.002, 300 },
        { "slow", 0.02, 40 },
    };
    instrument(group(0), 0.0, 30.0);
    // An automated volume whose curve bends under the playhead's path: its lane repaints in strips too.
    AutomationTrack* volume = automate(group(0));
    edit([&] {
        ManagedObjectPtr curve = createNewObject(volume, QStringLiteral("AutomationCurve"), [&](ManagedObject* made) {
            qobject_cast<AutomationCurve*>(made)->setParameterAndAutomationTrack(event->timeline(), volume);
        });
        held.append(curve);
        auto* points = qobject_cast<AutomationCurve*>(curve.data());
        for (int p = 0; p < 12; ++p) {
            ManagedObjectPtr point = createNewObject(points, QStringLiteral("AutomationPoint"), [&](ManagedObject* made) {
                auto* at = qobject_cast<AutomationPoint*>(made);
                at->setPosition(p * 0.13);
                at->setValue(p % 2 ? -30.0f : 0.0f);
                at->setCurveShape(p % 3 ? 0.5f : 0.0f);
                points->addAutomationPoint(at);
            });
            held.append(point);
        }
    });
    QList<Marker*> markers;
    edit([&] {
        for (double at : { 0.05, 0.15, 0.45 }) {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("NamedMarker"));
            held.append(made);
            auto* marker = qobject_cast<Marker*>(made.data());
            marker->addRelationshipDestination("markerTrack", event->markerTracks().first());
            event->timeline()->addMarker(marker);
            marker->setPosition(at);
            markers << marker;
        }
    });
    openEditor();
    EditorSettings::instance()->setFollowCursor(false);
    AudioTrackGraphicsView* shown = audioView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timelineRuler()->setScaleRatio(c.secondsPerPixel);
        shown->horizontalScrollBar()->setValue(0);
        edit([&] { event->timeline()->setCursorPositionFromRuntime(0.0); });
        QApplication::processEvents();
        // The viewport column a position's line is drawn in.
        const auto viewX = [&](double position) {
            return shown->mapFromScene(QPointF(std::floor(timelineRuler()->pixelOf(position)), 0.0)).x();
        };
        PaintRecorder painted;
        shown->viewport()->installEventFilter(&painted);
        event->play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return event->isPlaying(); }, 5000));
        // The start of playing may repaint more; its steps are recorded from a quarter of the way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewX(event->timeline()->playheadPosition()) > c.reach / 4; }, 20000))
            << "the runtime moves the playhead";
        QApplication::processEvents();
        painted.region = QRegion();
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewX(event->timeline()->playheadPosition()) > c.reach; }, 20000));
        // The column it reached is drawn by the next repaint, whether or not it steps on meanwhile.
        const int reached = viewX(event->timeline()->playheadPosition());
        QApplication::processEvents();
        const QRegion stepped = painted.region;
        const QImage playing = shown->window()->screen()->grabWindow(shown->window()->winId()).toImage();
        event->stopImmediate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !event->isPlaying(); }, 5000));
        QApplication::processEvents();
        shown->viewport()->removeEventFilter(&painted);
        const QString shot = QStringLiteral("event_view_playing_%1.png").arg(QString::fromLatin1(c.name));
        playing.save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(shot));

        const int rowY = shown->mapFromScene(shown->audioContainer()->trackWidgets().first()->sceneBoundingRect().center()).y();
        EXPECT_TRUE(stepped.contains(QPoint(reached, rowY))) << "the column the playhead reached repainted";
        EXPECT_FALSE(stepped.contains(QPoint(reached + 200, rowY))) << "the view beyond the playhead did not";
        EXPECT_FALSE(stepped.contains(QPoint(c.reach / 8, rowY))) << "nor the view before the recorded steps";
        // What the window shows is what it paints afresh: no line was left behind.
        // What the window shows comes to be what it paints afresh (the stop's own repaints may still
        // be on their way): a line left behind would stay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsUnlikeAFreshPaint(editor.get()) == 0; }, 5000))
            << pixelsUnlikeAFreshPaint(editor.get()) << " pixels unlike a fresh paint";
        // The marker lines stand at their markers, also those the playhead crossed.
        const QImage port = shown->viewport()->grab().toImage();
        for (Marker* marker : qAsConst(markers)) {
            const int x = viewX(marker->position());
            if (x < 2 || x >= port.width() - 2)
                continue;
            EXPECT_NE(port.pixelColor(x, rowY), port.pixelColor(x + 2, rowY)) << "the line of the marker at " << marker->position();
        }
    }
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
