// A save from the project window (Ctrl+S) shows its progress dialog while it runs. The dialog has no parent to
// hand the activation back to, and a window manager can even give it the focus just after a quick save closed
// it: the activation then goes with the dialog, and the project window, which holds the keyboard, would take no
// shortcut and open no menu by its key until another window was clicked. After the save the window it came
// from is active again and Alt+F opens its File menu.
#include "AnsweringInterceptor.h"
#include "AppController.h"
#include "CommandLine.h"
#include "CommandLineRunner.h"
#include "CommitDialog.h"
#include "ExampleProjectWriter.h"
#include "ManagedObject.h"
#include "ProjectTestSupport.h"
#include "UndoMacroScope.h"
#include "WindowedExample.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace save_focus {

// Where the activation goes the moment the save's dialog hides, as a window manager may move it.
enum class AtTheDialogsEnd { Left, GoesToTheClosedDialog };

class ActivationAtHide : public QObject
{
public:
    explicit ActivationAtHide(AtTheDialogsEnd mode) : mMode(mode) { qApp->installEventFilter(this); }
    ~ActivationAtHide() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<CommitDialog*>(watched);
        if (dialog && event->type() == QEvent::Hide) {
            ++hidden;
            if (mMode == AtTheDialogsEnd::GoesToTheClosedDialog)
                QApplication::setActiveWindow(dialog);
        }
        return false;
    }
    int hidden = 0;

private:
    AtTheDialogsEnd mMode;
};

} // namespace save_focus

// The example open in a window of its own; its project is closed and gone at the end.
class WindowedSaveFocusTest : public WindowedToolTest
{
protected:
    void SetUp() override
    {
        WindowedToolTest::SetUp();
        controller = openWindowedExample(inWork(QStringLiteral("Example")));
        ASSERT_NE(controller, nullptr);
        window = controller->windows().value(0);
    }
    void TearDown() override
    {
        if (controller) {
            EXPECT_TRUE(AppController::instance()->closeAllWorkspaces());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller.isNull(); }, 10000)) << "the closed project stays";
    }

    AnsweringInterceptor boxes;
    QPointer<WorkspaceWindowController> controller;
    WorkspaceWindow* window = nullptr;
};

TEST_F(WindowedSaveFocusTest, AfterASaveTheWindowItCameFromTakesTheKeysWhereverTheDialogsFocusWent)
{
    using namespace save_focus;
    ManagedObject* events = controller->workspace()->masterEventFolder();

    const struct
    {
        AtTheDialogsEnd mode;
        const char* name;
    } cases[] = {
        { AtTheDialogsEnd::Left, "the platform leaves the activation where the dialog's end puts it" },
        { AtTheDialogsEnd::GoesToTheClosedDialog, "the closed dialog is given the focus" },
        // Once more after the others: each save leaves the window as the next one finds it.
        { AtTheDialogsEnd::GoesToTheClosedDialog, "the closed dialog is given the focus again" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        {
            UndoMacroScope edit(QStringLiteral("Rename Folder"));
            events->setPropertyValue("name", QStringLiteral("Renamed Events %1").arg(++n));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isWindowModified(); }, 5000)) << "the edit shows no unsaved mark";
        ActivationAtHide activation(c.mode);
        QTest::keySequence(window, QKeySequence::Save);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 20000))
            << "the save did not end: " << boxes.texts.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(activation.hidden, 1) << "the save showed no dialog of its own";
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();

        EXPECT_EQ(QApplication::activeWindow(), window) << "no window of the tool is active after the save";
        // What the user does next: Alt+F into the window opens its File menu.
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        QMenu* menu = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        }, 5000)) << "Alt+F opened no menu";
        if (menu) {
            EXPECT_EQ(menu->title(), QStringLiteral("&File"));
            menu->close();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
        }
    }
}

// Keys that reach a project window while no window is active (the state the dialog's late focus left, above,
// before the save handed the activation back) make it active: Alt+F opens its File menu and Ctrl+S saves.
TEST_F(WindowedSaveFocusTest, KeysReachingAWindowWhileNoWindowIsActiveMakeItActive)
{
    using namespace save_focus;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Alt+F, then Ctrl+S after an edit, each first into a window the activation has left.
    QApplication::setActiveWindow(nullptr);
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    QMenu* menu = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }, 5000)) << "Alt+F opened no menu";
    EXPECT_EQ(QApplication::activeWindow(), window);
    if (menu) {
        EXPECT_EQ(menu->title(), QStringLiteral("&File"));
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    }
    {
        UndoMacroScope edit(QStringLiteral("Rename Folder"));
        controller->workspace()->masterEventFolder()->setPropertyValue("name", QStringLiteral("Keyed Events"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isWindowModified(); }, 5000)) << "the edit shows no unsaved mark";
    QApplication::setActiveWindow(nullptr);
    QTest::keySequence(window, QKeySequence::Save);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 20000)) << "Ctrl+S saved nothing";
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();

}
