// The tool's tab widget driven by mouse and drags: drag limits within a run of movable tabs,
// renaming by double-click, the "+" pseudo-tab and the tab colour style sheet.
#include "WindowedStartUp.h"
#include "AppStyleProperties.h"
#include "Editor/PopupLineEdit.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Remembers where the mouse moves it receives go, after the widget's filter has had them.
class RecordingTabBar : public QTabBar
{
public:
    // The x positions in order of arrival, in the bar's own coordinates. A move that the tab
    // widget's filter has altered is stored as altered.
    QList<int> moves;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        moves.append(event->pos().x());
        // Passed on, so that the bar still performs the drag while its moves are being recorded.
        QTabBar::mouseMoveEvent(event);
    }
};

// Tab 0 fixed, the others movable and renamable, with the "+" pseudo-tab.
class EditableTabs : public TabWidget
{
public:
    explicit EditableTabs(bool plus = false)
        : mPlus(plus)
    {
        // A tab widget takes its bar before the first tab is added, hence the constructor. It
        // becomes the bar's owner, and the pointer kept here gives the tests the recorded moves
        // without a cast.
        setTabBar(bar = new RecordingTabBar);
    }
    bool isTabMovable(int index) const override { return index != 0; }
    bool isTabRenamable(int index) const override { return index != 0; }
    bool hasAddTabButton() const override { return mPlus; }
    // Records the request and leaves the tab's text as it is, so a test sees exactly which index
    // and text were handed over.
    void renameTab(int index, const QString& text) override { renames.append({ index, text }); }

    RecordingTabBar* bar;
    QList<QPair<int, QString>> renames;
    int contextMenus = 0;

protected:
    // Counts the request instead of opening a menu, which would wait for input.
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }

private:
    bool mPlus;
};

class TabWidgetTest : public ::testing::Test
{
protected:
    // Runs once, before the first test: the tests share this style table, and it is in place
    // before any tab widget is built.
    static void SetUpTestSuite()
    {
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
    }
    static void TearDownTestSuite() { loadAppStyleTable(); }

    // Adds pages named "Tab 0", "Tab 1" and so on, then shows the widget, since tab rectangles and
    // mouse positions need a laid out window. The 600 px width leaves free space beside the few
    // tabs, which some tests press. It returns nothing because ASSERT_TRUE needs a void function.
    template <typename Tabs> void fill(Tabs& tabs, int count)
    {
        for (int i = 0; i < count; ++i)
            tabs.addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
        tabs.resize(600, 200);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }

    // Looks among the top-level widgets because a popup is a window of its own. Popups that are
    // closed but still await their deletion are left out by the visibility check.
    static QList<PopupLineEdit*> openPopups()
    {
        QList<PopupLineEdit*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* popup = qobject_cast<PopupLineEdit*>(widget); popup && popup->isVisible())
                found.append(popup);
        }
        return found;
    }
};

TEST_F(TabWidgetTest, APlainTabWidgetLetsNoTabBeDraggedUntilTheRelease)
{
    TabWidget tabs;
    fill(tabs, 3);
    ASSERT_TRUE(tabs.isMovable());
    const QPoint centre = tabs.tabBar()->tabRect(1).center();
    QTest::mousePress(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, centre);
    // The press on a tab that may not move switches the whole bar's movability off, and the
    // release has to restore it, or later drags would stay blocked.
    EXPECT_FALSE(tabs.isMovable());
    QTest::mouseRelease(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(tabs.isMovable());
}

TEST_F(TabWidgetTest, ADraggedTabStaysWithinItsRunOfMovableTabs)
{
    EditableTabs tabs;
    fill(tabs, 5);
    QTabBar* bar = tabs.tabBar();
    // The rectangles are taken before the press, because the drag itself shifts tabs about.
    const QRect fixed = bar->tabRect(0);
    const QRect dragged = bar->tabRect(2);
    const QRect last = bar->tabRect(4);
    const QPoint press = dragged.center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_TRUE(tabs.isMovable());

    // Sends a move to x and returns how far from the press the bar saw it. Without a limit that is
    // x minus the press position, so a smaller distance shows that the filter held the move back.
    auto dragTo = [&](int x) {
        // A move names no button as its cause. The held left button goes into the separate button
        // state, which is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPoint(x, press.y()), bar->mapToGlobal(QPoint(x, press.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
        return tabs.bar->moves.last() - press.x();
    };
    // Far to the left: the tab's left edge stops one pixel right of the fixed tab.
    EXPECT_EQ(dragged.left() + dragTo(-500), fixed.right() + 1);
    // Far to the right: its right edge stops at the last tab's right edge.
    EXPECT_EQ(dragged.right() + dragTo(5000), last.right());
    // Within the limits the move goes through unchanged.
    EXPECT_EQ(dragTo(press.x() + 3), 3);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, press);
}

TEST_F(TabWidgetTest, PressingATabReportsItsIndex)
{
    TabWidget tabs;
    fill(tabs, 3);
    QList<int> clicked;
    QObject::connect(&tabs, &TabWidget::tabClicked, [&](int index) { clicked.append(index); });
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, tabs.tabBar()->tabRect(2).center());
    // Comparing the whole list also proves that the click, a press and a release, was reported
    // once.
    EXPECT_EQ(clicked, QList<int>{ 2 });
}

TEST_F(TabWidgetTest, DoubleClickRenamesOnlyRenamableTabs)
{
    TabWidget plain;
    fill(plain, 2);
    QTest::mouseDClick(plain.tabBar(), Qt::LeftButton, Qt::NoModifier, plain.tabBar()->tabRect(1).center());
    EXPECT_TRUE(openPopups().isEmpty());

    EditableTabs tabs;
    fill(tabs, 3);
    // Beside the last tab there is no tab: never a rename.
    const QPoint empty(tabs.tabBar()->tabRect(2).right() + 40, tabs.tabBar()->tabRect(2).center().y());
    QTest::mouseDClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_TRUE(openPopups().isEmpty());

    QTest::mouseDClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, tabs.tabBar()->tabRect(1).center());
    const QList<PopupLineEdit*> popups = openPopups();
    ASSERT_EQ(popups.size(), 1);
    PopupLineEdit* popup = popups.first();
    EXPECT_EQ(popup->text(), QStringLiteral("Tab 1"));
    // The popup sits inside the tab: 11 px in from the left, 14 from the right and 3 from top and
    // bottom. A tab of 80 by 30 would give a popup of 55 by 24.
    const QRect area = tabs.tabBar()->tabRect(1).adjusted(11, 3, -14, -3);
    // A popup's geometry is in screen coordinates, so the corner is mapped from the bar while the
    // size is kept.
    EXPECT_EQ(popup->geometry(), QRect(tabs.tabBar()->mapToGlobal(area.topLeft()), area.size()));
    EXPECT_EQ(popup->alignment(), Qt::AlignCenter);

    // The rename goes to the double-clicked tab even when another became current meanwhile.
    tabs.setCurrentIndex(2);
    popup->setText(QStringLiteral("Footsteps"));
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_EQ(tabs.renames.size(), 1);
    EXPECT_EQ(tabs.renames.first(), qMakePair(1, QStringLiteral("Footsteps")));
}

TEST_F(TabWidgetTest, ANewTabWidgetShowsTheGreyTabColourUntilItsOwnerSetsASheet)
{
    TabWidget tabs;
    const QString sheet = tabs.styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral(
        "QTabBar::tab { font-size: 11px; border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 6px; "
        "color: white; background: rgba(107, 107, 107, 100%); }")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("QTabBar::tab:!selected { color: white; background: rgba(107, 107, 107, 18%); }")));
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("QTabWidget:pane { border: none; }\n")));

    // A light colour takes black text.
    const QString light = TabWidget::tabColorStyleSheet(QColor(238, 238, 58));
    EXPECT_TRUE(light.contains(QStringLiteral("color: black; background: rgba(238, 238, 58, 100%);")));
    // The same colour serves both states, at 100% for the selected tab and 18% for the others.
    EXPECT_TRUE(light.contains(QStringLiteral("background: rgba(238, 238, 58, 18%);")));

    // An owner may clear the sheet altogether, and the default must not come back by itself.
    tabs.setStyleSheet(QString());
    EXPECT_TRUE(tabs.styleSheet().isEmpty());
}

TEST_F(TabWidgetTest, DraggingObjectsOverATabMakesItCurrent)
{
    TabWidget tabs;
    fill(tabs, 3);
    QMimeData data;
    data.setText(QStringLiteral("dragged"));
    const QPoint over = tabs.tabBar()->tabRect(2).center();
    QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tabs.tabBar(), &enter);
    // A real drag sends no moves to a widget that refused the enter, so acceptance is part of the
    // behaviour.
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tabs.tabBar(), &move);
    EXPECT_EQ(tabs.currentIndex(), 2);
}

TEST_F(TabWidgetTest, ALeftPressOnThePlusTabOpensTheContextMenu)
{
    EditableTabs tabs(true);
    fill(tabs, 2);
    // In the tab widget's coordinates, which suits the clicks below: they go to the widget itself
    // and not to its bar.
    const QRect bar = tabs.tabBar()->geometry();
    const QPoint plus(bar.right() + 44, bar.center().y());
    // Makes sure the point hits the pseudo-tab, since otherwise the right click would prove
    // nothing by leaving the count at zero.
    ASSERT_TRUE(tabs.addTabButtonShape().contains(plus));
    QTest::mouseClick(&tabs, Qt::RightButton, Qt::NoModifier, plus);
    EXPECT_EQ(tabs.contextMenus, 0) << "only the left button";
    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, plus);
    EXPECT_EQ(tabs.contextMenus, 1);
    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, QPoint(bar.right() + 200, bar.center().y()));
    EXPECT_EQ(tabs.contextMenus, 1);

    // Without the pseudo-tab the same press does nothing.
    EditableTabs none;
    fill(none, 2);
    // The point can be reused because this widget has the same two tabs and the same size.
    QTest::mouseClick(&none, Qt::LeftButton, Qt::NoModifier, plus);
    EXPECT_EQ(none.contextMenus, 0);
}

TEST_F(TabWidgetTest, PagesAreNamedAfterTheirTabForTestAutomation)
{
    TabWidget tabs;
    auto* page = new QWidget;
    tabs.addTab(page, QStringLiteral("Validation"));
    const bool nativeDialogsOff = qEnvironmentVariableIsSet("QT_NO_NATIVE_DIALOGS");
    // The expected name depends on the environment the test runs in: with the variable set the
    // page stays unnamed, otherwise its name is the tab's text followed by "Tab".
    EXPECT_EQ(page->objectName(), nativeDialogsOff ? QString() : QStringLiteral("ValidationTab"));
}

} // namespace
