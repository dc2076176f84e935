#pragma once

#include "CommandsTestSupport.h"

#include "Commands/TrackCommands.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"
#include "EditorSettings.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/MarkerTrackGraphicsView.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "EventEditor/MultiTrackEditor.h"
#include "EventEditor/ParameterBar.h"
#include "EventEditor/TrackHeadsGraphicsView.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/FadeCurve.h"
#include "Model/GroupTrack.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"

#include <QGraphicsView>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

// Gathers the region of every paint of the widgets it filters.
class PaintRecorder : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    QRegion region;
};

// The pixels of what the window shows that differ from a fresh paint of it (partial repaints may blend
// a pixel a shade differently, so only a clear difference counts); -1 when the two differ in size. The
// fresh paint goes into `fresh` when given.
inline int pixelsUnlikeAFreshPaint(QWidget* window, QImage* fresh = nullptr)
{
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (fresh)
        *fresh = painted;
    if (shown.size() != painted.size())
        return -1;
    int stale = 0;
    for (int row = 0; row < shown.height(); ++row) {
        for (int column = 0; column < shown.width(); ++column) {
            const QRgb a = shown.pixel(column, row);
            const QRgb b = painted.pixel(column, row);
            stale += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
        }
    }
    return stale;
}

// An editor context over a new project's event, and the multitrack editor that shows it,
// shown offscreen at a fixed size.
class EventEditorTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        view = std::make_unique<EditorView>(project.get());
        widget = new EditorWidget(view.get(), view.get());
        context = new EditorContext(mixer(), widget);
        event = newEvent(QStringLiteral("Explosion"));
        ASSERT_NE(event, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        view.reset();
        CommandsTest::TearDown();
    }

    MultiTrackEditor* openEditor(QSize size = QSize(900, 420))
    {
        context->setEvent(event);
        editor = std::make_unique<MultiTrackEditor>(context, nullptr);
        editor->resize(size);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor.get();
    }

    AudioTrackGraphicsView* audioView() const { return editor->currentAudioView(); }
    MarkerTrackGraphicsView* markerView() const
    {
        return qobject_cast<MarkerTrackGraphicsView*>(editor->markerViewStack()->currentWidget());
    }
    // Gestures then land where the mouse goes: no snapping to items or to the ruler.
    static void switchSnappingOff()
    {
        EditorSettings::instance()->setSnapToItems(false);
        EditorSettings::instance()->setSnapToRuler(false);
    }
    Ruler* timelineRuler() const { return event->timeline()->ruler(); }
    ManagedObjectSelectionModel* selection() const { return view->editorSelectionModel(); }

    // A single sound of the colour on the track, on the timeline.
    SingleSound* instrument(AudioTrack* track, double start, double length, const QString& colour = QStringLiteral("Blue"))
    {
        SingleSound* sound = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("SingleSound"));
            held.append(made);
            sound = qobject_cast<SingleSound*>(made.data());
            ASSERT_NE(sound, nullptr);
            sound->setAudioTrack(track);
            sound->setParameter(event->timeline());
            sound->setStart(start);
            sound->setLength(length);
            sound->setColor(colour);
        });
        return sound;
    }

    // An automation track of the property of the track's bus, of the height; revealed, as automating a property
    // from its control does, unless `reveal` is false.
    AutomationTrack* automate(AudioTrack* on, const QString& property = QStringLiteral("volume"), int height = 100,
        bool reveal = true)
    {
        AutomationTrack* made = nullptr;
        edit([&] {
            ManagedObjectPtr object = createNewObject(event, QStringLiteral("AutomationTrack"), [&](ManagedObject* track) {
                track->setPropertyValue("nameOfPropertyBeingAutomated", property);
                track->addRelationshipDestination("audioTrack", on);
                track->addRelationshipDestination("objectBeingAutomated", on->bus());
            });
            held.append(object);
            made = qobject_cast<AutomationTrack*>(object.data());
            made->setPropertyValue("uiTrackHeight", height);
            if (reveal)
                on->setUiAutomationTracksVisible(true);
        });
        return made;
    }

    // A transition marker at the position with a transition timeline of the length.
    TransitionMarker* transition(double position, double length)
    {
        TransitionMarker* marker = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("TransitionMarker"));
            held.append(made);
            marker = qobject_cast<TransitionMarker*>(made.data());
            ASSERT_NE(marker, nullptr);
            marker->addRelationshipDestination("markerTrack", event->markerTracks().first());
            event->timeline()->addMarker(marker);
            marker->setPosition(position);
            ManagedObjectPtr timeline = createNewObject(event, QStringLiteral("TransitionTimeline"));
            held.append(timeline);
            timeline->setPropertyValue("length", length);
            timeline->addRelationshipDestination("event", marker);
            qobject_cast<TransitionTimeline*>(timeline.data())->setOwner(marker);
        });
        return marker;
    }

    GroupTrack* group(int index) const { return event->groupTracks().value(index); }

    ModuleGraphicsWidget* itemOf(Module* module) const
    {
        for (AudioTrackGraphicsWidget* row : audioView()->audioContainer()->trackWidgets()) {
            if (ModuleGraphicsWidget* item = row->moduleWidget(module))
                return item;
        }
        return nullptr;
    }

    // The viewport point of an item-local point.
    QPoint viewportPoint(QGraphicsItem* item, const QPointF& local) const
    {
        return audioView()->mapFromScene(item->mapToScene(local));
    }

    // A left-button drag through the points of the viewport, with the modifiers held.
    void dragThrough(const QList<QPoint>& points, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* port = audioView()->viewport();
        QTest::mousePress(port, Qt::LeftButton, modifiers, points.first());
        for (int i = 1; i < points.size(); ++i)
            moveWithButton(port, points.at(i), modifiers);
        QTest::mouseRelease(port, Qt::LeftButton, modifiers, points.last());
    }

    // A mouse move with the left button held, delivered as the platform would.
    static void moveWithButton(QWidget* target, const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &move);
    }

    std::unique_ptr<EditorView> view;
    EditorWidget* widget = nullptr;
    EditorContext* context = nullptr;
    Event* event = nullptr;
    std::unique_ptr<MultiTrackEditor> editor;
};
