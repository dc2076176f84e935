// The folder-tree browser on a project: rows of folders and events with their adapters, the
// selection kept in step with the window's, and the moves, merges and sorts of the folder tree,
// each one undo step.
#include "Browser/BrowserItemAdapter.h"
#include "typed_notation.h"
#include "Browser/TriggerableMenu.h"
#include "Browser/WorkspaceBrowserController.h"
#include "CommandsTestSupport.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTable.h"
#include "Model/MasterBank.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/NewObject.h"
#include "Model/Tag.h"
#include "Workspace/WorkspaceWindow.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The controller gets this string in SetUp and drag() packs its objects under the same one, so a
// drop built by a test carries the format the controller was told to use.
const QString kFormat = QStringLiteral("application/x-sarnel-workspacebrowser-internal-dragndrop");

// Each test builds its objects in the project, calls show() and then drives the controller, the
// view or the tree model. Results are read back as row names through rows(), as indexes through
// rowOf() and as steps on the undo stack.
class WorkspaceBrowserTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp returns from that function alone, so the check below
        // is what stops this one from building a browser on a project that was not set up.
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        browser = std::make_unique<BrowserWidget>();
        controller = new WorkspaceBrowserController(browser.get(), project.get(), browser.get());
        controller->setDragFormat(kFormat);
        // The tester listens to the model's signals and checks its consistency on every insert,
        // move and remove. In Fatal mode a violation aborts the run, so tests that merely
        // rearrange rows check the model's signalling as well.
        tester = std::make_unique<QAbstractItemModelTester>(controller->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Created here but not connected: a test that needs the window's selection passes it to
        // controller->setSelectionModel() itself.
        selection = std::make_unique<ManagedObjectSelectionModel>();
    }
    void TearDown() override
    {
        // The order matters. The tester watches the controller's model, so it goes before the
        // browser the controller was built on; the selection goes after the browser, since a test
        // may have handed it to the controller; the project the browser shows is left to the base
        // class, last.
        tester.reset();
        browser.reset();
        selection.reset();
        CommandsTest::TearDown();
    }
    // Most tests call this after building their first objects, so the rows start from a finished
    // folder, and edits made afterwards have to reach the rows through the model's own updates.
    void show() { controller->setRootFolder(masterEvents()); }

    // The row names under the parent, in row order.
    QStringList rows(const QModelIndex& parent = QModelIndex()) const
    {
        // An invalid parent, the default, stands for the top level, that is the direct items of
        // the shown root folder.
        QStringList names;
        for (const QModelIndex& index : controller->treeModel()->childIndexes(parent))
            names << index.data().toString();
        return names;
    }
    // Gives an invalid index for an object without a row, which the tests use to prove absence.
    // Look the row up again after any edit: a plain QModelIndex does not follow its item through
    // moves.
    QModelIndex rowOf(ManagedObject* object) const { return controller->findIndex(object); }
    void selectRows(const QList<ManagedObject*>& objects)
    {
        // Works on the view's selection model rather than the window's, so it plays the part of a
        // user selecting rows. Each Select adds to the rows chosen before it, which is why the old
        // selection is cleared first.
        QItemSelectionModel* rowsSelection = controller->viewSelectionModel();
        rowsSelection->clearSelection();
        for (ManagedObject* object : objects)
            rowsSelection->select(rowOf(object), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The last object becomes the current row; NoUpdate keeps that from changing the selection
        // just made. An empty list simply clears the selection, as last() may not be called on it.
        if (!objects.isEmpty())
            rowsSelection->setCurrentIndex(rowOf(objects.last()), QItemSelectionModel::NoUpdate);
    }
    // Stands in for the start of a drag: the result goes straight to dropMimeData(), so no mouse
    // events are needed. The caller owns the data and keeps it alive during the drop.
    std::unique_ptr<ManagedObjectDragDropMimeData> drag(const QList<ManagedObject*>& objects)
    {
        auto data = std::make_unique<ManagedObjectDragDropMimeData>();
        data->setObjects(kFormat, objects);
        return data;
    }

    std::unique_ptr<BrowserWidget> browser;
    // The fixture never deletes this pointer itself. The controller is built on the browser
    // widget, so do not use it once TearDown has reset the browser.
    WorkspaceBrowserController* controller = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(WorkspaceBrowserTest, ShowsFoldersFirstAndFollowsTheFoldersSignals)
{
    // The folder is created last yet expected in row 0, while \"b\" stays before \"A\": the tree
    // puts folders first and otherwise keeps the order of creation instead of sorting by name.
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
    // Two steps are taken back: first the rename of \"b\", then the creation of \"inner\". This
    // relies on newEvent() being an undo step of its own.
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_EQ(rows(), QStringList({ "z", "b", "A" }));
    // With its creation undone the event has no row any more, although the pointer is still at
    // hand to ask with.
    EXPECT_FALSE(rowOf(inner).isValid());
    EXPECT_TRUE(rowOf(a).isValid());
}

TEST_F(WorkspaceBrowserTest, SortByNameIsOneUndoStepAndKeepsFoldersFirst)
{
    // Sorted purely by name, \"z\" would come last. It is expected to stay in row 0, so the sort
    // may reorder the two events behind the folder but not mix them with it.
    newEvent("b");
    newEvent("A");
    newFolder("z", masterEvents());
    show();
    // Taken after the objects are made, since creating them adds steps too; the difference is then
    // the sort alone.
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
    // \"x\" and \"X\" are equal once case is ignored, so their order in the result can come only
    // from the input. An unstable sort could swap them, and repeated sorting would then shuffle
    // rows that are already in order.
    const QList<WorkspaceItem*> items = { newEvent("x"), newEvent("X"), newEvent("a") };
    const QList<WorkspaceItem*> sorted = WorkspaceBrowserController::sortedByName(items);
    EXPECT_EQ(names(sorted), QStringList({ "a", "x", "X" }));
}

// Sort by Name follows the collation of the user's language, not the code points.
TEST_F(WorkspaceBrowserTest, SortByNameFollowsTheUsersLanguage)
{
    const QList<WorkspaceItem*> items = { newEvent("Zebra"), newEvent("\u00c4pfel"), newEvent("apple"), newEvent("Bach") };
    const struct
    {
        const char* locale;
        QStringList order;
    } cases[] = {
        { "de_DE.UTF-8", { QStringLiteral("\u00c4pfel"), "apple", "Bach", "Zebra" } },
        { "sv_SE.UTF-8", { "apple", "Bach", "Zebra", QStringLiteral("\u00c4pfel") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Declared inside the loop so that one locale's scope ends before the next begins; the
        // sort below has to run while it lives.
        const typed_notation::LocaleScope scope(c.locale);
        EXPECT_EQ(names(WorkspaceBrowserController::sortedByName(items)), c.order);
    }
}

TEST_F(WorkspaceBrowserTest, MoveIntoNewFolderMakesAUniqueFolderAtTheFirstItemsPlaceAndOpensItsName)
{
    Event* first = newEvent("first");
    Event* second = newEvent("second");
    // Takes the plain default name beforehand, which forces the command to find a free one, \"New
    // Folder (2)\".
    newFolder("New Folder", masterEvents());
    show();
    selectRows({ first, second });
    // The spy starts after the rows are built and selected, so its count covers the command alone.
    QSignalSpy created(controller, &ManagedObjectBrowserController::indexCreated);
    const int steps = undoStack()->count();
    controller->moveIntoNewFolder();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    // Folders stay first: the new one takes the first event's place, row 0.
    EXPECT_EQ(rows(), QStringList({ "New Folder (2)", "New Folder" }));
    const QModelIndex made = controller->treeModel()->index(0, 0);
    // The moved events keep their relative order inside the new folder.
    EXPECT_EQ(rows(made), QStringList({ "first", "second" }));
    // The signal must come exactly once and carry the new folder's index, because that index tells
    // the receiver which row's name to open.
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(0).toModelIndex(), made);
}

TEST_F(WorkspaceBrowserTest, AnUndoableMoveKeepsAFolderExpandedSelectedAndCurrentAlsoAfterUndo)
{
    Folder* moving = newFolder("moving", masterEvents());
    newEvent("child", moving);
    Folder* target = newFolder("target", masterEvents());
    show();
    // Connected after show(), so the rows exist before expansion, selection and current object are
    // set on them.
    controller->setSelectionModel(selection.get());
    controller->view()->expand(rowOf(moving));
    selection->setSelection({ moving });
    selection->setCurrent(moving);

    // Fetches the row anew on each call, because the move gives the folder another parent and an
    // index from before it would be stale. The window's selection is compared as well, so a view
    // that drops its selection during the move and passes that on is caught.
    const auto expectKept = [&] {
        const QModelIndex row = rowOf(moving);
        ASSERT_TRUE(row.isValid());
        EXPECT_TRUE(controller->view()->isExpanded(row));
        EXPECT_TRUE(controller->viewSelectionModel()->isSelected(row));
        EXPECT_EQ(controller->viewSelectionModel()->currentIndex(), row);
        EXPECT_EQ(selection->selection(), QList<ManagedObject*>({ moving }));
    };
    // appendItemToFolder() is called inside edit() to make the move undoable, and that single undo
    // below must reverse it.
    edit([&] { WorkspaceBrowserController::appendItemToFolder(target, moving); });
    EXPECT_EQ(rowOf(moving).parent(), rowOf(target));
    expectKept();
    undoStack()->undo();
    // A row whose parent is invalid is at the top level again, so the folder has left \"target\".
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
    // Counts changes of the window's selection, whichever side they come from; the echo check
    // below depends on it.
    QSignalSpy changes(selection.get(), &ManagedObjectSelectionModel::internalSelectionChanged);
    selectRows({ a, b });
    EXPECT_EQ(selection->selection(), QList<ManagedObject*>({ a, b }));
    controller->viewSelectionModel()->setCurrentIndex(rowOf(b), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(selection->current(), b);
    // Recorded after the view's changes have arrived, so that the next comparison sees the effect
    // of a single setSelection().
    const int seen = changes.count();

    selection->setSelection({ c });
    // The window's selection replaces the rows chosen earlier: a and b are deselected, not kept
    // beside c.
    EXPECT_EQ(controller->selectedObjects(), QList<ManagedObject*>({ c }));
    // The view's change made by the controller is not sent back.
    EXPECT_EQ(changes.count(), seen + 1);

    // Objects without rows select nothing and clear the earlier selection.
    selection->setSelection({ masterEvents() });
    // The shown root folder is a real object but has no row, so the view must end up empty instead
    // of keeping c selected.
    EXPECT_TRUE(controller->selectedObjects().isEmpty());
}

TEST_F(WorkspaceBrowserTest, DropsRearrangeInOneStepAndAskAboutNamesakes)
{
    Folder* target = newFolder("target", masterEvents());
    // The namesake in the target: dropping \"one\", \"two\" and \"three\" there collides on the
    // middle item, so a case shows what becomes of the items before and after it.
    Event* existing = newEvent("two", target);
    Event* one = newEvent("one");
    Event* two = newEvent("two");
    Event* three = newEvent("three");
    show();
    // The index is compared, not the count, since undone steps stay in the count until another is
    // pushed. After \"skip\" is undone the index is back at this value while the count is still
    // one higher, and \"cancel all\" would then appear to have added a step.
    const int steps = undoStack()->index();

    // One row for each answer to the name question. \"No\" leaves out the colliding item alone,
    // whereas \"Cancel\" gives up the whole drop, including \"one\", which had no conflict and
    // came first.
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
        // Gives the same answer to each message box of this case and records its title and text. A
        // fresh one per case keeps the recorded lists apart.
        AnsweringInterceptor answers(test.answer);
        const auto data = drag({ one, two, three });
        // Row -1 with a valid parent is Qt's way of saying the drop landed on the folder itself,
        // so items go to its end. The drop reports true even when the question is cancelled.
        EXPECT_TRUE(controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, rowOf(target)))
            << test.name;
        EXPECT_EQ(names(target->items()), test.inTarget) << test.name;
        EXPECT_EQ(undoStack()->index(), steps + test.addedSteps) << test.name;
        EXPECT_EQ(rows(rowOf(target)), test.inTarget) << test.name;
        // Exactly one title means one question for three dragged items: those without a namesake
        // must not prompt.
        ASSERT_EQ(answers.titles, QStringList({ "Move Item" })) << test.name;
        EXPECT_EQ(answers.texts.first(), QStringLiteral("An item with the name \"two\" already exists in this location."));
        // Puts the objects back for the next case. A cancelled drop added no step, and undoing
        // then would take back the setup instead, here the creation of \"three\".
        if (test.addedSteps)
            undoStack()->undo();
        EXPECT_EQ(names(target->items()), QStringList({ "two" })) << test.name;
    }
    // After a replace and its undo, the very same event object is back in the folder, not a
    // recreated one.
    EXPECT_EQ(existing->folder(), target);
}

TEST_F(WorkspaceBrowserTest, DropsThatWouldGoNowhereChangeNothing)
{
    Folder* outer = newFolder("outer", masterEvents());
    Folder* inner = newFolder("inner", outer);
    Event* single = newEvent("single");
    show();
    // The count is enough here because nothing in this test is undone.
    const int steps = undoStack()->count();
    // A folder onto its own subfolder.
    auto data = drag({ outer });
    // Allowing this move would make a folder its own ancestor and cut the branch off from the
    // root.
    controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, rowOf(inner));
    EXPECT_EQ(outer->folder(), masterEvents());
    // A single item dropped where it is.
    data = drag({ single });
    // The drop row is the event's own position, so the result would equal the present order and
    // must not leave an empty undo step.
    controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, masterEvents()->indexOf(single), 0, QModelIndex());
    // Checked before the last drop, which is a real move and does add a step.
    EXPECT_EQ(undoStack()->count(), steps);
    // Below the last row: the end of the root folder.
    data = drag({ inner });
    controller->treeModel()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex());
    EXPECT_EQ(inner->folder(), masterEvents());
    // Although dropped at the end, \"inner\" shows above \"single\", as folders come before
    // events.
    EXPECT_EQ(rows(), QStringList({ "outer", "inner", "single" }));
}

TEST_F(WorkspaceBrowserTest, SameNamedFoldersMergeOnYesAndStayOnNo)
{
    // \"Sfx\" and \"SFX\" differ in case only and still count as the same name. The question
    // quotes the spelling of the folder already in the target.
    Folder* sfx = newFolder("Sfx", masterEvents());
    newEvent("boom", sfx);
    Folder* target = newFolder("target", masterEvents());
    Folder* existing = newFolder("SFX", target);
    show();
    {
        // The inner block ends this interceptor before the one answering Yes is created, so the
        // two never overlap.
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
    // A merge moves the contents into the existing folder and removes the dragged one, which then
    // has no row anywhere.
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
    // \"b\" is part of the selection, so neither it nor its subfolder \"b1\" may be offered as a
    // destination; of the two top-level folders \"a\" alone remains.
    selectRows({ b, event });
    QMenu menu;
    controller->addMoveToMenu(&menu);
    QMenu* moveTo = menu.actions().value(0)->menu();
    ASSERT_NE(moveTo, nullptr);
    ASSERT_EQ(moveTo->actions().size(), 1);
    QAction* entry = moveTo->actions().first();
    EXPECT_EQ(entry->text(), QStringLiteral("a"));
    ASSERT_NE(entry->menu(), nullptr);
    // An entry with a submenu normally just opens it. The TriggerableMenu lets \"a\" be chosen as
    // a destination itself while still leading to \"a1\", which has no subfolders and so no menu.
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
    // Being in a bank is what leaves \"plain\" without flags or badge; an event in no bank and not
    // referenced is marked \"#unassigned\" in the larger table further down.
    edit([&] { bank->addEvent(plain); });
    ManagedObjectPtr session = createNewObject(masterEvents(), QStringLiteral("ProfilerSession"));
    show();

    // An invalid filterFlags means the class gives no answer for that role, which differs from an
    // event that answers 0. The item flags are compared as whole numbers, so a change to any one
    // of them fails its row.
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
        // create() leaves the adapter to the caller, hence the unique_ptr for each case.
        std::unique_ptr<BrowserItemAdapter> adapter(BrowserItemAdapter::create(test.object));
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->typeId(), BrowserItemAdapter::itemTypeId());
        EXPECT_EQ(int(adapter->flags()), test.flags) << test.undoText.toStdString();
        EXPECT_EQ(adapter->data(0, FilterFlagsRole), test.filterFlags) << test.undoText.toStdString();
        EXPECT_EQ(adapter->data(0, BadgeRole).isValid(), test.badge) << test.undoText.toStdString();
        EXPECT_EQ(adapter->data(0, ObjectRole).value<QObject*>(), test.object);
        EXPECT_EQ(adapter->data(0, Qt::ToolTipRole), adapter->data(0, DetailTextRole));

        const int steps = undoStack()->count();
        // A role that is not for editing must be refused without touching the undo stack.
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

namespace {

// The picture of an icon at its own size (a small default for icons without sizes).
QImage imageOf(const QIcon& icon)
{
    // Asking at an available size avoids scaling. The fallback also gives two icons without sizes
    // a common size, so their pictures can be compared at all.
    const QSize size = icon.availableSizes().value(0, QSize(120, 16));
    return icon.pixmap(size).toImage();
}

} // namespace

TEST_F(WorkspaceBrowserTest, EveryAdapterClassAnswersItsTextIconFlagsBadgesAndRenameInOneTable)
{
    // Weapons/Shot plays Wind (referenced, in no bank); Door is default and in Level.
    Folder* weapons = newFolder("Weapons", masterEvents());
    // Sits in a folder so that its name and its path differ: the row shows \"Shot\", the detail
    // text \"Weapons/Shot\".
    Event* shot = newEvent("Shot", weapons);
    Event* wind = newEvent("Wind");
    Event* door = newEvent("Door");
    player(shot, wind);
    Bank* level = newBank("Level");
    edit([&] {
        door->setIsDefault(true);
        level->addEvent(door);
        // Tagging the event by name is also how the Tag object comes to exist; it is looked up in
        // the workspace right after the edit.
        shot->addTag(QStringLiteral("loud"));
    });
    auto* loud = qobject_cast<Tag*>(workspace()->findTag(QStringLiteral("loud")));
    MasterBank* masterBank = nullptr;
    for (WorkspaceItem* item : masterBanks()->items()) {
        if (auto* found = qobject_cast<MasterBank*>(item))
            masterBank = found;
    }
    AudioTable* table = nullptr;
    // An ASSERT inside this lambda leaves the lambda and not the test, so the table is checked
    // again with the other objects before the cases use it.
    edit([&] {
        ManagedObjectPtr made = createNewObject(level, QStringLiteral("AudioTable"));
        // Keeps a reference past the end of the lambda, where the local pointer goes away.
        held.append(made);
        table = qobject_cast<AudioTable*>(made.data());
        ASSERT_NE(table, nullptr);
        table->setName(QStringLiteral("Lines"));
        level->setAudioTable(table);
    });
    Snapshot* overriding = newSnapshot(QStringLiteral("Quiet"));
    Snapshot* blending = newSnapshot(QStringLiteral("Duck"));
    // Only this snapshot's behaviour is set. The other keeps what newSnapshot() gives it, for
    // which the table expects the \"Overriding\" badge.
    edit([&] { blending->setBehavior(Snapshot::Blend); });
    ManagedObjectPtr session = createNewObject(masterEvents(), QStringLiteral("ProfilerSession"));
    session->setPropertyValue("name", QStringLiteral("Run"));
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    auto* reverb = newBus<MixerReturn>("MixerReturn", QStringLiteral("Reverb"), mixer()->masterBus());
    MixerVCA* lead = nullptr;
    edit([&] { lead = mixer()->createVca(QStringLiteral("Lead")); });
    ASSERT_TRUE(writeFile(QStringLiteral("Sfx/gun.wav")));
    AudioFile* gun = audioFile(QStringLiteral("Sfx/gun.wav"));
    // Everything is checked before the table is built, because its rows already dereference some
    // of these pointers, such as masterBank->name().
    ASSERT_TRUE(loud && masterBank && table && music && reverb && lead && gun && shot->mixerInput());
    show();

    const QColor grey(200, 200, 200, 255);
    const QColor highlight = styleColor(QStringLiteral("Browser.Badge.Color"));
    struct Badge
    {
        QString text; // empty: no badge
        QColor colour;
        int centred;
    };
    struct Case
    {
        const char* kind;
        ManagedObject* object;
        QString text;
        QString detail;
        const char* icon;
        int flags;
        QVariant filterFlags;
        Badge badge;
        QString undoText;
    };
    // The three events show how the badges are told apart: \"Shot\" is in no bank and unused by
    // others, \"Wind\" is in no bank but played by \"Shot\", and \"Door\" is the default event
    // although it is also in a bank. The input bus borrows its text, badge and undo text from its
    // event, but shows the full path.
    const Case cases[] = {
        { "group bus", music, "Music", "Music", "Browser.Icon.MixerGroup", 47, QVariant(), {}, "Rename Group Bus" },
        { "input bus", shot->mixerInput(), "Weapons/Shot", "Weapons/Shot", "Browser.Icon.Event", 37, 64,
          { "#unassigned", grey, 0 }, "Rename Event" },
        { "return bus", reverb, "Reverb", "Reverb", "Browser.Icon.MixerReturn", 39, QVariant(), {},
          "Rename Return Bus" },
        { "VCA", lead, "Lead", "Lead", "Browser.Icon.MixerVCA", 47, QVariant(), {}, "Rename VCA" },
        { "overriding snapshot", overriding, "Quiet", "Quiet", "Browser.Icon.SnapshotBlend", 39, QVariant(),
          { "Overriding", Qt::black, 0 }, "Rename Snapshot" },
        { "blending snapshot", blending, "Duck", "Duck", "Browser.Icon.SnapshotBlend", 39, QVariant(),
          { "Blending", Qt::black, 0 }, "Rename Snapshot" },
        { "profiler session", session.data(), "Run", "Run", "Browser.Icon.ProfilerSession", 39, QVariant(), {},
          "Rename Session" },
        { "event in a folder", shot, "Shot", "Weapons/Shot", "Browser.Icon.Event", 39, 64,
          { "#unassigned", grey, 0 }, "Rename Event" },
        { "referenced event", wind, "Wind", "Wind", "Browser.Icon.Event", 39, 32, { "#referenced", highlight, 0 },
          "Rename Event" },
        { "default event", door, "Door", "Door", "Browser.Icon.Event", 39, 256, { "#default", highlight, 0 },
          "Rename Event" },
        { "folder", weapons, "Weapons", "Weapons", "Browser.Icon.Folder", 47, QVariant(), {}, "Rename Folder" },
        { "tag", loud, "loud", "loud", "Browser.Icon.Tag", 47, QVariant(), {}, "Rename Tag" },
        { "master bank", masterBank, masterBank->name(), masterBank->name(), "Browser.Icon.Bank", 43, QVariant(),
          { "Master", grey, 0 }, "Rename Bank" },
        { "bank", level, "Level", "Level", "Browser.Icon.Bank", 47, QVariant(), {}, "Rename Bank" },
        { "audio table", table, "Lines", "Lines", "Browser.Icon.AudioTable", 35, QVariant(), {},
          "Rename Audio Table" },
        { "audio file", gun, "gun.wav", "Sfx/gun.wav", "Browser.Icon.AudioFile", 39, int(BrowserItemAdapter::UnusedFlag),
          { "#unused", grey, 1 }, "Rename Asset" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        std::unique_ptr<BrowserItemAdapter> adapter(BrowserItemAdapter::create(test.object));
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->typeId(), BrowserItemAdapter::itemTypeId());
        EXPECT_EQ(adapter->data(0, Qt::DisplayRole).toString(), test.text);
        EXPECT_EQ(adapter->data(0, Qt::EditRole).toString(), test.text);
        EXPECT_EQ(adapter->data(0, DetailTextRole).toString(), test.detail);
        EXPECT_EQ(adapter->data(0, Qt::ToolTipRole).toString(), test.detail);
        // Equal cache keys mean the adapter hands out the very icon the style keeps, not one that
        // merely looks the same.
        EXPECT_EQ(adapter->data(0, Qt::DecorationRole).value<QIcon>().cacheKey(),
                  styleIcon(QString::fromLatin1(test.icon)).cacheKey());
        EXPECT_EQ(int(adapter->flags()), test.flags);
        EXPECT_EQ(adapter->data(0, FilterFlagsRole), test.filterFlags);
        const QVariant badge = adapter->data(0, BadgeRole);
        if (test.badge.text.isEmpty()) {
            EXPECT_FALSE(badge.isValid());
        } else {
            ASSERT_TRUE(badge.canConvert<QIcon>()) << badge.typeName();
            // Badges are compared pixel by pixel, since an icon built separately here has another
            // cache key even when it draws the same text and colour.
            EXPECT_EQ(imageOf(badge.value<QIcon>()),
                      imageOf(badgeIcon(test.badge.text, test.badge.colour, 0, test.badge.centred)));
        }
        EXPECT_EQ(adapter->data(0, ObjectRole).value<QObject*>(), test.object);
        // A role no adapter knows must give an invalid value instead of falling back to the text.
        EXPECT_FALSE(adapter->data(0, Qt::UserRole + 100).isValid());

        // A rename is one step under the class's text; undo brings the row's text back.
        const int steps = undoStack()->index();
        EXPECT_FALSE(adapter->setData(QStringLiteral("nope"), 0, Qt::ToolTipRole));
        EXPECT_EQ(undoStack()->index(), steps);
        EXPECT_TRUE(adapter->setData(QStringLiteral("Renamed"), 0, Qt::EditRole));
        EXPECT_EQ(undoStack()->index(), steps + 1);
        EXPECT_EQ(undoStack()->undoText(), test.undoText);
        // A file's name typed without a suffix keeps the file's own.
        const QString renamed = test.object == gun ? QStringLiteral("Renamed.wav") : QStringLiteral("Renamed");
        // Compares the ending alone: the input bus shows its event's path, so its text becomes
        // \"Weapons/Renamed\".
        EXPECT_TRUE(adapter->data(0, Qt::DisplayRole).toString().endsWith(renamed));
        undoStack()->undo();
        // Read through the same adapter, which therefore has to ask the object each time and may
        // not keep a text from before the undo.
        EXPECT_EQ(adapter->data(0, Qt::DisplayRole).toString(), test.text);
    }
    // The input bus renames its event.
    std::unique_ptr<BrowserItemAdapter> input(BrowserItemAdapter::create(shot->mixerInput()));
    EXPECT_TRUE(input->setData(QStringLiteral("Blast"), 0, Qt::EditRole));
    EXPECT_EQ(shot->name(), QStringLiteral("Blast"));
    undoStack()->undo();
    // The master bus has no row of its own; an input bus without event shows nothing.
    EXPECT_EQ(BrowserItemAdapter::create(mixer()->masterBus()), nullptr);
    // An input bus made directly, not through an event, so the adapter must cope with having no
    // event to ask: it is still created, but answers empty text, 0 flags and no badge.
    ManagedObjectPtr orphan = createNewObject(mixer(), QStringLiteral("MixerInput"));
    std::unique_ptr<BrowserItemAdapter> empty(BrowserItemAdapter::create(orphan.data()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->data(0, Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(empty->data(0, FilterFlagsRole), QVariant(0));
    EXPECT_FALSE(empty->data(0, BadgeRole).isValid());
}

TEST_F(WorkspaceBrowserTest, ABankNameThatCannotNameAFileIsRefused)
{
    Bank* bank = newBank("bank");
    std::unique_ptr<BrowserItemAdapter> adapter(BrowserItemAdapter::create(bank));
    // The slash would turn the name into a path. The bank's name is what counts here, so the
    // result of setData() is not looked at.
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
    // setCentralWidget() gives the window ownership, so the fixture lets go first. Should an
    // ASSERT end the test early, the window deletes the pane and TearDown finds an empty pointer.
    BrowserWidget* pane = browser.release();
    window.setCentralWidget(pane);
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window, and activation is up to the window system, so the
    // test has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // With a, b, c selected and b current, Tab goes to c and then wraps to a; Backtab from a wraps
    // back to c.
    selection->setSelection({ a, b, c });
    selection->setCurrent(b);
    // Created after the window is active, so its count of three stands for the three key presses
    // and not for the activation.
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
    // The key goes to the line edit inside the search box, where Tab keeps its usual meaning and
    // the current object must stay c.
    QTest::keyClick(pane->searchBox()->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(selection->current(), c);
    // The window owns the pane now; the fixture must not delete it again.
    window.takeCentralWidget();
    // Taken out before the window is destroyed at the end of this body; TearDown then deletes the
    // pane in its usual order.
    browser.reset(pane);
}
