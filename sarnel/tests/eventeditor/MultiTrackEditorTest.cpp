// The editor frame on an event of a new project: tabs per axis in the model's order, the tab drag
// as one undo step, the marker area's height, clicks on the frame, rows and heads in the model's
// order, the pixels the rows and the cursor paint, wheel zoom, auto-scroll and cursor following.
#include "EventEditorTestSupport.h"

#include "ControlSurfaces/ControlSurfaceWindowDelegate.h"
#include "EditorSettings.h"
#include "BulkEditModel.h"
#include "BulkEditWatcher.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Framework/SimpleButton.h"
#include "Framework/SelectionTint.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/GameParameter.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/Parameter.h"

#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// Drives the event editor through synthetic input and checks what comes back in the widgets, the
// model and the undo stack. The helpers fall into two groups: some change the event through
// edit(), the others read tabs and views back as plain lists, so that one comparison covers both
// content and order. A test usually prepares the event, opens the editor, fixes the ruler's scale
// ratio and then acts. That ratio is axis units per pixel, so a smaller ratio means a closer zoom,
// and pixel positions are turned into axis values by multiplying with it.
class MultiTrackEditorTest : public EventEditorTest
{
protected:
    // The pointer is filled inside the lambda and returned straight after, so this relies on
    // edit() running its function before it returns.
    Parameter* parameter(const QString& name)
    {
        Parameter* made = nullptr;
        edit([&] { made = event->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, name, 0.0, 10.0); });
        return made;
    }

    void addMarkerTracks(int count)
    {
        // All tracks are added within one edit() call. The copy kept in held outlives the local
        // pointer, which ends with each turn, and the size is read anew each time so that every
        // track goes to the end.
        edit([&] {
            for (int i = 0; i < count; ++i) {
                ManagedObjectPtr made = createNewObject(event, QStringLiteral("MarkerTrack"));
                held.append(made);
                event->insertMarkerTrack(event->markerTracks().size(), made.data());
            }
        });
    }

    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < editor->parameterBar()->count(); ++i)
            texts << editor->parameterBar()->tabText(i);
        return texts;
    }

    // The parameters of the audio views, in stack order.
    QList<Parameter*> audioStackParameters() const
    {
        // The cast result is used without a null check, so every page of the stack has to be a
        // TrackGraphicsView.
        QList<Parameter*> axes;
        for (int i = 0; i < editor->audioViewStack()->count(); ++i)
            axes << qobject_cast<TrackGraphicsView*>(editor->audioViewStack()->widget(i))->parameter();
        return axes;
    }

    void wheel(QWidget* target, const QPoint& pos, int delta, Qt::KeyboardModifiers modifiers)
    {
        // The pixel delta stays empty and the turn is given as a vertical angle only, where Qt
        // counts 120 for one notch of a common mouse wheel. Sending is synchronous, so the event
        // can live on the stack and its effects can be checked as soon as this returns.
        QWheelEvent turn(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
            modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &turn);
    }
};

TEST_F(MultiTrackEditorTest, AnEventWithoutParametersHasTheTimelineTabAlone)
{
    openEditor();
    // Asserted rather than expected, because the next lines dereference page 0 and would crash on
    // an empty bar.
    ASSERT_EQ(editor->parameterBar()->count(), 1);
    EXPECT_EQ(qobject_cast<ParameterRulerWidget*>(editor->parameterBar()->widget(0))->parameter(), event->timeline());
    EXPECT_NE(qobject_cast<TimelineRulerWidget*>(editor->parameterBar()->widget(0)), nullptr);
    EXPECT_EQ(editor->audioViewStack()->count(), 1);
    EXPECT_EQ(editor->markerViewStack()->count(), 1);
    EXPECT_EQ(context->parameterInView(), event->timeline());
}

TEST_F(MultiTrackEditorTest, TabsFollowTheParametersAndATabDragIsOneUndoStep)
{
    Parameter* speed = parameter(QStringLiteral("Speed"));
    Parameter* rpm = parameter(QStringLiteral("RPM"));
    openEditor();
    EXPECT_EQ(tabTexts(), QStringList({ event->timeline()->name(), "Speed", "RPM" }));
    EXPECT_EQ(audioStackParameters(), QList<Parameter*>({ event->timeline(), speed, rpm }));

    // Tab 2 dragged onto 1: the bar reports the finished drag, the model moves the parameter.
    QTabBar* bar = editor->parameterBar()->tabBar();
    const QPoint from = bar->tabRect(2).center();
    // Aims a quarter of a tab left of the centre, so the pointer passes the middle of tab 1
    // instead of stopping on it, where the swap could go either way.
    const QPoint to = bar->tabRect(1).center() - QPoint(bar->tabRect(1).width() / 4, 0);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    // The bar starts a drag only after the pointer has moved some distance with the button down,
    // so the path is walked in ten moves. Step 10 lands exactly on the target: with a distance of
    // -100 px the moves go to -10, -20 and so on to -100.
    for (int step = 1; step <= 10; ++step)
        moveWithButton(bar, from + (to - from) * step / 10);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
    // The timeline is not part of parameters(), so tab n stands for parameter n - 1: dragging tab
    // 2 onto 1 moves parameter 1 to place 0.
    EXPECT_EQ(event->parameters(), QList<Parameter*>({ rpm, speed }));
    EXPECT_EQ(undoStack()->undoText(), "Move Parameter");
    EXPECT_EQ(tabTexts(), QStringList({ event->timeline()->name(), "RPM", "Speed" }));
    EXPECT_EQ(audioStackParameters(), QList<Parameter*>({ event->timeline(), rpm, speed }));

    // A single undo has to restore the model, the tabs and the audio views together.
    undoStack()->undo();
    EXPECT_EQ(event->parameters(), QList<Parameter*>({ speed, rpm }));
    EXPECT_EQ(tabTexts(), QStringList({ event->timeline()->name(), "Speed", "RPM" }));
    EXPECT_EQ(audioStackParameters(), QList<Parameter*>({ event->timeline(), speed, rpm }));

    // Renames, removals and the context's parameter reach the tabs.
    edit([&] { rpm->setName(QStringLiteral("Engine")); });
    EXPECT_EQ(tabTexts().last(), "Engine");
    // Has to come before speed is removed: the tabs are still timeline, Speed and Engine, which
    // makes rpm's index 2.
    context->setParameterInView(rpm);
    EXPECT_EQ(editor->parameterBar()->currentIndex(), 2);
    EXPECT_EQ(editor->currentAudioView()->parameter(), rpm);
    edit([&] { event->removeRelationshipDestination("parameters", speed); });
    EXPECT_EQ(tabTexts(), QStringList({ event->timeline()->name(), "Engine" }));
}

TEST_F(MultiTrackEditorTest, TheMarkerAreaShowsWholeRowsUpToItsLimit)
{
    addMarkerTracks(5);
    edit([&] { event->setUiMaxMarkerTracksVisible(4); });
    struct Case
    {
        // Outer height of the whole editor. The marker area gets only a share of it, which is why
        // 300 px hold 7 rows and not 10.
        int editorHeight;
        bool visible;
        // Maximum height of the marker stack in pixels. A row takes 30 px, so 4 rows give 120 and
        // 2 rows give 60.
        int expected;
    };
    // 300 px fit 7 rows, 4 show; 70 px fit 1, raised to 2; hidden tracks leave a 3 px strip.
    const Case cases[] = { { 300, true, 120 }, { 70, true, 60 }, { 300, false, 3 } };
    openEditor(QSize(900, 300));
    // The layout would otherwise impose its own minimum size on the editor, and the 70 px case
    // would never really be that small. The explicit minimum is cleared for the same reason.
    editor->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    editor->setMinimumSize(0, 0);
    // The order of the cases matters: the last one leaves the tracks hidden, and the reveal button
    // checks after the loop start from that state.
    for (const Case& c : cases) {
        edit([&] { event->setPropertyValue("uiMarkerTracksVisible", c.visible); });
        editor->resize(900, c.editorHeight);
        editor->updateMarkerTrackViewHeight();
        EXPECT_EQ(editor->markerViewStack()->maximumHeight(), c.expected) << c.editorHeight << " " << c.visible;
    }
    // The reveal button follows the property and toggles it.
    EXPECT_FALSE(editor->markerTracksLabel()->revealButton()->isChecked());
    // A press without a release is enough, since the button acts on the press.
    QTest::mousePress(editor->markerTracksLabel()->revealButton(), Qt::LeftButton);
    EXPECT_TRUE(event->uiMarkerTracksVisible());
    EXPECT_TRUE(editor->markerTracksLabel()->revealButton()->isChecked());
}

TEST_F(MultiTrackEditorTest, TransientViewStateMakesNoUndoStep)
{
    openEditor();
    // Counted after the editor is open, so that only steps made by the changes below could alter
    // the number.
    const int steps = undoStack()->count();
    edit([&] { event->setUiMaxMarkerTracksVisible(2); });
    audioView()->zoomBy(1.0);
    // Compared exactly: the zoom stores the ruler's ratio in the property unrounded. The point is
    // that this write changes the event and yet adds no undo step.
    EXPECT_EQ(event->timeline()->doublePropertyValue("uiLastRulerScaleRatio"), timelineRuler()->scaleRatio());
    EXPECT_EQ(undoStack()->count(), steps);
}

TEST_F(MultiTrackEditorTest, RowsAndHeadsFollowTheTracksInTheModelsOrder)
{
    openEditor();
    QList<AudioTrack*> rows;
    for (AudioTrackGraphicsWidget* row : audioView()->audioContainer()->trackWidgets())
        rows << row->audioTrack();
    EXPECT_EQ(rows, event->audioTracks());
    // The master track closes the list. The pixel checks rely on this when they take the last row
    // for the master's.
    EXPECT_EQ(rows.last(), static_cast<AudioTrack*>(event->masterTrack()));

    edit([&] { event->addGroupTrack(QStringLiteral("Debris")); });
    const QList<AudioTrackGraphicsWidget*> after = audioView()->audioContainer()->trackWidgets();
    // Asserted because the row list is indexed and its last element dereferenced further down.
    ASSERT_EQ(after.size(), event->audioTracks().size());
    QList<Track*> heads;
    for (TrackHeadGraphicsWidget* head : editor->trackHeadsView()->column()->heads())
        heads << head->track();
    QList<Track*> expected;
    for (AudioTrack* track : event->audioTracks())
        expected << track;
    EXPECT_EQ(heads, expected);
    // Rows span the whole axis at the ruler's scale, also after a zoom.
    timelineRuler()->setScaleRatio(0.005);
    QApplication::processEvents();
    // Axis length divided by units per pixel: an axis of 10 would need 10 / 0.005 = 2000 px.
    const double axisWidth = (timelineRuler()->maximum() - timelineRuler()->minimum()) / 0.005;
    for (AudioTrackGraphicsWidget* row : after)
        EXPECT_NEAR(row->size().width(), axisWidth, 1.0);
    EXPECT_NEAR(audioView()->widget()->size().width(), axisWidth, 1.0);
    // Painted across the whole viewport.
    const QImage shot = audioView()->viewport()->grab().toImage();
    AudioTrackGraphicsWidget* master = after.last();
    // Starts from the row's left edge in viewport coordinates and adds the viewport's width less
    // 3, which samples close to the right border. A row painted only over part of its width would
    // show another colour there.
    const QPoint right = audioView()->mapFromScene(master->mapToScene(QPointF(0, 10)))
        + QPoint(audioView()->viewport()->width() - 3, 0);
    EXPECT_EQ(shot.pixelColor(right), master->backgroundColor());
    // Heads and rows share their heights.
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after.at(i)->geometry().height(), editor->trackHeadsView()->column()->heads().at(i)->geometry().height());
}

TEST_F(MultiTrackEditorTest, RowsPaintTheirKindsBackgroundAndTheCursorLine)
{
    edit([&] { event->timeline()->setCursorPositionFromRuntime(1.0); });
    openEditor();
    audioView()->zoomToFit();
    QApplication::processEvents();
    const QImage shot = audioView()->viewport()->grab().toImage();
    const QList<AudioTrackGraphicsWidget*> rows = audioView()->audioContainer()->trackWidgets();
    // Reads from the one image taken above, so rows must not move or repaint between the grab and
    // the lookups. The point goes from item to scene to viewport, which keeps it right for any
    // scroll position.
    const auto pixelAt = [&](QGraphicsItem* item, QPointF local) {
        return shot.pixelColor(audioView()->mapFromScene(item->mapToScene(local)));
    };
    AudioTrackGraphicsWidget* groupRow = rows.first();
    AudioTrackGraphicsWidget* masterRow = rows.last();
    // Away from the grid lines (every 50 px or more) and the cursor.
    const QPointF inside(23, 10);
    EXPECT_EQ(pixelAt(groupRow, inside), styleColor("EventEditor.MultiTrack.Track.Background"));
    EXPECT_EQ(pixelAt(masterRow, inside), styleColor("EventEditor.MultiTrack.MasterTrack.Background"));

    // The line is looked for in a whole pixel column, so the position is rounded down: 83.7 is
    // sampled at 83.
    const int cursorX = int(std::floor(timelineRuler()->pixelOf(1.0)));
    const QColor atCursor = shot.pixelColor(audioView()->mapFromScene(QPointF(cursorX, groupRow->pos().y() + 10)));
    const QColor cursor = styleColor("EventEditor.MultiTrack.Cursor");
    const QColor background = styleColor("EventEditor.MultiTrack.Track.Background");
    // The cursor's colour over the background at its alpha.
    const double a = cursor.alphaF();
    EXPECT_NEAR(atCursor.red(), cursor.red() * a + background.red() * (1 - a), 2);
    EXPECT_NEAR(atCursor.green(), cursor.green() * a + background.green() * (1 - a), 2);
}

TEST_F(MultiTrackEditorTest, AClickOnTheRulerMovesTheCursorOfEveryEventEditedTogether)
{
    Event* second = newEvent(QStringLiteral("Explosion 2"));
    Event* third = newEvent(QStringLiteral("Explosion 3"));
    auto* evaluator = new EventBulkEditEvaluator(view->bulkEditModel());
    ManagedObjectSelectionModel events;
    evaluator->setSelectionModel(&events);
    // The event is made current first and the selection widened to all three afterwards.
    events.setCurrentAndSelection(event);
    events.setSelection({ event, second, third });
    view->bulkEditModel()->setEnabled(true);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    auto* ruler = qobject_cast<ParameterRulerWidget*>(editor->parameterBar()->widget(0));
    ASSERT_NE(ruler, nullptr);
    // The equivalents arrive with a delay, and a click before that would move one cursor only. Two
    // are expected for three selected events because the edited timeline itself is not counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ruler->bulkEditWatcher()->equivalentObjects().size() == 2; }, 5000));

    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(120, 10));
    const double cursor = event->timeline()->cursorPosition();
    // 120 px at 0.01 per pixel is 1.2, plus the ruler's left offset, which is in pixels and scaled
    // the same way. The tolerance is just over one pixel.
    EXPECT_NEAR(cursor, 1.2 + ruler->leftValue() * 0.01, 0.011);
    EXPECT_DOUBLE_EQ(second->timeline()->cursorPosition(), cursor);
    EXPECT_DOUBLE_EQ(third->timeline()->cursorPosition(), cursor);

    // Edited alone, the others keep their cursors.
    view->bulkEditModel()->setEnabled(false);
    // Waits for the list to empty, since switching bulk editing off also takes effect with a
    // delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ruler->bulkEditWatcher()->equivalentObjects().isEmpty(); }, 5000));
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    // The click at 60 px lies left of the earlier one at 120, so a smaller value shows that this
    // event's cursor moved while the others held theirs.
    EXPECT_LT(event->timeline()->cursorPosition(), cursor);
    EXPECT_DOUBLE_EQ(second->timeline()->cursorPosition(), cursor);
    events.setSelection({ event });
}

TEST_F(MultiTrackEditorTest, AShortClickOnTheTrackAreaPlacesTheCursorAndAClickBesideClearsTheSelection)
{
    SingleSound* sound = instrument(group(0), 0.5, 1.0);
    openEditor();
    audioView()->zoomToFit();
    // Gives the selection something to lose; with nothing selected the closing check would pass
    // without proving anything.
    selection()->setCurrentAndSelection(sound);
    const double scale = timelineRuler()->scaleRatio();
    QWidget* port = audioView()->viewport();
    AudioTrackGraphicsWidget* row = audioView()->audioContainer()->trackWidgets().at(1);
    const QPoint at = audioView()->mapFromScene(row->mapToScene(QPointF(400, 10)));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    // Pixels times ratio: at 0.02 per pixel, 400 px lie 8.0 beyond the minimum. One pixel's worth
    // of deviation is allowed.
    EXPECT_NEAR(event->timeline()->cursorPosition(), timelineRuler()->minimum() + (400 + audioView()->horizontalScrollBar()->value()) * scale, scale);

    QTest::mouseClick(editor->markerTracksLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    EXPECT_TRUE(selection()->selection().isEmpty());
}

TEST_F(MultiTrackEditorTest, TheLogicTracksTextIsDrawnInTheEditorsLightTextColour)
{
    openEditor();
    QLabel* text = nullptr;
    for (QLabel* label : editor->markerTracksLabel()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Logic Tracks"))
            text = label;
    }
    ASSERT_NE(text, nullptr);
    // Style sheet colours reach the palette only when the widget is polished, which may not have
    // happened yet for a label that was never shown.
    text->ensurePolished();
    const QColor colour = styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.FontColor"));
    // Names compare as #rrggbb, which leaves alpha and the colour's internal format out of it.
    EXPECT_EQ(text->palette().color(text->foregroundRole()).name(), colour.name());
    EXPECT_GT(colour.lightness(), 200) << "readable on the editor's dark background";
}

TEST_F(MultiTrackEditorTest, AltWheelHalvesTheRatioKeepingTheValueUnderThePointer)
{
    openEditor();
    Ruler* ruler = timelineRuler();
    ruler->setScaleRatio(0.01);
    QWidget* port = audioView()->viewport();
    const QPoint pointer(300, 20);
    // Scene x counts pixels at the current ratio, so the same value moves to another x after a
    // zoom. Unscrolled, pixel 300 at 0.01 is 3.0; at 0.005 that value sits at scene x 600, so the
    // view has to scroll by 300 to keep it under the pointer.
    const double before = ruler->minimum() + audioView()->mapToScene(pointer).x() * ruler->scaleRatio();
    wheel(port, pointer, 120, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(ruler->scaleRatio(), 0.005);
    const double after = ruler->minimum() + audioView()->mapToScene(pointer).x() * ruler->scaleRatio();
    // Scroll bars hold whole pixels, so the value can be off by up to one pixel at the new ratio.
    EXPECT_NEAR(after, before, ruler->scaleRatio());

    // Never below the minimum ratio, never beyond the ratio that fits the axis.
    ruler->setScaleRatio(ruler->minimumScaleRatio());
    wheel(port, pointer, 120, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(ruler->scaleRatio(), ruler->minimumScaleRatio());
    audioView()->zoomToFit();
    wheel(port, pointer, -120, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(ruler->scaleRatio(), audioView()->fitScaleRatio());

    // Shift turns the wheel sideways by the single step.
    ruler->setScaleRatio(0.01);
    QScrollBar* horizontal = audioView()->horizontalScrollBar();
    // Needs the ratio set just above: at the fitting ratio there would be hardly any range to
    // scroll, and the bar would clamp 500.
    horizontal->setValue(500);
    wheel(port, pointer, -120, Qt::ShiftModifier);
    EXPECT_EQ(horizontal->value(), 500 + horizontal->singleStep());
}

TEST_F(MultiTrackEditorTest, ADragNearAnEdgeAutoScrollsByTheMarginsSteps)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    TrackItemAutoScrollDelegate delegate(audioView());
    QScrollBar* horizontal = audioView()->horizontalScrollBar();
    horizontal->setValue(1000);
    // Taken after the scroll bar is set, as the edges are scene coordinates and shift with it.
    const QRectF visible = audioView()->mapToScene(audioView()->viewport()->rect()).boundingRect();
    struct Case
    {
        double x;
        // Signed pixels per tick, negative to the left. Ten pixels outside the view give the large
        // step of 25, ten pixels inside the edge the small one of 5, and the middle gives none.
        int step;
    };
    const Case cases[] = { { visible.right() + 10, 25 }, { visible.right() - 10, 5 }, { visible.center().x(), 0 },
        { visible.left() + 10, -5 }, { visible.left() - 10, -25 } };
    delegate.setActive(true);
    for (const Case& c : cases) {
        delegate.updateForPosition(QPointF(c.x, 0));
        EXPECT_EQ(delegate.step(), c.step) << c.x;
        EXPECT_EQ(delegate.isStepping(), c.step != 0);
    }
    // While the button is held each tick scrolls by the step; once it is up the delegate stops.
    delegate.updateForPosition(QPointF(visible.right() + 10, 0));
    // A tick asks the application for the button state, so a real press is needed; the assertion
    // below confirms that the synthetic one was registered.
    QTest::mousePress(audioView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(QApplication::mouseButtons().testFlag(Qt::LeftButton));
    delegate.applyAutoScroll();
    // 1000 + 25: one tick moves by exactly one step, and the position updates in the loop have not
    // scrolled anything themselves.
    EXPECT_EQ(horizontal->value(), 1025);
    QTest::mouseRelease(audioView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    delegate.applyAutoScroll();
    EXPECT_FALSE(delegate.isActive());
    EXPECT_FALSE(delegate.isStepping());

    // An active drag in the window outranks cursor following.
    delegate.setActive(true);
    const int value = horizontal->value();
    // The position lies 500 px beyond the right edge and would normally pull the view along. The
    // call receives only the view, so it has to find the active drag by itself.
    TrackItemAutoScrollDelegate::followCursor(audioView(), visible.right() + 500);
    EXPECT_EQ(horizontal->value(), value);
}

TEST_F(MultiTrackEditorTest, AStoppedPlayheadIsKeptInsideTheMargins)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AudioTrackGraphicsView* shown = audioView();
    QScrollBar* horizontal = shown->horizontalScrollBar();
    horizontal->setValue(1000);
    EditorSettings::instance()->setFollowCursor(true);
    const double width = shown->viewport()->width();
    struct Case
    {
        double offset; // scene x of the playhead from the visible left edge
        // With a 75 px margin, a playhead 50 px from the right needs 25 more, giving 1025, and one
        // 30 px from the left needs 45 less, giving 955. For a view 800 px wide, the far case is
        // 2200 - 400 = 1800.
        double expectedScroll;
    };
    // 50 px from the right edge: brought to 75 px from it; outside the view: centred.
    const Case cases[] = { { width - 50, 1000 + 25 }, { width + 400, 1000 + width + 400 - std::floor(width * 0.5) },
        { 30, 1000 - 45 } };
    for (const Case& c : cases) {
        // Each case has moved the view, and the offsets count from a left edge at 1000.
        horizontal->setValue(1000);
        const double sceneX = 1000 + c.offset;
        // Converts scene pixels to an axis value: an offset of 30 gives 1030 * 0.01 = 10.3 beyond
        // the minimum. Setting the playhead is what makes the view follow.
        event->timeline()->setPlayheadPosition(timelineRuler()->minimum() + sceneX * timelineRuler()->scaleRatio());
        EXPECT_NEAR(horizontal->value(), c.expectedScroll, 1) << c.offset;
    }
    // A scroll by hand while the event is stopped leaves following on.
    horizontal->setValue(200);
    EXPECT_TRUE(EditorSettings::instance()->followCursor());
}

TEST_F(MultiTrackEditorTest, ZoomCommandsStepTheRatioWithinItsLimits)
{
    openEditor();
    Ruler* ruler = timelineRuler();
    // The start leaves room both ways: halving must stay above the minimum ratio, and doubling
    // back to 0.02 must not exceed the fitting one.
    ruler->setScaleRatio(0.02);
    ZoomCommand* in = audioView()->zoomCommand(ZoomCommand::ZoomIn);
    ZoomCommand* out = audioView()->zoomCommand(ZoomCommand::ZoomOut);
    ZoomCommand* fit = audioView()->zoomCommand(ZoomCommand::ZoomToFit);
    EXPECT_EQ(in->text(), "Zoom In");
    EXPECT_EQ(out->text(), "Zoom Out");
    EXPECT_EQ(fit->text(), "Zoom to Fit");
    in->execute();
    EXPECT_DOUBLE_EQ(ruler->scaleRatio(), 0.01);
    out->execute();
    EXPECT_DOUBLE_EQ(ruler->scaleRatio(), 0.02);
    fit->execute();
    EXPECT_DOUBLE_EQ(ruler->scaleRatio(), audioView()->fitScaleRatio());
    // Zooming out from the fitting ratio would double it, so the command has to leave it as it is.
    out->execute();
    EXPECT_DOUBLE_EQ(ruler->scaleRatio(), audioView()->fitScaleRatio());
}

} // namespace

TEST_F(MultiTrackEditorTest, TheControlSurfacesZoomTheTimelineAboutThePlayheadAndLeaveTheRows)
{
    instrument(group(0), 0.5, 8.0);
    openEditor();
    audioView()->zoomToFit();
    // qt_metacast returns a void pointer already adjusted to the requested interface, which is
    // what makes the static_cast valid. It is null if the view does not declare that interface.
    auto* surfaceZoom = static_cast<ControlSurfaceWindowDelegate*>(
        audioView()->qt_metacast(ControlSurfaceWindowDelegate_iid));
    ASSERT_NE(surfaceZoom, nullptr);
    event->timeline()->setPlayheadPosition(4.0);
    // Works out the position anew from the current ratio and scroll on each call, so calls before
    // and after a zoom can be compared. The 4.0 has to match the playhead set above.
    const auto playheadX = [&] {
        const double sceneX = (4.0 - timelineRuler()->minimum()) / timelineRuler()->scaleRatio();
        return audioView()->mapFromScene(QPointF(sceneX, 0)).x();
    };
    const double scale = timelineRuler()->scaleRatio();
    const int before = playheadX();
    surfaceZoom->zoomHorizontally(1.0f);
    EXPECT_LT(timelineRuler()->scaleRatio(), scale);
    // The playhead stays in place on screen while the ratio shrinks; one pixel is allowed for
    // rounding to whole scroll positions.
    EXPECT_NEAR(playheadX(), before, 1);
    const double zoomed = timelineRuler()->scaleRatio();
    const int height = audioView()->audioContainer()->size().height();
    surfaceZoom->zoomVertically(1.0f);
    // Exact equality is right here, as a vertical zoom must not write the ratio at all.
    EXPECT_EQ(timelineRuler()->scaleRatio(), zoomed);
    EXPECT_EQ(audioView()->audioContainer()->size().height(), height);
}
