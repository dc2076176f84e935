// The submit dialog offscreen: the description and the Submit button, the two tabs and moving
// items between them (menu and dragging onto a tab title), the remembered items on hold, reverts
// and the status pictures.
#include "SourceControl/SubmitDialog.h"

#include "../app/ModalWatcher.h"
#include "Model/WorkspaceChangelist.h"
#include "SourceControl/WorkspaceSourceControlUserInputDelegate.h"
#include "Framework/WidgetUtilities.h"
#include "SourceControlDialogTestSupport.h"
#include "Workspace.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace {

using namespace dialog_test;
using Stat = SourceControlFileStat;

// Helpers to drive the dialog without a user: model checks on both trees, typing a description,
// and drags sent straight to the tab bar.
class SubmitDialogTest : public DialogTest
{
protected:
    // Checks every change of both of the dialog's trees against the item model contract as it happens
    // (held after the dialog, so that they go first).
    static std::vector<std::unique_ptr<QAbstractItemModelTester>> watch(WorkspaceDataSetSubmitDialog& dialog)
    {
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        // One tester for each tree. In Fatal mode the first breach of the model rules ends the
        // program at the faulty change. The tests call this before setItems, so the filling of the
        // trees is checked too.
        for (SubmitItemTreeWidget* tree : { dialog.changesTree(), dialog.onHoldTree() })
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                tree->model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        return testers;
    }
    WorkspaceChangelist* changelist() const
    {
        // Null if the workspace has another kind of changelist; the callers use the result
        // unchecked.
        return qobject_cast<WorkspaceChangelist*>(dataSet->workspace()->changelist());
    }
    static void type(WorkspaceDataSetSubmitDialog& dialog, const QString& text)
    {
        // The hint is text in the same edit field, and as long as it is shown the description
        // counts as empty. It has to go before the text is set.
        dialog.descriptionEntry()->setHintShown(false);
        dialog.descriptionEntry()->textEdit()->setPlainText(text);
    }
    // A drag of the current tab's selection over, then dropped on, a tab title.
    static bool dragOnto(SubmitDialogTabBar* bar, int tab)
    {
        QMimeData data;
        // Only the format name matters for the drag. The payload is empty, because what moves is
        // the selection of the current tab.
        data.setData(QStringLiteral("application/x-sarnel-submitdialog-internal-dragndrop"), QByteArray());
        const QPoint at = bar->tabRect(tab).center();
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The handlers are called directly, so no real drag or event loop is needed.
        bar->dragMoveEvent(&move);
        // The tab refuses by setting the action to ignore. No drop is sent then, just as a real
        // drag would not deliver one.
        if (move.dropAction() == Qt::IgnoreAction)
            return false;
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        bar->dropEvent(&drop);
        return true;
    }
};

TEST_F(SubmitDialogTest, SubmitNeedsADescriptionAndAnItemNotOnHold)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* b = item(QStringLiteral("/p/b.xml"));
    WorkspaceDataSetSubmitDialog dialog(dataSet.get());
    const auto testers = watch(dialog);
    dialog.setItems(all());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Submit"));
    EXPECT_TRUE(dialog.descriptionEntry()->isHintShown());
    // The edit field really contains the hint, yet description() reports nothing and the button
    // stays off.
    EXPECT_EQ(dialog.descriptionEntry()->textEdit()->toPlainText(), QStringLiteral("Enter description here"));
    EXPECT_TRUE(dialog.description().isEmpty());
    EXPECT_FALSE(dialog.submitButton()->isEnabled());
    // Blanks count as a description.
    type(dialog, QStringLiteral("   "));
    EXPECT_EQ(dialog.description(), QStringLiteral("   "));
    EXPECT_TRUE(dialog.submitButton()->isEnabled());
    a->setSubmitState(SubmitItem::OnHold, true);
    b->setSubmitState(SubmitItem::OnHold, true);
    // With both items on hold nothing is left to submit, so the description alone is not enough.
    // One item moved back turns the button on again.
    EXPECT_FALSE(dialog.submitButton()->isEnabled());
    // A change of state on the item itself moves its row from one tree to the other; nobody has to
    // tell the dialog.
    EXPECT_TRUE(dialog.onHoldTree()->hasRow(a));
    EXPECT_FALSE(dialog.changesTree()->hasRow(a));
    b->setSubmitState(SubmitItem::InChanges, true);
    EXPECT_TRUE(dialog.submitButton()->isEnabled());
    // An empty text turns the button off again, although an item is still among the changes.
    type(dialog, QString());
    EXPECT_FALSE(dialog.submitButton()->isEnabled());
}

TEST_F(SubmitDialogTest, RevertedItemsLeaveTheTabsButStillCountForSubmit)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    WorkspaceDataSetSubmitDialog dialog(dataSet.get());
    const auto testers = watch(dialog);
    dialog.setItems(all());
    type(dialog, QStringLiteral("done"));
    // The controller reverts what is selected in its tree, so the selection must be made first.
    select(dialog.changesTree(), { a });
    UsageRecorder usage;
    SubmitItemController* controller = nullptr;
    // The dialog has a controller for each tree, told apart by the tree and not by the order in
    // which they are found.
    for (SubmitItemController* candidate : dialog.findChildren<SubmitItemController*>()) {
        if (candidate->tree() == dialog.changesTree())
            controller = candidate;
    }
    ASSERT_NE(controller, nullptr);
    controller->revert();
    EXPECT_EQ(a->submitState(), SubmitItem::Reverted);
    EXPECT_FALSE(dialog.changesTree()->hasRow(a));
    EXPECT_FALSE(dialog.onHoldTree()->hasRow(a));
    // No top row is left at all, so the category row goes together with its last item.
    EXPECT_EQ(dialog.changesTree()->model()->rowCount(), 0);
    // Submit is blocked only when all items are on hold. A reverted item is not on hold, so it
    // keeps the button on.
    EXPECT_TRUE(dialog.submitButton()->isEnabled());
    EXPECT_EQ(usageEvents(), QStringList { QStringLiteral("sourceControl/submitDialog/revert") });
}

TEST_F(SubmitDialogTest, RememberedItemsOnHoldStartOnHoldWithTheirFollowers)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* follower = item(QStringLiteral("/p/follower.xml"));
    SubmitItem* other = item(QStringLiteral("/p/other.xml"));
    // The link goes one way: the follower goes where a goes, and the follower is not in the
    // remembered list itself.
    a->addDependent(follower);
    // The second path belongs to no item, as when a file has been submitted since. It must be
    // passed over without effect. The list is set before the dialog gets its items, because it
    // decides where they start.
    changelist()->setFilesOnHold({ QStringLiteral("/p/a.xml"), QStringLiteral("/p/unknown.xml") });
    WorkspaceDataSetSubmitDialog dialog(dataSet.get());
    const auto testers = watch(dialog);
    dialog.setItems(all());
    EXPECT_TRUE(dialog.onHoldTree()->hasRow(a));
    EXPECT_TRUE(dialog.onHoldTree()->hasRow(follower));
    EXPECT_TRUE(dialog.changesTree()->hasRow(other));
    EXPECT_EQ(other->submitState(), SubmitItem::InChanges);
}

TEST_F(SubmitDialogTest, TheMenuNamesItemOrItemsAndLeavesRevertOutForAddedFiles)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* b = item(QStringLiteral("/p/b.xml"));
    SubmitItem* added = item(QStringLiteral("/p/new.xml"), Stat::Add);
    WorkspaceDataSetSubmitDialog dialog(dataSet.get());
    const auto testers = watch(dialog);
    dialog.setItems(all());
    auto controllers = dialog.findChildren<SubmitItemController*>();
    ASSERT_EQ(controllers.size(), 2);
    // The order of the two controllers is not relied on; the one that is not for the changes tree
    // must be the one for the tree on hold.
    SubmitItemController* changes = controllers[0]->tree() == dialog.changesTree() ? controllers[0] : controllers[1];
    SubmitItemController* onHold = changes == controllers[0] ? controllers[1] : controllers[0];
    select(dialog.changesTree(), { a });
    // Made without a parent, so the test has to free the menu.
    std::unique_ptr<QMenu> one(changes->createMenu(nullptr));
    EXPECT_EQ(texts(one.get()), QStringList({ QStringLiteral("Move Item to On Hold"), QStringLiteral("Revert") }));
    select(dialog.changesTree(), { a, added });
    std::unique_ptr<QMenu> two(changes->createMenu(nullptr));
    // One added file in the selection is enough to leave Revert out for all of it, even though a
    // alone could be reverted.
    EXPECT_EQ(texts(two.get()), QStringList { QStringLiteral("Move Items to On Hold") });
    UsageRecorder usage;
    select(dialog.changesTree(), { a, b });
    changes->putItemsOnHold();
    EXPECT_TRUE(dialog.onHoldTree()->hasRow(a) && dialog.onHoldTree()->hasRow(b));
    // One usage event for the action, not one for each of the two items.
    EXPECT_EQ(usageEvents(), QStringList { QStringLiteral("sourceControl/submitDialog/onHold") });
    select(dialog.onHoldTree(), { a, b });
    std::unique_ptr<QMenu> back(onHold->createMenu(nullptr));
    EXPECT_EQ(texts(back.get()).first(), QStringLiteral("Move Items to Changes"));
    onHold->putItemsInChanges();
    EXPECT_TRUE(dialog.changesTree()->hasRow(a) && dialog.changesTree()->hasRow(b));
}

TEST_F(SubmitDialogTest, RowsDraggedOntoTheOtherTabMoveAndOntoTheirOwnTabDoNot)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* unlocked = item(QStringLiteral("/p/unlocked.xml"), Stat::Edit, false);
    SubmitItem* leader = item(QStringLiteral("/p/leader.xml"));
    SubmitItem* singleton = item(QStringLiteral("/p/singleton.xml"), Stat::Add);
    singleton->setFixed(true);
    // The leader is not fixed itself, but moving it would drag along a fixed item, so it may not
    // move either.
    leader->addDependent(singleton);
    WorkspaceDataSetSubmitDialog dialog(dataSet.get());
    const auto testers = watch(dialog);
    dialog.setItems(all());
    SubmitDialogTabBar* bar = dialog.tabs()->submitTabBar();
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Changes"));
    EXPECT_EQ(bar->tabText(1), QStringLiteral("On Hold"));
    EXPECT_TRUE(SubmitDialogTabBar::canMoveItem(a));
    EXPECT_FALSE(SubmitDialogTabBar::canMoveItem(unlocked));
    EXPECT_FALSE(SubmitDialogTabBar::canMoveItem(leader));
    EXPECT_FALSE(SubmitDialogTabBar::canMoveItem(singleton));

    UsageRecorder usage;
    bar->setCurrentIndex(0);
    select(dialog.changesTree(), { a });
    // Dropping on the tab the rows come from is refused. It also leaves no usage event, as the
    // list checked below holds only the one of the real move.
    EXPECT_FALSE(dragOnto(bar, 0));
    EXPECT_TRUE(dragOnto(bar, 1));
    EXPECT_EQ(a->submitState(), SubmitItem::OnHold);
    EXPECT_TRUE(dialog.onHoldTree()->hasRow(a));
    EXPECT_EQ(usageEvents(), QStringList { QStringLiteral("sourceControl/submitDialog/onHoldViaTab") });
    // A selection holding an item that may not move is refused everywhere.
    select(dialog.changesTree(), { leader });
    EXPECT_FALSE(dragOnto(bar, 1));
    EXPECT_EQ(leader->submitState(), SubmitItem::InChanges);
    // Back from the other tab.
    bar->setCurrentIndex(1);
    select(dialog.onHoldTree(), { a });
    EXPECT_TRUE(dragOnto(bar, 0));
    EXPECT_EQ(a->submitState(), SubmitItem::InChanges);
}

// The picture depends on the own action first and then on the list of other users, which is read
// in order until one of them tells something.
TEST_F(SubmitDialogTest, StatusPicturesFollowTheActionAndTheFirstTellingOtherUser)
{
    using Other = Stat::OtherUserStat;
    struct Case
    {
        int action;
        QList<Other> others;
        QString picture;
    };
    // Four kinds of other users: a lock, a delete and an edit each have a picture, while an add
    // tells nothing and is passed over.
    const Other locking { QStringLiteral("ann"), Stat::Edit, true, QString() };
    const Other deleting { QStringLiteral("bob"), Stat::Delete, false, QString() };
    const Other editing { QStringLiteral("cy"), Stat::Edit, false, QString() };
    const Other adding { QStringLiteral("dee"), Stat::Add, false, QString() };
    // With others { adding, deleting, locking } the add is skipped and the delete decides, though
    // a lock follows. With { editing, locking } the edit wins for the same reason. An added file
    // ignores the others, moves count as checked out, and a file without an action has no picture
    // even when it is locked.
    const Case cases[] = {
        { Stat::Add, { locking }, QStringLiteral(":/SourceControl/AddedStatusIcon.png") },
        { Stat::Delete, { locking, deleting }, QStringLiteral(":/SourceControl/DeleteAndOthersLockedStatusIcon.png") },
        { Stat::Delete, { adding, deleting, locking }, QStringLiteral(":/SourceControl/DeleteAndOthersDeleteStatusIcon.png") },
        { Stat::Delete, { editing }, QStringLiteral(":/SourceControl/DeleteAndOthersCheckedOutStatusIcon.png") },
        { Stat::Delete, { adding }, QStringLiteral(":/SourceControl/DeleteStatusIcon.png") },
        { Stat::Edit, { locking }, QStringLiteral(":/SourceControl/CheckedOutAndOthersLockedStatusIcon.png") },
        { Stat::MovedTo, { deleting }, QStringLiteral(":/SourceControl/CheckedOutAndOthersDeleteStatusIcon.png") },
        { Stat::MoveEdit, { editing, locking }, QStringLiteral(":/SourceControl/CheckedOutAndOthersCheckedOutStatusIcon.png") },
        { Stat::MovedFrom, {}, QStringLiteral(":/SourceControl/CheckedOutStatusIcon.png") },
        { Stat::None, { locking }, QString() },
    };
    for (const Case& c : cases) {
        Stat stat;
        stat.action = c.action;
        stat.otherUserStats = c.others;
        const SubmitItem row(QStringLiteral("x"), QIcon(), QStringLiteral("/p/x.xml"), stat);
        // The path is worked out from the item alone, so no dialog, tree or picture file is
        // needed. No action gives an empty path.
        EXPECT_EQ(SubmitStatusItemDelegate::statusIconPath(&row), c.picture) << c.action;
    }
}

TEST_F(SubmitDialogTest, ThePromptRemembersTheItemsOnHoldAndTakesTheDescriptionOnlyOnSubmit)
{
    WorkspaceSourceControlUserInputDelegate delegate(dataSet.get());
    auto* a = new SubmitItem(QStringLiteral("/p/a.xml"), QIcon(), QStringLiteral("/p/a.xml"), Stat());
    auto* b = new SubmitItem(QStringLiteral("/p/b.xml"), QIcon(), QStringLiteral("/p/b.xml"), Stat());
    delegate.setItemsToSubmit({ a, b });
    // Read by the watcher through a reference, so one watcher serves both runs: the first rejects
    // the dialog, the second presses Submit.
    bool submit = false;
    // Set up before the dialog is shown, because showSubmitDialog returns only once the dialog is
    // closed, and it is the watcher that closes it.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<WorkspaceDataSetSubmitDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Its own size, as far as the screen has room for it.
        EXPECT_EQ(dialog->size(), QSize(460, 720).boundedTo(roomOnScreen(dialog)));
        b->setSubmitState(SubmitItem::OnHold, true);
        type(*dialog, QStringLiteral("Footsteps"));
        if (submit)
            dialog->submitButton()->click();
        else
            dialog->reject();
    });
    QSignalSpy cancelled(&delegate, &SourceControlUserInputDelegate::submitCancelled);
    EXPECT_FALSE(delegate.showSubmitDialog());
    EXPECT_EQ(cancelled.count(), 1);
    // The text was typed before the rejection, but a cancelled dialog hands no description to the
    // delegate.
    EXPECT_TRUE(delegate.description().isEmpty());
    // The items on hold are remembered even after a cancel, unlike the description.
    EXPECT_EQ(changelist()->filesOnHold(), QStringList { QStringLiteral("/p/b.xml") });

    // Undoes the hold left over from the first run, so that a starts the second run beside a b
    // that is back among the changes.
    b->setSubmitState(SubmitItem::InChanges, true);
    submit = true;
    EXPECT_TRUE(delegate.showSubmitDialog());
    // Still one: the successful submit must not send the cancel signal again.
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(delegate.description(), QStringLiteral("Footsteps"));
    // The dialog started with b on hold again, from the remembered list.
    EXPECT_EQ(changelist()->filesOnHold(), QStringList { QStringLiteral("/p/b.xml") });
    delegate.setItemsToSubmit({});
}

} // namespace
