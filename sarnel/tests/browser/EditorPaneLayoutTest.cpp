// The editor window's panes: the View requests collapse and restore them, the thin handles
// hide and show them when dragged more than 2 px, and the Properties column spans the deck's
// tab row while the deck is hidden.
#include "Browser/EditorPaneLayout.h"
#include "AssetBrowserTestSupport.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts an EditorPaneLayout with six labels as panes into a shown workspace window. The tests act
// through request() and drag() and read the outcome from visibility, splitter sizes, heights and
// the spans in the editor area's grid.
class EditorPaneLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadAppStyle();
        window = std::make_unique<WorkspaceWindow>(WorkspaceWindow::EventEditor, nullptr);
        auto* content = new QWidget;
        layout = new EditorPaneLayout(content);
        // The loop runs over the addresses of the members, because it has to assign the pointers
        // and not just use them.
        for (QLabel** label : { &browser, &editor, &overview, &birdsEye, &deckTabs, &deck }) {
            *label = new QLabel(QStringLiteral("pane"));
            (*label)->setMinimumSize(40, 40);
        }
        layout->setBrowserWidget(browser);
        layout->setEditorWidget(editor);
        layout->setOverviewWidget(overview);
        layout->setBirdsEyeWidget(birdsEye);
        layout->setDeckTabWidget(deckTabs);
        layout->setDeckWidget(deck);
        window->setCentralWidget(content);
        window->resize(900, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void request(int id)
    {
        // Goes through the window's event system instead of calling the layout, so the tests also
        // cover the way from a request to the pane.
        sendWorkspaceWindowEvent(WorkspaceWindowEventScope(window.get(), nullptr), id, 0, {});
    }
    // Presses the handle, moves it by the distance along its axis and releases it.
    static void drag(PaneCollapseHandle* handle, int distance, bool horizontal)
    {
        // Starts in the middle of the handle. The sign gives the direction: a negative distance
        // goes left or up, so drag(handle, -3, true) ends three pixels to the left.
        const QPoint start(handle->width() / 2, handle->height() / 2);
        const QPoint end = start + (horizontal ? QPoint(distance, 0) : QPoint(0, distance));
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        // A move with the button held, as the window system delivers it during a drag.
        QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, end);
    }
    // The number of grid columns the editor covers: 1 beside the Properties column, 3 once it has
    // taken over the room of the hidden column.
    int editorColumnSpan() const
    {
        auto* grid = static_cast<QGridLayout*>(layout->editorArea()->layout());
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(editor), &row, &column, &rows, &columns);
        return columns;
    }
    // The number of grid rows the Properties column covers; 2 means that it also takes the deck's
    // tab row.
    int propertiesRowSpan() const
    {
        auto* grid = static_cast<QGridLayout*>(layout->editorArea()->layout());
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(layout->propertiesColumn()), &row, &column, &rows, &columns);
        return rows;
    }

    std::unique_ptr<WorkspaceWindow> window;
    EditorPaneLayout* layout = nullptr;
    QLabel* browser = nullptr;
    QLabel* editor = nullptr;
    QLabel* overview = nullptr;
    QLabel* birdsEye = nullptr;
    QLabel* deckTabs = nullptr;
    QLabel* deck = nullptr;
};

} // namespace

TEST_F(EditorPaneLayoutTest, PropertiesCollapseByRequestAndComeBackByTheFarRightHandle)
{
    EXPECT_EQ(editorColumnSpan(), 1);
    PaneCollapseHandle* farRight = layout->handle(1);
    EXPECT_EQ(farRight->cursor().shape(), Qt::ArrowCursor);
    request(WorkspaceWindowEventRequest::ToggleProperties);
    EXPECT_FALSE(layout->propertiesColumn()->isVisible());
    EXPECT_EQ(editorColumnSpan(), 3);
    // The handle follows a hide it did not make.
    EXPECT_EQ(farRight->cursor().shape(), Qt::SplitHCursor);

    // Two pixels to the left do nothing and three bring the column back, so the distance has to
    // exceed 2 and not just reach it.
    drag(farRight, -2, true);
    EXPECT_FALSE(layout->propertiesColumn()->isVisible());
    drag(farRight, -3, true);
    EXPECT_TRUE(layout->propertiesColumn()->isVisible());
    EXPECT_EQ(editorColumnSpan(), 1);
    // Show-only: dragging it again does not hide the column.
    drag(farRight, 5, true);
    EXPECT_TRUE(layout->propertiesColumn()->isVisible());
}

TEST_F(EditorPaneLayoutTest, DeckHandlesHideAtThreePixelsNotAtTwo)
{
    // Each pass hides the deck and shows it again, so the second handle starts from the same state
    // as the first.
    for (int number : { 2, 3 }) {
        PaneCollapseHandle* handle = layout->handle(number);
        drag(handle, 2, false);
        EXPECT_TRUE(layout->deckContainer()->isVisible()) << number;
        drag(handle, 3, false);
        EXPECT_FALSE(layout->deckContainer()->isVisible()) << number;
        EXPECT_FALSE(layout->deckTabCell()->isVisible());
        // The strip under the deck gives up its 4 pixels together with the deck and gets them back
        // with it.
        EXPECT_EQ(layout->bottomStrip()->height(), 0);
        drag(handle, -3, false);
        EXPECT_TRUE(layout->deckContainer()->isVisible()) << number;
        EXPECT_TRUE(layout->deckTabCell()->isVisible());
        EXPECT_EQ(layout->bottomStrip()->height(), 4);
    }
}

TEST_F(EditorPaneLayoutTest, PropertiesSpanTheDeckTabRowWhileTheDeckIsHiddenUnlessTurnedOff)
{
    request(WorkspaceWindowEventRequest::ToggleDeck);
    EXPECT_FALSE(layout->deckContainer()->isVisible());
    // With the deck hidden the column covers its own row and the tab row, and a lower margin of 4
    // appears; both go back when the deck returns.
    EXPECT_EQ(propertiesRowSpan(), 2);
    EXPECT_EQ(layout->propertiesColumn()->layout()->contentsMargins().bottom(), 4);
    request(WorkspaceWindowEventRequest::ToggleDeck);
    EXPECT_EQ(propertiesRowSpan(), 1);
    EXPECT_EQ(layout->propertiesColumn()->layout()->contentsMargins().bottom(), 0);

    // Two toggles have brought the deck back by now, so the next request hides it again, this time
    // with the span turned off.
    layout->setPropertiesSpanWhenDeckHidden(false);
    request(WorkspaceWindowEventRequest::ToggleDeck);
    EXPECT_FALSE(layout->deckTabCell()->isVisible());
    EXPECT_EQ(propertiesRowSpan(), 1);
}

TEST_F(EditorPaneLayoutTest, TogglingTheBrowserTwiceRestoresTheWidthItHadLast)
{
    QSplitter* splitter = layout->splitter();
    EXPECT_EQ(splitter->sizes().value(0), 300);
    // Keeps the total width: the browser goes from 300 to 220 and its neighbour gets the 80 pixels
    // that are freed.
    splitter->setSizes({ 220, splitter->sizes().value(1) + 80 });
    // The splitter's own handle reports its moves; setSizes does not, so move it as a user would.
    emit splitter->splitterMoved(220, 1);
    request(WorkspaceWindowEventRequest::ToggleBrowser);
    EXPECT_EQ(splitter->sizes().value(0), 0);
    request(WorkspaceWindowEventRequest::ToggleBrowser);
    EXPECT_EQ(splitter->sizes().value(0), 220);

    // Called on an open browser, this takes the width to 0 directly, without a request.
    layout->collapseBrowser();
    EXPECT_EQ(splitter->sizes().value(0), 0);
}
