// The browser pane as a widget through real input: the effective selection while a button is
// held, right clicks on empty space, the painted selection, the footer and the search box.
#include "WindowedStartUp.h"
#include "AppStyleProperties.h"
#include "AssetBrowserTestSupport.h"
#include "Browser/BrowserWidget.h"
#include "Browser/FilterDelegate.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zevo_test_paths {
// The folder the picture tests save into, held as UTF-8 text: the use below decodes it with
// fromUtf8 and appends a file name that brings its own slash.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Accepts the rows whose text holds the filter text.
class ContainsFilter : public FilterDelegate
{
public:
    using FilterDelegate::FilterDelegate;
    // Only stores the text; nothing here tells a view to ask acceptsIndex again, so refreshing the
    // rows is left to whoever sets the text.
    void setFilterText(const QString& text) override { mText = text; }
    bool acceptsIndex(const QModelIndex& index) const override
    {
        // Judges the row's own text and nothing else, ignoring letter case: "gun" accepts "Gun
        // Shot" but not "Weapons", its parent. Keeping the parent visible is therefore the tree's
        // work. An empty text is contained in every string, so it accepts each row.
        return index.data().toString().contains(mText, Qt::CaseInsensitive);
    }

private:
    // Null until the first setFilterText. QString::contains finds a null text in any string, so a
    // new filter accepts every row.
    QString mText;
};

// Gives each test a new pane over a small model: Sounds holds Weapons, which holds Gun Shot and
// Reload; Door and Wind follow at the top level. With everything expanded that makes six rows.
// Tests find a row by its text with row(), turn it into a point with centre(), send input to the
// viewport and then read the selection models or the painted pixels.
class BrowserWidgetTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, not before each one, so a test that changed
    // the application's style would pass the change on to the tests after it.
    static void SetUpTestSuite() { loadAppStyle(); }
    static void TearDownTestSuite() { loadAppStyleTable(); }

    void SetUp() override
    {
        browser = std::make_unique<BrowserWidget>();
        auto* sounds = new QStandardItem(QStringLiteral("Sounds"));
        auto* weapons = new QStandardItem(QStringLiteral("Weapons"));
        weapons->appendRow(new QStandardItem(QStringLiteral("Gun Shot")));
        weapons->appendRow(new QStandardItem(QStringLiteral("Reload")));
        sounds->appendRow(weapons);
        model.appendRow(sounds);
        model.appendRow(new QStandardItem(QStringLiteral("Door")));
        model.appendRow(new QStandardItem(QStringLiteral("Wind")));
        // The model is filled before the tree gets it and expandAll comes last, because expandAll
        // works on the rows that exist at the call. With Weapons collapsed, visualRect of Gun Shot
        // would be empty and centre() would give no usable point.
        tree()->setModel(&model);
        tree()->expandAll();
        // Tall enough to leave free space under the six rows, which the right click and drag tests
        // need for a point that hits no row.
        browser->resize(300, 300);
        browser->show();
        QApplication::setActiveWindow(browser.get());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends input to
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    }
    // Destroys the pane here, while the model that its tree shows still exists.
    void TearDown() override { browser.reset(); }

    FilteringTreeView* tree() const { return browser->treeView(); }
    // Searches the whole tree from the first top-level row and stops at the first hit. Without
    // another match flag the comparison is exact, so "gun shot" would not find "Gun Shot". An
    // unknown text gives an invalid index, because value(0) on an empty list returns a default
    // one.
    QModelIndex row(const QString& text) const
    {
        const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchRecursive);
        return found.value(0);
    }
    // The point is in viewport coordinates, so mouse and drag events that use it have to go to
    // tree()->viewport() and not to the tree.
    QPoint centre(const QModelIndex& index) const { return tree()->visualRect(index).center(); }
    // Reads the effective model, which can differ from tree()->selectionModel() while a mouse
    // button is held.
    QModelIndex effectiveCurrent() const { return tree()->effectiveSelectionModel()->currentIndex(); }

    QStandardItemModel model;
    std::unique_ptr<BrowserWidget> browser;
};

} // namespace

// Runs one search in three states: text without a delegate, the same text with one, and an emptied
// box.
TEST_F(BrowserWidgetTest, MatchesShowWithTheirAncestorsAndNoDelegateShowsEverything)
{
    const QModelIndex shot = row(QStringLiteral("Gun Shot"));
    const QModelIndex weapons = shot.parent();
    browser->searchBox()->setText(QStringLiteral("gun"));
    // No delegate: the text filters nothing.
    EXPECT_FALSE(tree()->isRowHidden(row(QStringLiteral("Door")).row(), QModelIndex()));

    ContainsFilter filter;
    // The text is already in the box, so attaching the delegate has to apply it at once, without
    // another key being typed.
    tree()->setFilterDelegate(&filter);
    // Gun Shot matches by itself; Weapons and Sounds do not hold "gun" and stay visible only as
    // its ancestors. Reload has the same parent as the match and still goes, so a visible folder
    // does not bring its other children back.
    EXPECT_FALSE(tree()->isRowHidden(shot.row(), weapons));
    EXPECT_FALSE(tree()->isRowHidden(weapons.row(), weapons.parent()));
    EXPECT_FALSE(tree()->isRowHidden(weapons.parent().row(), QModelIndex()));
    EXPECT_TRUE(tree()->isRowHidden(row(QStringLiteral("Reload")).row(), weapons));
    EXPECT_TRUE(tree()->isRowHidden(row(QStringLiteral("Door")).row(), QModelIndex()));

    // Escape in the field clears it, which shows every row again and hides the clear icon.
    EXPECT_TRUE(browser->searchBox()->clearIcon()->isVisibleTo(browser->searchBox()));
    QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(browser->searchBox()->text().isEmpty());
    // isVisibleTo asks whether the icon would show if the search box did, so the answer does not
    // depend on the state of the window around it.
    EXPECT_FALSE(browser->searchBox()->clearIcon()->isVisibleTo(browser->searchBox()));
    EXPECT_FALSE(tree()->isRowHidden(row(QStringLiteral("Reload")).row(), weapons));
    EXPECT_FALSE(tree()->isRowHidden(row(QStringLiteral("Door")).row(), QModelIndex()));
    // The filter lives on this function's stack but the tree lives on until TearDown, so the tree
    // must let go of it before the function returns.
    tree()->setFilterDelegate(nullptr);
}

// Door gets a complete click first, so that during the press on Wind the two models hold different
// rows and an early publication would be noticed.
TEST_F(BrowserWidgetTest, TheSelectionIsPublishedWhenTheButtonIsReleased)
{
    const QModelIndex door = row(QStringLiteral("Door"));
    const QModelIndex wind = row(QStringLiteral("Wind"));
    QSignalSpy published(tree(), &FilteringTreeView::effectiveSelectionUpdated);
    tree()->setFocus();
    ASSERT_TRUE(tree()->hasFocus());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, centre(door));
    EXPECT_EQ(effectiveCurrent(), door);

    // The click on Door may have published more than once, so the checks compare with this count
    // instead of a fixed number: unchanged during the press, higher after the release.
    const int before = published.count();
    QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, centre(wind));
    // The view's own selection follows the press; what the tool sees does not.
    EXPECT_EQ(tree()->selectionModel()->currentIndex(), wind);
    EXPECT_EQ(effectiveCurrent(), door);
    EXPECT_EQ(published.count(), before);
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, {}, centre(wind));
    EXPECT_EQ(effectiveCurrent(), wind);
    EXPECT_TRUE(tree()->effectiveSelectionModel()->isSelected(wind));
    EXPECT_FALSE(tree()->effectiveSelectionModel()->isSelected(door));
    EXPECT_GT(published.count(), before);
}

TEST_F(BrowserWidgetTest, ARightClickOnEmptySpaceClearsTheSelectionBeforeTheMenuIsAsked)
{
    const QModelIndex door = row(QStringLiteral("Door"));
    tree()->selectionModel()->setCurrentIndex(door, QItemSelectionModel::ClearAndSelect);
    bool clearedFirst = false;
    // The state is read inside the signal, at the moment a listener would build its menu. A check
    // after sendEvent could not tell clearing before the signal from clearing after it.
    QObject::connect(tree(), &FilteringTreeView::contextMenuRequested, tree(), [&] {
        clearedFirst = !tree()->selectionModel()->hasSelection()
            && !tree()->effectiveSelectionModel()->hasSelection();
    });
    QSignalSpy asked(tree(), &FilteringTreeView::contextMenuRequested);
    // Five pixels above the lower edge of the viewport, under the last row; the assertion after it
    // stops the test if a taller row ever reaches down there.
    const QPoint empty(20, tree()->viewport()->height() - 5);
    ASSERT_FALSE(tree()->indexAt(empty).isValid());
    QContextMenuEvent click(QContextMenuEvent::Mouse, empty, tree()->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(tree()->viewport(), &click);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(clearedFirst);

    // On a row the selection stays.
    tree()->selectionModel()->setCurrentIndex(door, QItemSelectionModel::ClearAndSelect);
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, centre(door), tree()->viewport()->mapToGlobal(centre(door)));
    QApplication::sendEvent(tree()->viewport(), &onRow);
    EXPECT_TRUE(tree()->selectionModel()->isSelected(door));
}

// Covers three ways to paint a row: Door is selected but not current, Wind is both, and Sounds is
// neither.
TEST_F(BrowserWidgetTest, SelectedAndCurrentRowsArePaintedInTheStyleTableColours)
{
    const QModelIndex door = row(QStringLiteral("Door"));
    const QModelIndex wind = row(QStringLiteral("Wind"));
    const QModelIndex sounds = row(QStringLiteral("Sounds"));
    tree()->selectionModel()->select(door, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear keeps Door selected while Wind becomes current. ClearAndSelect would
    // leave one selected row and nothing to compare.
    tree()->selectionModel()->setCurrentIndex(wind, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QImage image = tree()->viewport()->grab().toImage();
    // Samples one pixel at the row's middle height, 12 pixels in from the right edge, where these
    // short names do not reach and the row's background shows.
    auto pixel = [&](const QModelIndex& index) {
        const QRect rect = tree()->visualRect(index);
        return QColor(image.pixel(tree()->viewport()->width() - 12, rect.center().y()));
    };
    // The pane is outside any workspace window's active area: the inactive colours.
    EXPECT_EQ(pixel(door), styleColor(QStringLiteral("BrowserTree.InactiveSelection")));
    EXPECT_EQ(pixel(wind), styleColor(QStringLiteral("BrowserTree.InactiveCurrent")));
    EXPECT_NE(pixel(sounds), styleColor(QStringLiteral("BrowserTree.InactiveSelection")));
    EXPECT_NE(pixel(sounds), styleColor(QStringLiteral("BrowserTree.InactiveCurrent")));
    EXPECT_TRUE(tree()->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
                                      + QStringLiteral("/BrowserSelectionScreenshot.png")));
}

TEST_F(BrowserWidgetTest, FooterAndSearchTermDropDownAppearOnlyWhenUsed)
{
    EXPECT_FALSE(browser->bottomBar()->isVisible());
    QSignalSpy asked(browser.get(), &BrowserWidget::searchTermsRequested);
    // Without a listener the search icon stays plain and a click asks for nothing.
    EXPECT_FALSE(browser->searchBox()->searchTermMenuEnabled());
    QTest::mouseClick(browser->searchBox()->searchIcon(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 0);

    // A second pane, so that the first one keeps standing for the unused state: no footer button
    // and no listener for the search terms.
    auto second = std::make_unique<BrowserWidget>();
    SimpleButton* left = second->addFooterButton(QStringLiteral("New Folder"));
    SimpleButton* before = second->addFooterButton(QStringLiteral("New Event"));
    SimpleButton* right = second->addFooterButton(QStringLiteral("New Tag"), Qt::AlignRight);
    // The listener fills the menu it is handed. What reaches the search box is the action's data
    // and not its label: choosing "Doors" puts "door" there.
    QObject::connect(second.get(), &BrowserWidget::searchTermsRequested, second.get(), [&](QMenu* menu) {
        QAction* term = menu->addAction(QStringLiteral("Doors"));
        term->setData(QStringLiteral("door"));
        QObject::connect(term, &QAction::triggered, second.get(), &BrowserWidget::selectSearchTermForSender);
    });
    second->resize(300, 300);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    EXPECT_TRUE(second->bottomBar()->isVisible());
    // Left-hand buttons line up in reverse order of adding: New Event was added second and stands
    // left of New Folder. The right-aligned New Tag comes last.
    EXPECT_LT(before->x(), left->x());
    EXPECT_LT(left->x(), right->x());
    EXPECT_FALSE(left->icon().isNull());
    EXPECT_TRUE(second->searchBox()->searchTermMenuEnabled());
    QTest::mouseClick(second->searchBox()->searchIcon(), Qt::LeftButton);
    // The click returns while the menu still exists, so the test can find it among the search
    // box's children, trigger its first action and close it afterwards.
    auto* menu = second->searchBox()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->actions().first()->trigger();
    EXPECT_EQ(second->searchBox()->text(), QStringLiteral("door"));
    menu->close();
}

TEST_F(BrowserWidgetTest, GroupedRowsJoinTheirMembersInOneGreyColumn)
{
    // Rows that take no drops are members; "Weapons" is a group of two, "Door" a member at the
    // top level and "Wind" an empty group.
    const QModelIndex shot = row(QStringLiteral("Gun Shot"));
    const QModelIndex reload = row(QStringLiteral("Reload"));
    const QModelIndex door = row(QStringLiteral("Door"));
    const QModelIndex wind = row(QStringLiteral("Wind"));
    const QModelIndex weapons = shot.parent();
    // A new QStandardItem accepts drops, so clearing that flag is what turns these three rows into
    // members. Wind keeps the flag and therefore counts as a group although it has no children.
    for (const QModelIndex& member : { shot, reload, door }) {
        QStandardItem* item = model.itemFromIndex(member);
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    }
    tree()->setRowStyle(FilteringTreeView::GroupedRows);
    // Both greys are written out here and not read from the style table, so a change of the
    // painted greys has to be repeated in this test.
    const QColor group(128, 128, 128);
    const QColor memberGrey(173, 173, 173);

    const auto at = [&](const QImage& image, int y) {
        return QColor(image.pixel(tree()->viewport()->width() - 12, y));
    };
    const auto middle = [&](const QImage& image, const QModelIndex& index) {
        return at(image, tree()->visualRect(index).center().y());
    };
    // One pixel below the row's upper edge, where a member shows whether it is joined to the row
    // above it.
    const auto top = [&](const QImage& image, const QModelIndex& index) {
        return at(image, tree()->visualRect(index).top() + 1);
    };
    // QRect::bottom() is top + height - 1, so this is still the row's own last line: for a row 20
    // pixels high that starts at 40 it is 59.
    const auto bottom = [&](const QImage& image, const QModelIndex& index) {
        return at(image, tree()->visualRect(index).bottom());
    };

    QImage image = tree()->viewport()->grab().toImage();
    EXPECT_EQ(middle(image, wind), group);
    EXPECT_EQ(middle(image, weapons), group);
    EXPECT_EQ(middle(image, door), memberGrey);
    EXPECT_EQ(middle(image, shot), memberGrey);
    // The expanded group reaches down into its first member, the members join each other, and
    // the rows between members keep their gaps only where the column ends.
    EXPECT_EQ(bottom(image, weapons), group);
    EXPECT_EQ(top(image, shot), group);
    EXPECT_EQ(bottom(image, shot), memberGrey);
    EXPECT_EQ(top(image, reload), memberGrey);
    // Reload is the last member of Weapons, Wind has no members and Door belongs to no group, so
    // at these edges a column ends and the gap shows.
    EXPECT_NE(bottom(image, reload), memberGrey);
    EXPECT_NE(bottom(image, wind), group);
    EXPECT_NE(top(image, door), memberGrey);

    // Selected rows take the selection colour, the current row the current colour, and a
    // selected group colours the top of its first member.
    tree()->selectionModel()->select(weapons, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree()->selectionModel()->setCurrentIndex(reload, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The helpers read the picture they are given and not the live widget, so a new one is needed
    // after the selection changed.
    image = tree()->viewport()->grab().toImage();
    const QColor selected = styleColor(QStringLiteral("BrowserTree.InactiveSelection"));
    const QColor current = styleColor(QStringLiteral("BrowserTree.InactiveCurrent"));
    EXPECT_EQ(middle(image, weapons), selected);
    EXPECT_EQ(middle(image, reload), current);
    EXPECT_EQ(top(image, shot), selected);
    // The selection colour stops at the joint: Shot is not selected itself, so its middle keeps
    // the member grey.
    EXPECT_EQ(middle(image, shot), memberGrey);
    EXPECT_EQ(middle(image, door), memberGrey);
}

TEST_F(BrowserWidgetTest, ADragOverShowsABoxOnTheTargetRowOrALineUnderTheLastRow)
{
    const QModelIndex door = row(QStringLiteral("Door"));
    const QModelIndex wind = row(QStringLiteral("Wind"));
    // The model makes the data itself, so it is in a format the same model can take back. The
    // caller owns what mimeData returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(model.mimeData({ wind }));
    ASSERT_NE(data, nullptr);
    const int x = tree()->viewport()->width() - 12;
    // Grabs the viewport anew at each call, so the answer reflects the last event sent. Above 230
    // in all three channels counts as white, which leaves room for slight blending.
    const auto whiteAt = [&](int y) {
        const QColor colour(tree()->viewport()->grab().toImage().pixel(x, y));
        return colour.red() > 230 && colour.green() > 230 && colour.blue() > 230;
    };
    const QRect doorRect = tree()->visualRect(door);
    // Makes sure the line is not white before the drag; otherwise the later checks would pass
    // without any indicator.
    ASSERT_FALSE(whiteAt(doorRect.top() + 1));

    QDragEnterEvent enter(centre(door), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &enter);
    QDragMoveEvent onDoor(centre(door), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &onDoor);
    ASSERT_TRUE(onDoor.isAccepted());
    // A white box one pixel inside the target row.
    EXPECT_TRUE(whiteAt(doorRect.top() + 1));
    EXPECT_TRUE(whiteAt(doorRect.bottom() - 1));
    // The middle of the row stays as it was, so the indicator is an outline and not a filled row.
    EXPECT_FALSE(whiteAt(doorRect.center().y()));

    // Below every row: a line under the last row shown.
    const QPoint empty(x, tree()->viewport()->height() - 5);
    ASSERT_FALSE(tree()->indexAt(empty).isValid());
    QDragMoveEvent below(empty, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &below);
    // The first pixel line past Wind's row, since QRect::bottom() still lies inside the row.
    const int under = tree()->visualRect(wind).bottom() + 1;
    EXPECT_TRUE(whiteAt(under));
    // The box on Door is gone once the line shows, so a moving drag leaves no old indicator
    // behind.
    EXPECT_FALSE(whiteAt(doorRect.top() + 1));

    // Leaving takes the indicator away.
    QDragLeaveEvent leave;
    QApplication::sendEvent(tree()->viewport(), &leave);
    EXPECT_FALSE(whiteAt(under));
}
