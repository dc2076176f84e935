// Scripts working with a second project that they open or create.
#include "ScriptTestSupport.h"

#include "AppController.h"
#include "Framework/Log.h"
#include "Framework/LoggingHistory.h"
#include "Scripting/InternalScriptable.h"
#include "Scripting/RemoteScriptSystem.h"
#include "Scripting/ScriptEngineLocker.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "WorkspaceWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Sets up and clears away the second projects that the tests open beside the fixture's own. The
// fixture's project has no window controller, so controllers() lists just the others, and the
// tests take its first entry as "the other project". That holds only if each test starts and ends
// with an empty list, which SetUp and TearDown both check.
class RemoteScriptSystemTest : public ScriptProjectTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since it sets up the project and the script environment that
        // everything below relies on.
        ScriptProjectTest::SetUp();
        ASSERT_TRUE(AppController::instance()->windowControllers().isEmpty());
        // Closing a changed project asks; the tests discard.
        boxes.answer = QMessageBox::Discard;
    }

    void TearDown() override
    {
        // Loops over a copy: controllers() returns a reference to the live list, and closing a
        // project removes its entry from it.
        for (WorkspaceWindowController* controller : QList<WorkspaceWindowController*>(controllers()))
            AppController::instance()->closeWorkspaceInstantly(controller->dataSet()->workspace());
        // Objects given to deleteLater() are destroyed only when their event is delivered. No
        // event loop runs between test steps, so the events are sent by hand, before the base
        // fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(controllers().isEmpty());
        ScriptProjectTest::TearDown();
    }

    static const QList<WorkspaceWindowController*>& controllers() { return AppController::instance()->windowControllers(); }

    // A QPointer turns null when its object is destroyed, which is how the tests see that the
    // remote objects are gone. It is also null from the start if the variable holds no
    // RemoteScriptSystem, so the tests check it right after the call.
    QPointer<RemoteScriptSystem> remoteOf(const QString& variable) const
    {
        return qobject_cast<RemoteScriptSystem*>(engine()->globalObject().property(variable).toQObject());
    }
};

} // namespace

TEST_F(RemoteScriptSystemTest, ANewProjectIsReachedThroughItsOwnScriptObjectsAndClosedByScript)
{
    // The keys are sorted before joining, so the check does not depend on the order in which they
    // were added.
    EXPECT_EQ(evaluate(QStringLiteral("var other = sarnel._internal.newProject(); Object.keys(other).sort().join()")),
        QStringLiteral("close,menu,project,ui,window"));
    ASSERT_EQ(controllers().size(), 1);
    WorkspaceDataSet* otherSet = controllers().first()->dataSet();
    const QPointer<RemoteScriptSystem> remote = remoteOf(QStringLiteral("other"));
    ASSERT_FALSE(remote.isNull());
    EXPECT_EQ(remote->dataSet(), otherSet);
    // As a child of the engine the remote system cannot outlive it; the reload test further down
    // relies on this.
    EXPECT_EQ(remote->parent(), engine());

    // The objects act on the other project, and keep the prelude's support objects.
    EXPECT_EQ(evaluate(QStringLiteral("other.project.workspace.id")), otherSet->workspace()->id().toString());
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.workspace.id")), dataSet->workspace()->id().toString());
    // The && gives the typeof text only if both projects share one Entity object; otherwise the
    // result would be "false".
    EXPECT_EQ(evaluate(QStringLiteral("other.project.Entity === sarnel.project.Entity && typeof other.project.Entity")),
        QStringLiteral("object"));
    // The same id is looked up in both projects: found in the one that made it, null in the
    // caller's.
    EXPECT_EQ(evaluate(QStringLiteral("var made = other.project.create('Event'); made.name = 'Remote'; "
                                      "other.project.lookup(made.id).name + ' ' + sarnel.project.lookup(made.id)")),
        QStringLiteral("Remote null"));
    // Neither the detaching slot nor the caller's own objects are on it.
    EXPECT_EQ(evaluate(QStringLiteral("typeof other.detachDataSet + ' ' + typeof other._internal + ' ' + typeof other.system")),
        QStringLiteral("undefined undefined undefined"));

    // `close` closes without asking, returns nothing and ends the remote objects with the project.
    EXPECT_EQ(evaluate(QStringLiteral("other.close(function() { return null; })")), QStringLiteral("undefined"));
    // The deletion is deferred, so the events have to be delivered before `remote` can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controllers().isEmpty());
    EXPECT_TRUE(remote.isNull());
    // Any exception counts as 'gone': what matters is that the variable `other`, which still
    // exists, can no longer reach a project.
    EXPECT_EQ(evaluate(QStringLiteral("try { other.project.lookup(made.id); 'used' } catch (e) { 'gone' }")), QStringLiteral("gone"));
    // A remote object whose project is closed is refused with the same message as a value that
    // never was one, here the number 5.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.closeProject(other)")),
        QStringLiteral("throw: Error: closeProject() expects an open RemoteScriptSystem object"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.closeProject(5)")),
        QStringLiteral("throw: Error: closeProject() expects an open RemoteScriptSystem object"));
}

// Every box an open raises reaches the handler the script gave, which answers it: none is left on screen
// holding the script (and the script server behind it) until someone sees it.
TEST_F(RemoteScriptSystemTest, EveryBoxAnOpenRaisesReachesTheScriptsHandler)
{
    // The handler notes each title in `seen` and answers Ok, so a box counts as handled only if
    // its title turns up there.
    evaluate(QStringLiteral("var seen = []; function handler(title, text, buttons) { seen.push(title); return buttons.Ok; }"));
    // A box shown rather than answered is recorded and closed, so that the test ends either way.
    QStringList shown;
    // A modal box runs an event loop of its own, in which this timer still fires. Without it, a
    // box that reached the screen would wait for a click and the test would hang.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->windowTitle();
            // done() ends the box's loop and lets the blocked call return, while the noted title
            // makes the check at the end fail.
            box->done(QMessageBox::Ok);
        }
    });
    closer.start();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    engine()->globalObject().setProperty(QStringLiteral("path"), folder.filePath(QStringLiteral("Missing.kavro")));
    // A file that is not there.
    EXPECT_EQ(evaluate(QStringLiteral("String(sarnel._internal.openProject(path, handler)) + ' ' + seen.join()")),
        QStringLiteral("null Error Opening Project"));
    // As many projects open as the tool takes.
    evaluate(QStringLiteral("seen = []; var open = [];"));
    // After the loop the number of controllers equals the maximum, so the fixture's own project
    // does not count towards it. The next open is therefore one too many.
    for (int i = 0; i < AppController::MaximumOpenWorkspaces; ++i)
        evaluate(QStringLiteral("open.push(sarnel._internal.newProject())"));
    ASSERT_EQ(controllers().size(), AppController::MaximumOpenWorkspaces);
    EXPECT_EQ(evaluate(QStringLiteral("String(sarnel._internal.openProject(path, handler)) + ' ' + seen.join()")),
        QStringLiteral("null Error Opening Project"));
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(QLatin1Char(',')));
    // Nothing reached the fixture's own record of boxes either: the script's handler took the
    // place of the usual way of asking.
    EXPECT_TRUE(boxes.titles.isEmpty()) << qPrintable(boxes.titles.join(QLatin1Char(',')));
}

TEST_F(RemoteScriptSystemTest, ASavedProjectOpensAgainAndClosingItByHandDetachesIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Saved as a new project, the file goes into a folder of its name.
    engine()->globalObject().setProperty(QStringLiteral("path"), folder.filePath(QStringLiteral("Other.kavro")));
    const QString path = folder.filePath(QStringLiteral("Other/Other.kavro"));
    // Runs as one script: the event is made in the other project first and is then saved with it.
    // No handler is given, so undefined stands in its place.
    EXPECT_EQ(evaluate(QStringLiteral("var other = sarnel._internal.newProject(); other.project.create('Event').name = 'Kept';"
                                      "sarnel._internal.saveProject(other.project, undefined, path)")),
        QStringLiteral("true"));
    ASSERT_TRUE(QFile::exists(path));
    evaluate(QStringLiteral("other.close()"));
    // The first instance has to be gone completely before the file is opened again, or the
    // controller found below might be the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(controllers().isEmpty());

    engine()->globalObject().setProperty(QStringLiteral("path"), path);
    // Without a handler, too, opening a file that does not exist gives null and throws nothing.
    EXPECT_EQ(evaluate(QStringLiteral("String(sarnel._internal.openProject(path + '.missing'))")), QStringLiteral("null"));
    // The detour leads back to the same file: the first '..' cancels Other.kavro, the second the
    // folder Other, and the rest names both again. filePath must come back in its plain absolute
    // form.
    EXPECT_EQ(evaluate(QStringLiteral("var again = sarnel._internal.openProject(path + '/../../Other/./Other.kavro');"
                                      "again.project.filePath")),
        QFileInfo(path).absoluteFilePath());
    ASSERT_EQ(controllers().size(), 1);
    const QPointer<RemoteScriptSystem> remote = remoteOf(QStringLiteral("again"));
    ASSERT_FALSE(remote.isNull());
    // Keeps a wrapper of an object inside the other project, to see what becomes of it when the
    // project is closed from outside the script.
    evaluate(QStringLiteral("var kept = again.project.workspace"));

    // The user closes the other project's window.
    EXPECT_TRUE(AppController::instance()->closeWorkspaceInstantly(controllers().first()->dataSet()->workspace()));
    // Closed from C++ and not by `close`, the project must still take its remote objects with it
    // once the deferred deletions have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(remote.isNull());
    EXPECT_EQ(evaluate(QStringLiteral("try { again.project.lookup(kept.id); 'used' } catch (e) { 'gone' }")), QStringLiteral("gone"));
    // The wrapper of its workspace was reset rather than left pointing at a closed project.
    EXPECT_EQ(evaluate(QStringLiteral("typeof kept.id")), QStringLiteral("undefined"));
}

TEST_F(RemoteScriptSystemTest, AReloadEndsTheRemoteObjectsButLeavesTheProjectOpen)
{
    evaluate(QStringLiteral("var other = sarnel._internal.newProject()"));
    const QPointer<RemoteScriptSystem> remote = remoteOf(QStringLiteral("other"));
    ASSERT_FALSE(remote.isNull());
    // The remote system ends with the old engine, at once and without sending deferred deletions.
    // The project belongs to the application and not to the engine, so its window stays.
    scripts()->reloadScripts();
    EXPECT_TRUE(remote.isNull());
    EXPECT_EQ(controllers().size(), 1);
    // The reloaded environment has a new global object, so variables of earlier scripts are gone.
    EXPECT_EQ(evaluate(QStringLiteral("typeof other")), QStringLiteral("undefined"));
}

TEST_F(RemoteScriptSystemTest, TheSetUpOfTheOtherProjectJoinsNoMacroOfTheCaller)
{
    UndoStack* own = dataSet->undoStack();
    const int before = own->count();
    {
        // The locker holds a macro open on the caller's project until the block ends. The braces
        // matter: the step is complete only after them, so the counts are read outside.
        ScriptEngineMacroLocker locker(scripts(), QStringLiteral("Script Action"));
        EXPECT_EQ(evaluate(QStringLiteral("var other = sarnel._internal.newProject(); sarnel.project.create('Event').name = 'Mine';"
                                          "other !== null")),
            QStringLiteral("true"));
    }
    ASSERT_EQ(controllers().size(), 1);
    // One step for the event made by the caller. Setting up the other project adds nothing to this
    // stack, nor does it leave a step on the other project's own.
    EXPECT_EQ(own->count(), before + 1);
    EXPECT_EQ(own->text(own->count() - 1), QStringLiteral("Script Action"));
    EXPECT_EQ(controllers().first()->dataSet()->undoStack()->count(), 0);
    // Undoing the caller's step leaves the other project as it was set up.
    own->undo();
    EXPECT_NE(controllers().first()->dataSet()->workspace(), nullptr);
}

TEST_F(RemoteScriptSystemTest, OneScriptActionEditingBothProjectsIsOneStepOnEach)
{
    // Opened outside the locker, so that both counts below are taken before the action starts.
    evaluate(QStringLiteral("var other = sarnel._internal.newProject()"));
    ASSERT_EQ(controllers().size(), 1);
    UndoStack* own = dataSet->undoStack();
    UndoStack* theirs = controllers().first()->dataSet()->undoStack();
    const int ownBefore = own->count();
    const int theirsBefore = theirs->count();
    {
        ScriptEngineMacroLocker locker(scripts(), QStringLiteral("Script Action"));
        // Only ids are kept in script variables, so that no script value holds the objects.
        evaluate(QStringLiteral("var ids = (function() {"
                                "  var mine = sarnel.project.create('Event'); mine.name = 'Mine';"
                                "  var remote = other.project.create('Event'); remote.name = 'Remote';"
                                "  mine.name = 'Mine Again';"
                                "  return { mine: mine.id, remote: remote.id }; })()"));
    }
    // The script creates and names an event in each project and then goes back to rename its own.
    // Switching between the projects does not split the step: each stack grows by exactly one,
    // under the same text.
    ASSERT_EQ(own->count(), ownBefore + 1);
    ASSERT_EQ(theirs->count(), theirsBefore + 1);
    EXPECT_EQ(own->text(own->count() - 1), QStringLiteral("Script Action"));
    EXPECT_EQ(theirs->text(theirs->count() - 1), QStringLiteral("Script Action"));
    // Both names in one text, the caller's before the bar and the other project's after it, for
    // example "Mine Again|Remote"; section() then picks out one side.
    const QString names = QStringLiteral("sarnel.project.lookup(ids.mine).name + '|' + other.project.lookup(ids.remote).name");
    EXPECT_EQ(evaluate(names), QStringLiteral("Mine Again|Remote"));

    // Each step undoes only its own project's edits.
    theirs->undo();
    EXPECT_EQ(evaluate(names).section(QLatin1Char('|'), 0, 0), QStringLiteral("Mine Again"));
    // Only the absence of the name is checked, because what the lookup gives for an undone object
    // is not the point here.
    EXPECT_NE(evaluate(names).section(QLatin1Char('|'), 1), QStringLiteral("Remote"));
    own->undo();
    EXPECT_NE(evaluate(names).section(QLatin1Char('|'), 0, 0), QStringLiteral("Mine Again"));

    // Editing the other project and closing it inside one action keeps the caller's step.
    {
        ScriptEngineMacroLocker locker(scripts(), QStringLiteral("Script Action"));
        evaluate(QStringLiteral("other.project.create('Event').name = 'Gone'; sarnel.project.create('Event').name = 'Stays';"
                                "other.close(function() { return null; })"));
        // Destroys the other project while the locker is still open. When the block ends, the
        // macro has to be closed on the caller's stack although the other one no longer exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(controllers().isEmpty());
    // Still one more than at the start, not two: the caller's earlier step was undone above, and
    // the new step takes its place on the stack.
    EXPECT_EQ(own->count(), ownBefore + 1);
    EXPECT_EQ(own->text(own->count() - 1), QStringLiteral("Script Action"));
}

TEST_F(RemoteScriptSystemTest, AnExceptionPendingAtCreationIsLoggedClearedAndTheObjectsBuiltAllTheSame)
{
    auto* internal = engine()->findChild<InternalScriptable*>();
    ASSERT_NE(internal, nullptr);
    // Launched from C++ and not by a script, so that the exception can be raised between opening
    // the project and wrapping it.
    WorkspaceWindowController* controller = AppController::instance()->launchNewWorkspace();
    ASSERT_NE(controller, nullptr);
    // Evaluated on the engine directly, the throw stays pending as an uncaught exception, which
    // the next check confirms. It stands for an error left behind by a handler while a project was
    // being opened.
    engine()->evaluate(QStringLiteral("throw new Error('raised by a dialog handler')"));
    ASSERT_TRUE(engine()->hasUncaughtException());

    // Wrapping must clear the pending exception first. Left in place, it could be taken for a
    // failure of the wrapping itself.
    const QScriptValue remote = internal->wrapRemoteProject(controller);
    EXPECT_FALSE(engine()->hasUncaughtException());
    EXPECT_TRUE(remote.property(QStringLiteral("project")).isQObject());
    const QList<LoggingHistory::Message> messages = LoggingHistory::instance()->messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().category, LogCategoryScripting);
    EXPECT_EQ(messages.last().level, 3);
    // Only the start is compared: the log text goes on after the second blank line, and that part
    // is left open.
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral(
        "A script error occured while creating remote script system:\n\nError: raised by a dialog handler\n\n")))
        << qPrintable(messages.last().text);

    // With no controller there is nothing to wrap, and the script receives null, as it does from
    // an open that failed.
    EXPECT_TRUE(internal->wrapRemoteProject(nullptr).isNull());
}
