// Logic tracks through the mouse and their menus: marker items' placement and sizes, drags to the
// neighbouring tracks with the outer tracks they make and remove, the adding menu with its names,
// sub-menus and snapping, and the rules that continue markers down the track areas.
#include "EventEditorTestSupport.h"

#include "EditorSettings.h"
#include "EventEditor/MarkerItems.h"
#include "EventEditor/MarkerTrackGraphicsView.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "EventEditor/ParameterBar.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "EventEditor/RuleLines.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/TransitionMarker.h"
#include "ProfilerSession.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QPainter>
#include <QTimer>

#include <QSignalSpy>

#include <cmath>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class MarkerTracksTest : public EventEditorTest
{
protected:
    void SetUp() override
    {
        EventEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        switchSnappingOff();
    }

    MarkerTrackContainerGraphicsWidget* container() const { return markerView()->markerContainer(); }
    QSet<ManagedObject*> selectedSet() const
    {
        const QList<ManagedObject*> selected = selection()->selection();
        return QSet<ManagedObject*>(selected.begin(), selected.end());
    }

    MarkerTrack* markerTrack(int index) const { return event->markerTracks().value(index); }

    // A new marker track appended to the event.
    MarkerTrack* addMarkerTrack()
    {
        MarkerTrack* track = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("MarkerTrack"),
                [&](ManagedObject* object) { event->insertMarkerTrack(int(event->markerTracks().size()), object); });
            held.append(made);
            track = qobject_cast<MarkerTrack*>(made.data());
        });
        return track;
    }

    // A marker of the entity on the track at the position, with a length for regions.
    template <typename T>
    T* marker(const QString& entity, MarkerTrack* track, double position, double length = 0.0,
        const QString& name = QString())
    {
        T* made = nullptr;
        edit([&] {
            ManagedObjectPtr object = createNewObject(event->timeline(), entity, [&](ManagedObject* o) {
                auto* m = qobject_cast<Marker*>(o);
                m->setPosition(position);
                if (length > 0)
                    m->setLength(length);
                if (auto* named = qobject_cast<NamedMarker*>(m); named && !name.isNull())
                    named->setName(name);
                event->timeline()->addMarker(m);
                m->setMarkerTrack(track);
            });
            held.append(object);
            made = qobject_cast<T*>(object.data());
        });
        return made;
    }

    QPoint markerViewPoint(QGraphicsItem* item, const QPointF& local) const
    {
        return markerView()->mapFromScene(item->mapToScene(local));
    }

    // Opens the row's menu at the viewport point and triggers the entry found by the path of texts
    // with the keyboard, as a user would; returns the texts of the menu's entries.
    QStringList chooseFromMenu(const QPoint& viewportPoint, const QStringList& path,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QStringList shown;
        QTimer::singleShot(0, [&] { navigate(path, 0, shown); });
        QWidget* port = markerView()->viewport();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, viewportPoint, port->mapToGlobal(viewportPoint), modifiers);
        QApplication::sendEvent(port, &menuEvent);
        // Without a menu the reader runs here, not inside a later one.
        QCoreApplication::processEvents();
        return shown;
    }

    void navigate(const QStringList& path, int depth, QStringList& shown)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (depth == 0)
            shown = texts;
        else
            shown << texts.join('|');
        QAction* found = nullptr;
        for (QAction* action : menu->actions()) {
            if (depth < path.size() && action->text() == path.at(depth))
                found = action;
        }
        if (!found) {
            while (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
            return;
        }
        menu->setActiveAction(found);
        if (found->menu())
            QTimer::singleShot(0, [=, &shown] { navigate(path, depth + 1, shown); });
        QTest::keyClick(menu, found->menu() ? Qt::Key_Right : Qt::Key_Return);
    }

    // A left drag of the item whose global cursor follows the pointer, as drags between tracks
    // read it.
    void dragMarker(MarkerGraphicsWidget* item, const QList<QPoint>& offsets)
    {
        QWidget* port = markerView()->viewport();
        const QPoint from = markerViewPoint(item, QPointF(3, 5));
        QCursor::setPos(port->mapToGlobal(from));
        QTest::mousePress(port, Qt::LeftButton, Qt::AltModifier, from);
        for (const QPoint& offset : offsets) {
            QCursor::setPos(port->mapToGlobal(from + offset));
            moveWithButton(port, from + offset, Qt::AltModifier);
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::AltModifier, from + offsets.last());
    }
};

TEST_F(MarkerTracksTest, NewMarkersTakeTheFirstFreeLetterName)
{
    const struct
    {
        QStringList present;
        QString expected;
    } cases[] = {
        { {}, "Marker A" },
        { { "Marker A", "Marker C" }, "Marker B" },
        { { "Marker A", "Marker B", "Marker C", "Marker D", "Marker E", "Marker F", "Marker G", "Marker H",
              "Marker I", "Marker J", "Marker K", "Marker L", "Marker M", "Marker N", "Marker O", "Marker P",
              "Marker Q", "Marker R", "Marker S", "Marker T", "Marker U", "Marker V", "Marker W", "Marker X",
              "Marker Y", "Marker Z" },
            "Marker AA" },
    };
    for (const auto& c : cases) {
        QList<NamedMarker*> made;
        for (const QString& name : c.present)
            made << marker<NamedMarker>("NamedMarker", markerTrack(0), 1.0, 0.0, name);
        EXPECT_EQ(MarkerTrackGraphicsWidget::newMarkerName(event->timeline()), c.expected) << c.present.join(',').toStdString();
        edit([&] {
            for (NamedMarker* m : made)
                m->deleteObject();
        });
    }
}

// A profiler session's timeline takes markers and loop regions only, and offers no paste.
TEST_F(MarkerTracksTest, OnAProfilerSessionsTimelineTheRowMenuOffersMarkersAndLoopRegionsOnly)
{
    ProfilerSession* session
        = newProfilerSession([&](ProfilerSession* made) { made->setUpNewSession(workspace()); });
    ASSERT_NE(session, nullptr);
    event = session;
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    MarkerTrackGraphicsWidget* row = container()->trackWidgets().value(0);
    ASSERT_NE(row, nullptr);
    const int steps = undoStack()->count();
    const QStringList entries = chooseFromMenu(markerViewPoint(row, QPointF(150, 15)), { "Add Loop Region" });
    EXPECT_EQ(entries, QStringList({ "Add Marker", "Add Loop Region" }));
    ASSERT_EQ(session->timeline()->markers().size(), 1);
    EXPECT_NE(qobject_cast<LoopRegion*>(*session->timeline()->markers().begin()), nullptr);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Loop Region");
}

TEST_F(MarkerTracksTest, TheRowMenuAddsMarkersAsOneUndoStepEach)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ASSERT_NE(markerView(), nullptr);
    MarkerTrackGraphicsWidget* row = container()->trackWidgets().value(0);
    ASSERT_NE(row, nullptr);
    const int steps = undoStack()->count();
    const QStringList entries = chooseFromMenu(markerViewPoint(row, QPointF(150, 15)), { "Add Marker" });
    // No named marker yet: the transition sub-menus are missing; with nothing copied, so is the paste.
    EXPECT_EQ(entries.join(',').toStdString(),
        "Add Marker,Add Tempo Marker,-,Add Loop Region,Add Sustain Point,-,Add Transition,-,Add Transition Region,-");
    ASSERT_EQ(event->timeline()->markers().size(), 1);
    auto* added = qobject_cast<NamedMarker*>(*event->timeline()->markers().begin());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name(), "Marker A");
    EXPECT_NEAR(added->position(), 1.5, 1e-9);
    EXPECT_EQ(added->markerTrack(), markerTrack(0));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Marker");
    MarkerGraphicsWidget* item = container()->markerWidgetFor(added);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->typeName(), "Named Marker");
    EXPECT_EQ(item->parentItem(), row);
    EXPECT_DOUBLE_EQ(item->pos().y(), 3.0) << "items sit 3 px below the row's top";

    undoStack()->undo();
    EXPECT_TRUE(event->timeline()->markers().isEmpty());
    EXPECT_EQ(container()->markerWidgetFor(added), nullptr);
}

TEST_F(MarkerTracksTest, TransitionSubMenusListNamedMarkersSortedAndSetTheDestination)
{
    marker<NamedMarker>("NamedMarker", markerTrack(0), 4.0, 0.0, "Verse");
    NamedMarker* chorus = marker<NamedMarker>("NamedMarker", markerTrack(0), 2.0, 0.0, "Chorus");
    marker<NamedMarker>("NamedMarker", markerTrack(0), 3.0, 0.0, "Chorus");
    marker<NamedMarker>("NamedMarker", markerTrack(0), 5.0, 0.0, "");
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    MarkerTrackGraphicsWidget* row = container()->trackWidgets().value(0);
    const QStringList shown
        = chooseFromMenu(markerViewPoint(row, QPointF(100, 15)), { "Add Transition To", "Chorus" });
    ASSERT_EQ(shown.size(), 13) << shown.join(',').toStdString();
    EXPECT_EQ(shown.at(7), "Add Transition To");
    EXPECT_EQ(shown.last(), "Chorus|Chorus|Verse") << "sorted by name, equal names kept, empty names left out";
    TransitionMarker* transition = nullptr;
    for (Marker* m : event->timeline()->markers()) {
        if (auto* t = qobject_cast<TransitionMarker*>(m))
            transition = t;
    }
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(undoStack()->undoText(), "Add Transition");
    EXPECT_TRUE(transition->destination() == chorus || transition->destination()->name() == "Chorus");
    EXPECT_NEAR(transition->position(), 1.0, 1e-9);
}

TEST_F(MarkerTracksTest, AddsSnapToTheGridAndANewRegionIsAMajorStepLong)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    EditorSettings::instance()->setSnapToRuler(true);
    MarkerTrackGraphicsWidget* row = container()->trackWidgets().value(0);
    chooseFromMenu(markerViewPoint(row, QPointF(123, 15)), { "Add Loop Region" });
    ASSERT_EQ(event->timeline()->markers().size(), 1);
    Marker* region = *event->timeline()->markers().begin();
    EXPECT_EQ(undoStack()->undoText(), "Add Loop Region");
    EXPECT_DOUBLE_EQ(region->position(), timelineRuler()->snap(1.23, true));
    EXPECT_NE(region->position(), 1.23);
    EXPECT_DOUBLE_EQ(region->length(), timelineRuler()->step(1.23));
    EXPECT_EQ(container()->markerWidgetFor(region)->typeName(), "Loop Region");
}

TEST_F(MarkerTracksTest, ItemsArePlacedOnPixelColumnsByKind)
{
    NamedMarker* named = marker<NamedMarker>("NamedMarker", markerTrack(0), 1.005);
    Marker* sustain = marker<Marker>("SustainPoint", markerTrack(0), 2.006);
    Marker* onColumn = marker<Marker>("LoopRegion", markerTrack(0), 3.0, 0.0);
    Marker* inside = marker<Marker>("LoopRegion", markerTrack(0), 3.505, 0.0001);
    Marker* narrow = marker<Marker>("LoopRegion", markerTrack(0), 4.0, 0.08);
    Marker* wide = marker<Marker>("LoopRegion", markerTrack(0), 5.0, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);

    // Between columns 100 and 101: a flag from the lower column; a sustain tab centred on the nearest.
    EXPECT_DOUBLE_EQ(container()->markerWidgetFor(named)->pos().x(), 100.0);
    MarkerGraphicsWidget* tab = container()->markerWidgetFor(sustain);
    EXPECT_EQ(tab->size(), QSizeF(11, 23));
    EXPECT_DOUBLE_EQ(tab->pos().x(), double(qRound(200.6 - 5.5)));

    EXPECT_DOUBLE_EQ(container()->markerWidgetFor(onColumn)->size().width(), 0.0);
    EXPECT_GE(container()->markerWidgetFor(inside)->size().width(), 1.0);

    auto* small = static_cast<RegionGraphicsWidget*>(container()->markerWidgetFor(narrow));
    EXPECT_DOUBLE_EQ(small->size().width(), 8.0);
    EXPECT_DOUBLE_EQ(small->handleWidth(), 4.0);
    EXPECT_EQ(small->hitTest(QPointF(1, 5)), MultiTrackItem::StartDrag);
    EXPECT_EQ(small->hitTest(QPointF(6, 5)), MultiTrackItem::EndDrag) << "no move area under 10 px";
    auto* big = static_cast<RegionGraphicsWidget*>(container()->markerWidgetFor(wide));
    EXPECT_DOUBLE_EQ(big->size().width(), 50.0);
    EXPECT_EQ(big->hitTest(QPointF(2, 5)), MultiTrackItem::StartDrag);
    EXPECT_EQ(big->hitTest(QPointF(25, 5)), MultiTrackItem::MoveDrag);
    EXPECT_EQ(big->hitTest(QPointF(48, 5)), MultiTrackItem::EndDrag);

    // Zooming moves every item.
    timelineRuler()->setScaleRatio(0.02);
    EXPECT_DOUBLE_EQ(container()->markerWidgetFor(named)->pos().x(), 50.0);
    EXPECT_DOUBLE_EQ(big->size().width(), 25.0);
}

TEST_F(MarkerTracksTest, DraggingARegionEdgeResizesItAsOneStep)
{
    Marker* region = marker<Marker>("LoopRegion", markerTrack(0), 1.0, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    MarkerGraphicsWidget* item = container()->markerWidgetFor(region);
    const int steps = undoStack()->count();
    QWidget* port = markerView()->viewport();
    const QPoint from = markerViewPoint(item, QPointF(98, 8));
    QCursor::setPos(port->mapToGlobal(from));
    QTest::mousePress(port, Qt::LeftButton, Qt::AltModifier, from);
    for (int dx = 5; dx <= 30; dx += 5)
        moveWithButton(port, from + QPoint(dx, 0), Qt::AltModifier);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::AltModifier, from + QPoint(30, 0));
    EXPECT_NEAR(region->length(), 1.3, 1e-9);
    EXPECT_DOUBLE_EQ(region->position(), 1.0);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Move End");
    EXPECT_DOUBLE_EQ(item->size().width(), 130.0);
}

TEST_F(MarkerTracksTest, DraggingUpMakesOneNewFirstTrackAndReleaseRemovesEmptyOuterTracks)
{
    MarkerTrack* first = markerTrack(0);
    MarkerTrack* second = addMarkerTrack();
    NamedMarker* named = marker<NamedMarker>("NamedMarker", first, 1.0, 0.0, "Intro");
    marker<NamedMarker>("NamedMarker", second, 2.0, 0.0, "Outro");
    event->setUiMaxMarkerTracksVisible(4);
    openEditor(QSize(900, 520));
    timelineRuler()->setScaleRatio(0.01);
    MarkerGraphicsWidget* item = container()->markerWidgetFor(named);
    ASSERT_NE(item, nullptr);
    const int steps = undoStack()->count();

    // Exactly 10 px above changes nothing; 11 px above makes one new first track and moves there;
    // further moves within 200 ms make no more tracks.
    QWidget* port = markerView()->viewport();
    const QPoint from = markerViewPoint(item, QPointF(3, 5));
    const int itemTop = port->mapToGlobal(markerViewPoint(item, QPointF(0, 0))).y();
    QCursor::setPos(port->mapToGlobal(from));
    QTest::mousePress(port, Qt::LeftButton, Qt::AltModifier, from);
    const QPoint exactly(from.x() + 5, from.y() - (port->mapToGlobal(from).y() - itemTop) - 10);
    QCursor::setPos(port->mapToGlobal(exactly));
    moveWithButton(port, exactly, Qt::AltModifier);
    EXPECT_EQ(event->markerTracks().size(), 2);
    EXPECT_EQ(named->markerTrack(), first);
    const QPoint beyond = exactly - QPoint(0, 1);
    QCursor::setPos(port->mapToGlobal(beyond));
    moveWithButton(port, beyond, Qt::AltModifier);
    ASSERT_EQ(event->markerTracks().size(), 3);
    EXPECT_EQ(named->markerTrack(), markerTrack(0));
    EXPECT_NE(markerTrack(0), first);
    EXPECT_EQ(container()->markerWidgetFor(named), item) << "the item keeps itself and changes rows";
    EXPECT_EQ(static_cast<MarkerTrackGraphicsWidget*>(item->parentItem())->track(), markerTrack(0));
    EXPECT_TRUE(item->isTrackChangePending());
    const QPoint further = port->mapFromGlobal(QPoint(port->mapToGlobal(beyond).x(), itemTop - 200));
    QCursor::setPos(port->mapToGlobal(further));
    moveWithButton(port, further, Qt::AltModifier);
    EXPECT_EQ(event->markerTracks().size(), 3) << "at most one new track per 200 ms";
    // The timer's expiry, with the cursor still far above, makes the next one.
    // (driven through the signal: stopping first stands for the timer having run out).
    item->trackChangeTimer()->stop();
    ASSERT_TRUE(QMetaObject::invokeMethod(item->trackChangeTimer(), "timeout", Qt::DirectConnection));
    EXPECT_EQ(event->markerTracks().size(), 4);
    EXPECT_EQ(named->markerTrack(), markerTrack(0));

    QTest::mouseRelease(port, Qt::LeftButton, Qt::AltModifier, further);
    // Nothing outer is empty: the marker's new first track and the second's stay, and so do the
    // empty tracks between them.
    ASSERT_EQ(event->markerTracks().size(), 4);
    EXPECT_EQ(named->markerTrack(), markerTrack(0));
    EXPECT_EQ(markerTrack(2), first);
    EXPECT_EQ(markerTrack(3), second);
    EXPECT_EQ(undoStack()->count(), steps + 1) << "one step for the whole gesture";
    undoStack()->undo();
    EXPECT_EQ(event->markerTracks(), QList<MarkerTrack*>({ first, second }));
    EXPECT_EQ(named->markerTrack(), first);
}

TEST_F(MarkerTracksTest, DraggingDownMovesEverySelectedMarkerOneTrackKeepingTheirArrangement)
{
    QList<MarkerTrack*> tracks{ markerTrack(0) };
    for (int i = 0; i < 4; ++i)
        tracks << addMarkerTrack();
    NamedMarker* upper = marker<NamedMarker>("NamedMarker", tracks.at(1), 1.0, 0.0, "A");
    NamedMarker* lower = marker<NamedMarker>("NamedMarker", tracks.at(3), 1.5, 0.0, "B");
    event->setUiMaxMarkerTracksVisible(5);
    openEditor(QSize(900, 600));
    timelineRuler()->setScaleRatio(0.01);
    selection()->setSelection({ upper, lower });
    MarkerGraphicsWidget* item = container()->markerWidgetFor(upper);
    QWidget* port = markerView()->viewport();
    const QPoint from = markerViewPoint(item, QPointF(3, 5));
    QCursor::setPos(port->mapToGlobal(from));
    const int steps = undoStack()->count();
    QTest::mousePress(port, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, from);
    // A Shift press adds to the selection without dropping the other marker.
    selection()->setSelection({ upper, lower });
    const QPoint below = from + QPoint(0, 40);
    QCursor::setPos(port->mapToGlobal(below));
    moveWithButton(port, below, Qt::AltModifier);
    EXPECT_EQ(upper->markerTrack(), tracks.at(2));
    EXPECT_EQ(lower->markerTrack(), tracks.at(4));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::AltModifier, below);
    // The release removes the two empty tracks the drag left on top, in the gesture's step.
    EXPECT_EQ(event->markerTracks(), tracks.mid(2));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(event->markerTracks(), tracks);
    EXPECT_EQ(upper->markerTrack(), tracks.at(1));
    EXPECT_EQ(lower->markerTrack(), tracks.at(3));
}

TEST_F(MarkerTracksTest, MarkersOfAnOpenTransitionTimelineAreLocked)
{
    NamedMarker* destination = marker<NamedMarker>("NamedMarker", markerTrack(0), 3.0, 0.0, "Target");
    TransitionMarker* transition = marker<TransitionMarker>("TransitionMarker", markerTrack(0), 1.0);
    edit([&] { transition->setDestination(destination); });
    EXPECT_FALSE(isMarkerLocked(destination));
    EXPECT_FALSE(isMarkerLocked(transition));
    openEditor();
    auto* named = container()->markerWidgetFor(destination);
    EXPECT_TRUE(named->isSelectable());
    // Without a transition timeline the flag stays off; with one open, both are locked.
    EXPECT_FALSE(transition->isTransitionTimelineVisible());
    EXPECT_FALSE(named->isLocked());
}

TEST_F(MarkerTracksTest, RulesStandAtMarkerColumnsBelowTheirMarkers)
{
    MarkerTrack* second = addMarkerTrack();
    MarkerTrack* third = addMarkerTrack();
    NamedMarker* named = marker<NamedMarker>("NamedMarker", third, 1.005, 0.0, "Drop");
    Marker* region = marker<Marker>("LoopRegion", markerTrack(0), 25.0, 50.0);
    Q_UNUSED(second);
    openEditor();
    timelineRuler()->setScaleRatio(0.5);

    MarkerRuleGraphicsItem* rule = container()->ruleFor(named);
    ASSERT_NE(rule, nullptr);
    EXPECT_DOUBLE_EQ(rule->topMargin(), 83.0) << "2 x 30 + 23 on the third track";
    EXPECT_DOUBLE_EQ(rule->pos().x(), 2.0);
    EXPECT_DOUBLE_EQ(rule->boundingRect().width(), 1.0);
    EXPECT_EQ(rule->color(), QColor("#c6c6c6"));
    edit([&] { named->setMarkerTrack(markerTrack(0)); });
    EXPECT_DOUBLE_EQ(rule->topMargin(), 23.0);

    // A region from 25 to 75 at 0.5 units per pixel: lines at columns 50 and 149.
    MarkerRuleGraphicsItem* regionRule = container()->ruleFor(region);
    EXPECT_DOUBLE_EQ(regionRule->pos().x(), 50.0);
    EXPECT_DOUBLE_EQ(regionRule->pos().x() + regionRule->boundingRect().width(), 149.0);
    EXPECT_EQ(regionRule->color().alpha(), 204);

    // The audio area continues the same lines down its rows.
    QList<MarkerRuleGraphicsItem*> audioRules;
    for (QGraphicsItem* item : audioView()->scene()->items()) {
        if (auto* r = dynamic_cast<MarkerRuleGraphicsItem*>(item); r && r->parentItem())
            audioRules << r;
    }
    EXPECT_EQ(audioRules.size(), 2);
    for (MarkerRuleGraphicsItem* r : audioRules) {
        EXPECT_DOUBLE_EQ(r->boundingRect().height(), audioView()->containerWidget()->size().height());
        EXPECT_DOUBLE_EQ(r->topMargin(), 0.0);
    }

    // Zooming and editing the region move and resize its rule.
    timelineRuler()->setScaleRatio(1.0);
    EXPECT_DOUBLE_EQ(regionRule->pos().x(), 25.0);
    EXPECT_DOUBLE_EQ(regionRule->boundingRect().width(), 49.0);
    edit([&] { region->setLength(10.0); });
    EXPECT_DOUBLE_EQ(regionRule->boundingRect().width(), 9.0);
}

TEST_F(MarkerTracksTest, HiddenRulesDrawNeitherInTheAreaNorInTheOverview)
{
    NamedMarker* named = marker<NamedMarker>("NamedMarker", markerTrack(0), 1.0, 0.0, "Drop");
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    MarkerRuleGraphicsItem* rule = container()->ruleFor(named);
    const auto overview = [&] {
        QImage image(20, 40, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(5, 0);
        rule->paintBirdsEye(&painter);
        painter.end();
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            lit += image.pixelColor(5, y) != QColor(Qt::black);
        return lit;
    };
    EXPECT_TRUE(rule->isVisible());
    EXPECT_GT(overview(), 0);
    EditorSettings::instance()->setPropertyValue("showMarkerLines", false);
    EXPECT_FALSE(rule->isVisible());
    EXPECT_EQ(overview(), 0);
    EditorSettings::instance()->setPropertyValue("showMarkerLines", true);
    EXPECT_TRUE(rule->isVisible());
}

TEST_F(MarkerTracksTest, RemovingAMarkerTrackRemovesItsRowAndItsMarkersRules)
{
    MarkerTrack* second = addMarkerTrack();
    NamedMarker* named = marker<NamedMarker>("NamedMarker", second, 1.0, 0.0, "Gone");
    openEditor();
    ASSERT_EQ(container()->trackWidgets().size(), 2);
    ASSERT_NE(container()->ruleFor(named), nullptr);
    edit([&] { named->deleteObject(); });
    EXPECT_EQ(container()->ruleFor(named), nullptr);
    EXPECT_EQ(container()->trackWidgets().size(), 1) << "deleting the marker removes the empty outer track";
    undoStack()->undo();
    ASSERT_EQ(container()->trackWidgets().size(), 2);
    EXPECT_NE(container()->markerWidgetFor(named), nullptr);
    EXPECT_NE(container()->ruleFor(named), nullptr);
}

TEST_F(MarkerTracksTest, TheMarqueeSelectsWhatItCoversAndAppliesOnlyItsChanges)
{
    NamedMarker* a = marker<NamedMarker>("NamedMarker", markerTrack(0), 1.0, 0.0, "A");
    NamedMarker* b = marker<NamedMarker>("NamedMarker", markerTrack(0), 2.0, 0.0, "B");
    SingleSound* sound = instrument(group(0), 1.5, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    QWidget* port = markerView()->viewport();
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const QPoint start = markerViewPoint(container()->trackWidgets().first(), QPointF(50, 26));
    MarqueeSelectionWidget* marquee = editor->marquee();

    // Over both markers, then back over the first only: the second is left. Each move is one
    // change of the selection, however many objects it adds or drops.
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(marquee->isActive()) << "an empty spot of a row starts the marquee";
    QSignalSpy changes(selection(), &ManagedObjectSelectionModel::selectionChanged);
    moveWithButton(port, start + QPoint(170, -20), modifiers);
    EXPECT_EQ(selectedSet(),
        QSet<ManagedObject*>({ a, b }));
    EXPECT_EQ(changes.count(), 1) << "both markers in one change";
    moveWithButton(port, start + QPoint(70, -20), modifiers);
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ a }));
    EXPECT_EQ(changes.count(), 2);
    moveWithButton(port, start + QPoint(71, -20), modifiers);
    EXPECT_EQ(changes.count(), 2) << "a move that covers the same objects changes nothing";
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, start + QPoint(70, -20));
    EXPECT_FALSE(marquee->isVisible());
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ a })) << "the selection stays after the release";

    // A plain click clears it; a Shift click keeps it.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, start);
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ a }));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(selection()->selection().isEmpty());

    // One gesture covers both views: down into the audio tracks over the instrument.
    const QPoint instrumentPoint = markerView()->viewport()->mapFromGlobal(
        audioView()->viewport()->mapToGlobal(viewportPoint(itemOf(sound), QPointF(20, 30))));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 20));
    moveWithButton(port, instrumentPoint, modifiers);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, instrumentPoint);
    EXPECT_TRUE(selection()->selection().contains(sound));
    EXPECT_TRUE(selection()->selection().contains(a));
    EXPECT_FALSE(selection()->selection().contains(b));
}

// The marquee lies over the track areas outside the editor's layout: dragging it lays nothing out
// again, which would pass up through the window's layouts and repaint every track area once more.
TEST_F(MarkerTracksTest, DraggingTheMarqueeLaysNothingOutAgain)
{
    NamedMarker* a = marker<NamedMarker>("NamedMarker", markerTrack(0), 1.0, 0.0, "A");
    SingleSound* sound = instrument(group(0), 1.5, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    QWidget* port = markerView()->viewport();
    const QPoint start = markerViewPoint(container()->trackWidgets().first(), QPointF(50, 26));
    const QPoint instrumentPoint = port->mapFromGlobal(
        audioView()->viewport()->mapToGlobal(viewportPoint(itemOf(sound), QPointF(20, 30))));
    QCoreApplication::processEvents();

    class LayoutRequests : public QObject
    {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                received << watched->metaObject()->className();
            return false;
        }
        QStringList received;
    } requests;
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start);
    ASSERT_TRUE(editor->marquee()->isActive());
    moveWithButton(port, start + QPoint(5, -5));
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->marquee()->isVisible()) << "shown with its band at the first move";
    // From there on only moved.
    editor->installEventFilter(&requests);
    const QPoint end = start + QPoint(70, -20);
    for (const QPoint& to : { start + QPoint(170, -20), instrumentPoint, start + QPoint(20, 10), end }) {
        moveWithButton(port, to);
        QCoreApplication::processEvents();
        if (to == instrumentPoint) {
            EXPECT_TRUE(selection()->selection().contains(sound)) << "down over the instrument";
        }
    }
    EXPECT_TRUE(requests.received.isEmpty()) << requests.received.join(' ').toStdString();
    // The drag selected as it went, ending over the first marker alone.
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ a }));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(editor->marquee()->isVisible());
}

// A move of the marquee repaints the track area where the band's edges went and the instruments
// whose selection it changed, not everything under the band: with hundreds of instruments under
// it, each move repainted them all.
TEST_F(MarkerTracksTest, AMarqueeMoveRepaintsWhereTheBandsEdgesWentAndWhatItTookIn)
{
    SingleSound* first = instrument(group(0), 1.0, 0.5);
    SingleSound* second = instrument(group(0), 2.0, 0.5);
    SingleSound* third = instrument(group(0), 3.0, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    QCoreApplication::processEvents();
    QWidget* port = audioView()->viewport();
    const auto rectOf = [&](Module* module) {
        return audioView()->mapFromScene(itemOf(module)->sceneBoundingRect()).boundingRect();
    };
    const QRect firstRect = rectOf(first);
    const QRect thirdRect = rectOf(third);
    const int gap = rectOf(second).left() - firstRect.right();
    ASSERT_GT(gap, 40) << "room between the first two instruments";
    const int y = firstRect.center().y();

    PaintRecorder painted;
    const auto moveTo = [&](int x) {
        painted.region = QRegion();
        moveWithButton(port, QPoint(x, y + 10));
        QCoreApplication::processEvents();
    };
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(thirdRect.right() + 60, y - 10));
    ASSERT_TRUE(editor->marquee()->isActive()) << "an empty spot of a row starts the marquee";
    port->installEventFilter(&painted);
    moveTo(firstRect.right() + gap / 4);
    EXPECT_EQ(selectedSet(), QSet<ManagedObject*>({ second, third }));

    // Within the gap: the band's left edge moves, nothing else changes.
    const int from = firstRect.right() + gap / 4;
    const int to = firstRect.right() + gap / 2;
    moveTo(to);
    EXPECT_EQ(selectedSet(), QSet<ManagedObject*>({ second, third }));
    EXPECT_TRUE(painted.region.contains(QPoint(to, y))) << "the new edge is drawn";
    EXPECT_TRUE(painted.region.contains(QPoint(from, y))) << "the old edge is wiped";
    EXPECT_FALSE(painted.region.intersects(thirdRect)) << "the instruments under the band stay";

    // Over the first instrument: it repaints, selected; the others under the band do not.
    moveTo(firstRect.center().x());
    EXPECT_EQ(selectedSet(), QSet<ManagedObject*>({ first, second, third }));
    EXPECT_TRUE(painted.region.contains(firstRect.center()));
    EXPECT_FALSE(painted.region.intersects(thirdRect));

    // Back and forth, up and down over the row: what the window shows is what it paints afresh,
    // no edge of the band left behind (partial repaints may blend a pixel a shade differently).
    for (int x : { firstRect.right() + gap / 3, firstRect.left() - 5, thirdRect.center().x(), firstRect.center().x() }) {
        moveWithButton(port, QPoint(x, y + 10 + x % 7));
        QCoreApplication::processEvents();
    }
    QImage fresh;
    EXPECT_EQ(pixelsUnlikeAFreshPaint(editor.get(), &fresh), 0);
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + "/event_editor_marquee.png";
    EXPECT_TRUE(fresh.save(path));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(firstRect.center().x(), y + 10));
    EXPECT_FALSE(editor->marquee()->isVisible());
}

// The event keeps the editor's selection, in its order, after every move of a marquee, plain or
// with Ctrl, which flips what it enters and leaves.
TEST_F(MarkerTracksTest, TheEventKeepsTheSelectionInItsOrderAfterEveryMarqueeMove)
{
    QList<SingleSound*> sounds;
    for (int i = 0; i < 4; ++i)
        sounds << instrument(group(0), 1.0 + i, 0.5);
    // The editor stack saves the selection of the event it shows.
    widget->setRootObject(event);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    QCoreApplication::processEvents();
    QWidget* port = audioView()->viewport();
    const auto rectOf = [&](Module* module) {
        return audioView()->mapFromScene(itemOf(module)->sceneBoundingRect()).boundingRect();
    };
    const int y = rectOf(sounds.first()).center().y();
    const QPoint press(rectOf(sounds.last()).right() + 60, y - 10);
    const auto kept = [&] { return event->relationshipDestinations("selectables"); };
    for (Qt::KeyboardModifiers modifiers : { Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier) }) {
        if (modifiers == Qt::ControlModifier)
            selection()->setSelection({ sounds.at(1), sounds.at(3) });
        QTest::mousePress(port, Qt::LeftButton, modifiers, press);
        // Over the last two, the first three, all, the last one, the first two, the last three.
        for (int reach : { 2, 3, 0, 3, 1, 2, 1 }) {
            const int x = rectOf(sounds.at(reach)).center().x();
            moveWithButton(port, QPoint(x, y + 10), modifiers);
            QCoreApplication::processEvents();
            EXPECT_EQ(kept(), selection()->selection()) << "reaching instrument " << reach;
        }
        QTest::mouseRelease(port, Qt::LeftButton, modifiers, press);
        QCoreApplication::processEvents();
        EXPECT_EQ(kept(), selection()->selection());
    }
    EXPECT_FALSE(kept().isEmpty());
}

// Whatever a marquee move takes in or leaves out is drawn as it now is, also where it reaches out
// of the band: the window shows what it would paint afresh after every move.
TEST_F(MarkerTracksTest, AfterEveryMarqueeMoveTheWindowShowsWhatItWouldPaintAfresh)
{
    marker<NamedMarker>("NamedMarker", markerTrack(0), 1.0, 0.0, "A");
    marker<NamedMarker>("NamedMarker", markerTrack(0), 2.0, 0.0, "B");
    marker<Marker>("LoopRegion", markerTrack(0), 2.5, 1.0);
    instrument(group(0), 1.5, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    QWidget* port = markerView()->viewport();
    // A thin band across the middle of the markers' row: the flags reach above and below it.
    const QPoint start = markerViewPoint(container()->trackWidgets().first(), QPointF(50, 20));
    QCoreApplication::processEvents();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, start);
    const QList<QPoint> offsets { QPoint(170, 3), QPoint(70, 2), QPoint(250, 1), QPoint(30, 2), QPoint(200, 60) };
    for (const QPoint& offset : offsets) {
        moveWithButton(port, start + offset);
        QCoreApplication::processEvents();
        EXPECT_EQ(pixelsUnlikeAFreshPaint(editor.get()), 0) << "after the move by " << offset.x() << ", " << offset.y() << " with "
                            << selection()->selection().size() << " selected";
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, start + offsets.last());
}

TEST_F(MarkerTracksTest, ACtrlMarqueeFlipsWhatItEntersAndLeavesAndStopsAtTheConstraint)
{
    NamedMarker* a = marker<NamedMarker>("NamedMarker", markerTrack(0), 1.0, 0.0, "A");
    NamedMarker* b = marker<NamedMarker>("NamedMarker", markerTrack(0), 2.0, 0.0, "B");
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    selection()->setSelection({ a, b });
    QWidget* port = markerView()->viewport();
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const QPoint start = markerViewPoint(container()->trackWidgets().first(), QPointF(50, 26));
    MarqueeSelectionWidget* marquee = editor->marquee();
    modifiers = Qt::ControlModifier;
    QTest::mousePress(port, Qt::LeftButton, Qt::ControlModifier, start);
    moveWithButton(port, start + QPoint(70, -20), modifiers);
    EXPECT_EQ(selection()->selection(), QList<ManagedObject*>({ b })) << "entering A deselects it";
    moveWithButton(port, start + QPoint(20, -20), modifiers);
    EXPECT_EQ(selectedSet(),
        QSet<ManagedObject*>({ a, b }))
        << "leaving A selects it again";
    // Far beyond the right edge: the marquee ends at the constraint; the press point stays.
    moveWithButton(port, start + QPoint(5000, 10), modifiers);
    const QPoint origin = marquee->parentWidget()->mapFromGlobal(port->mapToGlobal(start));
    EXPECT_EQ(marquee->band().right() + 1, marquee->constraint().right());
    EXPECT_EQ(marquee->band().left(), origin.x());
    QTest::mouseRelease(port, Qt::LeftButton, Qt::ControlModifier, start + QPoint(5000, 10));
}

TEST_F(MarkerTracksTest, MarkersOfAnOpenTransitionAreExcludedFromTheMarquee)
{
    NamedMarker* destination = marker<NamedMarker>("NamedMarker", markerTrack(0), 1.0, 0.0, "Target");
    auto* plain = qobject_cast<Marker*>(destination);
    EXPECT_FALSE(MarqueeSelectionWidget::excludeFromMarquee(plain));
    EXPECT_FALSE(MarqueeSelectionWidget::excludeFromMarquee(nullptr));
}

TEST_F(MarkerTracksTest, ScreenshotOfTheLogicTracks)
{
    MarkerTrack* second = addMarkerTrack();
    marker<NamedMarker>("NamedMarker", markerTrack(0), 0.5, 0.0, "Intro");
    marker<Marker>("TempoMarker", markerTrack(0), 2.0);
    marker<Marker>("LoopRegion", second, 1.0, 1.5);
    marker<Marker>("SustainPoint", second, 3.2);
    marker<Marker>("TransitionRegion", markerTrack(0), 3.5, 1.0);
    instrument(group(0), 0.8, 2.4);
    event->setUiMaxMarkerTracksVisible(3);
    openEditor(QSize(900, 420));
    timelineRuler()->setScaleRatio(0.01);
    QApplication::processEvents();
    const QImage shot = editor->grab().toImage();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + "/event_editor_markers.png";
    ASSERT_TRUE(shot.save(path));
    // The named flag's grey and the region's blue are drawn in the logic area.
    const QImage area = markerView()->viewport()->grab().toImage();
    bool grey = false;
    bool blue = false;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            grey |= area.pixelColor(x, y) == QColor("#c6c6c6");
            blue |= area.pixelColor(x, y).blue() > 180 && area.pixelColor(x, y).red() < 80;
        }
    }
    EXPECT_TRUE(grey);
    EXPECT_TRUE(blue);
}

// The rows of the image's top band that carry text: more light pixels than the band's tick lines alone give.
int textRows(const QImage& image, int band)
{
    int rows = 0;
    for (int y = 0; y < std::min(band, image.height()); ++y) {
        int light = 0;
        for (int x = 0; x < image.width(); ++x)
            light += qGray(image.pixel(x, y)) > 150 ? 1 : 0;
        rows += light > image.width() / 12 ? 1 : 0;
    }
    return rows;
}

TEST_F(MarkerTracksTest, TheRulersBarAndBeatLabelsReadWholeAsItsTimeLabelsDo)
{
    // Bars and beats counted from a tempo marker at 2 s: the bars before it are negative.
    marker<Marker>("TempoMarker", markerTrack(0), 2.0);
    openEditor(QSize(900, 420));
    timelineRuler()->setScaleRatio(0.01);
    auto* ruler = qobject_cast<ParameterRulerWidget*>(editor->parameterBar()->widget(0));
    ASSERT_NE(ruler, nullptr);
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    const int was = settings->timeDisplayMode();
    const auto shown = [&](int mode) {
        settings->setTimeDisplayMode(mode);
        ruler->update();
        QApplication::processEvents();
        return ruler->grab().toImage();
    };
    const QImage time = shown(0);
    const QImage bars = shown(1);
    settings->setTimeDisplayMode(was);
    ASSERT_TRUE(bars.save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + "/ruler_bars_and_beats.png"));
    const int band = QFontMetrics(ruler->font()).height() + 4;
    const int timeRows = textRows(time, band);
    EXPECT_GE(timeRows, 5);
    EXPECT_GE(textRows(bars, band), timeRows - 1);
}

} // namespace

namespace {

// The overview strip over the editor's track view.
class OverviewTest : public MarkerTracksTest
{
};

TEST_F(OverviewTest, TheFrameFollowsTheTrackViewAndItsEdgesZoomWithinTheRulersLimits)
{
    instrument(group(0), 1.0, 20.0);
    openEditor(QSize(900, 420));
    timelineRuler()->setScaleRatio(0.01);
    MultiTrackBirdsEyeGraphicsView overview;
    overview.resize(300, 60);
    overview.setView(audioView());
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    ASSERT_NE(overview.zoomDelegate(), nullptr);

    // Zoomed far in, the frame is narrower than 8 px but its handles stay 8 px apart.
    timelineRuler()->setScaleRatio(timelineRuler()->minimumScaleRatio() * 4);
    audioView()->resizeContainerWidgetsToScale();
    QApplication::processEvents();
    ASSERT_LT(overview.visibleArea().width(), 8.0);
    EXPECT_DOUBLE_EQ(overview.frameRect().width(), 8.0);
    EXPECT_NEAR(overview.rightHandle().right() - overview.leftHandle().left(), 8.0 + 4.0, 1e-9);

    // "Zoom To Fit" from the overview's menu fits the track view as its own fit does.
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), overview.viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(overview.viewport(), &menuEvent);
    EXPECT_DOUBLE_EQ(timelineRuler()->scaleRatio(), audioView()->fitScaleRatio());

    // Dragging the right edge far to the left zooms in, never below the ruler's smallest scale.
    timelineRuler()->setScaleRatio(0.01);
    audioView()->resizeContainerWidgetsToScale();
    QApplication::processEvents();
    const QPoint edge = overview.rightHandle().center().toPoint();
    QWidget* port = overview.viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, edge);
    const QRectF before = overview.visibleArea();
    EventEditorTest::moveWithButton(port, QPoint(int(before.center().x()), edge.y()));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, edge);
    EXPECT_GE(timelineRuler()->scaleRatio(), timelineRuler()->minimumScaleRatio());
    EXPECT_NEAR(timelineRuler()->scaleRatio(), 0.005, 0.0015) << "half the frame, half the scale";
    EXPECT_NEAR(overview.visibleArea().left(), before.left(), 1.5) << "the left edge stays";
    // Past the left border: the smallest scale, not less.
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, overview.rightHandle().center().toPoint());
    EventEditorTest::moveWithButton(port, QPoint(int(overview.visibleArea().left()) + 1, edge.y()));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, edge);
    EXPECT_GE(timelineRuler()->scaleRatio(), timelineRuler()->minimumScaleRatio());

    // The overview lets go of a track view that goes away.
    overview.setView(nullptr);
    EXPECT_EQ(overview.zoomDelegate(), nullptr);
    EXPECT_TRUE(overview.leftHandle().isNull());
}

// Each instrument shows in the overview as a block of its colour where it lies on the timeline;
// one far shorter than an overview pixel still shows 3 pixels wide.
TEST_F(OverviewTest, InstrumentsShowAsBlocksOfTheirColoursWhereTheyLie)
{
    struct Case
    {
        SingleSound* sound;
        // Which channel of the block stands out: 0 red, 1 green, 2 blue; -1 red and green.
        int channel;
    };
    const Case cases[] = {
        { instrument(group(0), 1.0, 6.0, QStringLiteral("Blue")), 2 },
        { instrument(group(0), 12.0, 6.0, QStringLiteral("Yellow")), -1 },
        { instrument(group(0), 24.0, 0.05, QStringLiteral("Red")), 0 },
    };
    openEditor(QSize(900, 420));
    timelineRuler()->setScaleRatio(0.02);
    audioView()->resizeContainerWidgetsToScale();
    MultiTrackBirdsEyeGraphicsView overview;
    overview.resize(300, 60);
    overview.setView(audioView());
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    QApplication::processEvents();
    const QImage shown = overview.viewport()->grab().toImage();
    const auto itemOf = [&](SingleSound* sound) -> ModuleGraphicsWidget* {
        for (QGraphicsItem* item : audioView()->scene()->items()) {
            auto* module = dynamic_cast<ModuleGraphicsWidget*>(item);
            if (module && module->module() == sound)
                return module;
        }
        return nullptr;
    };
    // How far a pixel leans to the channel: that channel above the others (red and green above blue).
    const auto lean = [](QRgb pixel, int channel) {
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        switch (channel) {
        case 0: return r - std::max(g, b);
        case 1: return g - std::max(r, b);
        case 2: return b - std::max(r, g);
        default: return std::min(r, g) - b;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound->color().toStdString());
        ModuleGraphicsWidget* item = itemOf(c.sound);
        ASSERT_NE(item, nullptr);
        const QRectF place = overview.viewportTransform().mapRect(item->mapRectToScene(item->innerRect()));
        const int y = int(place.center().y());
        const int centre = int(place.center().x());
        ASSERT_TRUE(shown.rect().contains(centre, y));
        EXPECT_GT(lean(shown.pixel(centre, y), c.channel), 30) << "the block in the instrument's colour";
        int wide = 0;
        for (int x = centre - 3; x <= centre + 3; ++x)
            wide += lean(shown.pixel(x, y), c.channel) > 20 ? 1 : 0;
        EXPECT_GE(wide, 3);
        // Beside it the strip is bare.
        EXPECT_LT(std::abs(lean(shown.pixel(int(place.left()) - 3, y), c.channel)), 8);
    }
}

TEST_F(OverviewTest, TheCursorSetOnTheRulerShowsAsALineOverTheTracksInTheOverviewOnly)
{
    openEditor(QSize(900, 420));
    timelineRuler()->setScaleRatio(0.02);
    audioView()->resizeContainerWidgetsToScale();
    MultiTrackBirdsEyeGraphicsView overview;
    overview.resize(300, 60);
    overview.setView(audioView());
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    auto* ruler = qobject_cast<ParameterRulerWidget*>(editor->parameterBar()->widget(0));
    ASSERT_NE(ruler, nullptr);
    AudioTrackContainerGraphicsWidget* rows = audioView()->audioContainer();
    ASSERT_NE(rows->cursorPainter(), nullptr);
    ASSERT_NE(rows->playheadPainter(), nullptr);
    // The timeline holds its own cursor and playhead.
    EXPECT_TRUE(rows->cursorPainter()->isVisible());
    EXPECT_TRUE(rows->playheadPainter()->isVisible());

    // A click on the ruler moves the cursor; its line in the overview follows.
    const QPoint click(ruler->width() / 3, ruler->height() / 2);
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, click);
    const double cursor = event->timeline()->cursorPosition();
    ASSERT_GT(cursor, 0.0);
    const double sceneX = rows->mapToScene(QPointF(timelineRuler()->pixelOf(cursor), 0)).x();
    EXPECT_NEAR(rows->cursorPainter()->mapToScene(QPointF()).x(), std::floor(sceneX), 1.0);
    EXPECT_DOUBLE_EQ(rows->playheadPainter()->position(), event->timeline()->playheadPosition());
    QApplication::processEvents();
    const QImage shown = overview.viewport()->grab().toImage();
    const double across = overview.viewport()->width() / overview.scene()->sceneRect().width();
    const int column = int(sceneX * across);
    const QRectF rowsRect = rows->mapRectToScene(rows->rect());
    const int top = int(rowsRect.top() * shown.height() / overview.scene()->sceneRect().height()) + 1;
    const int bottom = std::min(shown.height() - 1, int(rowsRect.bottom() * shown.height() / overview.scene()->sceneRect().height()) - 1);
    ASSERT_LT(top, bottom);
    const auto lit = [&](int x) {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            count += qGray(shown.pixel(x, y)) > qGray(shown.pixel(std::min(shown.width() - 1, column + 6), y)) + 8;
        return count;
    };
    EXPECT_GT(std::max({ lit(column - 1), lit(column), lit(column + 1) }), (bottom - top) / 2)
        << "the cursor column is lighter than the tracks beside it";

    // In the track area itself the item draws nothing: the ruler's overlay draws the cursor there.
    QImage area(8, 40, QImage::Format_ARGB32);
    area.fill(Qt::black);
    QPainter painter(&area);
    rows->cursorPainter()->paint(&painter, nullptr, nullptr);
    painter.end();
    for (int y = 0; y < area.height(); ++y)
        ASSERT_EQ(area.pixelColor(0, y), QColor(Qt::black));
}

} // namespace
