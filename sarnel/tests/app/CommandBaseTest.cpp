// The command base: actions made from commands, the context a command takes from the widgets
// above it, macros, checkable commands and watchers of bulk-edit equivalents.
#include "BulkEditModel.h"
#include "EditorView.h"
#include "Menu.h"
#include "ProjectTestSupport.h"
#include "SelectionCommand.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

namespace {

// Records its runs into a shared log.
class RecordingCommand : public Command
{
public:
    // `can` fixes the answer of canExecute for the life of the command. `log` is borrowed and has
    // to outlive the command.
    RecordingCommand(QString name, bool can, QStringList* log)
        : mName(std::move(name))
        , mCan(can)
        , mLog(log)
    {
    }
    QString text() const override { return mName; }
    bool canExecute() const override { return mCan; }

protected:
    // The text doubles as the log entry, so the log shows which commands ran and in which order.
    void doExecute() override { mLog->append(mName); }

private:
    QString mName;
    bool mCan;
    QStringList* mLog;
};

// Supplies only a text; whether it can run and how it runs its children come from MacroCommand,
// which is what the macro test is about.
class NamedMacro : public MacroCommand
{
public:
    QString text() const override { return QStringLiteral("Macro"); }
};

// Takes its three answers separately, so that a case can let canExecute and isCheckEnabled
// disagree.
class ToggleCommand : public CheckableCommand
{
public:
    ToggleCommand(bool can, bool checked, bool checkEnabled)
        : mCan(can)
        , mChecked(checked)
        , mCheckEnabled(checkEnabled)
    {
    }
    QString text() const override { return QStringLiteral("Toggle"); }
    bool canExecute() const override { return mCan; }
    bool isChecked() const override { return mChecked; }
    bool isCheckEnabled() const override { return mCheckEnabled; }

protected:
    void doExecute() override { }

private:
    bool mCan, mChecked, mCheckEnabled;
};

// Gives each test a log and a temporary per-user folder of its own. Both are members, so they
// outlive the commands, menus and windows a test body makes on its stack.
class CommandBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        // The variable belongs to the whole process, so it is set again for each test, before the
        // body loads a model or makes a data set.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
    }

    QTemporaryDir userData;
    QStringList log;
};

} // namespace

TEST_F(CommandBaseTest, ActionsCarryTextEnabledStateAndRunTheCommand)
{
    QWidget owner;
    RecordingCommand command(QStringLiteral("Do"), true, &log);
    // The action is a child of `owner`, not of the command. `owner` is declared first and so goes
    // last, taking the actions with it.
    QAction* action = command.createAction(&owner);
    EXPECT_EQ(action->parent(), &owner);
    EXPECT_EQ(action->text(), QStringLiteral("Do"));
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(log, QStringList{ QStringLiteral("Do") });

    RecordingCommand disabled(QStringLiteral("Not now"), false, &log);
    EXPECT_FALSE(disabled.createAction(&owner)->isEnabled());
    EXPECT_FALSE(disabled.attemptToExecute());
    // execute itself asks nothing.
    disabled.execute();
    EXPECT_EQ(log.last(), QStringLiteral("Not now"));
}

TEST_F(CommandBaseTest, CommandsThatCannotRunLeaveNoEntryAndKeepTheSubmenuHidden)
{
    Menu menu;
    Menu* submenu = menu.addMenu(QStringLiteral("More"));
    auto* cannot = new RecordingCommand(QStringLiteral("No"), false, &log);
    // A null result means no entry was made, not that the command was refused: the menu is its
    // parent by then and deletes it, so the caller must not.
    EXPECT_EQ(addCommandAction(submenu, cannot), nullptr);
    EXPECT_EQ(cannot->parent(), submenu) << "the command stays a child of the menu";
    EXPECT_TRUE(submenu->actions().isEmpty());
    EXPECT_FALSE(submenu->menuAction()->isVisible());

    // The last argument asks for an entry even though the command cannot run; the entry is then
    // there but disabled.
    QAction* forced = addCommandAction(submenu, new RecordingCommand(QStringLiteral("Forced"), false, &log), true);
    ASSERT_NE(forced, nullptr);
    EXPECT_FALSE(forced->isEnabled());
    QAction* added = addCommandAction(submenu, new RecordingCommand(QStringLiteral("Yes"), true, &log));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(submenu->menuAction()->isVisible());
    EXPECT_EQ(submenu->actions(), (QList<QAction*>{ forced, added }));
}

TEST_F(CommandBaseTest, TheNearestEditorWindowDecidesTheContextOverAMenuBelowIt)
{
    loadProjectModel();
    WorkspaceDataSet dataSet;
    BulkEditModel menuModel;

    QMainWindow window;
    auto* view = new EditorView(&dataSet);
    window.setCentralWidget(view);
    auto* menu = new Menu(QStringLiteral("Context"), &window);
    // The menu gets a model different from the view's, so that the comparison below tells which of
    // the two the command took.
    menu->setBulkEditModel(&menuModel);
    auto* inWindow = new RecordingCommand(QStringLiteral("In window"), true, &log);
    addCommandAction(menu, inWindow);
    EXPECT_EQ(inWindow->bulkEditModel(), view->bulkEditModel());
    EXPECT_EQ(inWindow->dataSet(), &dataSet);

    // A menu with no editor window above it gives its model and no data set.
    Menu loose;
    // This menu has no parent, so the search upwards ends at the menu itself.
    loose.setBulkEditModel(&menuModel);
    auto* inMenu = new RecordingCommand(QStringLiteral("In menu"), true, &log);
    addCommandAction(&loose, inMenu);
    EXPECT_EQ(inMenu->bulkEditModel(), &menuModel);
    EXPECT_EQ(inMenu->dataSet(), nullptr);

    // A main window whose central widget is no editor view is walked past.
    QMainWindow plain;
    // Neither this menu nor its window offers a model, so the command ends up with null for both
    // rather than with something left from the cases above.
    auto* plainMenu = new Menu(QStringLiteral("Plain"), &plain);
    auto* none = new RecordingCommand(QStringLiteral("None"), true, &log);
    addCommandAction(plainMenu, none);
    EXPECT_EQ(none->bulkEditModel(), nullptr);
    EXPECT_EQ(none->dataSet(), nullptr);
}

TEST_F(CommandBaseTest, MacrosNeedChildrenThatCanAllRunAndRunThemInOrder)
{
    NamedMacro empty;
    // "All children can run" would hold for a macro without children, so the empty one needs a
    // rule of its own.
    EXPECT_FALSE(empty.canExecute());

    NamedMacro blocked;
    blocked.commands() << new RecordingCommand(QStringLiteral("a"), true, &log)
                       << new RecordingCommand(QStringLiteral("b"), false, &log);
    EXPECT_FALSE(blocked.canExecute());

    NamedMacro macro;
    macro.commands() << new RecordingCommand(QStringLiteral("first"), true, &log)
                     << new RecordingCommand(QStringLiteral("second"), true, &log);
    EXPECT_TRUE(macro.canExecute());
    EXPECT_TRUE(macro.attemptToExecute());
    // The macros above were only asked, never run, so the log holds this run alone: each child
    // once, in the order they were added.
    EXPECT_EQ(log, (QStringList{ QStringLiteral("first"), QStringLiteral("second") }));
}

TEST_F(CommandBaseTest, ACheckableActionTakesItsEnabledStateFromTheCheckRule)
{
    QWidget owner;
    const struct
    {
        // The first two cases set `can` against `checkEnabled`: { false, true, true } must give an
        // enabled action and { true, false, false } a disabled one. An action that followed
        // canExecute would fail both.
        bool can, checked, checkEnabled;
    } cases[] = { { false, true, true }, { true, false, false }, { true, true, true } };
    for (const auto& c : cases) {
        ToggleCommand command(c.can, c.checked, c.checkEnabled);
        QAction* action = command.createAction(&owner);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->isChecked(), c.checked);
        EXPECT_EQ(action->isEnabled(), c.checkEnabled);
    }
}

TEST_F(CommandBaseTest, EquivalentObjectsNeedEveryWatcherToHaveSome)
{
    RecordingCommand command(QStringLiteral("Edit"), true, &log);
    EXPECT_TRUE(command.hasEquivalentObjects()) << "no watchers";
    // Watching null still adds a watcher. With none the answer is true, and this single one
    // without equivalents turns it to false.
    command.watchObject(nullptr);
    EXPECT_EQ(command.watchers().size(), 1);
    // A watcher without a model has no equivalents.
    EXPECT_FALSE(command.hasEquivalentObjects());
}

TEST_F(CommandBaseTest, ASelectionOfOneNullObjectIsEmpty)
{
    struct Selection : SelectionCommand
    {
        using SelectionCommand::SelectionCommand;
        QString text() const override { return QString(); }
        bool canExecute() const override { return true; }
        void doExecute() override { }
    };
    // The cast picks the constructor for one object, which turns null into an empty selection. The
    // list constructor keeps its entries as they are, so two nulls give a size of 2 and code that
    // walks objects() can meet null.
    EXPECT_TRUE(Selection(static_cast<ManagedObject*>(nullptr)).objects().isEmpty());
    EXPECT_EQ(Selection(QList<ManagedObject*>{ nullptr, nullptr }).objects().size(), 2);
}
