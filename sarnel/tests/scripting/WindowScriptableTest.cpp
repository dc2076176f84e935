// sarnel.window: opening windows of the project and reading its editor window's selections.
#include "EditorView.h"
#include "ManagedObjectSelectionModel.h"
#include "ScriptSystem.h"
#include "Workspace.h"
#include "WorkspaceTestSupport.h"

#include <QScriptEngine>

namespace {

// Adds evaluate() to the window fixture, so that a script's value and its thrown error can both be
// compared as plain text.
class WindowScriptableTest : public WorkspaceWindowTest
{
protected:
    QString evaluate(QScriptEngine* engine, const QString& text) const
    {
        const QScriptValue result = engine->evaluate(text);
        if (engine->hasUncaughtException()) {
            // Read the message before clearExceptions() drops the exception. The prefix keeps a
            // thrown error apart from a script that returns the same words.
            const QString error = QStringLiteral("throw: ") + engine->uncaughtException().toString();
            engine->clearExceptions();
            return error;
        }
        return result.toString();
    }
};

} // namespace

TEST_F(WindowScriptableTest, OpensWindowsAndReadsTheEditorWindowsSelections)
{
    // A project without windows has no editor window to read.
    WorkspaceDataSet alone;
    ASSERT_NE(alone.scriptSystem()->engine(), nullptr);
    // typeof tells undefined from null, for which it would give "object".
    EXPECT_EQ(evaluate(alone.scriptSystem()->engine(), QStringLiteral("typeof sarnel.window.editorSelection()")),
        QStringLiteral("undefined"));

    WorkspaceWindowController* project = openProject();
    QScriptEngine* engine = project->dataSet()->scriptSystem()->engine();
    ASSERT_NE(engine, nullptr);
    WorkspaceWindow* window = project->windows().first();
    auto* view = qobject_cast<EditorView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);

    EXPECT_EQ(evaluate(engine, QStringLiteral("sarnel.window.editorSelection().length")), QStringLiteral("0"));
    // With nothing current the answer is null, whereas an empty selection is a list of length 0.
    EXPECT_EQ(evaluate(engine, QStringLiteral("String(sarnel.window.browserCurrent())")), QStringLiteral("null"));
    ManagedObject* folder = project->dataSet()->workspace()->masterEventFolder();
    view->browserSelectionModel()->setSelection({ folder });
    view->browserSelectionModel()->setCurrent(folder);
    // The script gets objects, so their entity names are joined: one selected folder gives one
    // name and no comma.
    EXPECT_EQ(evaluate(engine, QStringLiteral("sarnel.window.browserSelection().map(function(o) { return o.entity; }).join()")),
        QStringLiteral("MasterEventFolder"));
    EXPECT_EQ(evaluate(engine, QStringLiteral("sarnel.window.browserCurrent().id")), folder->id().toString());

    // An unknown window type throws instead of answering false.
    EXPECT_EQ(evaluate(engine, QStringLiteral("sarnel.window.open('mixer')")),
        QStringLiteral("throw: Error: sarnel.window.open expects a valid windowType."));
    EXPECT_EQ(evaluate(engine, QStringLiteral("sarnel.window.open('Console')")), QStringLiteral("true"));
    // The answer true does not prove that a window exists, so the window context is asked for a
    // Console of this same workspace.
    EXPECT_FALSE(WorkspaceWindowContext::instance()->windowsOfType(WorkspaceWindow::Console, project->dataSet()->workspace()).isEmpty());
    // A null target is refused with false, not with an exception.
    EXPECT_EQ(evaluate(engine, QStringLiteral("sarnel.window.navigateTo(null)")), QStringLiteral("false"));
}
