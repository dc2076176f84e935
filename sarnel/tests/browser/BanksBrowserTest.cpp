// The banks pane on a project: drops of events onto banks (moves, Ctrl adds, positions past
// the audio table), drags that never start, the context menu per selection and its edits.
#include "Browser/BanksBrowserController.h"
#include "Browser/BrowserWidget.h"
#include "BrowserMenuTestSupport.h"
#include "CommandsTestSupport.h"
#include "AppStyleProperties.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Bank.h"
#include "Model/MasterBank.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace {

class BanksBrowserTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        a = newEvent(QStringLiteral("A"));
        b = newEvent(QStringLiteral("B"));
        c = newEvent(QStringLiteral("C"));
        other = newBank(QStringLiteral("Other"));
        target = newBank(QStringLiteral("Target"));
        edit([&] {
            other->addEvent(a);
            other->addEvent(b);
            target->addEvent(c);
        });
        browser = std::make_unique<BrowserWidget>();
        controller = new BanksBrowserController(browser.get(), project.get(), browser.get());
        selection = std::make_unique<ManagedObjectSelectionModel>();
        controller->setSelectionModel(selection.get());
    }
    void TearDown() override
    {
        browser.reset();
        selection.reset();
        CommandsTest::TearDown();
    }

    // Events dragged from the events pane.
    static std::unique_ptr<QMimeData> eventDrag(const QList<ManagedObject*>& events)
    {
        auto data = std::make_unique<ManagedObjectDragDropMimeData>();
        data->setObjects(appStyleString(QStringLiteral("MimeType.EventsBrowser")), events);
        return data;
    }

    bool drop(const QList<ManagedObject*>& events, int row, const QModelIndex& parent)
    {
        const std::unique_ptr<QMimeData> data = eventDrag(events);
        return controller->dropMimeData(data.get(), Qt::MoveAction, row, 0, parent);
    }

    void select(const QList<ManagedObject*>& objects)
    {
        selection->setSelection(objects);
        selection->setCurrent(objects.isEmpty() ? nullptr : objects.last());
    }

    QModelIndex row(ManagedObject* object, ManagedObject* under = nullptr) const
    {
        return controller->findIndex(object, under ? controller->findIndex(under) : QModelIndex());
    }

    // The names of the rows under the object's row.
    QStringList childNames(ManagedObject* object) const
    {
        QStringList names;
        const QModelIndex parent = row(object);
        for (int index = 0; index < controller->model()->rowCount(parent); ++index)
            names << controller->model()->index(index, 0, parent).data(Qt::DisplayRole).toString();
        return names;
    }

    static QStringList names(const QList<ManagedObject*>& objects)
    {
        QStringList result;
        for (ManagedObject* object : objects)
            result << static_cast<WorkspaceItem*>(object)->name();
        return result;
    }

    Event* a = nullptr;
    Event* b = nullptr;
    Event* c = nullptr;
    Bank* other = nullptr;
    Bank* target = nullptr;
    std::unique_ptr<BrowserWidget> browser;
    BanksBrowserController* controller = nullptr;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(BanksBrowserTest, APlainDropMovesTheEventsToTheBankInOneStep)
{
    ASSERT_TRUE(row(target).isValid());
    EXPECT_EQ(childNames(target), QStringList({ "C" }));
    const int steps = undoStack()->count();
    drop({ a, b }, -1, row(target));
    EXPECT_EQ(names(target->events()), QStringList({ "C", "A", "B" }));
    EXPECT_TRUE(other->events().isEmpty());
    EXPECT_EQ(childNames(target), QStringList({ "C", "A", "B" }));
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), "Change Bank Assignment");
    undoStack()->undo();
    EXPECT_EQ(names(other->events()), QStringList({ "A", "B" }));
    EXPECT_EQ(names(target->events()), QStringList({ "C" }));

    // Onto an event row under the bank: appended to that bank.
    drop({ a }, -1, row(c, target));
    EXPECT_EQ(names(target->events()), QStringList({ "C", "A" }));
    EXPECT_EQ(names(other->events()), QStringList({ "B" }));
}

TEST_F(BanksBrowserTest, ACtrlDropAddsTheBankAndMovesEventsAlreadyInIt)
{
    QWidget focus;
    focus.show();
    QTest::keyPress(&focus, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QApplication::keyboardModifiers() & Qt::ControlModifier);
    drop({ c, a }, -1, row(target));
    QTest::keyRelease(&focus, Qt::Key_Control);
    EXPECT_EQ(names(target->events()), QStringList({ "C", "A" })) << "C moved to the end, which it was";
    EXPECT_EQ(names(other->events()), QStringList({ "A", "B" }));
    EXPECT_EQ(a->banks().size(), 2);
}

TEST_F(BanksBrowserTest, DropsBetweenRowsInsertAtTheRowPastTheAudioTable)
{
    // Between rows: every event goes to the drop row, so the last dropped ends first.
    drop({ a, b }, 0, row(target));
    EXPECT_EQ(names(target->events()), QStringList({ "B", "A", "C" }));

    // With an audio table, row 0 is the table's: dropping just above it appends.
    select({ target });
    controller->addAudioTable();
    ASSERT_NE(target->audioTable(), nullptr);
    EXPECT_EQ(childNames(target).value(0), "Audio Table");
    edit([&] { target->removeEvent(a); });
    drop({ a }, 0, row(target));
    EXPECT_EQ(names(target->events()), QStringList({ "B", "C", "A" }));
    drop({ a }, 2, row(target));
    EXPECT_EQ(names(target->events()), QStringList({ "B", "A", "C" })) << "row 2 is event position 1";

    // Undo takes the audio table row away again.
    while (target->audioTable() && undoStack()->canUndo())
        undoStack()->undo();
    EXPECT_NE(childNames(target).value(0), "Audio Table");
}

TEST_F(BanksBrowserTest, ABankDroppedOntoABankChangesNothing)
{
    const int steps = undoStack()->count();
    drop({ target }, -1, row(other));
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_EQ(names(target->events()), QStringList({ "C" }));
    EXPECT_EQ(target->folder(), masterBanks());
}

TEST_F(BanksBrowserTest, TheMasterBankIsNeverDragged)
{
    MasterBank* master = nullptr;
    for (WorkspaceItem* item : masterBanks()->items()) {
        if (auto* found = qobject_cast<MasterBank*>(item))
            master = found;
    }
    ASSERT_NE(master, nullptr);
    select({ master, target });
    EXPECT_EQ(controller->mimeData({}), nullptr);
    select({ target });
    std::unique_ptr<QMimeData> data(controller->mimeData({}));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(banksBrowserDragFormat()));
}

TEST_F(BanksBrowserTest, TheMenuOffersAudioTableAndBuildForBanksAndRemoveForEventRows)
{
    struct Case
    {
        QList<ManagedObject*> objects;
        bool addAudioTable;
        bool build;
    };
    const Case cases[] = {
        { { target }, true, true },
        { { target, other }, false, true },
        { {}, false, false },
    };
    for (const Case& row : cases) {
        select(row.objects);
        std::unique_ptr<QMenu> menu(controller->createContextMenu(nullptr));
        EXPECT_EQ(menuTexts(menu.get()).contains("Add Audio Table"), row.addAudioTable) << row.objects.size();
        EXPECT_EQ(menuTexts(menu.get()).contains("Build..."), row.build) << row.objects.size();
        EXPECT_TRUE(menuTexts(menu.get()).contains("New Bank"));
    }

    // Event rows under a bank: "Remove" takes them out of that bank only.
    controller->viewSelectionModel()->clearSelection();
    const QModelIndex aRow = row(a, other);
    ASSERT_TRUE(aRow.isValid());
    controller->viewSelectionModel()->select(aRow, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(controller->selectedEventsWithBanks().values(a), QList<ManagedObject*>({ other }));
    std::unique_ptr<QMenu> menu(controller->createContextMenu(nullptr));
    EXPECT_FALSE(menuTexts(menu.get()).contains("Build..."));
    EXPECT_FALSE(menuTexts(menu.get()).contains("New Bank"));
    QAction* remove = menuEntry(menu.get(), QStringLiteral("Remove"));
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_EQ(names(other->events()), QStringList({ "B" }));
    EXPECT_TRUE(a->isInGraph()) << "removed from the bank, not deleted";
}

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

// Two events of one name from different folders, in one bank: their rows show their paths, so the
// two rows read apart.
TEST_F(BanksBrowserTest, EventsOfOneNameUnderABankShowTheirPaths)
{
    Event* music = newEvent(QStringLiteral("Stinger"), newFolder(QStringLiteral("Music"), masterEvents()));
    Event* sfx = newEvent(QStringLiteral("Stinger"), newFolder(QStringLiteral("SFX"), masterEvents()));
    edit([&] {
        target->addEvent(music);
        target->addEvent(sfx);
    });
    browser->resize(360, 260);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    controller->view()->expandAll();
    QCoreApplication::processEvents();
    const auto picture = [&](ManagedObject* event) {
        const QRect rect = controller->view()->visualRect(row(event, target));
        EXPECT_FALSE(rect.isEmpty());
        return controller->view()->viewport()->grab(rect).toImage();
    };
    // The same name, different paths: different pictures; the same path twice, the same picture.
    EXPECT_NE(picture(music), picture(sfx));
    EXPECT_EQ(picture(music), picture(music));
    EXPECT_EQ(row(music, target).data(Qt::DisplayRole).toString(), "Stinger");
}

TEST_F(BanksBrowserTest, ScreenshotOfTheBankTree)
{
    select({ target });
    controller->addAudioTable();
    browser->resize(360, 260);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    controller->view()->expandAll();
    EXPECT_EQ(childNames(target).value(0), "Audio Table");
    EXPECT_TRUE(browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
                                     + QStringLiteral("/BanksBrowserScreenshot.png")));
}

// A selection set from the model finds every object in one walk of the tree and joins rows that
// follow each other into one range; the browser's list of selected rows is read from those ranges.
// Both must say what the row-by-row search and the view's own list of rows say.
TEST_F(BanksBrowserTest, ASelectionFromTheModelShowsEachObjectAtItsFirstRowAndListsTheRowsAsTheViewDoes)
{
    Event* d = newEvent(QStringLiteral("D"));
    edit([&] {
        // A in two banks: its first row in the tree is the one shown.
        target->addEvent(a);
        target->addEvent(d);
    });
    controller->view()->expandAll();
    const QList<QList<ManagedObject*>> selections = {
        { c, a, b },
        { a, d, c },
        { b },
        { target, a, other, d },
        {},
    };
    QItemSelectionModel* rows = controller->viewSelectionModel();
    for (const QList<ManagedObject*>& objects : selections) {
        select(objects);
        QModelIndexList expected;
        for (ManagedObject* object : objects)
            expected.append(controller->findIndex(object));
        EXPECT_EQ(controller->findIndexes(objects), expected) << names(objects).join(',').toStdString();
        for (const QModelIndex& index : expected)
            EXPECT_TRUE(rows->isSelected(index)) << index.data().toString().toStdString();
        EXPECT_EQ(rows->selectedRows().size(), expected.size()) << names(objects).join(',').toStdString();
        EXPECT_EQ(selectedIndexes(controller), rows->selectedRows())
            << names(objects).join(',').toStdString();
    }

    // Rows picked in the view, one by one and as a range, then one taken out again.
    const QModelIndex aInOther = row(a, other);
    const QModelIndex aInTarget = row(a, target);
    ASSERT_TRUE(aInOther.isValid() && aInTarget.isValid() && aInOther != aInTarget);
    rows->select(row(d, target), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rows->select(
        QItemSelection(aInOther, row(b, other)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    rows->select(aInTarget, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    rows->select(row(b, other), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(rows->selectedRows().size(), 3);
    EXPECT_EQ(selectedIndexes(controller), rows->selectedRows());
}
