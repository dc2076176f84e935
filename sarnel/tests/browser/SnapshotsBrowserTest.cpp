// The snapshots pane on a project's snapshot list: new snapshots of either behaviour, drops
// that only take snapshots onto rows, the menu per selection and the grouped row look.
#include "AppStyleProperties.h"
#include "AudioBin/ModelHelpers.h"
#include "Browser/BrowserWidget.h"
#include "Browser/SnapshotsBrowserController.h"
#include "BrowserMenuTestSupport.h"
#include "CommandsTestSupport.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Exposes the row options the view asks for.
class OpenSnapshotsDelegate : public SnapshotsBrowserItemDelegate
{
public:
    using SnapshotsBrowserItemDelegate::SnapshotsBrowserItemDelegate;
    using SnapshotsBrowserItemDelegate::initStyleOption;
};

// Chooses the entry of the next pop-up menu that bears the text.
void chooseInNextMenu(const QString& text)
{
    // Queued for the next turn of the event loop. Opening the menu blocks in a loop of its own, so
    // this has to be queued before the call that opens it; queued afterwards, it would run too
    // late.
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            // No menu is up yet: try again on the next turn of the loop.
            chooseInNextMenu(text);
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                // Made current and then confirmed by key, so the menu ends as it does when a user
                // picks the entry, and its caller gets the choice.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // No entry bears the text. Closing the menu lets the blocked caller return with nothing
        // chosen, so a test fails on its checks instead of hanging.
        menu->close();
    });
}

// A snapshots pane on the project's own list, driven through its controller without real mouse
// drags. Tests read their results from the list and from the undo stack.
class SnapshotsBrowserTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves that function alone, so without this check
        // the lines below would go on with a project that may not be there.
        if (HasFatalFailure())
            return;
        list = existingSingletonInstance<SnapshotList>(project->model());
        ASSERT_NE(list, nullptr);
        browser = std::make_unique<BrowserWidget>();
        controller = new SnapshotsBrowserController(browser.get(), list, browser.get());
        selection = std::make_unique<ManagedObjectSelectionModel>();
        controller->setSelectionModel(selection.get());
    }
    void TearDown() override
    {
        // The browser goes before the selection model, which the controller was given as a bare
        // pointer, and the base class comes last because the list belongs to its project.
        browser.reset();
        selection.reset();
        CommandsTest::TearDown();
    }

    Snapshot* lastSnapshot() const
    {
        // Looks at the end of the top level alone. The result is null when the list is empty or
        // when its last item is a group, since the cast then fails.
        const QList<WorkspaceItem*> items = list->items();
        return items.isEmpty() ? nullptr : qobject_cast<Snapshot*>(items.last());
    }

    Snapshot* createSnapshot(const QString& entry)
    {
        // The choice is queued first, as newSnapshot waits in its menu. If nothing gets created,
        // the result is whatever snapshot was last before, or null after a group.
        chooseInNextMenu(entry);
        controller->newSnapshot();
        return lastSnapshot();
    }

    Folder* newGroup(const QString& name) { return newFolder(name, list, "SnapshotGroup"); }

    // Hands the controller what a drag would deliver. Qt's convention holds for the target: row -1
    // with a valid parent means onto that row, and row -1 with an invalid parent means the empty
    // area.
    bool drop(const QList<ManagedObject*>& objects, int row, const QModelIndex& parent)
    {
        ManagedObjectDragDropMimeData data;
        data.setObjects(snapshotsBrowserDragFormat(), objects);
        return controller->dropMimeData(&data, Qt::MoveAction, row, 0, parent);
    }

    SnapshotList* list = nullptr;
    std::unique_ptr<BrowserWidget> browser;
    SnapshotsBrowserController* controller = nullptr;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(SnapshotsBrowserTest, NewSnapshotsTakeTheChosenBehaviourAndAFreeNameInOneStep)
{
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    QSignalSpy created(controller, &ManagedObjectBrowserController::indexCreated);
    // Taken before the first snapshot, so that the name, the behaviour and the insertion can be
    // shown to make one undo step together.
    const int steps = undoStack()->count();
    Snapshot* blending = createSnapshot(QStringLiteral("New Blending Snapshot"));
    ASSERT_NE(blending, nullptr);
    EXPECT_EQ(blending->name(), "New Snapshot");
    EXPECT_EQ(blending->behavior(), int(Snapshot::Blend));
    EXPECT_EQ(created.size(), 1);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    Snapshot* overriding = createSnapshot(QStringLiteral("New Overriding Snapshot"));
    // Had the second call created nothing, lastSnapshot would have returned the first snapshot
    // again.
    ASSERT_NE(overriding, blending);
    // "New Snapshot" is taken by the first one, so the number is added.
    EXPECT_EQ(overriding->name(), "New Snapshot (2)");
    EXPECT_EQ(overriding->behavior(), int(Snapshot::Override));
    undoStack()->undo();
    undoStack()->undo();
    // An undone command stays on the stack for redo and still counts: after two undos the count is
    // steps + 2, not steps.
    EXPECT_EQ(undoStack()->count() - 2, steps);
    // Undoing takes the snapshot out of the graph without deleting it, so the pointer can still be
    // asked.
    EXPECT_FALSE(blending->isInGraph());
}

TEST_F(SnapshotsBrowserTest, OnlySnapshotsAreDroppedOntoRows)
{
    Folder* group = newGroup(QStringLiteral("Combat"));
    Folder* other = newGroup(QStringLiteral("Menus"));
    // Made after the two groups, so it is the last item of the list and lastSnapshot finds it.
    Snapshot* snapshot = createSnapshot(QStringLiteral("New Overriding Snapshot"));
    ASSERT_NE(snapshot, nullptr);
    // A group onto a row: refused.
    const int steps = undoStack()->count();
    // Refusing means three things here: the call returns false, the group stays at the top level,
    // and no undo step is left behind.
    EXPECT_FALSE(drop({ other }, -1, controller->findIndex(group)));
    EXPECT_EQ(other->folder(), list);
    EXPECT_EQ(undoStack()->count(), steps);
    // A snapshot onto a group: moved in.
    drop({ snapshot }, -1, controller->findIndex(group));
    // The folder is what counts. The index of the group is looked up anew for each drop, as a
    // model index does not follow rows that move.
    EXPECT_EQ(snapshot->folder(), group);
    // Onto the empty area: back to the top level.
    drop({ snapshot }, -1, QModelIndex());
    EXPECT_EQ(snapshot->folder(), list);
}

TEST_F(SnapshotsBrowserTest, TheMenuOffersNewSnapshotsForGroupsOnly)
{
    Folder* group = newGroup(QStringLiteral("Combat"));
    Snapshot* snapshot = createSnapshot(QStringLiteral("New Overriding Snapshot"));
    // The menu depends on the selected objects and the current one, so each case sets both.
    selection->setSelection({ snapshot });
    selection->setCurrent(snapshot);
    std::unique_ptr<QMenu> menu(controller->createContextMenu(nullptr));
    EXPECT_FALSE(menuTexts(menu.get()).contains("New Snapshot"));
    EXPECT_TRUE(menuTexts(menu.get()).contains("Set Behavior"));
    selection->setSelection({ group });
    selection->setCurrent(group);
    menu.reset(controller->createContextMenu(nullptr));
    EXPECT_TRUE(menuTexts(menu.get()).contains("New Snapshot"));
    // "New Group" is missing while a group is selected and comes back below, once nothing is.
    EXPECT_FALSE(menuTexts(menu.get()).contains("New Group"));
    selection->setSelection({});
    selection->setCurrent(nullptr);
    // The view keeps a selection of its own, which has to be emptied too before the pane counts as
    // having nothing selected.
    controller->viewSelectionModel()->clearSelection();
    menu.reset(controller->createContextMenu(nullptr));
    EXPECT_TRUE(menuTexts(menu.get()).contains("New Group"));
}

TEST_F(SnapshotsBrowserTest, GroupsUseALightTwelvePixelFontAndSnapshotsStartAtTheLeftEdge)
{
    Folder* group = newGroup(QStringLiteral("Combat"));
    Snapshot* snapshot = createSnapshot(QStringLiteral("New Overriding Snapshot"));
    // A delegate of the test's own on the same view, as the protected initStyleOption can be
    // called through the subclass alone.
    OpenSnapshotsDelegate delegate(project.get(), controller->view());
    QStyleOptionViewItem option;
    // Starts at 40, as an indented row would, so that a shift to the left edge can be seen.
    option.rect = QRect(40, 20, 200, 18);
    option.decorationSize = QSize(16, 16);
    delegate.initStyleOption(&option, controller->findIndex(group));
    EXPECT_EQ(option.font.pixelSize(), 12);
    // 25 is the light weight on QFont's scale from 0 to 99.
    EXPECT_EQ(option.font.weight(), 25);
    // A group row keeps no room for an icon, although the option came in with 16 by 16.
    EXPECT_TRUE(option.decorationSize.isEmpty());
    QStyleOptionViewItem row;
    row.rect = QRect(40, 40, 200, 18);
    delegate.initStyleOption(&row, controller->findIndex(snapshot));
    EXPECT_EQ(row.rect.left(), 0);
    // The right edge stays put: 40 + 200 - 1 = 239. The row therefore grows to a width of 240
    // instead of sliding left.
    EXPECT_EQ(row.rect.right(), 239);

    browser->resize(300, 200);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    // Checks that the picture could be written, not what it shows. QPixmap creates no folders, so
    // the target has to exist.
    EXPECT_TRUE(browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) +
                                     QStringLiteral("/SnapshotsBrowserScreenshot.png")));
}
