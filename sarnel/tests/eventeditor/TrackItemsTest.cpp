// Instrument items and track heads through the mouse: moves, edge and fade drags with their
// clamps and snapping, one undo step per gesture, the minimum width, handle priority, moves
// between tracks, head selection and resizing, and a screenshot of the editor.
#include "EventEditorTestSupport.h"

#include "Commands/ProfilerCommands.h"
#include "Commands/TrackCommands.h"
#include "EditorSettings.h"
#include "EventEditor/AutomationLanes.h"
#include "Model/AutomationTrack.h"
#include "Framework/SelectionTint.h"
#include "AudioFile.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

namespace zevo_test_paths {
// A const object at namespace scope has internal linkage by default, so the extern is what ties
// this name to a definition in another source file. That definition has to be extern as well.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The helpers send mouse and menu events to the viewports, so a test runs through the widgets' own
// event handling and then reads the model, the undo stack and the selection. Points are given in
// an item's local coordinates and mapped at the time of the call, so they must be computed after
// any scale or layout change.
class TrackItemsTest : public EventEditorTest
{
protected:
    // The snap settings live in a shared instance and outlast a test, so both are set for each
    // one. With ruler snapping off, an instrument lands either on an item target or exactly where
    // the mouse put it, which lets the tests expect values such as 1.02.
    void SetUp() override
    {
        EventEditorTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the set-up would carry on with a half-built fixture.
        if (HasFatalFailure())
            return;
        EditorSettings::instance()->setSnapToItems(true);
        EditorSettings::instance()->setSnapToRuler(false);
    }

    // A drag of the item from the local point by dx pixels in steps of 5.
    void dragItem(ModuleGraphicsWidget* item, const QPointF& local, double dx, double dy = 0.0,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Mapped once, before the press. The item moves under the mouse during the drag, so every
        // later point has to be an offset from this one and not a new mapping of the local point.
        const QPoint from = viewportPoint(item, local);
        QList<QPoint> path{ from };
        // The count comes from dx alone: 60 px gives 12 moves, -28 px gives 5 (-5, -11, -16, -22,
        // -28), and anything under 10 px gives one. The last point is exactly dx, dy. A purely
        // vertical drag is therefore a single jump.
        const int steps = std::max(1, int(std::abs(dx) / 5));
        for (int i = 1; i <= steps; ++i)
            path << from + QPoint(int(dx * i / steps), int(dy * i / steps));
        dragThrough(path, modifiers);
    }

    // Seconds per pixel: at 0.01 a 1 s instrument is 100 px wide, so a pixel distance times this
    // value is a time.
    double scale() const { return timelineRuler()->scaleRatio(); }

    // The heads view point inside the head.
    QPoint headPoint(TrackHeadGraphicsWidget* head) const
    {
        TrackHeadsGraphicsView* heads = editor->trackHeadsView();
        // Going through the scene takes the view's scrolling into account. The head must not be
        // null, so a caller unsure whether a track has a head checks headOf first.
        return heads->mapFromScene(head->mapToScene(QPointF(60, 10)));
    }

    TrackHeadGraphicsWidget* headOf(Track* track) const { return editor->trackHeadsView()->column()->head(track); }

    // A right click at the heads view point as a user makes it: the press, then the context menu
    // event. The menu and the submenus along the path are read ("-" a separator, " [x]" or " [ ]"
    // after a checkable entry), and the path's last entry is chosen with the keyboard; without it
    // the menu closes. Empty when no menu showed.
    QList<QStringList> rightClickHeads(const QPoint& at, const QStringList& path = {})
    {
        // The queued reader fills this list by reference, and also holds the path by reference.
        // Both stay valid because the function does not return before the reader has had its turn.
        QList<QStringList> shown;
        QWidget* port = editor->trackHeadsView()->viewport();
        QTest::mousePress(port, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(port, Qt::RightButton, Qt::NoModifier, at);
        // The press's selection settles before the menu event arrives, as between two events.
        QCoreApplication::processEvents();
        // Queued before the menu event is sent, since a menu that runs its own event loop keeps
        // sendEvent from returning until it closes. The reader then runs inside that loop; queued
        // afterwards, it would never get to close the menu.
        QTimer::singleShot(0, [&] { readMenu(path, 0, shown); });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
        QApplication::sendEvent(port, &menuEvent);
        // Without a menu the reader runs here, not inside a later one.
        QCoreApplication::processEvents();
        return shown;
    }

    // Reads one menu level and either closes everything or goes one level deeper. A path ending at
    // an entry with a submenu, such as { "Output" }, still yields two lists: the submenu is opened
    // and read at depth 1, where the path is used up, and then closed with nothing chosen.
    void readMenu(const QStringList& path, int depth, QList<QStringList>& shown)
    {
        // The active popup is the innermost one open, so at depth 1 this is the submenu and not
        // the menu it belongs to.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QStringList texts;
        QAction* found = nullptr;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible())
                continue;
            if (action->isSeparator()) {
                texts << QStringLiteral("-");
                continue;
            }
            QString text = action->text();
            if (action->isCheckable())
                text += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
            texts << text;
            // Compared with the plain action text, without the check mark suffix, so paths name
            // "Bass" and not "Bass [ ]". Should two entries share a text, the later one is taken.
            if (depth < path.size() && action->text() == path.at(depth))
                found = action;
        }
        shown << texts;
        if (!found) {
            // Closing one popup can leave its parent menu open, hence the loop. A menu left open
            // would keep the sender of the menu event waiting.
            while (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
            return;
        }
        // The key press below acts on the menu's active action, so the entry has to be made active
        // first. Right opens a submenu and Return triggers a plain entry.
        menu->setActiveAction(found);
        if (found->menu())
            QTimer::singleShot(0, [=, &shown] { readMenu(path, depth + 1, shown); });
        // The next reader is already queued when the key opens the submenu, so it finds the
        // submenu as the active popup. It copies the path and depth because this call's frame is
        // gone by then; only the result list is shared.
        QTest::keyClick(menu, found->menu() ? Qt::Key_Right : Qt::Key_Return);
    }
};

// Runs at 0.01 s per pixel, so 60 px is 0.6 s and the start goes from 1.0 to 1.6. Alt turns
// snapping off, which makes the landing time exact.
TEST_F(TrackItemsTest, ADragMovesTheInstrumentAsOneUndoStep)
{
    SingleSound* sound = instrument(group(0), 1.0, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(sound);
    ASSERT_NE(item, nullptr);
    // The item sits on a whole pixel: its x is the ruler position rounded down, while its width
    // follows the length unrounded.
    EXPECT_DOUBLE_EQ(item->pos().x(), std::floor(timelineRuler()->pixelOf(1.0)));
    EXPECT_DOUBLE_EQ(item->size().width(), 100.0);
    // Taken as a baseline after the set-up, so steps pushed while building the event do not count
    // towards the gesture.
    const int steps = undoStack()->count();
    dragItem(item, QPointF(50, 30), 60, 0, Qt::AltModifier);
    EXPECT_NEAR(sound->start(), 1.6, 1e-9);
    EXPECT_EQ(undoStack()->count(), steps + 1) << "many moves, one step";
    EXPECT_EQ(undoStack()->undoText(), "Move Selection");
    EXPECT_DOUBLE_EQ(item->pos().x(), std::floor(timelineRuler()->pixelOf(1.6)));
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ sound }));
    undoStack()->undo();
    EXPECT_DOUBLE_EQ(sound->start(), 1.0);
    // The widget is checked as well as the model, because undo changes the sound without any mouse
    // event and the item has to follow by itself.
    EXPECT_DOUBLE_EQ(item->pos().x(), std::floor(timelineRuler()->pixelOf(1.0)));
}

TEST_F(TrackItemsTest, MovesAndEdgesAreClampedAndAClampShowsNoSnap)
{
    SingleSound* sound = instrument(group(0), 0.2, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(sound);
    // 60 px left asks for 0.2 - 0.6 = -0.4 s. The start stops at the ruler's minimum, which is
    // read from the ruler and not assumed to be a fixed time.
    dragItem(item, QPointF(50, 30), -60, 0, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(sound->start(), timelineRuler()->minimum());
    EXPECT_EQ(context->snappedObject(), nullptr);

    // The end edge dragged past the start stops at start + minimum length, and the start edge
    // dragged past the end stops at end - minimum length.
    const double minimum = item->minimumLength();
    // Two pixels inside the right border lies in the end edge's strip. 300 px is 3 s, far more
    // than the 1 s length, so the edge would pass the start if nothing held it.
    dragItem(item, QPointF(item->size().width() - 2, 40), -300, 0, Qt::AltModifier);
    EXPECT_NEAR(sound->length(), minimum, 1e-9);
    edit([&] { sound->setLength(1.0); });
    // Read after the length is restored and before the drag, since dragging the start edge must
    // leave the end where it is while start and length change together.
    const double end = sound->end();
    dragItem(item, QPointF(2, 40), 300, 0, Qt::AltModifier);
    EXPECT_NEAR(sound->start(), end - minimum, 1e-9);
    EXPECT_NEAR(sound->end(), end, 1e-9);
}

TEST_F(TrackItemsTest, AMoveSnapsToAnotherInstrumentsEndWithinTheDragDistance)
{
    SingleSound* first = instrument(group(0), 0.0, 1.0);
    SingleSound* second = instrument(group(1), 1.3, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    // The snapping range is compared in screen pixels and taken from the platform setting, so it
    // covers more time the further the timeline is zoomed out.
    const int distance = QApplication::startDragDistance();
    ModuleGraphicsWidget* item = itemOf(second);
    // 28 px left would place it 0.02 s after the first one's end: within the distance it snaps.
    const QPoint from = viewportPoint(item, QPointF(50, 30));
    QWidget* port = audioView()->viewport();
    // The gesture is made by hand instead of with dragItem because the snap state has to be read
    // before the release, which clears it.
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    moveWithButton(port, from - QPoint(10, 0));
    // With a drag distance of 10 this is 30 - 2 = 28 px, aiming at 1.3 - 0.28 = 1.02 s, 2 px from
    // the first instrument's end. The min keeps the miss below the distance on a platform with a
    // very small setting.
    moveWithButton(port, from - QPoint(30 - std::min(distance - 1, 2), 0));
    EXPECT_DOUBLE_EQ(second->start(), first->end());
    // The snapped object is the timeline on which the target lies, not the instrument whose end
    // was hit; the position alone tells the exact target.
    EXPECT_EQ(context->snappedObject(), event->timeline());
    EXPECT_DOUBLE_EQ(context->snappedPosition(), first->end());
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from - QPoint(28, 0));
    EXPECT_EQ(context->snappedObject(), nullptr);

    // With Alt nothing snaps.
    edit([&] { second->setStart(1.3); });
    dragItem(item, QPointF(50, 30), -28, 0, Qt::AltModifier);
    // The same 28 px now land where the mouse put them, at 1.3 - 0.28, although the end at 1.0 is
    // still only 2 px away.
    EXPECT_NEAR(second->start(), 1.02, 1e-9);
}

TEST_F(TrackItemsTest, AMoveSnapsToTheCursorOnlyWhileTheCursorIsOnTheTimeline)
{
    SingleSound* sound = instrument(group(0), 1.3, 1.0);
    TransitionTimeline* inTransition = transition(5.0, 2.0)->transitionTimeline();
    ASSERT_NE(inTransition, nullptr);
    Timeline* timeline = event->timeline();
    edit([&] { timeline->setCursorPositionFromRuntime(1.0); });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(sound);
    // A precondition of the first half: the timeline itself is the active cursor parameter, which
    // is what makes its cursor a target.
    ASSERT_EQ(timeline->activeCursorParameter(), timeline);

    // 28 px left aims at 1.02 s, within the drag distance of the cursor at 1.0 s.
    dragItem(item, QPointF(50, 30), -28);
    EXPECT_DOUBLE_EQ(sound->start(), 1.0) << "the timeline's own cursor is offered";
    undoStack()->undo();
    ASSERT_NEAR(sound->start(), 1.3, 1e-9);

    // The cursor moved into the transition timeline no longer lies on the timeline.
    edit([&] { inTransition->setCursorPositionFromRuntime(0.5); });
    ASSERT_EQ(timeline->activeCursorParameter(), inTransition);
    // The timeline's stored cursor position is still 1.0 here, within reach of the drag. Code that
    // looked at cursorPosition alone would snap; the active cursor parameter has to decide.
    ASSERT_DOUBLE_EQ(timeline->cursorPosition(), 1.0);
    dragItem(item, QPointF(50, 30), -28);
    EXPECT_NEAR(sound->start(), 1.02, 1e-9) << "a cursor inside the transition is not a target on the timeline";
    EXPECT_EQ(context->snappedObject(), nullptr);
    undoStack()->undo();

    // Back on the timeline, the cursor is offered again.
    edit([&] { timeline->setCursorPositionFromRuntime(1.05); });
    ASSERT_EQ(timeline->activeCursorParameter(), timeline);
    dragItem(item, QPointF(50, 30), -28);
    // The target is 1.05 instead of the earlier 1.0, so snapping uses the current cursor and not a
    // remembered position. The aim of 1.02 is 3 px away from it.
    EXPECT_DOUBLE_EQ(sound->start(), 1.05);
}

// The fade end is an absolute time on the timeline, not a duration: with the start at 1.0, a fade
// end of 1.8 is a fade of 0.8 s.
TEST_F(TrackItemsTest, ShorteningBelowTheFadeMakesTheFadeSpanTheInstrument)
{
    SingleSound* sound = instrument(group(0), 1.0, 2.0);
    edit([&] { sound->setFadeInEnd(1.8); });
    ASSERT_NE(sound->fadeInCurve(), nullptr);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(sound);
    // The end edge from 3.0 to 1.5: shorter than the 0.8 s fade.
    dragItem(item, QPointF(item->size().width() - 2, 40), -150, 0, Qt::AltModifier);
    EXPECT_NEAR(sound->length(), 0.5, 1e-9);
    // The end moves to 1.5 and would leave the fade end at 1.8 outside the instrument, so the fade
    // end is pulled back to 1.5 with it.
    EXPECT_NEAR(sound->fadeInEnd(), sound->end(), 1e-9);

    // A fade handle drag is "Move Fade In".
    edit([&] { sound->setLength(2.0); });
    // Read after the instrument is lengthened again, as the item's geometry depends on the length.
    const QRectF handle = item->fadeInHandle();
    dragItem(item, handle.center(), 20, 0, Qt::AltModifier);
    EXPECT_EQ(undoStack()->undoText(), "Move Fade In");
    // The 1.5 shows that lengthening the instrument does not bring the old fade end of 1.8 back;
    // the drag adds 20 px, or 0.2 s, to the shortened fade.
    EXPECT_NEAR(sound->fadeInEnd(), 1.5 + 0.2, 1e-9);
}

// The moved instrument starts at 4.0 and is 1 s long, so when it is dragged to 2.53 its own end
// lies at 3.53, away from the looping sound's end at 3.0. A snap to 2.5 can then come only from a
// loop boundary.
TEST_F(TrackItemsTest, AMoveSnapsToTheLoopBoundariesOfALoopingSound)
{
    // A 2 s sound at 1 s playing a 0.5 s file: boundaries at 1.0, 1.5, ... 3.0.
    SingleSound* looping = instrument(group(0), 1.0, 2.0);
    AudioFile* file = audioFile(QStringLiteral("loop.wav"));
    SingleSound* moved = instrument(group(0), 4.0, 1.0, QStringLiteral("Green"));
    // Changes the file's length and then sets the sound's length to 2.0 again, so it spans 1.0 to
    // 3.0 whatever the period. The zero offset puts the first boundary at the sound's start, from
    // which the others are counted.
    const auto setPeriod = [&](double seconds) {
        edit([&] {
            file->setPropertyValue("length", seconds);
            looping->setAudioFile(file);
            looping->setLooping(true);
            looping->setLength(2.0);
            looping->setTimelockedOffset(0.0);
        });
    };
    setPeriod(0.5);
    ASSERT_FALSE(looping->isAsynchronous());
    openEditor();
    timelineRuler()->setScaleRatio(0.01);

    // Dragged to 2.53 s, near the boundary at 2.5 s and no other target.
    dragItem(itemOf(moved), QPointF(30, 30), -147);
    EXPECT_NEAR(moved->start(), 2.5, 1e-9);
    // Puts the instrument back at 4.0 so that the next drag of the same -147 px aims at 2.53
    // again.
    undoStack()->undo();
    ASSERT_NEAR(moved->start(), 4.0, 1e-9);

    // Boundaries closer than two drag distances on screen are not offered.
    const double tooShort = 1.5 * QApplication::startDragDistance() * 0.01;
    setPeriod(tooShort);
    dragItem(itemOf(moved), QPointF(30, 30), -147);
    // With a drag distance of 10 the period is 0.15 s, or 15 px, under the limit of 20 px. A
    // boundary would still fall on 1.0 + 10 * 0.15 = 2.5, 3 px from the aim, so staying at 2.53
    // shows that it was not offered.
    EXPECT_NEAR(moved->start(), 2.53, 1e-9);
    // Needed for the last check too: left at 2.53, the moved instrument's start would itself be a
    // target right where the looping sound's end edge is dragged.
    undoStack()->undo();

    // The sound's own boundaries are offered to its edges and, near the edges, to its fades.
    setPeriod(0.5);
    ModuleGraphicsWidget* own = itemOf(looping);
    dragItem(own, QPointF(own->size().width() - 2, 40), -47, 0);
    EXPECT_NEAR(looping->end(), 2.5, 1e-9) << "the end edge from 3.0 to near 2.53 snaps to 2.5";
}

// At 0.01 s per pixel the 0.001 s sound is a tenth of a pixel wide. What is drawn and what can be
// hit are both widened, each by its own rule, while the sound's length stays as it is.
TEST_F(TrackItemsTest, AShortInstrumentIsDrawnAtTheMinimumWidthAndHitOverFifteenPixels)
{
    SingleSound* sound = instrument(group(0), 1.0, 0.001);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(sound);
    const double minimum = item->minimumLength();
    // The minimum length is in seconds, so it is divided by the scale to give the drawn width in
    // pixels.
    EXPECT_NEAR(item->size().width(), minimum / scale(), 1e-9);
    // The widened item is centred on the sound's middle, 1.0 + 0.0005, so it reaches out equally
    // on both sides before the rounding down to a whole pixel.
    EXPECT_DOUBLE_EQ(item->pos().x(), std::floor((1.0 + 0.0005 - minimum / 2 - timelineRuler()->minimum()) / scale()));
    EXPECT_NEAR(item->boundingRect().width(), 15.0, 1e-9);
    // The outer 5 px strips are the edges, the body between them moves, a fade handle wins.
    const QRectF bounds = item->boundingRect();
    // With a 15 px hit area, two 5 px edge strips leave 5 px for moving. One pixel in from either
    // border is therefore an edge and the centre is the body.
    EXPECT_EQ(item->hitTest(QPointF(bounds.left() + 1, 5)), MultiTrackItem::StartDrag);
    EXPECT_EQ(item->hitTest(QPointF(bounds.right() - 1, 5)), MultiTrackItem::EndDrag);
    EXPECT_EQ(item->hitTest(QPointF(bounds.center().x(), 5)), MultiTrackItem::MoveDrag);
    EXPECT_EQ(item->hitTest(item->fadeInHandle().center()), MultiTrackItem::FadeInDrag);
}

TEST_F(TrackItemsTest, InstrumentColoursComeFromTheTableWithBlueForOthers)
{
    EXPECT_EQ(ModuleGraphicsWidget::moduleColor("Cyan"), QColor("#3ab2ee"));
    EXPECT_EQ(ModuleGraphicsWidget::moduleColor("Yellow"), QColor("#eecd3a"));
    // A name that is not in the table gives the blue fallback instead of an invalid colour.
    EXPECT_EQ(ModuleGraphicsWidget::moduleColor("Mauve"), QColor("#3a85ee"));
    SingleSound* sound = instrument(group(0), 1.0, 1.0, QStringLiteral("Red"));
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(sound);
    const QImage shot = audioView()->viewport()->grab().toImage();
    // The title strip in the colour darkened by 133, under the body's faint top-down shade.
    const QColor strip = shot.pixelColor(viewportPoint(item, QPointF(50, 7)));
    // darker(133) divides the colour's value by 1.33, so the red of 0xee (238) becomes about 179.
    // The tolerance of 4 leaves room for the shade.
    const QColor expected = QColor("#ee4f3a").darker(133);
    EXPECT_NEAR(strip.red(), expected.red(), 4);
    EXPECT_NEAR(strip.green(), expected.green(), 4);
    EXPECT_NEAR(strip.blue(), expected.blue(), 4);
    // The shade can only darken the strip, so the tolerance is not allowed on the brighter side.
    EXPECT_LE(strip.red(), expected.red());
}

// The base fixture's two group tracks and the two added here give four, so both selected
// instruments, on tracks 0 and 2, have a track below them to move to.
TEST_F(TrackItemsTest, ChangeModuleTracksMovesTheSelectionByTheSameNumberOfTracks)
{
    edit([&] {
        event->addGroupTrack(QStringLiteral("C"));
        event->addGroupTrack(QStringLiteral("D"));
    });
    ASSERT_EQ(event->groupTracks().size(), 4);
    SingleSound* one = instrument(group(0), 0.5, 1.0);
    SingleSound* three = instrument(group(2), 0.5, 1.0);
    openEditor(QSize(900, 600));
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(one);
    selection()->setSelection({ one, three });
    const QList<AudioTrackGraphicsWidget*> rows = audioView()->audioContainer()->trackWidgets();
    // The lane pitch is measured from the laid out rows, so the gesture still reaches the next
    // lane if the track heights or gaps change.
    const double down = rows.at(1)->scenePos().y() - rows.at(0)->scenePos().y();
    // A press on the body keeps the multiple selection; the move reaches the next lane.
    const QPoint from = viewportPoint(item, QPointF(50, 20));
    QWidget* port = audioView()->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i)
        moveWithButton(port, from + QPoint(0, int(down * i / 4)));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, int(down)));
    EXPECT_EQ(one->audioTrack(), group(1));
    // This instrument was not under the mouse. It moves by the same one track as the dragged one,
    // from 2 to 3, and does not join it on track 1.
    EXPECT_EQ(three->audioTrack(), group(3));
    EXPECT_EQ(undoStack()->undoText(), "Change Module Tracks");
    // Looked up afresh and not through the earlier pointer, because the item belongs to a lane and
    // the instrument has changed lanes.
    EXPECT_NE(itemOf(one), nullptr);
    EXPECT_EQ(itemOf(one)->parentItem(), audioView()->audioContainer()->trackWidget(group(1)));

    // Past the master track (the last lane) nothing moves; a return lane is not in the list.
    item = itemOf(three);
    selection()->setSelection({ one, three });
    // Called directly with a scene position, since two lanes below track 3 is beyond the lanes a
    // mouse could press on. The target does not exist for this instrument, so the move is refused
    // as a whole.
    item->moveToTrackAt(item->mapToScene(QPointF(20, 20)) + QPointF(0, 2 * down));
    EXPECT_EQ(three->audioTrack(), group(3));
}

TEST_F(TrackItemsTest, HeadsSelectRangesAndResizeToTheNearestPreset)
{
    struct Case
    {
        double y;
        int preset;
    };
    // 46.5 is exactly halfway between 28 and 65 and goes to the smaller one; 47 is 18 from 65 and
    // 19 from 28. Heights outside the presets, 500 and 0, go to the nearest end.
    const Case cases[] = { { 46.5, 28 }, { 47, 65 }, { 150, 100 }, { 500, 300 }, { 0, 28 } };
    for (const Case& c : cases)
        EXPECT_EQ(TrackHeadGraphicsWidget::nearestPreset(c.y), c.preset) << c.y;
    // The split is at the last colon, so a prefix may contain colons itself. A name without one
    // gives an empty prefix.
    EXPECT_EQ(TrackHeadGraphicsWidget::splitName("Reverb: Wet: Level"), qMakePair(QString("Reverb: Wet"), QString("Level")));
    EXPECT_EQ(TrackHeadGraphicsWidget::splitName("Volume"), qMakePair(QString(), QString("Volume")));

    edit([&] { event->addGroupTrack(QStringLiteral("C")); });
    openEditor(QSize(900, 600));
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    const QList<TrackHeadGraphicsWidget*> column = heads->column()->heads();
    const auto click = [&](TrackHeadGraphicsWidget* head, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, modifiers, heads->mapFromScene(head->mapToScene(QPointF(60, 10))));
    };
    click(column.at(0), Qt::NoModifier);
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ column.at(0)->track() }));
    click(column.at(2), Qt::ShiftModifier);
    EXPECT_EQ(selection()->selection(),
        QList<ManagedObject*>({ column.at(0)->track(), column.at(1)->track(), column.at(2)->track() }));
    click(column.at(1), Qt::ControlModifier);
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ column.at(0)->track(), column.at(2)->track() }));

    // The current object's track is highlighted, an instrument's too; selected tracks are outlined.
    EXPECT_TRUE(column.at(2)->isHighlighted()) << "the end of the range is current; the Ctrl-click only deselected";
    EXPECT_FALSE(column.at(1)->isHighlighted());
    SingleSound* sound = instrument(group(0), 0.5, 1.0);
    // Highlight and outline follow different states: the current object, here the instrument
    // standing for its track, decides the highlight, and the selection decides the outline.
    selection()->setCurrentAndSelection(sound);
    EXPECT_TRUE(column.at(0)->isHighlighted());
    EXPECT_FALSE(column.at(2)->isHighlighted());
    selection()->setSelection({ column.at(2)->track() });
    const QImage outlined = heads->viewport()->grab().toImage();
    // One pixel in from the left border at half height, where the pixel belongs to the outline and
    // not to the name or a control.
    const QPoint edge2 = heads->mapFromScene(column.at(2)->mapToScene(QPointF(1, column.at(2)->size().height() / 2)));
    EXPECT_EQ(outlined.pixelColor(edge2).name(), styleColor("ControlStrip.InactiveSelection").name());
    const QPoint edge0 = heads->mapFromScene(column.at(0)->mapToScene(QPointF(1, column.at(0)->size().height() / 2)));
    EXPECT_NE(outlined.pixelColor(edge0).name(), styleColor("ControlStrip.InactiveSelection").name());

    // A press near the bottom edge resizes; transient heights make no undo step.
    TrackHeadGraphicsWidget* head = column.at(0);
    const int height = head->track()->uiTrackHeight();
    const int steps = undoStack()->count();
    // Two pixels above the bottom border is inside the resize zone; the click points used earlier,
    // 10 px from the top, select instead.
    const QPoint edge = heads->mapFromScene(head->mapToScene(QPointF(60, height - 2)));
    QTest::mousePress(heads->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    const int target = TrackHeadGraphicsWidget::nearestPreset(100);
    moveWithButton(heads->viewport(), heads->mapFromScene(head->mapToScene(QPointF(60, 100))));
    // The release goes back to the old edge on purpose. The height stays at what the last move
    // set, so the release position does not count.
    QTest::mouseRelease(heads->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    EXPECT_EQ(head->track()->uiTrackHeight(), target);
    EXPECT_EQ(undoStack()->count(), steps);
    // Lets pending layout work run, as the lane in the track area takes its new height from the
    // layout and not directly from the mouse event.
    QApplication::processEvents();
    EXPECT_EQ(audioView()->audioContainer()->trackWidgets().at(0)->geometry().height(), target);
}

TEST_F(TrackItemsTest, SelectedTracksAreOutlinedInTheTrackAreaByWindowFocus)
{
    edit([&] { event->addGroupTrack(QStringLiteral("C")); });
    openEditor(QSize(900, 600));
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    const QList<TrackHeadGraphicsWidget*> column = heads->column()->heads();
    // Below the name, which a second click within the double-click interval would edit.
    const auto click = [&](TrackHeadGraphicsWidget* head, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, modifiers, heads->mapFromScene(head->mapToScene(QPointF(60, 50))));
    };
    click(column.at(0), Qt::NoModifier);
    click(column.at(2), Qt::ControlModifier);
    ASSERT_EQ(selection()->selection(), QList<ManagedObject*>({ column.at(0)->track(), column.at(2)->track() }));

    const QList<AudioTrackGraphicsWidget*> rows = audioView()->audioContainer()->trackWidgets();
    QWidget* port = audioView()->viewport();
    // The top edge one pixel inside the lane, and the right edge at the view's edge.
    const auto topEdge = [&](const QImage& shot, int row) {
        AudioTrackGraphicsWidget* lane = rows.at(row);
        const QPoint at = audioView()->mapFromScene(lane->mapToScene(QPointF(0, 1)));
        return shot.pixelColor(QPoint(port->width() / 3, at.y())).name().toStdString();
    };
    const auto rightEdge = [&](const QImage& shot, int row) {
        AudioTrackGraphicsWidget* lane = rows.at(row);
        const QPoint at = audioView()->mapFromScene(lane->mapToScene(QPointF(0, lane->size().height() / 2)));
        // Sampled against the viewport's width because the outline's right side is at the visible
        // edge, while the lane itself can be longer.
        return shot.pixelColor(QPoint(port->width() - 2, at.y())).name().toStdString();
    };
    const std::string inactive = styleColor("ControlStrip.InactiveSelection").name().toStdString();
    const std::string active = styleColor("ControlStrip.Selection").name().toStdString();
    QImage shot = port->grab().toImage();
    for (int row : { 0, 2 }) {
        EXPECT_EQ(topEdge(shot, row), inactive) << row;
        EXPECT_EQ(rightEdge(shot, row), inactive) << row;
    }
    EXPECT_NE(topEdge(shot, 1), inactive);
    EXPECT_NE(rightEdge(shot, 1), inactive);
    EXPECT_NE(topEdge(shot, 1), active);

    // Deselected by a Ctrl-click on its head, a lane loses its outline.
    click(column.at(2), Qt::ControlModifier);
    shot = port->grab().toImage();
    EXPECT_EQ(topEdge(shot, 0), inactive);
    EXPECT_NE(topEdge(shot, 2), inactive);

    // In the active window with the central views active, the outline takes the active colour.
    WorkspaceWindow window(WorkspaceWindow::EventEditor, nullptr);
    window.setCentralWidget(editor.get());
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, editor.get());
    window.resize(1000, 600);
    window.show();
    window.activateWindow();
    // Activation is granted by the window system some time after the request, so the colour may
    // only be read once it has arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // An active window alone is not enough; focus in the track area makes the editor's area the
    // active one, which the assertion below confirms before the pixels are read.
    audioView()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(window.activeArea(), int(WorkspaceWindowArea::EditorArea));
    shot = port->grab().toImage();
    EXPECT_EQ(topEdge(shot, 0), active);
    EXPECT_EQ(rightEdge(shot, 0), active);
    EXPECT_NE(topEdge(shot, 1), active);
    // The window is a local object that would delete its central widget, but the fixture also owns
    // the editor. Taking it out and clearing its parent leaves the fixture as the single owner.
    window.takeCentralWidget();
    editor->setParent(nullptr);
}

TEST_F(TrackItemsTest, GroupTracksMoveToJustBeforeTheirTarget)
{
    edit([&] {
        event->addGroupTrack(QStringLiteral("C"));
        event->addGroupTrack(QStringLiteral("D"));
    });
    const QList<GroupTrack*> t = event->groupTracks();
    ASSERT_EQ(t.size(), 4);
    // All indices refer to the order in t, before the move. For example, moving { 3, 2 } before 0
    // gives 3, 2, 0, 1: the moved tracks keep the order of the list passed in, not the one they
    // had in the event.
    struct Case
    {
        const char* name;
        QList<int> moved;
        int before; // -1: to the end
        QList<int> expected;
    };
    const Case cases[] = {
        { "later before earlier", { 3 }, 1, { 0, 3, 1, 2 } },
        { "earlier before later", { 0 }, 2, { 1, 0, 2, 3 } },
        { "to the end", { 1 }, -1, { 0, 2, 3, 1 } },
        { "two in list order", { 3, 2 }, 0, { 3, 2, 0, 1 } },
        { "before itself", { 2 }, 2, { 0, 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        QList<GroupTrack*> moved;
        for (int index : c.moved)
            moved << t.at(index);
        edit([&] { event->moveGroupTracks(moved, c.before < 0 ? nullptr : t.at(c.before)); });
        QList<GroupTrack*> expected;
        for (int index : c.expected)
            expected << t.at(index);
        EXPECT_EQ(event->groupTracks(), expected) << c.name;
        // Each track moved to the end in turn restores the first order.
        edit([&] { event->moveGroupTracks(t, nullptr); });
        // Fatal, because later cases index into t and their expectations hold only if the event is
        // back in that order.
        ASSERT_EQ(event->groupTracks(), t) << c.name;
    }
}

// Builds the drag data from the head and sends the drag events to the viewport itself, in Qt's
// order of enter, move and drop, so no real drag with its own event loop is started.
TEST_F(TrackItemsTest, AHeadDroppedBetweenHeadsMovesItsTrackInOneStep)
{
    edit([&] {
        event->addGroupTrack(QStringLiteral("C"));
        event->addGroupTrack(QStringLiteral("D"));
    });
    AddReturnTrackCommand(QList<ManagedObject*>({ event })).execute();
    const QList<GroupTrack*> before = event->groupTracks();
    ASSERT_EQ(before.size(), 4);
    openEditor(QSize(900, 600));
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    TrackHeadsGraphicsWidget* column = heads->column();
    TrackHeadGraphicsWidget* last = column->head(before.at(3));

    // A drag start carries the head's track under the heads' own format.
    std::unique_ptr<QMimeData> data(last->createDragMimeData());
    ASSERT_TRUE(data->hasFormat(QString::fromLatin1(TrackHeadsDragFormat)));
    auto* objects = qobject_cast<ManagedObjectDragDropMimeData*>(data.get());
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects->objects(), QList<ManagedObject*>({ before.at(3) }));

    // Dropped on the upper half of the second head: before it.
    TrackHeadGraphicsWidget* second = column->head(before.at(1));
    // Three pixels below the head's top, well inside its upper half, so the track should go before
    // this head and not after it.
    const QPoint at = heads->mapFromScene(second->mapToScene(QPointF(60, 3)));
    QWidget* port = heads->viewport();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    ASSERT_NE(column->dropIndicator(), nullptr);
    EXPECT_TRUE(column->dropIndicator()->isVisible());
    const int steps = undoStack()->count();
    QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &dropped);
    // The fourth track goes in before the second, and the tracks from there on move down by one.
    EXPECT_EQ(event->groupTracks(), QList<GroupTrack*>({ before.at(0), before.at(3), before.at(1), before.at(2) }));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Move Track");
    EXPECT_FALSE(column->dropIndicator()->isVisible());
    EXPECT_EQ(column->heads().at(1)->track(), before.at(3)) << "the heads follow the model";
    EXPECT_EQ(audioView()->audioContainer()->trackWidgets().at(1)->audioTrack(), before.at(3));
    undoStack()->undo();
    EXPECT_EQ(event->groupTracks(), before);
    // Compares pointers: the head widget of a track survives both the move and the undo. The
    // checks below go on using it, hence the fatal assertion.
    ASSERT_EQ(column->head(before.at(1)), second) << "a move keeps the heads";

    // A return track never lands among group tracks, and the master track does not move.
    EXPECT_TRUE(column->dropTargetAt({ event->returnTracks().first() }, second->sceneBoundingRect().center()).valid);
    EXPECT_FALSE(column->dropTargetAt({ event->masterTrack() }, second->sceneBoundingRect().center()).valid);
    EXPECT_FALSE(column->dropTargetAt({ before.at(0), event->returnTracks().first() }, QPointF()).valid);
    // Shown again, the column keeps its one indicator.
    TrackHeadsDropIndicator* indicator = column->dropIndicator();
    editor->hide();
    editor->show();
    // The column must not create a second indicator each time the editor is shown.
    EXPECT_EQ(column->dropIndicator(), indicator);
}

TEST_F(TrackItemsTest, AHeadsMenuOffersTheTrackEntriesAndItsChoiceIsOneUndoStep)
{
    GroupTrack* drums = nullptr;
    GroupTrack* bass = nullptr;
    edit([&] {
        drums = event->addGroupTrack(QStringLiteral("Drums"));
        bass = event->addGroupTrack(QStringLiteral("Bass"));
    });
    openEditor(QSize(900, 600));
    const QString first = group(0)->name();
    const QString second = group(1)->name();
    const QString master = event->masterTrack()->name();
    const int steps = undoStack()->count();
    // The texts are recorded as each menu opens, so the submenu still ticks the master although
    // Bass is chosen right afterwards.
    const QList<QStringList> menus = rightClickHeads(headPoint(headOf(drums)), { "Output", "Bass" });
    ASSERT_EQ(menus.size(), 2);
    // Separators are listed as the menu holds them, including the leading one and the doubled one
    // before Delete; QMenu folds such separators together only when it shows them. The checked
    // entry names the present output and the plain "Output" opens the list of targets.
    EXPECT_EQ(menus.at(0),
        QStringList({ "-", "Add Audio Track", "Add Return Track", "-", "Copy", "Paste", "-", "Output " + master + " [x]",
            "Output", "-", "Rename", "Set Color", "-", "-", "Delete" }));
    // The right click selected the track, which is no output target of its own.
    EXPECT_EQ(menus.at(1), QStringList({ first + " [ ]", second + " [ ]", "Bass [ ]", "-", master + " [x]" }));
    EXPECT_EQ(drums->outputTrack(), bass);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(drums->outputTrack(), event->masterTrack());
}

TEST_F(TrackItemsTest, TheHeadsMenuStatesTheSharedOutputOfTheSelectedTracks)
{
    GroupTrack* bus = nullptr;
    QList<ManagedObject*> routed;
    edit([&] {
        bus = event->addGroupTrack(QStringLiteral("Bus"));
        for (const char* name : { "One", "Two", "Three" })
            routed << event->addGroupTrack(QString::fromLatin1(name));
    });
    RerouteTrackCommand(routed, bus).execute();
    // Guards the starting point: the cases below assume that all three tracks feed Bus.
    ASSERT_EQ(static_cast<AudioTrack*>(routed.at(2))->outputTrack(), bus);
    openEditor(QSize(900, 700));
    const QString first = group(0)->name();
    const QString second = group(1)->name();
    const QString master = event->masterTrack()->name();
    // Keeps just the output entries, so these cases do not depend on the rest of the menu.
    const auto outputLines = [](const QStringList& entries) {
        QStringList lines;
        for (const QString& entry : entries) {
            if (entry.startsWith("Output"))
                lines << entry;
        }
        return lines;
    };
    // Routed tracks that are selected are missing from the targets. With one of them sent
    // elsewhere there is no shared output, so neither a stated output nor a tick appears, yet the
    // submenu stays. With the master selected both output entries go.
    const struct
    {
        const char* what;
        bool oneElsewhere;
        bool withMaster;
        QStringList lines;
        QStringList targets;
    } cases[] = {
        { "all into Bus", false, false, { "Output Bus [x]", "Output" },
            { first + " [ ]", second + " [ ]", "Bus [x]", "-", master + " [ ]" } },
        { "one into the master", true, false, { "Output" },
            { first + " [ ]", second + " [ ]", "Bus [ ]", "-", master + " [ ]" } },
        { "the master selected too", false, true, {}, {} },
    };
    for (const auto& c : cases) {
        if (c.oneElsewhere)
            RerouteTrackCommand({ routed.at(2) }, event->masterTrack()).execute();
        QList<ManagedObject*> selected = routed;
        if (c.withMaster)
            selected << event->masterTrack();
        selection()->setSelection(selected);
        const QList<QStringList> menus = rightClickHeads(headPoint(headOf(static_cast<Track*>(routed.at(0)))), { "Output" });
        ASSERT_FALSE(menus.isEmpty()) << c.what;
        EXPECT_EQ(outputLines(menus.at(0)), c.lines) << c.what;
        // value(1) gives an empty list when no submenu was opened, which is what the case with the
        // master expects.
        EXPECT_EQ(menus.value(1), c.targets) << c.what;
        EXPECT_EQ(selection()->selection(), selected) << "a right click keeps a selection holding its track";
        // Takes back the reroute made for this case, so the next one starts with all three tracks
        // in Bus again.
        if (c.oneElsewhere)
            undoStack()->undo();
    }
}

TEST_F(TrackItemsTest, AnAutomationTrackHeadsMenuHasNoAudioTrackEntries)
{
    AutomationTrack* volume = nullptr;
    edit([&] {
        // The track being automated and the object whose property is automated are two separate
        // links: the group track itself and its bus, which has the volume.
        ManagedObjectPtr object = createNewObject(event, QStringLiteral("AutomationTrack"), [&](ManagedObject* track) {
            track->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
            track->addRelationshipDestination("audioTrack", group(0));
            track->addRelationshipDestination("objectBeingAutomated", group(0)->bus());
        });
        // Keeps a reference for as long as the fixture needs the object, since the local pointer
        // goes out of scope with the lambda.
        held.append(object);
        volume = qobject_cast<AutomationTrack*>(object.data());
        ASSERT_NE(volume, nullptr);
        volume->setPropertyValue("uiTrackHeight", 65);
        group(0)->setUiAutomationTracksVisible(true);
    });
    openEditor(QSize(900, 700));
    TrackHeadGraphicsWidget* head = nullptr;
    // The head sits in a container item belonging to the audio track, so it is found through the
    // scene. QGraphicsItem is not a QObject, hence the dynamic_cast.
    for (QGraphicsItem* item : editor->trackHeadsView()->scene()->items()) {
        if (auto* c = dynamic_cast<AutomationTrackHeadContainerGraphicsWidget*>(item); c && c->audioTrack() == group(0))
            head = c->headForAutomationTrack(volume);
    }
    ASSERT_NE(head, nullptr);
    const QList<QStringList> menus = rightClickHeads(headPoint(head));
    EXPECT_EQ(editor->trackHeadsView()->contextTrack(), volume);
    ASSERT_EQ(menus.size(), 1);
    for (const char* audioOnly : { "Add Audio Track", "Add Return Track", "Copy", "Output" })
        EXPECT_FALSE(menus.at(0).contains(QString::fromLatin1(audioOnly))) << audioOnly;
    EXPECT_EQ(menus.at(0).last(), "Delete");
}

TEST_F(TrackItemsTest, TheHeadsMenuNeedsAHeadUnderThePressAndASelection)
{
    openEditor(QSize(900, 700));
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    TrackHeadGraphicsWidget* last = heads->column()->heads().last();
    const QPoint below = heads->mapFromScene(last->mapToScene(QPointF(60, last->size().height() + 40)));
    // The point must be empty space that is still inside the viewport; otherwise the missing menu
    // would prove nothing.
    ASSERT_LT(below.y(), heads->viewport()->height());
    // With a selection in place, the lack of a head under the press is the one reason left for no
    // menu to show.
    selection()->setSelection({ group(0) });
    EXPECT_TRUE(rightClickHeads(below).isEmpty());
    EXPECT_EQ(heads->contextTrack(), nullptr);
    EXPECT_FALSE(rightClickHeads(headPoint(headOf(group(0)))).isEmpty());
    EXPECT_EQ(heads->contextTrack(), group(0));
    // The track the last press found; the selection emptied since.
    selection()->setSelection({});
    // A safeguard for the failing case: a menu running its own event loop would otherwise hang the
    // test, so it is reported and closed from inside that loop.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ADD_FAILURE() << "a menu showed without a selection";
            popup->close();
        }
    });
    heads->showContextMenu(heads->viewport()->mapToGlobal(headPoint(headOf(group(0)))));
    // When no menu shows, the queued check runs here and finds no popup, instead of firing later
    // in another test's menu.
    QCoreApplication::processEvents();
}

TEST_F(TrackItemsTest, AProfilerTrackHeadOffersItsDataGraphsInOrder)
{
    ProfilerSession* session
        = newProfilerSession([&](ProfilerSession* made) { made->setUpNewSession(workspace()); });
    ASSERT_NE(session, nullptr);
    Event* line = newEvent(QStringLiteral("Dialogue Line"));
    AddToProfilerSessionCommand({ line }, session).execute();
    ProfilerTrack* recorded = session->trackForStrip(line->mixerInput());
    ProfilerTrack* masterBus = session->trackForStrip(mixer()->masterBus());
    ASSERT_TRUE(recorded && masterBus);
    // A session is itself an event, so it takes the place of the fixture's event before the editor
    // is opened and its tracks get the heads.
    event = session;
    openEditor(QSize(900, 700));
    ASSERT_TRUE(headOf(recorded) && headOf(masterBus));
    // The two tracks differ in three ways: the recorded one has an event to open and can be
    // removed, the set of graphs depends on the strip, and graphs start unticked on the recorded
    // track but ticked on the master bus.
    const struct
    {
        ProfilerTrack* track;
        QStringList entries;
        QStringList graphs;
    } cases[] = {
        { recorded, { "Open Event in...", "-", "Show Data Graphs", "Remove Track", "-", "Add Tracks...", "Remove All Tracks" },
            { "CPU [ ]", "Levels [ ]", "Voices (Self) [ ]", "Voices (Total) [ ]", "Lifespans [ ]",
                "Instances (Self) [ ]", "Instances (Total) [ ]" } },
        // The master bus track stays in the session.
        { masterBus, { "-", "Show Data Graphs", "-", "Add Tracks...", "Remove All Tracks" },
            { "CPU [x]", "Memory [x]", "Levels [x]", "File I/O [x]", "Voices (Total) [x]", "Instances (Total) [x]" } },
    };
    for (const auto& c : cases) {
        // The path ends at the submenu, so the graphs are listed and closed without toggling one.
        // The single graph counted after the last choice relies on this.
        const QList<QStringList> menus = rightClickHeads(headPoint(headOf(c.track)), { "Show Data Graphs" });
        ASSERT_EQ(menus.size(), 2);
        EXPECT_EQ(menus.at(0), c.entries);
        EXPECT_EQ(menus.at(1), c.graphs);
    }
    const int steps = undoStack()->count();
    const QList<QStringList> chosen = rightClickHeads(headPoint(headOf(recorded)), { "Show Data Graphs", "Lifespans" });
    EXPECT_EQ(chosen.size(), 2);
    ASSERT_EQ(recorded->profilerGraphs().size(), 1);
    EXPECT_EQ(recorded->profilerGraphs().first()->graphType(), int(ProfilerGraph::Lifespans));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Toggle Graph");
}

// Besides writing the picture, this checks the master lane's width and colour at a scale where the
// times fill the view: at 0.005 s per pixel one second is 200 px, and the last instrument end, at
// 3.2 s, is 640 px from time zero.
TEST_F(TrackItemsTest, AScreenshotShowsTracksWithFadedInstruments)
{
    edit([&] {
        group(0)->setName(QStringLiteral("Debris"));
        event->addGroupTrack(QStringLiteral("Impact"));
    });
    AddReturnTrackCommand(QList<ManagedObject*>({ event })).execute();
    SingleSound* a = instrument(group(0), 0.2, 1.6, QStringLiteral("Blue"));
    SingleSound* b = instrument(group(1), 1.0, 2.2, QStringLiteral("Green"));
    SingleSound* c = instrument(event->groupTracks().last(), 0.5, 1.2, QStringLiteral("Yellow"));
    edit([&] {
        a->setName(QStringLiteral("Rubble"));
        a->setFadeInEnd(0.7);
        a->setFadeOutStart(1.2);
        b->setName(QStringLiteral("Crack"));
        b->setFadeOutStart(2.4);
        c->setName(QStringLiteral("Boom"));
        c->setFadeInEnd(0.9);
        // Five lanes of 65 px come to 325 px, which fits the editor's height of 420 px.
        for (AudioTrack* track : event->audioTracks())
            track->setUiTrackHeight(65);
        event->timeline()->setCursorPositionFromRuntime(1.4);
    });
    ASSERT_EQ(event->returnTracks().size(), 1);
    openEditor(QSize(1000, 420));
    // The editor frame's dark background, on which the editor stands in the window.
    QPalette dark = editor->palette();
    dark.setColor(QPalette::Window, QColor(0x1a, 0x1a, 0x1a));
    editor->setPalette(dark);
    editor->setAutoFillBackground(true);
    timelineRuler()->setScaleRatio(0.005);
    selection()->setSelection({ b });
    QApplication::processEvents();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/event_editor.png");
    const QImage shot = editor->grab().toImage();
    // save returns false when the folder does not exist or cannot be written, and the test then
    // fails.
    EXPECT_TRUE(shot.save(path));
    // The master lane is painted to the end of the axis the ruler shows.
    AudioTrackGraphicsWidget* master = audioView()->audioContainer()->trackWidgets().last();
    const double axisEnd = (timelineRuler()->maximum() - timelineRuler()->minimum()) / timelineRuler()->scaleRatio();
    EXPECT_NEAR(master->size().width(), axisEnd, 1.0);
    // Three pixels inside the lane's end, or at x 697 when the axis is longer than 700 px, so that
    // the sampled point stays within the visible part of the view.
    const QPoint inPort = audioView()->mapFromScene(master->mapToScene(QPointF(std::min(axisEnd, 700.0) - 3, 10)));
    // The picture is of the whole editor, so the viewport point has to be mapped into the editor's
    // coordinates before the pixel is read.
    EXPECT_EQ(shot.pixelColor(audioView()->viewport()->mapTo(editor.get(), inPort)), master->backgroundColor());
    // Three group tracks, one return track and the master.
    EXPECT_EQ(audioView()->audioContainer()->trackWidgets().size(), 5);
}

} // namespace
