// The editor stack's window-wide keys and drops, on an activated offscreen workspace window:
// Space, Enter and the arrows on the shown event and its parameter, what line and text edits
// keep, the order of the drop commands, refused drags, and the log of the edited event.
#include "Runtime/RuntimeEventTestSupport.h"

#include "AppStyleProperties.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "Editor/EditorWidgetEventFilter.h"
#include "EditorView.h"
#include "Framework/Log.h"
#include "Framework/LoggingHistory.h"
#include "../framework/LogWatch.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/GameParameter.h"
#include "Model/MixerMaster.h"
#include "Model/Snapshot.h"
#include "Model/UiMixerView.h"
#include "ProfilerSession.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A widget that takes the focus and records the drag events and keys that reach it.
class RecordingWidget : public QWidget
{
public:
    RecordingWidget()
    {
        setFocusPolicy(Qt::StrongFocus);
        setAcceptDrops(true);
    }
    QList<QEvent::Type> dragEvents;
    QList<int> keys;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        dragEvents.append(event->type());
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { dragEvents.append(event->type()); }
    void dropEvent(QDropEvent* event) override { dragEvents.append(event->type()); }
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

class EditorKeysAndDropsTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        RuntimeEventTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        window = std::make_unique<WorkspaceWindow>(WorkspaceWindow::EventEditor, nullptr);
        view = new EditorView(nullptr);
        auto* layout = new QVBoxLayout(view);
        lineEdit = new QLineEdit(view);
        textEdit = new QTextEdit(view);
        stack = new EditorWidget(view, view);
        layout->addWidget(lineEdit);
        layout->addWidget(textEdit);
        layout->addWidget(stack);
        target = new RecordingWidget;
        stack->page(EditorWidget::TracksPage)->addWidget(target);
        window->setCentralWidget(view);
        window->resize(600, 400);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        RuntimeEventTest::TearDown();
    }

    void showEvent()
    {
        stack->setRootObject(event);
        ASSERT_NE(twin->eventInstance(), nullptr) << "the shown event holds an audition instance";
        stack->page(EditorWidget::TracksPage)->setCurrentWidget(target);
    }

    // Sends a drag of the objects to the widget: enter, then drop; the accepted flags.
    std::pair<bool, bool> dragAndDrop(QWidget* widget, const QList<QObject*>& objects)
    {
        ManagedObjectDragDropMimeData data(QStringLiteral("application/x-managedobject"), objects);
        const QPoint at = widget->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        return { enter.isAccepted(), drop.isAccepted() };
    }

    std::unique_ptr<WorkspaceWindow> window;
    EditorView* view = nullptr;
    QLineEdit* lineEdit = nullptr;
    QTextEdit* textEdit = nullptr;
    EditorWidget* stack = nullptr;
    RecordingWidget* target = nullptr;
};

TEST_F(EditorKeysAndDropsTest, SpaceAndEnterInALineOrTextEditLeaveTheEventAlone)
{
    showEvent();
    QSignalSpy returned(twin, &RuntimeEvent::parameterCursorsReturnedToStart);
    for (QWidget* edit : { static_cast<QWidget*>(lineEdit), static_cast<QWidget*>(textEdit) }) {
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Space);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(twin->isPlaying());
    }
    EXPECT_EQ(returned.count(), 0);
    EXPECT_EQ(lineEdit->text(), QStringLiteral(" ")) << "the line edit took its key";
}

TEST_F(EditorKeysAndDropsTest, SpacePlaysAndWhilePlayingPressAndReleaseWorkTheStopControl)
{
    holdAtSustainPoint(30.0);
    showEvent();
    target->setFocus();
    ASSERT_TRUE(target->hasFocus());

    QTest::keyPress(target, Qt::Key_Space);
    EXPECT_TRUE(twin->isPlaying()) << "a press while stopped plays";
    QTest::keyRelease(target, Qt::Key_Space);
    ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; }));

    QTest::keyPress(target, Qt::Key_Space);
    EXPECT_TRUE(twin->isPlaying()) << "the begin-stop action waits for the release";
    QTest::keyRelease(target, Qt::Key_Space);
    EXPECT_FALSE(twin->isPlaying()) << "a short press and release pauses";
    EXPECT_TRUE(twin->eventInstance()->isPaused());
    EXPECT_TRUE(target->keys.isEmpty()) << "the filter took the keys";

    QSignalSpy returned(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    QTest::keyClick(target, Qt::Key_Enter);
    EXPECT_EQ(returned.count(), 1) << "Enter returns to the start";
}

TEST_F(EditorKeysAndDropsTest, TheArrowsStepTheLastParameterOnlyInTheEditorArea)
{
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    edit([&] { event->addRelationshipDestination("uiLastParameterSelection", speed); });
    showEvent();
    target->setFocus();

    window->setActiveArea(WorkspaceWindowArea::BrowserArea);
    const double start = speed->cursorPosition();
    QTest::keyClick(target, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(speed->cursorPosition(), start);
    EXPECT_EQ(target->keys, QList<int> { Qt::Key_Right }) << "falls through to the focused widget";

    window->setActiveArea(WorkspaceWindowArea::EditorArea);
    QTest::keyClick(target, Qt::Key_Right);
    const double stepped = speed->cursorPosition();
    EXPECT_GT(stepped, start);
    EXPECT_DOUBLE_EQ(stepped, speed->ruler()->stepFrom(start, 1, false));
    QTest::keyClick(target, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(speed->cursorPosition(), start);
    EXPECT_EQ(target->keys.size(), 1) << "the filter took both arrows";
}

TEST_F(EditorKeysAndDropsTest, ADropRunsTheFirstCommandThatCanRun)
{
    Snapshot* snapshot = nullptr;
    UiMixerView* mixerView = nullptr;
    edit([&] {
        snapshot = make<Snapshot>("Snapshot");
        snapshot->initializeNewSnapshot(mixer);
        mixerView = make<UiMixerView>("UiMixerView", [&](ManagedObject* o) { o->addRelationshipDestination("mixer", mixer); });
    });
    stack->setRootObject(mixer);
    stack->pushObject(snapshot);
    EditorContext* context = stack->currentContext();
    ASSERT_EQ(context->snapshotInView(), snapshot);

    // With a mixer view shown, the strip joins the view and not the scope.
    context->setUiMixerView(mixerView);
    EXPECT_EQ(dragAndDrop(target, { master }), std::make_pair(true, true));
    EXPECT_TRUE(mixerView->assignedStrips().contains(master));
    EXPECT_FALSE(snapshot->scopedStrips().contains(master));
    EXPECT_TRUE(target->dragEvents.isEmpty()) << "the filter took the accepted drag";

    // Without one, it joins the snapshot's scope.
    context->setUiMixerView(nullptr);
    EXPECT_EQ(dragAndDrop(target, { master }), std::make_pair(true, true));
    EXPECT_TRUE(snapshot->scopedStrips().contains(master));

    // A recorded session takes dropped events as tracks.
    auto* session = make<ProfilerSession>("ProfilerSession");
    stack->setRootObject(session);
    stack->page(EditorWidget::TracksPage)->addWidget(target);
    const int tracks = session->profilerTracks().size();
    EXPECT_EQ(dragAndDrop(target, { event }), std::make_pair(true, true));
    EXPECT_GT(session->profilerTracks().size(), tracks);
}

TEST_F(EditorKeysAndDropsTest, RefusedDragsReachTheWidgetAndALeaveAfterAnAcceptedEnterIsTaken)
{
    stack->setRootObject(event);
    stack->page(EditorWidget::TracksPage)->setCurrentWidget(target);
    // The event's context shows no mixer view, snapshot or session: nothing takes a strip, and
    // the widget gets the drag itself.
    dragAndDrop(target, { master });
    EXPECT_EQ(target->dragEvents, (QList<QEvent::Type> { QEvent::DragEnter, QEvent::Drop }));
    EXPECT_EQ(stack->eventFilter()->dragTarget(), nullptr);

    UiMixerView* mixerView = nullptr;
    edit([&] {
        mixerView = make<UiMixerView>("UiMixerView", [&](ManagedObject* o) { o->addRelationshipDestination("mixer", mixer); });
    });
    stack->currentContext()->setUiMixerView(mixerView);
    ManagedObjectDragDropMimeData data(QStringLiteral("application/x-managedobject"), { master });
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(stack->eventFilter()->dragTarget(), target);
    QDragLeaveEvent leave;
    EXPECT_TRUE(stack->eventFilter()->eventFilter(target, &leave)) << "the leave is consumed";
    EXPECT_EQ(stack->eventFilter()->dragTarget(), nullptr);
    EXPECT_FALSE(stack->eventFilter()->eventFilter(target, &leave)) << "only once";
}

TEST_F(EditorKeysAndDropsTest, ADropFromAnotherOpenProjectIsRefused)
{
    // A second open project with its own mixer.
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    persistence_test::Project other(otherFolder.path());
    ManagedObject* otherWorkspace = other.create(QStringLiteral("Workspace"));
    ASSERT_NE(otherWorkspace, nullptr);
    initializeNewObject(otherWorkspace);
    otherWorkspace->objectCreated();
    other.dataSet->setRootObject(otherWorkspace);
    ASSERT_TRUE(other.dataSet->recoverSingletons());
    auto* otherMaster = qobject_cast<Mixer*>(otherWorkspace->relationshipDestinations("mixer").value(0))->masterBus();
    ASSERT_NE(otherMaster, nullptr);

    UiMixerView* mixerView = nullptr;
    edit([&] {
        mixerView = make<UiMixerView>("UiMixerView", [&](ManagedObject* o) { o->addRelationshipDestination("mixer", mixer); });
    });
    stack->setRootObject(mixer);
    stack->currentContext()->setUiMixerView(mixerView);
    stack->page(EditorWidget::TracksPage)->addWidget(target);
    stack->pageStack()->setCurrentIndex(EditorWidget::TracksPage);
    EXPECT_EQ(dragAndDrop(target, { otherMaster }), std::make_pair(true, false));
    EXPECT_FALSE(mixerView->assignedStrips().contains(otherMaster));
}

TEST_F(EditorKeysAndDropsTest, SwitchingEventsLogsTheEditedEventWithVerboseLogging)
{
    Event* other = newEvent(true);
    edit([&] {
        event->setName(QStringLiteral("Footsteps"));
        other->setName(QStringLiteral("Wind"));
    });
    LoggingHistory* history = LoggingHistory::instance();
    const bool verbose = history->isVerboseLoggingEnabled();
    history->setVerboseLoggingEnabled(true);
    QStringList lines;
    {
        const LogWatch log;
        stack->setRootObject(event);
        stack->setRootObject(other);
        stack->setRootObject(nullptr);
        lines = log.texts().filter(QStringLiteral("Event activated"));
    }
    history->setVerboseLoggingEnabled(verbose);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("Event activated: event:/Footsteps"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("Event activated: event:/Wind"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("Event activated: [None]"))) << lines.at(2).toStdString();
}

} // namespace
