// sarnel.menu: registering descriptions, the entries they make in a menu and running them.
#include "ScriptTestSupport.h"

#include "UndoStack.h"
#include "Workspace/MenuBarScriptable.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

namespace {

// Registers menu descriptions from scripts, lets MenuBarScriptable turn them into entries of a
// local QMenu and compares that menu as one line of text. Entries are run by triggering their
// action and then delivering the queued call by hand, because no event loop runs in the tests.
// What a run did is read back from a script array, a tag's name or the undo stack. Actions must
// therefore be looked up after populateMenu(), and results only after choose().
class MenuBarScriptableTest : public ScriptProjectTest
{
protected:
    // Found by type among the children of the script environment. It gives null if there is none,
    // which the first test checks before anything else uses it.
    MenuBarScriptable* menu() const { return scripts()->findChild<MenuBarScriptable*>(); }

    // The menu's entries as text: "-" for a separator, "title>" for a submenu followed by its
    // entries in brackets, "(off)" for a disabled entry, "[x]" / "[ ]" for checkable ones.
    static QString describe(QMenu* menu)
    {
        // Walks the actions in menu order and calls itself for a submenu, so a whole tree fits in
        // one string: a submenu A with X, Y and a separator reads "A>(X Y -)".
        QStringList parts;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                parts.append(QStringLiteral("-"));
            else if (action->menu())
                parts.append(action->text() + QStringLiteral(">(") + describe(action->menu()) + QLatin1Char(')'));
            else
                parts.append(action->text() + (action->isCheckable() ? (action->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]")) : QString())
                    + (action->isEnabled() ? QString() : QStringLiteral("(off)")));
        }
        return parts.join(QLatin1Char(' '));
    }

    // Looks at one level only and returns the first entry with exactly this text, or null. Entries
    // in a submenu need a second call on that submenu.
    static QAction* entry(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Chooses the entry and lets the queued run happen.
    static void choose(QAction* action)
    {
        // Ends this helper only; the calling test goes on and shows the failure through its own
        // checks.
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Triggering only queues the run. This delivers the queued calls at once, so the effects
        // are visible when the helper returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
};

} // namespace

TEST_F(MenuBarScriptableTest, DescriptionsWithoutANameAreRefused)
{
    ASSERT_NE(menu(), nullptr);
    // A missing name, an empty name and a value that is no object are all refused with the same
    // message.
    for (const char* script : { "sarnel.menu.addMenuItem({})", "sarnel.menu.addMenuItem({ name: '' })", "sarnel.menu.addMenuItem(5)" }) {
        SCOPED_TRACE(script);
        EXPECT_EQ(evaluate(QString::fromLatin1(script)),
            QStringLiteral("throw: Error: sarnel.menu.addItem expects a menu item description containing the 'name' property."));
    }
    // A refused description leaves nothing behind in the list.
    EXPECT_TRUE(menu()->descriptions().isEmpty());
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.menu.removeMenuItem('none')")), QStringLiteral("false"));
}

TEST_F(MenuBarScriptableTest, DescriptionsBecomeEntriesSubmenusAndSeparators)
{
    // The helper item() gives each description an execute that records this.name, so ran shows
    // which description ran. The escapes are undone twice, by C++ and by the script, so 'A\\\\X'
    // reaches the menu with a single backslash, which divides the submenu from the entry.
    // isVisible, isEnabled and isChecked may each be a value or a function.
    evaluate(QStringLiteral(
        "var ran = [];"
        "function item(name, extra) { var d = { name: name, execute: function() { ran.push(this.name); } };"
        "  for (var k in extra) d[k] = extra[k]; sarnel.menu.addMenuItem(d); }"
        "item('Hidden', { isVisible: false });"
        "item('Second');"
        "item('---');"
        "item('A\\\\X'); item('A\\\\Y'); item('A\\\\---');"
        "item('Off', { isEnabled: function() { return false; } });"
        "sarnel.menu.addMenuItem({ name: 'Plain' });"
        "item('Check', { isChecked: false }); item('Checked', { isChecked: function() { return true; } });"
        "item('Broken', { isVisible: function() { throw new Error('no'); } });"
        "item('Sub', { subMenuItems: [ { name: 'Inner', execute: function() { ran.push('inner'); } }, 7, { name: '' } ] });"));
    QMenu shown;
    menu()->populateMenu(&shown);
    // Hidden is left out, and so is Broken, whose isVisible throws. Plain is disabled because it
    // has nothing to execute. The three A names share one submenu, and the entries 7 and the one
    // with an empty name are dropped from Sub.
    EXPECT_EQ(describe(&shown),
        QStringLiteral("Second - A>(X Y -) Off(off) Plain(off) Check[ ] Checked[x] Sub>(Inner)"));
    // The error thrown by Broken was dealt with while the menu was filled and does not linger in
    // the engine for the next script.
    EXPECT_FALSE(engine()->hasUncaughtException());

    // Hidden descriptions keep their place: choosing the second entry runs the second description.
    choose(entry(&shown, QStringLiteral("Second")));
    // Runs with the full name as registered, so ran receives "A\Y" although the entry itself shows
    // only Y.
    choose(entry(entry(&shown, QStringLiteral("A"))->menu(), QStringLiteral("Y")));
    choose(entry(entry(&shown, QStringLiteral("Sub"))->menu(), QStringLiteral("Inner")));
    EXPECT_EQ(evaluate(QStringLiteral("ran.join()")), QStringLiteral("Second,A\\Y,inner"));
}

TEST_F(MenuBarScriptableTest, RunsAreUndoStepsAndErrorsAreShown)
{
    // The descriptions have the positions 0, 1 and 2, which the lines below use. Two of them share
    // the name Rename, and only the first has a key sequence.
    evaluate(QStringLiteral(
        "var tag = sarnel.project.create('Tag');"
        "sarnel.menu.addMenuItem({ name: 'Rename', keySequence: 'Ctrl+Alt+R', execute: function() { tag.name = 'one'; tag.name = 'two'; } });"
        "sarnel.menu.addMenuItem({ name: 'Rename', execute: function() {} });"
        "sarnel.menu.addMenuItem({ name: 'Fails', execute: function() { tag.name = 'partial'; throw new Error('went wrong'); } });"));
    UndoStack* undo = dataSet->undoStack();
    const int steps = undo->count();
    QMenu shown;
    menu()->populateMenu(&shown);
    // Picked by position, because two entries show the same text.
    choose(shown.actions().at(0));
    // The two writes in execute make one step, named after the entry.
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Script Action: Rename"));
    EXPECT_EQ(evaluate(QStringLiteral("tag.name")), QStringLiteral("two"));

    QString shownText;
    // Closes the box once it shows.
    QTimer closer;
    // The error box is modal, so choose() does not return until the box is closed. The timer goes
    // on firing inside the box's own event loop, notes title and text joined by a bar, and ends
    // the box.
    QObject::connect(&closer, &QTimer::timeout, [&shownText] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                shownText = box->windowTitle() + QLatin1Char('|') + box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    // Must be running before the entry is chosen, since nothing after that call is reached while
    // the box is open.
    closer.start(10);
    choose(shown.actions().at(2));
    closer.stop();
    // Only the beginning is compared, as further text may follow the error message.
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("Script Error|An error occured while executing \"Fails\":\r\n\r\nError: went wrong\r\n\r\n")))
        << qPrintable(shownText);
    EXPECT_FALSE(engine()->hasUncaughtException());
    EXPECT_EQ(evaluate(QStringLiteral("tag.name")), QStringLiteral("partial")) << "edits before the error stay";

    // A top-level key sequence makes a window-wide shortcut; removing a name registered twice
    // removes the first registration only.
    QWidget window;
    // Of the three descriptions only the first has a key sequence, so one shortcut is expected.
    const QList<QShortcut*> shortcuts = menu()->createShortcuts(&window);
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts.first()->key(), QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    // Links the shortcut to its description by position, 0 for the first Rename.
    EXPECT_EQ(shortcuts.first()->property("menuItemIndex").toInt(), 0);
    qDeleteAll(shortcuts);
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.menu.removeMenuItem('Rename')")), QStringLiteral("true"));
    // Three descriptions less one: the second Rename and Fails remain.
    ASSERT_EQ(menu()->descriptions().size(), 2);
    // The key sequence went with the removed description, which proves that it was the first
    // Rename that was taken out.
    EXPECT_TRUE(menu()->createShortcuts(&window).isEmpty());
}
