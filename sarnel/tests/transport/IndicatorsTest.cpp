// The status-bar indicator base, the validation indicator of the workspace windows and the
// hidden GUI-test helper, driven as a GUI test tool drives it (through the meta-object system).
#include "WorkspaceTestSupport.h"

#include "Framework/Environment.h"
#include "Model/Folder.h"
#include "Model.h"
#include "Entity.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectTracker.h"
#include "SquishHelper.h"
#include "ProfilerSession.h"
#include "Profiler/ProfilerSessionData.h"
#include "Transport/TransportBar.h"
#include "UndoManager.h"
#include "UndoStack.h"
#include "Workspace/StatusBarIndicator.h"
#include "Workspace/ValidationIndicator.h"
#include "Workspace/FlashingTimer.h"

#include <QSignalSpy>

namespace {

// Counts calls of the protected activate() hook, so a test can tell a click that reached the
// indicator from one that changed only its button.
class CountingIndicator : public StatusBarIndicator
{
public:
    int activations = 0;

protected:
    void activate() override { ++activations; }
};

} // namespace

TEST(StatusBarIndicatorTest, FlashingTogglesTwicePerFlashAndEndsInTheRequestedState)
{
    CountingIndicator indicator;
    indicator.setBadge(QStringLiteral("Live"), Qt::green);
    EXPECT_EQ(indicator.badgeText(), "Live");
    EXPECT_FALSE(indicator.button()->icon().isNull());
    SimpleButton* button = indicator.button();
    QList<bool> states;
    // toggled fires only on a change of state, so the request shows up in the list because the
    // button starts unchecked. The slot must be connected before the request, or that first entry
    // would be missing.
    QObject::connect(button, &QAbstractButton::toggled, [&](bool on) { states << on; });

    // Each flash is a pair of toggles, away from the requested state and back, so any number of
    // flashes ends in that state: three give 1 + 2 * 3 = 7 entries.
    indicator.setCheckedAndFlash(true, 3);
    EXPECT_TRUE(indicator.isFlashing());
    QSignalSpy ticks(FlashingTimer::instance(), &FlashingTimer::flashChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !indicator.isFlashing(); }, 10000));
    EXPECT_TRUE(button->isChecked());
    // The first entry is the request itself; then six toggles.
    ASSERT_EQ(states.size(), 7);
    EXPECT_EQ(states, QList<bool>({ true, false, true, false, true, false, true }));
    const int seen = ticks.size();
    // The timer is a shared instance and goes on ticking after this indicator is done. Waiting for
    // one more tick gives a late toggle its chance to show; without it the count of 7 would prove
    // little.
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_EQ(ticks.size(), seen + 1);
    EXPECT_EQ(states.size(), 7) << "no toggle after the last flash";

    // A new request while blinking stops the old blinking first.
    indicator.setCheckedAndFlash(false, 2);
    // One tick puts the new blinking under way, so the next request arrives in the middle of it
    // and not before it has begun.
    ASSERT_TRUE(ticks.wait(2000));
    // A flash count of 0 sets the state at once and starts no blinking.
    indicator.setCheckedAndFlash(true, 0);
    EXPECT_FALSE(indicator.isFlashing());
    // Taken after the request, so a toggle left over from the stopped blinking would raise the
    // count on the next tick.
    const int count = states.size();
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_EQ(states.size(), count);
    EXPECT_TRUE(button->isChecked());
}

TEST(StatusBarIndicatorTest, ClicksActivateButNeverFlipTheCheckedState)
{
    CountingIndicator indicator;
    indicator.setBadge(QStringLiteral("Loading"), Qt::yellow);
    indicator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&indicator));
    // Both states are tried because a plain checkable button would flip either one on a click; a
    // single state could pass by being the one the click leads to.
    for (bool checked : { false, true }) {
        // With no flashes asked for, only the click could change the state before it is compared.
        indicator.setCheckedAndFlash(checked, 0);
        QTest::mouseClick(indicator.button(), Qt::LeftButton);
        EXPECT_EQ(indicator.button()->isChecked(), checked);
    }
    EXPECT_EQ(indicator.activations, 2);
    EXPECT_EQ(indicator.button()->cursor().shape(), Qt::PointingHandCursor);
}

class IndicatorWindowTest : public WorkspaceWindowTest
{
protected:
    // Gives null when no window is open, so callers assert on the result before they use it.
    WorkspaceWindow* firstWindow()
    {
        const QList<WorkspaceWindow*>& windows = WorkspaceWindowContext::instance()->windows();
        return windows.isEmpty() ? nullptr : windows.first();
    }
};

TEST_F(IndicatorWindowTest, TheValidationIndicatorShowsWhileInvalidObjectsAreTrackedAndNeverDuringUndo)
{
    WorkspaceWindowController* controller = openProject();
    WorkspaceWindow* window = firstWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    // A child widget counts as visible only while its window is shown, so the isVisible() checks
    // below mean something only from here on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* indicator = window->findChild<ValidationIndicator*>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->badgeText(), "Validation Required");
    EXPECT_EQ(indicator->toolTip(), "Click to resolve issues");
    ManagedObjectDataSet* dataSet = controller->workspace()->dataSet();
    Model* model = dataSet->model();
    ASSERT_TRUE(ManagedObjectTracker::trackedObjects(model).isEmpty());
    // Lets events already posted run first, so the badge is judged after any check still waiting
    // in the queue.
    QCoreApplication::processEvents();
    EXPECT_FALSE(indicator->isVisible());

    // An object made but never put into the project counts as invalid.
    ManagedObjectPtr stray(model->entity(QStringLiteral("Tag"))->createInstance(QUuid::createUuid()));
    // The badge follows the tracked objects from the event loop, not within the call that makes
    // the object, so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->isVisible(); }));

    // The badge goes with the object it counted.
    stray = nullptr;
    // Checked with no turn of the event loop in between: letting go of the last pointer ends the
    // tracking at once, while the badge catches up later.
    ASSERT_TRUE(ManagedObjectTracker::trackedObjects(model).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !indicator->isVisible(); }));

    // While an undo runs the check waits for a later turn of the event loop.
    ManagedObjectPtr again(model->entity(QStringLiteral("Tag"))->createInstance(QUuid::createUuid()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator->isVisible(); }));
    {
        // The macro stays open until the closing brace and stands for an edit in progress.
        UndoMacroScope busy(QStringLiteral("Rename Folder"));
        // Called directly, so that the outcome does not hang on when the event loop would make the
        // check.
        indicator->updateVisibility();
        EXPECT_TRUE(indicator->isVisible()) << "unchanged while the edit runs";
        // From here no invalid object is left, so a check that acted would hide the badge. The
        // call before could not show this, as the badge was due to be visible anyway.
        again = nullptr;
        indicator->updateVisibility();
        EXPECT_TRUE(indicator->isVisible()) << "unchanged while the edit runs";
    }
    // Nothing calls updateVisibility() after the macro has closed; the check put off during the
    // edit has to hide the badge by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !indicator->isVisible(); }));
}

TEST_F(IndicatorWindowTest, TheTestHelperRewindsAndReplaysTheFirstWindowsUndoHistory)
{
    SquishHelper helper;
    // Without a window the undo slots do nothing.
    EXPECT_TRUE(QMetaObject::invokeMethod(&helper, "saveUndoStack"));
    EXPECT_TRUE(helper.savedUndoIndices().isEmpty());
    EXPECT_TRUE(QMetaObject::invokeMethod(&helper, "restoreUndoStack"));

    WorkspaceWindowController* controller = openProject();
    ASSERT_NE(firstWindow(), nullptr);
    ManagedObject* events = controller->workspace()->masterEventFolder();
    UndoStack* stack = controller->workspace()->dataSet()->undoStack();
    edit(controller, QStringLiteral("Start"));
    // The saved position lies after the first edit, so the restore has to stop there and not run
    // down to the bottom of the stack.
    const int start = stack->index();
    ASSERT_TRUE(QMetaObject::invokeMethod(&helper, "saveUndoStack"));
    EXPECT_EQ(helper.savedUndoIndices(), QList<int>({ start }));
    edit(controller, QStringLiteral("First"));
    edit(controller, QStringLiteral("Second"));
    ASSERT_EQ(stack->index(), start + 2);

    ASSERT_TRUE(QMetaObject::invokeMethod(&helper, "restoreUndoStack"));
    EXPECT_EQ(stack->index(), start);
    EXPECT_EQ(events->stringPropertyValue("name"), "Start");
    // A restore uses up the saved index, which is why the second one below finds nothing to go
    // back to.
    EXPECT_TRUE(helper.savedUndoIndices().isEmpty());
    // Nothing saved: a restore does nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(&helper, "restoreUndoStack"));
    EXPECT_EQ(stack->index(), start);

    // Replaying needs no saved index: it goes forward through the undone steps to the end of the
    // stack, here from start to start + 2.
    ASSERT_TRUE(QMetaObject::invokeMethod(&helper, "reapplyUndoStack"));
    EXPECT_EQ(stack->index(), start + 2);
    EXPECT_EQ(events->stringPropertyValue("name"), "Second");

    // Scripts run in the window's project; expressions find its objects, and only objects.
    QString reply;
    ASSERT_TRUE(QMetaObject::invokeMethod(
        &helper, "runScript", Q_RETURN_ARG(QString, reply), Q_ARG(QString, QStringLiteral("1 + 1"))));
    EXPECT_EQ(reply, "out(): 2\r\n\r\n");
    // Starts as a non-null value that is never dereferenced, so the null below must have been
    // written by the call. The expression yields a number, which is no object.
    ManagedObject* found = reinterpret_cast<ManagedObject*>(1);
    ASSERT_TRUE(QMetaObject::invokeMethod(&helper, "lookupManagedObject", Q_RETURN_ARG(ManagedObject*, found),
        Q_ARG(QString, QStringLiteral("6 * 7"))));
    EXPECT_EQ(found, nullptr);
    // The variable is null from the lookup before, so a pointer found in it now comes from this
    // call.
    ASSERT_TRUE(QMetaObject::invokeMethod(&helper, "lookupManagedObject", Q_RETURN_ARG(ManagedObject*, found),
        Q_ARG(QString, QStringLiteral("sarnel.project.create('Tag')"))));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->entity()->name(), "Tag");
}

TEST(SquishHelperTest, NoHelperIsMadeWithoutTheTestAutomationVariables)
{
    // The tests run without the variables (the choice is read once per process).
    ASSERT_FALSE(qEnvironmentVariableIsSet("SQUISH_TESTABLE"));
    ASSERT_FALSE(qEnvironmentVariableIsSet("QT_NO_NATIVE_DIALOGS"));
    EXPECT_EQ(SquishHelper::create(), nullptr);
}

TEST_F(IndicatorWindowTest, RecordWithoutASessionMakesOneUndoableNewSession)
{
    WorkspaceWindowController* controller = openProject();
    WorkspaceWindow* window = firstWindow();
    ASSERT_NE(window, nullptr);
    auto* bar = new TransportBar(window);
    // value(0) gives null for an empty list, so a project without the folder fails the assert
    // below instead of reading out of range.
    ManagedObject* sessions
        = controller->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
    ASSERT_NE(sessions, nullptr);
    UndoStack* stack = controller->workspace()->dataSet()->undoStack();
    // Opening the project may leave steps on the stack, so the new ones are counted from here.
    const int steps = stack->count();
    const auto names = [&] {
        QStringList result;
        for (ManagedObject* item : sessions->relationshipDestinations("items"))
            result << item->stringPropertyValue("name");
        return result;
    };
    const QStringList before = names();
    QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
    EXPECT_EQ(names(), before + QStringList({ "New Session" }));
    // The session has the parts a recording marks: its timeline and marker track, and the track
    // of the project's master bus.
    ManagedObject* made = sessions->relationshipDestinations("items").last();
    // The comparison of names above has shown that the new session is appended, so last() is the
    // one just made.
    EXPECT_EQ(made->relationshipDestinations("timeline").size(), 1);
    EXPECT_EQ(made->relationshipDestinations("markerTracks").size(), 1);
    EXPECT_EQ(made->relationshipDestinations("profilerTracks").size(), 1);
    // The window still shows no session, so the second request makes another one, whose name gets
    // a number because the first is taken.
    bar->toggleRecording();
    EXPECT_EQ(names(), before + QStringList({ "New Session", "New Session (2)" }));
    // Each session is a single step together with its timeline and tracks, so two sessions add two
    // steps and two undos remove them.
    ASSERT_EQ(stack->count(), steps + 2);
    // Steps are numbered from 0: with 5 on the stack before, they are 0 to 4 and the first new one
    // is 5, which equals the old count.
    EXPECT_EQ(stack->text(steps), "New Session");
    stack->undo();
    stack->undo();
    EXPECT_EQ(names(), before);
    delete bar;
}

// Record in a profiler window that shows no session makes a session, opens it in the window and
// records into it: the session's recorded time advances and the button shows the recording.
TEST_F(IndicatorWindowTest, RecordInAnEmptyProfilerWindowOpensANewSessionAndRecordsIt)
{
    WorkspaceWindowController* controller = openProject();
    send(controller, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::Profiler);
    WorkspaceWindow* window = controller->windows(WorkspaceWindow::Profiler).value(0);
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* bar = window->findChild<TransportBar*>();
    ASSERT_NE(bar, nullptr);
    // The button may become visible some time after the window is exposed, and the click needs it
    // there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->recordButton()->isVisible(); }, 10000));
    ManagedObject* sessions = controller->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
    ASSERT_NE(sessions, nullptr);
    const int before = sessions->relationshipDestinations("items").size();

    QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
    ASSERT_EQ(sessions->relationshipDestinations("items").size(), before + 1);
    auto* session = qobject_cast<ProfilerSession*>(sessions->relationshipDestinations("items").last());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->stringPropertyValue("name"), "New Session");
    // Checked without waiting: the click makes the session, opens it and starts the recording
    // before it returns.
    ASSERT_TRUE(session->isRecording());
    EXPECT_TRUE(bar->recordButton()->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->sessionData()->endTime() > 0.1; }, 10000))
        << "the recorded time stays at " << session->sessionData()->endTime();
    // A single jump past 0.1 would satisfy the wait above; growing beyond this value shows that
    // the time keeps advancing.
    const double first = session->sessionData()->endTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->sessionData()->endTime() > first; }, 10000));

    // Record again stops the recording of the session the window now shows.
    QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
    EXPECT_FALSE(session->isRecording());
    EXPECT_FALSE(bar->recordButton()->isChecked());
    EXPECT_EQ(sessions->relationshipDestinations("items").size(), before + 1) << "no second session";
    // One undo removes the session with its recording's marker.
    UndoStack* stack = controller->workspace()->dataSet()->undoStack();
    // Guards the index below, which would be -1 on an empty stack.
    ASSERT_GE(stack->count(), 1);
    // The newest step still bears the session's name, so neither starting nor stopping the
    // recording left a step of its own on top, and one undo is enough.
    EXPECT_EQ(stack->text(stack->count() - 1), "New Session");
    stack->undo();
    EXPECT_EQ(sessions->relationshipDestinations("items").size(), before);
}
