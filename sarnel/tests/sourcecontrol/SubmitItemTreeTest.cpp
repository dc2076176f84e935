/*
 * Shows submit items in a SubmitItemTreeWidget on screen and checks where their rows land: under a
 * category, then inside the folders, buses or path parts that the item's object belongs to. The
 * fixture's helpers create objects in the data set, wrap them in items and read rows back from the
 * model; the tests add and remove items and look their rows up with indexOf. Removing an item can
 * leave empty rows behind until removeEmptyRows is called. Style and icons must be loaded before
 * the tree exists, and on the way out the tree goes before the items and the items before their
 * objects.
 */
#include "WindowedStartUp.h"
#include "SourceControlDialogTestSupport.h"

#include "AppStyleProperties.h"
#include "Browser/BrowserItemAdapter.h"
#include "Model/EventFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QToolTip>

namespace zevo_test_paths {
// Defined in another source file. It needs extern because a const at namespace scope is otherwise
// local to its file, and it stands outside the unnamed namespace because a declaration in there
// would name a different variable.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

using namespace dialog_test;
using Stat = SourceControlFileStat;

// A painter whose status picture is a filled square on item rows.
class SquareStatusDelegate : public SubmitItemStyledItemDelegate
{
public:
    // Rows without an item, such as plain folder rows, get a null pixmap and so no picture.
    QPixmap statusPixmap(const QModelIndex& index) const override
    {
        if (!SubmitItemTreeWidget::submitItemAt(index))
            return {};
        QPixmap square(12, 12);
        square.fill(QColor(40, 200, 40));
        return square;
    }
};

// The fixture keeps raw pointers in circulation: tests and tree use items that objectItems owns,
// and those items refer to objects kept alive by the objects list.
class SubmitItemTreeTest : public DialogTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the tree below is built on dataSet, which is not set up
        // here.
        DialogTest::SetUp();
        // Rows take their icons and the tree its style sheet from the style table; icons are
        // cached per key for the whole run, so they must never be asked for without it.
        initAppStyleResource();
        BrowserItemAdapter::initBrowserIcons();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        tree = std::make_unique<SubmitItemTreeWidget>(dataSet.get(), nullptr, new SquareStatusDelegate);
        // Every change of rows below is checked against the item model contract as it happens.
        tester = std::make_unique<QAbstractItemModelTester>(tree->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Clicks, tool tips and pixel checks use row rectangles, so the tree needs a size that
        // leaves the rows in view and a window that is really exposed. If the wait fails, the
        // assertion keeps the test body from running.
        tree->resize(420, 360);
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    }

    void TearDown() override
    {
        // Users go before what they use: the tester watches the tree's model, the tree refers to
        // the items, and the items refer to the objects. Left to the destructor, members would go
        // in reverse order of declaration, which takes the items and objects before the tree.
        tester.reset();
        tree.reset();
        objectItems.clear();
        objects.clear();
        loadAppStyleTable();
        DialogTest::TearDown();
    }

    // Makes an instance with a fresh id and keeps it alive in objects until TearDown. The entity
    // name decides what is made and T only what it is cast to, so a mismatch returns null. The
    // object gets no place in any folder or mixer here.
    template <typename T> T* create(const char* entity, const QString& name = QString())
    {
        ManagedObject* object = dataSet->model()->entity(QString::fromLatin1(entity))->createInstance(QUuid::createUuid());
        objects.append(ManagedObjectPtr(object));
        // Objects without a name, such as the audio files below, are described by their asset path
        // instead.
        if (!name.isEmpty())
            object->setPropertyValue("name", name);
        return qobject_cast<T*>(object);
    }

    Folder* masterFolder() const { return qobject_cast<Folder*>(dataSet->workspace()->masterEventFolder()); }

    // The order of calls is the order inside the folder, and tests rely on it: creating C, Shot
    // and Reload in turn makes that the expected row order. Events are asked for as Folder too, a
    // cast the folder test asserts to be non-null.
    template <typename T> T* inFolder(const char* entity, Folder* parent, const QString& name)
    {
        T* object = create<T>(entity, name);
        parent->addItem(object);
        return object;
    }

    // Wraps an object in an item with an edit action and a client path built from the object's id,
    // so different objects get different paths. The fixture owns the item; callers get a plain
    // pointer that is good until objectItems is cleared.
    SubmitItem* itemFor(ManagedObject* object, const QString& category, const QString& lockedBy = QString())
    {
        Stat stat;
        stat.clientFile = QStringLiteral("/p/%1.xml").arg(object->id().toString());
        stat.action = Stat::Edit;
        // An empty name leaves the list of other users empty, and the item then counts as
        // unlocked.
        if (!lockedBy.isEmpty()) {
            Stat::OtherUserStat other;
            other.otherUser = lockedBy;
            other.otherLocked = true;
            stat.otherUserStats.append(other);
        }
        objectItems.push_back(std::make_unique<ManagedObjectSubmitItem>(object, QList<ManagedObjectPtr>(), stat.clientFile, stat));
        objectItems.back()->setCategoryName(category);
        const QString name = object->stringPropertyValue("name");
        // A nameless object shows the last part of its path: "Dialogue/Intro/line1.wav" gives
        // "line1.wav".
        objectItems.back()->setDisplayName(name.isEmpty() ? object->stringPropertyValue("assetPath").section('/', -1) : name);
        return objectItems.back().get();
    }

    // Reads the direct children only, in row order. Without an argument these are the top rows,
    // that is the categories.
    QStringList texts(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList result;
        for (int row = 0; row < tree->model()->rowCount(parent); ++row)
            result.append(tree->model()->index(row, 0, parent).data().toString());
        return result;
    }

    // Tells which sort of object stands behind a row, a browser row or a submit row. The index has
    // to belong to an existing row, since the object found is used at once.
    int kindAt(const QModelIndex& index) const { return tree->model()->objectForIndex(index)->typeId(); }

    // The point is in viewport coordinates, which is why clicks are sent to the viewport and not
    // to the view. The row must be laid out with its parents expanded, or its rectangle is empty.
    QPoint centreOf(const QModelIndex& index) const { return tree->treeView()->visualRect(index).center(); }

    std::unique_ptr<SubmitItemTreeWidget> tree;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QList<ManagedObjectPtr> objects;
    std::vector<std::unique_ptr<ManagedObjectSubmitItem>> objectItems;
};

} // namespace

TEST_F(SubmitItemTreeTest, CategoryRowsKeepTheirOrderWhateverOrderItemsArriveIn)
{
    SubmitItem* bank = item(QStringLiteral("/p/b.bank"), Stat::Edit, false, QStringLiteral("Banks"));
    SubmitItem* other = item(QStringLiteral("/p/o.txt"), Stat::Edit, false, QStringLiteral("Elsewhere"));
    SubmitItem* legacy = item(QStringLiteral("/p/l.xml"), Stat::Edit, false, QStringLiteral("Legacy"));
    SubmitItem* project = item(QStringLiteral("/p/p.zsproj"), Stat::Edit, false, QStringLiteral("Project"));
    SubmitItem* hidden = item(QStringLiteral("/p/h.xml"), Stat::Edit, false, QStringLiteral("Snapshots"));
    hidden->setShown(false);
    // The bank is passed twice on purpose: the second add must not make a second row.
    for (SubmitItem* each : { bank, other, legacy, project, hidden, bank })
        tree->addSubmitItem(each);
    // The items arrive as Banks, Elsewhere, Legacy, Project, yet Project comes before Legacy and
    // the unknown category goes last. The hidden item gets neither a row nor a Snapshots category.
    EXPECT_EQ(texts(), (QStringList { "Banks", "Project", "Legacy", "Elsewhere" }));
    EXPECT_EQ(tree->model()->rowCount(tree->indexOf(bank).parent()), 1);
    EXPECT_FALSE(tree->hasRow(hidden));

    // Emptied rows go, the unknown category's row stays.
    for (SubmitItem* each : { bank, other, legacy })
        tree->removeSubmitItem(each);
    tree->removeEmptyRows();
    EXPECT_EQ(texts(), (QStringList { "Project", "Elsewhere" }));
}

TEST_F(SubmitItemTreeTest, AnEventIsShownInsideItsFoldersAndAFolderRowTurnsIntoASubmitRow)
{
    Folder* a = inFolder<Folder>("EventFolder", masterFolder(), QStringLiteral("A"));
    Folder* b = inFolder<Folder>("EventFolder", a, QStringLiteral("B"));
    Folder* c = inFolder<Folder>("EventFolder", b, QStringLiteral("C"));
    ManagedObject* shot = inFolder<Folder>("Event", b, QStringLiteral("Shot"));
    ManagedObject* reload = inFolder<Folder>("Event", b, QStringLiteral("Reload"));
    ASSERT_TRUE(a && b && c && shot && reload);
    SubmitItem* shotItem = itemFor(shot, QStringLiteral("Events & Folders"));
    SubmitItem* reloadItem = itemFor(reload, QStringLiteral("Events & Folders"));
    SubmitItem* cItem = itemFor(c, QStringLiteral("Events & Folders"));
    // Arriving out of order, the rows follow the folder's own order: C, Shot, Reload.
    tree->addSubmitItem(reloadItem);
    tree->addSubmitItem(shotItem);
    tree->addSubmitItem(cItem);

    // Only items for Shot, Reload and C were added. The rows for A and B come from the folders
    // around them, and A sits directly under the category because the master folder gets no row of
    // its own.
    const QModelIndex shotRow = tree->indexOf(shotItem);
    const QModelIndex bRow = shotRow.parent();
    const QModelIndex aRow = bRow.parent();
    EXPECT_EQ(aRow.parent().data().toString(), QStringLiteral("Events & Folders"));
    EXPECT_EQ(aRow.data().toString(), QStringLiteral("A"));
    EXPECT_EQ(texts(bRow), (QStringList { "C", "Shot", "Reload" }));
    EXPECT_EQ(kindAt(aRow), BrowserItemAdapter::itemTypeId());
    EXPECT_EQ(kindAt(bRow), BrowserItemAdapter::itemTypeId());
    EXPECT_EQ(kindAt(shotRow), SubmitItemTreeItem::typeId());
    EXPECT_TRUE(tree->treeView()->isExpanded(aRow) && tree->treeView()->isExpanded(bRow));

    // B's own item takes B's row without moving the events below it.
    SubmitItem* bItem = itemFor(b, QStringLiteral("Events & Folders"));
    tree->addSubmitItem(bItem);
    // The index was taken before the add, so equality shows that B's row kept its place while the
    // object behind it changed.
    EXPECT_EQ(tree->indexOf(bItem), QModelIndex(bRow));
    EXPECT_EQ(kindAt(bRow), SubmitItemTreeItem::typeId());
    EXPECT_EQ(tree->indexOf(shotItem).parent(), bRow);

    // Taken out again while events remain below, B is a browser row once more.
    tree->removeSubmitItem(bItem);
    tree->removeEmptyRows();
    // B's row is looked up afresh through the event below it instead of through the earlier index.
    EXPECT_EQ(kindAt(tree->indexOf(shotItem).parent()), BrowserItemAdapter::itemTypeId());
    EXPECT_EQ(texts(tree->indexOf(shotItem).parent()), (QStringList { "C", "Shot", "Reload" }));

    for (SubmitItem* each : { shotItem, reloadItem, cItem })
        tree->removeSubmitItem(each);
    // One call clears the whole chain: with the three items gone, B, A and the category are all
    // empty.
    tree->removeEmptyRows();
    EXPECT_EQ(tree->model()->rowCount(), 0);
}

TEST_F(SubmitItemTreeTest, SiblingRowsFollowTheFolderOrderWhicheverItemArrivesFirst)
{
    Folder* weapons = inFolder<Folder>("EventFolder", masterFolder(), QStringLiteral("Weapons"));
    QList<SubmitItem*> items;
    const QStringList names { "A", "B", "C", "D", "E", "F" };
    for (const QString& name : names)
        items.append(itemFor(inFolder<Folder>("Event", weapons, name), QStringLiteral("Events & Folders")));
    // Every arrival order gives the folder's order; the recorded rows stay right as rows move.
    for (const std::vector<int>& order : { std::vector<int> { 5, 0, 3, 1, 4, 2 }, { 0, 1, 2, 3, 4, 5 }, { 5, 4, 3, 2, 1, 0 } }) {
        // The first order adds F, A, D, B, E, C, so D has to end up between A and F, and C between
        // B and D. The other two orders cover plain appending and inserting at the front each
        // time.
        for (int index : order)
            tree->addSubmitItem(items[index]);
        const QModelIndex folderRow = tree->indexOf(items[0]).parent();
        EXPECT_EQ(texts(folderRow), names);
        // The texts alone would not reveal a stale record, so each item is also looked up and its
        // row's text compared with its own name.
        for (int index = 0; index < names.size(); ++index)
            EXPECT_EQ(tree->indexOf(items[index]).data().toString(), names[index]);
        for (SubmitItem* each : items)
            tree->removeSubmitItem(each);
        // The tree is emptied after each round, so the next order builds the category and folder
        // rows from nothing.
        tree->removeEmptyRows();
        EXPECT_EQ(tree->model()->rowCount(), 0);
    }
}

TEST_F(SubmitItemTreeTest, AnItemOfAnotherCopyOfAnObjectTakesTheLiveObjectsRow)
{
    Folder* weapons = inFolder<Folder>("EventFolder", masterFolder(), QStringLiteral("Weapons"));
    SubmitItem* shotItem = itemFor(inFolder<Folder>("Event", weapons, QStringLiteral("Shot")), QStringLiteral("Events & Folders"));
    tree->addSubmitItem(shotItem);
    const QModelIndex weaponsRow = tree->indexOf(shotItem).parent();
    ASSERT_EQ(kindAt(weaponsRow), BrowserItemAdapter::itemTypeId());

    // A detached copy of the folder (as read from another revision) has no place of its own.
    ManagedObjectPtr copy(weapons->entity()->createGenericInstance(weapons->id()));
    // The copy has the live folder's id but was never added to a parent, so its place can only be
    // found through the live object with the same id.
    ASSERT_TRUE(copy);
    copy->setPropertyValue("name", QStringLiteral("Weapons"));
    SubmitItem* copyItem = itemFor(copy.data(), QStringLiteral("Events & Folders"));
    tree->addSubmitItem(copyItem);
    EXPECT_EQ(tree->indexOf(copyItem), QModelIndex(weaponsRow));
    EXPECT_EQ(kindAt(weaponsRow), SubmitItemTreeItem::typeId());
    EXPECT_EQ(tree->indexOf(shotItem).parent(), weaponsRow);

    // Taken out, the live folder's browser row comes back and keeps the event below it.
    tree->removeSubmitItem(copyItem);
    EXPECT_FALSE(tree->hasRow(copyItem));
    EXPECT_EQ(kindAt(tree->indexOf(shotItem).parent()), BrowserItemAdapter::itemTypeId());
    EXPECT_EQ(tree->indexOf(shotItem).parent().data().toString(), QStringLiteral("Weapons"));
    tree->removeSubmitItem(shotItem);
    tree->removeEmptyRows();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    // The copy is local to this test and goes before TearDown runs, so the item referring to it is
    // dropped here first. The tree no longer holds either item at this point.
    objectItems.clear();
}

TEST_F(SubmitItemTreeTest, AnItemWhoseRowWentWithItsParentsIsNoLongerPlaced)
{
    Folder* weapons = inFolder<Folder>("EventFolder", masterFolder(), QStringLiteral("Weapons"));
    SubmitItem* shotItem = itemFor(inFolder<Folder>("Event", weapons, QStringLiteral("Shot")), QStringLiteral("Events & Folders"));
    SubmitItem* bank = item(QStringLiteral("/p/b.bank"), Stat::Edit, false, QStringLiteral("Banks"));
    tree->addSubmitItem(shotItem);
    tree->addSubmitItem(bank);
    // Rows removed from outside take their items' places with them; adding places them again.
    tree->model()->removeRows(0, 1);
    EXPECT_FALSE(tree->hasRow(shotItem));
    EXPECT_FALSE(tree->indexOf(shotItem).isValid());
    EXPECT_TRUE(tree->hasRow(bank));
    // This works only if the old place is really forgotten; an item still taken as placed would be
    // skipped like a repeated add.
    tree->addSubmitItem(shotItem);
    EXPECT_EQ(tree->indexOf(shotItem).parent().data().toString(), QStringLiteral("Weapons"));
}

TEST_F(SubmitItemTreeTest, AMasterObjectsItemStandsOnItsCategoryRow)
{
    ManagedObject* master = dataSet->workspace()->masterEventFolder();
    ManagedObject* event = inFolder<Folder>("Event", masterFolder(), QStringLiteral("Door"));
    SubmitItem* masterItem = itemFor(master, QStringLiteral("Events & Folders"));
    SubmitItem* eventItem = itemFor(event, QStringLiteral("Events & Folders"));
    tree->addSubmitItem(masterItem);
    tree->addSubmitItem(eventItem);
    const QModelIndex category = tree->model()->index(0, 0);
    // The master folder is what the category stands for, so its item uses the category's row
    // itself and gets no row below it.
    EXPECT_EQ(tree->indexOf(masterItem), category);
    EXPECT_EQ(tree->indexOf(eventItem).parent(), category);
    EXPECT_EQ(tree->indexOf(eventItem).data().toString(), QStringLiteral("Door"));
    // Selecting the category row by mouse selects the master's item and the event's.
    QTest::mouseClick(tree->treeView()->viewport(), Qt::LeftButton, {}, centreOf(category));
    const QList<SubmitItem*> selected = tree->selectedSubmitItems();
    EXPECT_EQ(selected.size(), 2);
    EXPECT_TRUE(selected.contains(masterItem) && selected.contains(eventItem));

    // The event goes first, leaving the category without children but still in use by the master's
    // item. Even after that item is removed, the row stays until removeEmptyRows runs.
    tree->removeSubmitItem(eventItem);
    tree->removeEmptyRows();
    EXPECT_EQ(texts(), QStringList { "Events & Folders" }) << "the master's item still needs its row";
    tree->removeSubmitItem(masterItem);
    EXPECT_EQ(texts(), QStringList { "Events & Folders" });
    tree->removeEmptyRows();
    EXPECT_EQ(tree->model()->rowCount(), 0);
}

TEST_F(SubmitItemTreeTest, ACategoryRowSelectsEachOfItsItemsOnceAlsoWithRowsBelowSelected)
{
    Folder* weapons = inFolder<Folder>("EventFolder", masterFolder(), QStringLiteral("Weapons"));
    ManagedObject* shot = inFolder<Folder>("Event", weapons, QStringLiteral("Shot"));
    ManagedObject* door = inFolder<Folder>("Event", masterFolder(), QStringLiteral("Door"));
    SubmitItem* shotItem = itemFor(shot, QStringLiteral("Events & Folders"));
    SubmitItem* doorItem = itemFor(door, QStringLiteral("Events & Folders"));
    SubmitItem* bank = item(QStringLiteral("/p/b.bank"), Stat::Edit, false, QStringLiteral("Banks"));
    for (SubmitItem* each : { shotItem, doorItem, bank })
        tree->addSubmitItem(each);
    QTest::mouseClick(tree->treeView()->viewport(), Qt::LeftButton, {}, centreOf(tree->indexOf(shotItem)));
    EXPECT_EQ(tree->selectedSubmitItems(), QList<SubmitItem*> { shotItem });
    // Control adds the category to the selection while Shot stays selected. Shot is now reached
    // twice, by its own row and through the category, but may be listed once: two items and not
    // three. The bank lies in another category and stays out.
    QTest::mouseClick(tree->treeView()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(tree->model()->index(0, 0)));
    QList<SubmitItem*> selected = tree->selectedSubmitItems();
    EXPECT_EQ(selected.size(), 2);
    EXPECT_TRUE(selected.contains(shotItem) && selected.contains(doorItem));
    // A folder row (no item of its own) selects what is below it.
    QTest::mouseClick(tree->treeView()->viewport(), Qt::LeftButton, {}, centreOf(tree->indexOf(shotItem).parent()));
    EXPECT_EQ(tree->selectedSubmitItems(), QList<SubmitItem*> { shotItem });
}

TEST_F(SubmitItemTreeTest, BusesAreShownBelowTheGroupTheyFeed)
{
    auto* mixer = qobject_cast<Mixer*>(dataSet->workspace()->mixer());
    ASSERT_NE(mixer, nullptr);
    MixerGroup* master = mixer->masterBus();
    auto* music = create<MixerGroup>("MixerGroup", QStringLiteral("Music"));
    auto* score = create<MixerGroup>("MixerGroup", QStringLiteral("Score"));
    ASSERT_TRUE(music && score);
    // The rows follow these outputs: Score feeds Music and Music feeds the master bus. The master
    // bus gets no row, which is why Music is expected directly under the category.
    ASSERT_TRUE(music->setOutput(master));
    ASSERT_TRUE(score->setOutput(music));
    SubmitItem* scoreItem = itemFor(score, QStringLiteral("Mixer Buses"));
    tree->addSubmitItem(scoreItem);
    const QModelIndex scoreRow = tree->indexOf(scoreItem);
    EXPECT_EQ(scoreRow.data().toString(), QStringLiteral("Score"));
    EXPECT_EQ(scoreRow.parent().data().toString(), QStringLiteral("Music"));
    // Browsers have no row of their own for a group bus: a structure row stands for it.
    EXPECT_NE(kindAt(scoreRow.parent()), SubmitItemTreeItem::typeId());
    EXPECT_EQ(scoreRow.parent().parent().data().toString(), QStringLiteral("Mixer Buses"));

    // The mixer's own item heads its category.
    SubmitItem* desk = itemFor(mixer, QStringLiteral("Mixer Buses"));
    // Sets a text that can be recognised in the row list, in place of the one itemFor chose.
    desk->setDisplayName(QStringLiteral("Mixing Desk"));
    tree->addSubmitItem(desk);
    ASSERT_TRUE(tree->indexOf(desk).isValid());
    // The desk is added after the buses but still takes the first row. Unlike the master folder's
    // item, it has a row of its own beside Music instead of standing on the category.
    EXPECT_EQ(tree->indexOf(desk).row(), 0);
    EXPECT_EQ(tree->indexOf(desk).parent(), tree->indexOf(scoreItem).parent().parent());
    EXPECT_EQ(texts(tree->indexOf(desk).parent()), (QStringList { "Mixing Desk", "Music" }));
}

TEST_F(SubmitItemTreeTest, AssetsAreShownInsideFolderRowsOfTheirPath)
{
    ManagedObject* line = create<ManagedObject>("AudioFile");
    ASSERT_NE(line, nullptr);
    // No folder objects exist for this path. The rows Dialogue and Intro come from its parts, and
    // the last part is the item's own row.
    line->setPropertyValue("assetPath", QStringLiteral("Dialogue/Intro/line1.wav"));
    SubmitItem* lineItem = itemFor(line, QStringLiteral("Assets"));
    tree->addSubmitItem(lineItem);
    const QModelIndex row = tree->indexOf(lineItem);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.parent().data().toString(), QStringLiteral("Intro"));
    EXPECT_EQ(row.parent().parent().data().toString(), QStringLiteral("Dialogue"));
    EXPECT_EQ(row.parent().parent().parent().data().toString(), QStringLiteral("Assets"));
    tree->removeSubmitItem(lineItem);
    // Intro, Dialogue and Assets lose their only content with the item, so all three go in one
    // call.
    tree->removeEmptyRows();
    EXPECT_EQ(tree->model()->rowCount(), 0);
}

TEST_F(SubmitItemTreeTest, TheLockHolderIsTheTipOfTheRowsRightEndOnly)
{
    ManagedObject* door = inFolder<Folder>("Event", masterFolder(), QStringLiteral("Door"));
    ManagedObject* shot = inFolder<Folder>("Event", masterFolder(), QStringLiteral("Shot"));
    SubmitItem* doorItem = itemFor(door, QStringLiteral("Events & Folders"), QStringLiteral("maria"));
    SubmitItem* shotItem = itemFor(shot, QStringLiteral("Events & Folders"));
    tree->addSubmitItem(doorItem);
    tree->addSubmitItem(shotItem);
    QWidget* viewport = tree->treeView()->viewport();
    // Asks for a tip at a viewport position and returns its text, or an empty string if none
    // appears. The previous tip has to be gone first, or its text would be read as the answer. The
    // event is sent and not posted, so the result is there when the call returns.
    auto tipAt = [&](const QPoint& at) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QRect doorRect = tree->treeView()->visualRect(tree->indexOf(doorItem));
    const QRect lock = SubmitItemStyledItemDelegate::lockTipRect(doorRect);
    EXPECT_EQ(lock.size(), QSize(24, 15));
    // The gap right of the lock equals the one that would centre its 15 pixels in the row's
    // height: a row 21 high leaves (21 - 15) / 2 = 3. The + 1 is needed because QRect::right() is
    // the last column inside the rectangle, while left + width is the first one past it.
    EXPECT_EQ(lock.right() + 1 + (doorRect.height() - 15) / 2, doorRect.left() + doorRect.width());
    EXPECT_EQ(tipAt(lock.center()), QStringLiteral("Locked by maria"));
    // Near the right end of the other row, where a lock would be, nothing may appear, since no
    // other user holds that item.
    EXPECT_EQ(tipAt(tree->treeView()->visualRect(tree->indexOf(shotItem)).topRight() + QPoint(-10, 8)), QString());
}

TEST_F(SubmitItemTreeTest, CategoryHeadersAreDrawnInGreyAndAScreenshotShowsAProjectsTree)
{
    Folder* weapons = inFolder<Folder>("EventFolder", masterFolder(), QStringLiteral("Weapons"));
    Folder* guns = inFolder<Folder>("EventFolder", weapons, QStringLiteral("Guns"));
    Folder* ambience = inFolder<Folder>("EventFolder", masterFolder(), QStringLiteral("Ambience"));
    const QList<ManagedObject*> events { inFolder<Folder>("Event", guns, QStringLiteral("Pistol")),
        inFolder<Folder>("Event", guns, QStringLiteral("Rifle")), inFolder<Folder>("Event", weapons, QStringLiteral("Reload")),
        inFolder<Folder>("Event", ambience, QStringLiteral("Wind")) };
    // Only events[1], the Rifle, is locked, so the picture has one row with a lock among rows
    // without.
    for (ManagedObject* event : events)
        tree->addSubmitItem(itemFor(event, QStringLiteral("Events & Folders"), event == events[1] ? QStringLiteral("maria") : QString()));
    // Guns already has a row because of its two events; its own item now turns that into a submit
    // row, while Weapons and Ambience stay plain folder rows.
    tree->addSubmitItem(itemFor(guns, QStringLiteral("Events & Folders")));
    ManagedObject* line = create<ManagedObject>("AudioFile");
    line->setPropertyValue("assetPath", QStringLiteral("Dialogue/Intro/line1.wav"));
    tree->addSubmitItem(itemFor(line, QStringLiteral("Assets")));
    tree->addSubmitItem(item(QStringLiteral("/p/Build/Desktop/Master.bank"), Stat::Edit, false, QStringLiteral("Build")));
    // Lets pending layout and paint work finish, so that the grabbed image and the row rectangles
    // agree.
    QApplication::processEvents();

    const QImage shot = tree->treeView()->viewport()->grab().toImage();
    for (const QModelIndex& category : { tree->model()->index(0, 0), tree->model()->index(1, 0) }) {
        const QRect header = tree->treeView()->visualRect(category);
        int grey = 0;
        // Counts pixels of exactly this grey in the first 120 columns of the header. Smoothed
        // letter edges blend with the background and do not count, so the low limit of 5 leaves
        // room for different fonts.
        for (int x = header.left(); x < header.left() + 120; ++x)
            for (int y = header.top(); y <= header.bottom(); ++y)
                grey += QColor(shot.pixel(x, y)) == QColor(175, 175, 175) ? 1 : 0;
        EXPECT_GT(grey, 5) << category.data().toString().toStdString();
    }
    // Saves the whole widget and not just the viewport checked above. save() returns false if the
    // folder is missing or cannot be written to, which fails the test.
    EXPECT_TRUE(tree->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/SubmitItemTree.png")));
}
