// The folder-tree browser on a project: rows of folders and events with their adapters, the
// selection kept in step with the window's, and the moves, merges and sorts of the folder tree,
// each one undo step.
#include "Browser/BrowserItemAdapter.h"
#include "Browser/TriggerableMenu.h"
#include "Browser/WorkspaceBrowserController.h"
#include "CommandsTestSupport.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/NewObject.h"
#include "Workspace/WorkspaceWindow.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kFormat = QStringLiteral("application/x-sarnel-workspacebrowser-internal-dragndrop");

class WorkspaceBrowserTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        browser = std::make_unique<BrowserWidget>();
        controller = new WorkspaceBrowserController(browser.get(), project.get(), browser.get());
        controller->setDragFormat(kFormat);
        tester = std::make_unique<QAbstractItemModelTester>(controller->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        selection = std::make_unique<ManagedObjectSelectionModel>();
    }
    void TearDown() override
    {
        tester.reset();
        browser.reset();
        selection.reset();
        CommandsTest::TearDown();
    }
    void show() { controller->setRootFolder(masterEvents()); }

    // The row names under the parent, in row order.
    QStringList rows(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList names;
        for (const QModelIndex& index : controller->treeModel()->childIndexes(parent))
            names << index.data().toString();
        return names;
    }
    QModelIndex rowOf(ManagedObject* object) const { return controller->findIndex(object); }
    void selectRows(const QList<ManagedObject*>& objects)
    {
        QItemSelectionModel* rowsSelection = controller->viewSelectionModel();
        rowsSelection->clearSelection();
        for (ManagedObject* object : objects)
            rowsSelection->select(rowOf(object), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!objects.isEmpty())
            rowsSelection->setCurrentIndex(rowOf(objects.last()), QItemSelectionModel::NoUpdate);
    }
    std::unique_ptr<ManagedObjectDragDropMimeData> drag(const QList<ManagedObject*>& objects)
    {
        auto data = std::make_unique<ManagedObjectDragDropMimeData>();
        data->setObjects(kFormat, objects);
        return data;
    }

    std::unique_ptr<BrowserWidget> browser;
    WorkspaceBrowserController* controller = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(WorkspaceBrowserTest, ShowsFoldersFirstAndFollowsTheFoldersSignals)
{
    Event* b = newEvent("b");
    Event* a = newEvent("A");
    Folder* z = newFolder("z", masterEvents());
    show();
    EXPECT_EQ(rows(), QStringList({ "z", "b", "A" }));

    // Undoable edits bring the rows in step, and their undo brings them back.
    Event* inner = newEvent("inner", z);
    EXPECT_EQ(rows(rowOf(z)), QStringList({ "inner" }));
    edit([&] { b->setName("b2"); });
    EXPECT_EQ(rows(), QStringList({ "z", "b2", "A" }));
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_EQ(rows(), QStringList({ "z", "b", "A" }));
    EXPECT_FALSE(rowOf(inner).isValid());
    EXPECT_TRUE(rowOf(a).isValid());
}

TEST_F(WorkspaceBrowserTest, SortByNameIsOneUndoStepAndKeepsFoldersFirst)
{
    newEvent("b");
    newEvent("A");
    newFolder("z", masterEvents());
    show();
    const int steps = undoStack()->count();
    controller->sortItems();
    EXPECT_EQ(rows(), QStringList({ "z", "A", "b" }));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Sort by Name"));
    undoStack()->undo();
    EXPECT_EQ(rows(), QStringList({ "z", "b", "A" }));
}

TEST_F(WorkspaceBrowserTest, SortByNameIsStableForEqualFoldedNames)
{
    const QList<WorkspaceItem*> items = { newEvent("x"), newEvent("X"), newEvent("a") };
    const QList<WorkspaceItem*> sorted = WorkspaceBrowserController::sortedByName(items);
    EXPECT_EQ(names(sorted), QStringList({ "a", "x", "X" }));
}

TEST_F(WorkspaceBrowserTest, MoveIntoNewFolderMakesAUniqueFolderAtTheFirstItemsPlaceAndOpensItsName)
{
    Event* first = newEvent("first");
    Event* second = newEvent("second");
    newFolder("New Folder", masterEvents());
    show();
    selectRows({ first, second });
    QSignalSpy created(controller, &ManagedObjectBrowserController::indexCreated);
    const int steps = undoStack()->count();
    controller->moveIntoNewFolder();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    // Folders stay first: the new one takes the first event's place, row 0.
    EXPECT_EQ(rows(), QStringList({ "New Folder (2)", "New Folder" }));
    const QModelIndex made = controller->treeModel()->index(0, 0);
    EXPECT_EQ(rows(made), QStringList({ "first", "second" }));
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(0).toModelIndex(), made);
}

TEST_F(WorkspaceBrowserTest, AnUndoableMoveKeepsAFolderExpandedSelectedAndCurrentAlsoAfterUndo)
{
    Folder* moving = newFolder("moving", masterEvents());
    newEvent("child", moving);
    Folder* target = newFolder("target", masterEvents());
    show();
    controller->setSelectionModel(selection.get());
    controller->view()->expand(rowOf(moving));
    selection->setSelection({ moving });
    selection->setCurrent(moving);

    const auto expectKept = [&] {
        const QModelIndex row = rowOf(moving);
        ASSERT_TRUE(row.isValid());
        EXPECT_TRUE(controller->view()->isExpanded(row));
        EXPECT_TRUE(controller->viewSelectionModel()->isSelected(row));
        EXPECT_EQ(controller->viewSelectionModel()->currentIndex(), row);
        EXPECT_EQ(selection->selection(), QList<ManagedObject*>({ moving }));
    };
    edit([&] { WorkspaceBrowserController::appendItemToFolder(target, moving); });
    EXPECT_EQ(rowOf(moving).parent(), rowOf(target));
    expectKept();
    undoStack()->undo();
    EXPECT_FALSE(rowOf(moving).parent().isValid());
    expectKept();
}

TEST_F(WorkspaceBrowserTest, SelectionFollowsBothWaysWithoutEcho)
{
    Event* a = newEvent("a");
    Event* b = newEvent("b");
    Event* c = newEvent("c");
    show();
    controller->setSelectionModel(selection.get());
    QSignalSpy changes(selection.get(), &ManagedObjectSelectionModel::internalSelectionChanged);
    selectRows({ a, b });
    EXPECT_EQ(selection->selection(), QList<ManagedObject*>({ a, b }));
    controller->viewSelectionModel()->setCurrentIndex(rowOf(b), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(selection->current(), b);
    const int seen = changes.count();

    selection->setSelection({ c });
    EXPECT_EQ(controller->selectedObjects(), QList<ManagedObject*>({ c }));
    // The view's change made by the controller is not sent back.
    EXPECT_EQ(changes.count(), seen + 1);

    // Objects without rows select nothing and clear the earlier selection.
    selection->setSelection({ masterEvents() });
    EXPECT_TRUE(controller->selectedObjects().isEmpty());
}

TEST_F(WorkspaceBrowserTest, DropsRearrangeInOneStepAndAskAboutNamesakes)
{
    Folder* target = newFolder("target", masterEvents());
    Event* existing = newEvent("two", target);
    Event* one = newEvent("one");
    Event* two = newEvent("two");
    Event* three = newEvent("three");
    show();
    const int steps = undoStack()->index();

    struct Case
    {
        const char* name;
        QMessageBox::StandardButton answer;
        QStringList inTarget;
        int addedSteps;
    };
    const Case cases[] = {
        { "skip", QMessageBox::No, { "two", "one", "three" }, 1 },
        { "cancel all", QMessageBox::Cancel, { "two" }, 0 },
        { "rename", QMessageBox::Yes, { "two", "one", "two (2)", "three" }, 1 },
        // The moved event takes the replaced one's place.
        { "replace", QMessageBox::Discard, { "two", "one", "three" }, 1 },
    };
    for (const Case& test : cases) {
        AnsweringInterceptor answers(test.answer);
        const auto data = drag({ one, two, three });
        EXPECT_TRUE(controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, rowOf(target)))
            << test.name;
        EXPECT_EQ(names(target->items()), test.inTarget) << test.name;
        EXPECT_EQ(undoStack()->index(), steps + test.addedSteps) << test.name;
        EXPECT_EQ(rows(rowOf(target)), test.inTarget) << test.name;
        ASSERT_EQ(answers.titles, QStringList({ "Move Item" })) << test.name;
        EXPECT_EQ(answers.texts.first(), QStringLiteral("An item with the name \"two\" already exists in this location."));
        if (test.addedSteps)
            undoStack()->undo();
        EXPECT_EQ(names(target->items()), QStringList({ "two" })) << test.name;
    }
    EXPECT_EQ(existing->folder(), target);
}

TEST_F(WorkspaceBrowserTest, DropsThatWouldGoNowhereChangeNothing)
{
    Folder* outer = newFolder("outer", masterEvents());
    Folder* inner = newFolder("inner", outer);
    Event* single = newEvent("single");
    show();
    const int steps = undoStack()->count();
    // A folder onto its own subfolder.
    auto data = drag({ outer });
    controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, rowOf(inner));
    EXPECT_EQ(outer->folder(), masterEvents());
    // A single item dropped where it is.
    data = drag({ single });
    controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, masterEvents()->indexOf(single), 0, QModelIndex());
    EXPECT_EQ(undoStack()->count(), steps);
    // Below the last row: the end of the root folder.
    data = drag({ inner });
    controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex());
    EXPECT_EQ(inner->folder(), masterEvents());
    EXPECT_EQ(rows(), QStringList({ "outer", "inner", "single" }));
}

TEST_F(WorkspaceBrowserTest, SameNamedFoldersMergeOnYesAndStayOnNo)
{
    Folder* sfx = newFolder("Sfx", masterEvents());
    newEvent("boom", sfx);
    Folder* target = newFolder("target", masterEvents());
    Folder* existing = newFolder("SFX", target);
    show();
    {
        AnsweringInterceptor answers(QMessageBox::No);
        const auto data = drag({ sfx });
        controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, rowOf(target));
        EXPECT_EQ(sfx->folder(), masterEvents());
        ASSERT_EQ(answers.titles, QStringList({ "Move Folder" }));
        EXPECT_TRUE(answers.texts.first().startsWith(QStringLiteral("There is already a folder named \"SFX\"")));
    }
    AnsweringInterceptor answers(QMessageBox::Yes);
    const auto data = drag({ sfx });
    controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, rowOf(target));
    EXPECT_EQ(names(existing->items()), QStringList({ "boom" }));
    EXPECT_FALSE(rowOf(sfx).isValid());
    EXPECT_EQ(rows(), QStringList({ "target" }));
}

TEST_F(WorkspaceBrowserTest, TheMoveToMenuLeavesOutSelectedFoldersAndShowsLeafFoldersAsPlainEntries)
{
    Folder* a = newFolder("a", masterEvents());
    newFolder("a1", a);
    Folder* b = newFolder("b", masterEvents());
    newFolder("b1", b);
    Event* event = newEvent("e");
    show();
    selectRows({ b, event });
    QMenu menu;
    controller->addMoveToMenu(&menu);
    QMenu* moveTo = menu.actions().value(0)->menu();
    ASSERT_NE(moveTo, nullptr);
    ASSERT_EQ(moveTo->actions().size(), 1);
    QAction* entry = moveTo->actions().first();
    EXPECT_EQ(entry->text(), QStringLiteral("a"));
    ASSERT_NE(entry->menu(), nullptr);
    EXPECT_TRUE(qobject_cast<TriggerableMenu*>(entry->menu()));
    QAction* leaf = entry->menu()->actions().value(0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->menu(), nullptr);

    // Choosing the submenu's own entry moves there, as one step.
    const int steps = undoStack()->count();
    entry->trigger();
    EXPECT_EQ(b->folder(), a);
    EXPECT_EQ(event->folder(), a);
    EXPECT_EQ(undoStack()->count(), steps + 1);
}

TEST_F(WorkspaceBrowserTest, AdaptersAnswerTheirTextFlagsBadgesAndRenameInOneStep)
{
    Folder* folder = newFolder("folder", masterEvents());
    Event* plain = newEvent("plain", folder);
    Event* fallback = newEvent("fallback");
    edit([&] { fallback->setIsDefault(true); });
    Bank* bank = newBank("bank");
    edit([&] { bank->addEvent(plain); });
    ManagedObjectPtr session = createNewObject(masterEvents(), QStringLiteral("ProfilerSession"));
    show();

    struct Case
    {
        ManagedObject* object;
        int flags;
        QVariant filterFlags;
        bool badge;
        QString undoText;
    };
    const Case cases[] = {
        { folder, 47, QVariant(), false, "Rename Folder" },
        { plain, 39, 0, false, "Rename Event" },
        { fallback, 39, int(BrowserItemAdapter::DefaultFlag), true, "Rename Event" },
        { bank, 47, QVariant(), false, "Rename Bank" },
        { session.data(), 39, QVariant(), false, "Rename Session" },
    };
    for (const Case& test : cases) {
        std::unique_ptr<BrowserItemAdapter> adapter(BrowserItemAdapter::create(test.object));
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->typeId(), BrowserItemAdapter::itemTypeId());
        EXPECT_EQ(int(adapter->flags()), test.flags) << test.undoText.toStdString();
        EXPECT_EQ(adapter->data(0, FilterFlagsRole), test.filterFlags) << test.undoText.toStdString();
        EXPECT_EQ(adapter->data(0, BadgeRole).isValid(), test.badge) << test.undoText.toStdString();
        EXPECT_EQ(adapter->data(0, ObjectRole).value<QObject*>(), test.object);
        EXPECT_EQ(adapter->data(0, Qt::ToolTipRole), adapter->data(0, DetailTextRole));

        const int steps = undoStack()->count();
        EXPECT_FALSE(adapter->setData("nope", 0, Qt::ToolTipRole));
        EXPECT_EQ(undoStack()->count(), steps);
        EXPECT_TRUE(adapter->setData("renamed", 0, Qt::EditRole));
        EXPECT_EQ(adapter->data(0, Qt::DisplayRole), QVariant("renamed"));
        EXPECT_EQ(undoStack()->undoText(), test.undoText);
        undoStack()->undo();
    }
    // A class browsers do not show has no adapter.
    EXPECT_EQ(BrowserItemAdapter::create(workspace()), nullptr);
    // The tree's rows rename through the view's edit path.
    EXPECT_TRUE(controller->model()->setData(rowOf(plain), "edited"));
    EXPECT_EQ(plain->name(), QStringLiteral("edited"));
}

TEST_F(WorkspaceBrowserTest, ABankNameThatCannotNameAFileIsRefused)
{
    Bank* bank = newBank("bank");
    std::unique_ptr<BrowserItemAdapter> adapter(BrowserItemAdapter::create(bank));
    adapter->setData("a/b", 0, Qt::EditRole);
    EXPECT_EQ(bank->name(), QStringLiteral("bank"));
}

TEST_F(WorkspaceBrowserTest, TabStepsTheCurrentObjectThroughTheSelectionButNotInTheSearchBoxNorWithCtrl)
{
    Event* a = newEvent("a");
    Event* b = newEvent("b");
    Event* c = newEvent("c");
    show();
    controller->setSelectionModel(selection.get());
    WorkspaceWindow window(WorkspaceWindow::EventEditor, nullptr);
    BrowserWidget* pane = browser.release();
    window.setCentralWidget(pane);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    selection->setSelection({ a, b, c });
    selection->setCurrent(b);
    QSignalSpy areas(&window, &WorkspaceWindow::activeAreaChanged);

    controller->view()->setFocus();
    ASSERT_TRUE(controller->view()->hasFocus());
    QTest::keyClick(controller->view(), Qt::Key_Tab);
    EXPECT_EQ(selection->current(), c);
    QTest::keyClick(controller->view(), Qt::Key_Tab);
    EXPECT_EQ(selection->current(), a);
    QTest::keyClick(controller->view(), Qt::Key_Backtab);
    EXPECT_EQ(selection->current(), c);
    EXPECT_EQ(areas.count(), 3);
    // With Ctrl held the keys are left to the window's tab widgets.
    QTest::keyClick(controller->view(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(controller->view(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selection->current(), c);
    EXPECT_EQ(areas.count(), 3);

    pane->searchBox()->setFocus();
    QTest::keyClick(pane->searchBox()->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(selection->current(), c);
    // The window owns the pane now; the fixture must not delete it again.
    window.takeCentralWidget();
    browser.reset(pane);
}
