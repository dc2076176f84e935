// The audio track view's context menu through right clicks (entries by what lies under the
// pointer, instruments added at the snapped click in one step, restacking) and the window
// requests it binds, sent to a workspace window that holds the editor.
#include "EventEditorTestSupport.h"

#include "EditorSettings.h"
#include "Model/GroupTrack.h"
#include "MousePressCounter.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEventMap.h"

#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

namespace {

using R = WorkspaceWindowEventRequest;

class ViewMenuTest : public EventEditorTest
{
protected:
    void SetUp() override
    {
        EventEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        EditorSettings::instance()->setSnapToRuler(true);
    }

    // Right-clicks the viewport point; the next menu's entries (separators left out) are
    // recorded and the entry with the text, if any, chosen; otherwise the menu is closed.
    QStringList rightClick(const QPoint& at, const QString& choose = QString())
    {
        // Shared with the pending answer, which stops once the click is over.
        struct State
        {
            QStringList entries;
            bool shown = false;
            bool over = false;
        };
        auto state = std::make_shared<State>();
        answerNextMenu(state, choose);
        QWidget* port = audioView()->viewport();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
        QApplication::sendEvent(port, &click);
        state->over = true;
        return state->shown ? state->entries : QStringList { QStringLiteral("<no menu>") };
    }

    template <typename State>
    static void answerNextMenu(const std::shared_ptr<State>& state, const QString& choose)
    {
        QTimer::singleShot(0, [state, choose] {
            if (state->over)
                return;
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                answerNextMenu(state, choose);
                return;
            }
            state->shown = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                state->entries.append(action->text());
                if (action->text() == choose)
                    chosen = action;
            }
            if (chosen) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
    }

    QPoint onRow(int row, double x) const
    {
        AudioTrackGraphicsWidget* lane = audioView()->audioContainer()->trackWidgets().at(row);
        return audioView()->mapFromScene(lane->mapToScene(QPointF(x, 10)));
    }
};

TEST_F(ViewMenuTest, AGroupLaneOffersSoundsAndAddsOneAtTheSnappedClickInOneStep)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    const int steps = undoStack()->count();
    const QStringList entries = rightClick(onRow(0, 123), QStringLiteral("Add Single Sound"));
    const QStringList sounds { "Add Single Sound", "Add Multi Sound", "Add Event Sound",
        "Add Scatterer Sound", "Add Programmer Sound", "Add Plug-in Sound", "Add Snapshot" };
    ASSERT_GE(entries.size(), sounds.size());
    EXPECT_EQ(entries.mid(0, sounds.size()), sounds);
    EXPECT_FALSE(entries.contains("Paste")) << "nothing on the clipboard";
    EXPECT_EQ(audioView()->menuTrack(), group(0));

    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Single Sound");
    const QList<Module*> added = group(0)->modules().values();
    ASSERT_EQ(added.size(), 1);
    Module* sound = added.first();
    EXPECT_NE(qobject_cast<SingleSound*>(sound), nullptr);
    // 1.23 s snapped to the grid of a 0.01 s/px ruler, and 50 px worth of length rounded up.
    EXPECT_NEAR(sound->start(), timelineRuler()->snap(1.23, true), 1e-9);
    EXPECT_NEAR(sound->length(), Ruler::niceStep(0.5, 1), 1e-9);
    EXPECT_EQ(sound->parameter(), event->timeline());

    // With Ctrl held the click is not snapped.
    QWidget* port = audioView()->viewport();
    const QPoint at = onRow(0, 577);
    QContextMenuEvent ctrl(QContextMenuEvent::Mouse, at, port->mapToGlobal(at), Qt::ControlModifier);
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menu->close();
    });
    QApplication::sendEvent(port, &ctrl);
    EXPECT_NEAR(audioView()->menuPosition(),
        timelineRuler()->minimum() + 5.77 + audioView()->horizontalScrollBar()->value() * 0.01, 0.011);

    undoStack()->undo();
    EXPECT_TRUE(group(0)->modules().isEmpty());
}

TEST_F(ViewMenuTest, AnEventSoundGetsANewNestedEvent)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    const QStringList entries = rightClick(onRow(0, 50), QStringLiteral("Add Event Sound"));
    ASSERT_TRUE(entries.contains("Add Event Sound")) << qPrintable(entries.join(", "));
    EXPECT_EQ(undoStack()->undoText(), "Add Event Sound");
    const QList<Module*> added = group(0)->modules().values();
    ASSERT_EQ(added.size(), 1);
    auto* sound = qobject_cast<EventSound*>(added.first());
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->nestedEvent(), nullptr);
    EXPECT_EQ(sound->nestedEvent()->name(), "Nested Event");
    EXPECT_TRUE(event->items().contains(sound->nestedEvent())) << "kept among the event's items";
}

TEST_F(ViewMenuTest, AReturnLaneOffersNoSoundsAndEmptySpaceNoMenu)
{
    AddReturnTrackCommand(QList<ManagedObject*>({ event })).execute();
    openEditor(QSize(900, 600));
    const QList<AudioTrackGraphicsWidget*> rows = audioView()->audioContainer()->trackWidgets();
    int returnRow = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (qobject_cast<ReturnTrack*>(rows.at(i)->audioTrack()))
            returnRow = i;
    }
    ASSERT_GE(returnRow, 0);
    const QStringList entries = rightClick(onRow(returnRow, 100));
    EXPECT_FALSE(entries.contains("Add Single Sound"));
    EXPECT_FALSE(entries.contains("Add Snapshot")) << "only group tracks take snapshots";

    const QRectF all = audioView()->audioContainer()->geometry();
    const QPoint below = audioView()->mapFromScene(QPointF(100, all.bottom() + 20));
    if (below.y() < audioView()->viewport()->height()) {
        EXPECT_EQ(rightClick(below), QStringList { "<no menu>" });
    }
}

TEST_F(ViewMenuTest, AnInstrumentsMenuRunsTheSelectionsCommandsAndRestacksTheItem)
{
    SingleSound* sound = instrument(group(0), 0.5, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    selection()->setCurrentAndSelection(sound);
    ModuleGraphicsWidget* item = itemOf(sound);
    const QPoint at = viewportPoint(item, QPointF(40, 30));
    const QStringList entries = rightClick(at, QStringLiteral("Bring to Front"));
    for (const char* expected : { "Copy", "Delete", "Split", "Bring to Front", "Send to Back", "Set Color" })
        EXPECT_TRUE(entries.contains(QString::fromLatin1(expected)))
            << expected << " in " << qPrintable(entries.join(", "));
    EXPECT_FALSE(entries.contains("Add Single Sound"));
    EXPECT_LT(entries.indexOf("Copy"), entries.indexOf("Delete"));
    EXPECT_LT(entries.indexOf("Send to Back"), entries.indexOf("Set Color"));
    EXPECT_EQ(item->zValue(), MousePressCounter::instance()->count());

    const int steps = undoStack()->count();
    rightClick(at, QStringLiteral("Send to Back"));
    EXPECT_EQ(item->zValue(), -MousePressCounter::instance()->count());
    EXPECT_EQ(undoStack()->count(), steps) << "restacking writes nothing";

    rightClick(at, QStringLiteral("Delete"));
    EXPECT_TRUE(group(0)->modules().isEmpty());
}

TEST_F(ViewMenuTest, AStackingCommandRunsOnlyWhileItHasItemsLeft)
{
    EXPECT_FALSE(BringToFrontCommand(static_cast<ModuleGraphicsWidget*>(nullptr)).canExecute()) << "no item, no items";
    SingleSound* sound = instrument(group(0), 0.5, 1.0);
    openEditor();
    SendToBackCommand back(itemOf(sound));
    ASSERT_EQ(back.items().size(), 1);
    EXPECT_TRUE(back.canExecute());
    edit([&] { sound->deleteObject(); });
    EXPECT_EQ(itemOf(sound), nullptr);
    EXPECT_TRUE(back.items().isEmpty()) << "the item went with its instrument";
    EXPECT_FALSE(back.canExecute());
}

TEST_F(ViewMenuTest, WindowRequestsReachTheViewsCommands)
{
    SingleSound* sound = instrument(group(0), 0.5, 1.0);
    openEditor();
    WorkspaceWindow window(WorkspaceWindow::EventEditor, nullptr);
    window.setCentralWidget(editor.get());
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, editor.get());
    window.resize(1000, 500);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    audioView()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const auto send = [&](int request) {
        WorkspaceWindowEvent request_(WorkspaceWindowEventScope(&window, nullptr), R(request));
        WorkspaceWindowEventMap::instance()->handleEvent(&request_);
    };
    const auto answering = [&](int request) {
        WorkspaceWindowEvent request_(WorkspaceWindowEventScope(&window, nullptr), R(request));
        return WorkspaceWindowEventMap::instance()->findCommand(&request_);
    };

    timelineRuler()->setScaleRatio(0.01);
    send(R::ZoomIn);
    EXPECT_NEAR(timelineRuler()->scaleRatio(), 0.005, 1e-12);
    send(R::ZoomOut);
    EXPECT_NEAR(timelineRuler()->scaleRatio(), std::min(0.01, audioView()->fitScaleRatio()), 1e-12)
        << "back out, at most to the fit";

    const int groups = event->groupTracks().size();
    send(R::NewGroup);
    EXPECT_EQ(event->groupTracks().size(), groups + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Audio Track");
    send(R::NewReturn);
    EXPECT_EQ(event->returnTracks().size(), 1);

    // Nothing selected: no instrument item to restack.
    selection()->setSelection({});
    EXPECT_EQ(answering(R::BringToFront), nullptr);
    selection()->setCurrentAndSelection(sound);
    ASSERT_NE(answering(R::BringToFront), nullptr);
    send(R::BringToFront);
    EXPECT_EQ(itemOf(sound)->zValue(), MousePressCounter::instance()->count());

    // The current instrument's track is highlighted.
    EXPECT_TRUE(audioView()->audioContainer()->trackWidgets().at(0)->isHighlighted());

    send(R::Delete);
    EXPECT_TRUE(group(0)->modules().isEmpty());
    window.takeCentralWidget();
    editor->setParent(nullptr);
}

} // namespace
