// The conflict dialog offscreen: which items it lists, when Accept is possible, the methods its
// menu offers and sets, and reverting with the items that must go along.
#include "SourceControl/ConflictResolutionDialog.h"

#include "../app/ModalWatcher.h"
#include "Model/Folder.h"
#include "SourceControl/SubmitItemRevert.h"
#include "Framework/WidgetUtilities.h"
#include "SourceControlDialogTestSupport.h"
#include "UndoMacroScope.h"
#include "SourceControl/WorkspaceSourceControlUserInputDelegate.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace {

using namespace dialog_test;
using Stat = SourceControlFileStat;

// The tests put SubmitItems into the dialog, change their resolution methods directly or through
// the dialog's controller, and read the effect from the tree and the Accept button.
class ConflictResolutionDialogTest : public DialogTest
{
protected:
    // Checks every change of the dialog's tree against the item model contract as it happens (held
    // after the dialog, so that it goes first).
    static std::unique_ptr<QAbstractItemModelTester> watch(WorkspaceDataSetConflictResolutionDialog& dialog)
    {
        // Fatal makes the tester end the program at the first broken rule, right at the model
        // change that caused it.
        return std::make_unique<QAbstractItemModelTester>(dialog.tree()->model(),
                                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
};

TEST_F(ConflictResolutionDialogTest, AcceptWaitsForEveryItemAndTheSourceOfAMoveIsNotListed)
{
    // Three items but one row: edited is unresolved, movedFrom is the source of a move, and
    // resolved has its method before the dialog sees it.
    SubmitItem* edited = item(QStringLiteral("/p/a.xml"));
    SubmitItem* movedFrom = item(QStringLiteral("/p/b.xml"), Stat::MovedFrom);
    SubmitItem* resolved = item(QStringLiteral("/p/c.xml"));
    resolved->setConflictResolutionMethod(SubmitItem::AcceptYours);
    WorkspaceDataSetConflictResolutionDialog dialog(dataSet.get());
    const auto tester = watch(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Conflict Resolution"));
    dialog.setItems(all());
    EXPECT_TRUE(dialog.tree()->hasRow(edited));
    EXPECT_FALSE(dialog.tree()->hasRow(movedFrom));
    EXPECT_FALSE(dialog.tree()->hasRow(resolved));
    EXPECT_FALSE(dialog.acceptButton()->isEnabled());
    edited->setConflictResolutionMethod(SubmitItem::Merge);
    // edited is settled now, but movedFrom is not: an item without a row still holds Accept back.
    EXPECT_FALSE(dialog.acceptButton()->isEnabled());
    // The hidden item is not connected, so the button follows at the next change only.
    movedFrom->setConflictResolutionMethod(SubmitItem::AcceptTheirs);
    dialog.updateStateOfAcceptButton();
    EXPECT_TRUE(dialog.acceptButton()->isEnabled());
    // An empty list leaves nothing to accept, so the button goes off although no item is
    // unresolved.
    dialog.setItems({});
    EXPECT_FALSE(dialog.acceptButton()->isEnabled());
}

TEST_F(ConflictResolutionDialogTest, AMethodChosenOnAGroupRowReachesEveryItemBelowIt)
{
    UsageRecorder usage;
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* b = item(QStringLiteral("/p/b.xml"));
    // bus belongs to another group than a and b, so a choice made on their group row must leave it
    // unresolved.
    SubmitItem* bus = item(QStringLiteral("/p/bus.xml"), Stat::Edit, true, QStringLiteral("Mixer Buses"));
    WorkspaceDataSetConflictResolutionDialog dialog(dataSet.get());
    const auto tester = watch(dialog);
    dialog.setItems(all());
    SubmitItemTreeWidget* tree = dialog.tree();
    // Selects the group row above a, not a or b themselves, so the method has to reach both items
    // through their parent.
    tree->treeView()->selectionModel()->select(
        tree->indexOf(a).parent(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog.controller()->acceptTheirs();
    EXPECT_EQ(a->conflictResolutionMethod(), SubmitItem::AcceptTheirs);
    EXPECT_EQ(b->conflictResolutionMethod(), SubmitItem::AcceptTheirs);
    EXPECT_EQ(bus->conflictResolutionMethod(), SubmitItem::Unresolved);
    // One choice sends one usage event, although it changed two items.
    EXPECT_EQ(usageEvents(), QStringList { QStringLiteral("sourceControl/conflictResolution/Accept Theirs") });
    EXPECT_FALSE(dialog.acceptButton()->isEnabled());
    // bus was the last unresolved item, so merging it is what turns Accept on.
    select(tree, { bus });
    dialog.controller()->merge();
    EXPECT_TRUE(dialog.acceptButton()->isEnabled());
}

TEST_F(ConflictResolutionDialogTest, TheMenuNeverOffersTheMethodAnItemHasAndNoRevertForAddedFiles)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* b = item(QStringLiteral("/p/b.xml"));
    SubmitItem* added = item(QStringLiteral("/p/new.xml"), Stat::Add);
    WorkspaceDataSetConflictResolutionDialog dialog(dataSet.get());
    const auto tester = watch(dialog);
    dialog.setItems(all());
    ConflictItemController* controller = dialog.controller();
    struct Case
    {
        int method;
        QStringList entries;
    };
    // The entries stand in menu order, without the method the item already has. An unresolved item
    // has none to leave out and gets all four.
    const Case cases[] = {
        { SubmitItem::AcceptTheirs, { QStringLiteral("Accept Yours"), QStringLiteral("Merge"), QStringLiteral("Revert") } },
        { SubmitItem::AcceptYours, { QStringLiteral("Accept Theirs"), QStringLiteral("Merge"), QStringLiteral("Revert") } },
        { SubmitItem::Merge, { QStringLiteral("Accept Theirs"), QStringLiteral("Accept Yours"), QStringLiteral("Revert") } },
        { SubmitItem::Unresolved,
            { QStringLiteral("Accept Theirs"), QStringLiteral("Accept Yours"), QStringLiteral("Merge"), QStringLiteral("Revert") } },
    };
    select(dialog.tree(), { a });
    for (const Case& c : cases) {
        a->setConflictResolutionMethod(c.method);
        // The menu is made without a parent and belongs to the caller, so the unique_ptr frees it
        // in each round.
        std::unique_ptr<QMenu> menu(controller->createMenu(nullptr));
        ASSERT_TRUE(menu);
        EXPECT_EQ(texts(menu.get()), c.entries) << c.method;
    }
    select(dialog.tree(), { a, b });
    std::unique_ptr<QMenu> two(controller->createMenu(nullptr));
    // The last case left a unresolved, as b is, so the two together get the same four entries as
    // one unresolved item.
    EXPECT_EQ(texts(two.get()).size(), 4);
    select(dialog.tree(), { a, added });
    std::unique_ptr<QMenu> withAdded(controller->createMenu(nullptr));
    // One added file in the selection is enough to take Revert away, though a by itself would
    // offer it.
    EXPECT_FALSE(texts(withAdded.get()).contains(QStringLiteral("Revert")));
    select(dialog.tree(), {});
    // With nothing selected there is no menu at all, so a caller has to expect null.
    EXPECT_EQ(controller->createMenu(nullptr), nullptr);
}

TEST_F(ConflictResolutionDialogTest, RevertTakesEveryDependentOnceAfterConfirmation)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* b = item(QStringLiteral("/p/b.xml"));
    SubmitItem* c = item(QStringLiteral("/p/c.xml"));
    SubmitItem* kept = item(QStringLiteral("/p/kept.xml"));
    // c is reachable from a directly and through b.
    a->addRevertDependency(b);
    a->addRevertDependency(c);
    b->addRevertDependency(c);
    WorkspaceDataSetConflictResolutionDialog dialog(dataSet.get());
    const auto tester = watch(dialog);
    dialog.setItems(all());
    select(dialog.tree(), { a });

    // Cancelling the box must leave source control untouched: the fake records no call.
    boxes.answer = QMessageBox::Cancel;
    dialog.controller()->revert();
    EXPECT_TRUE(fake->calls.isEmpty());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.titles.first(), QStringLiteral("Revert"));
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Reverting will overwrite your changes to the following items:\n")));
    // Three line breaks fit the heading and one path each for a, b and c. If c were listed once
    // for each way that leads to it, there would be four.
    EXPECT_EQ(boxes.texts.first().count(QLatin1Char('\n')), 3);

    boxes.answer = QMessageBox::Ok;
    // c stays opened after its revert and keeps its row.
    fake->stats[QStringLiteral("/p/c.xml")].action = Stat::Edit;
    dialog.controller()->revert();
    QStringList reverts = fake->calls;
    // Sorted because the order of the reverts is not under test. A second revert of c would still
    // show as an extra entry.
    reverts.sort();
    EXPECT_EQ(reverts, QStringList({ QStringLiteral("revert /p/a.xml"), QStringLiteral("revert /p/b.xml"),
                           QStringLiteral("revert /p/c.xml") }));
    EXPECT_FALSE(dialog.tree()->hasRow(a));
    EXPECT_FALSE(dialog.tree()->hasRow(b));
    EXPECT_TRUE(dialog.tree()->hasRow(c));
    // a and b have left the dialog's items as well as its tree. kept depends on nothing here and
    // was not reverted, so it stays.
    EXPECT_EQ(dialog.items(), QList<SubmitItem*>({ c, kept }));

    // A failing revert is reported by path and stops the loop.
    fake->calls.clear();
    fake->failing.insert(QStringLiteral("revert"));
    boxes.texts.clear();
    select(dialog.tree(), { c });
    dialog.controller()->revert();
    EXPECT_EQ(fake->calls.size(), 1);
    // The confirmation box is recorded before the error box, hence last().
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Unable to revert \"/p/c.xml\""));
    EXPECT_EQ(boxes.titles.last(), QStringLiteral("Error"));
}

TEST_F(ConflictResolutionDialogTest, RowsShowTheirMethodsPicture)
{
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    WorkspaceDataSetConflictResolutionDialog dialog(dataSet.get());
    const auto tester = watch(dialog);
    dialog.setItems(all());
    ConflictResolutionItemDelegate painter;
    const QModelIndex row = dialog.tree()->indexOf(a);
    // The parent is a group row, which has no method and therefore no picture.
    EXPECT_EQ(painter.statusIconPath(row.parent()), QString());
    // Indexed by the method's value: 0, 1 and 2 give the first three pictures, and an unresolved
    // item the fourth.
    const QStringList expected { QStringLiteral(":/SourceControl/AcceptYoursIcon.png"),
        QStringLiteral(":/SourceControl/AcceptTheirsIcon.png"), QStringLiteral(":/SourceControl/AcceptMergeIcon.png"),
        QStringLiteral(":/SourceControl/UnresolvedConflictIcon.png") };
    EXPECT_EQ(painter.statusIconPath(row), expected[3]);
    for (int method = 0; method < 3; ++method) {
        a->setConflictResolutionMethod(method);
        EXPECT_EQ(painter.statusIconPath(row), expected[method]);
    }
}

TEST_F(ConflictResolutionDialogTest, ThePromptShowsTheDialogOnlyForUnresolvedItems)
{
    WorkspaceSourceControlUserInputDelegate delegate(dataSet.get());
    SubmitItem* a = item(QStringLiteral("/p/a.xml"));
    SubmitItem* b = item(QStringLiteral("/p/b.xml"));
    a->setConflictResolutionMethod(SubmitItem::AcceptYours);
    int shown = 0;
    bool resolveInside = false;
    // showConflictDialog() does not return while its dialog is open, so the watcher acts from
    // inside. It counts the showings and closes the dialog with Accept where that is enabled,
    // otherwise by rejecting it.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<WorkspaceDataSetConflictResolutionDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ++shown;
        // Its own size, as far as the screen has room for it.
        EXPECT_EQ(dialog->size(), QSize(460, 720).boundedTo(roomOnScreen(dialog)));
        // The button is read right after this change, so it has to follow the item's new method at
        // once, without a call to updateStateOfAcceptButton().
        if (resolveInside)
            b->setConflictResolutionMethod(SubmitItem::Merge);
        if (dialog->acceptButton()->isEnabled())
            dialog->acceptButton()->click();
        else
            dialog->reject();
    });
    // a already has a method, so the answer is true without any dialog.
    delegate.setConflictItems({ a });
    EXPECT_TRUE(delegate.showConflictDialog());
    EXPECT_EQ(shown, 0);
    // Closed without a choice for b: refused, and b keeps its state.
    delegate.setConflictItems({ a, b });
    EXPECT_FALSE(delegate.showConflictDialog());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(b->conflictResolutionMethod(), SubmitItem::Unresolved);
    // Resolved inside the dialog: accepted.
    resolveInside = true;
    // The refusal left b unresolved, so the same two items bring the dialog up a second time.
    EXPECT_TRUE(delegate.showConflictDialog());
    EXPECT_EQ(shown, 2);
    delegate.setConflictItems({});
}

} // namespace

namespace {

TEST_F(ConflictResolutionDialogTest, AnEventPathJoinsItsFoldersBelowTheMasterFolder)
{
    auto* master = qobject_cast<Folder*>(dataSet->workspace()->masterEventFolder());
    ASSERT_NE(master, nullptr);
    Folder* guns = nullptr;
    {
        // The macro ends with this block, so the new folders are complete before their paths are
        // read.
        UndoMacroScope scope(QStringLiteral("Edit"));
        guns = master->findOrCreateFolderPath(QStringLiteral("Weapons/Guns"));
    }
    ASSERT_NE(guns, nullptr);
    // The master folder is where the path starts and adds nothing to it, so its own path is empty,
    // while Guns inside Weapons gives "Weapons/Guns".
    EXPECT_EQ(eventDisplayPath(master), QString());
    EXPECT_EQ(eventDisplayPath(guns), QStringLiteral("Weapons/Guns"));
    // From Guns the folder relationship leads up to Weapons, the folder that was created on the
    // way.
    EXPECT_EQ(eventDisplayPath(guns->relationshipDestinations("folder").value(0)), QStringLiteral("Weapons"));
}

} // namespace
