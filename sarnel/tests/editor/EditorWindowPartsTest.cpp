// The deck's title tab, the selection outline and the browse-only window's view.
#include "EditorTestSupport.h"

#include "Browser/BrowserWidget.h"
#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Deck/EffectsDeckTab.h"
#include "Editor/EventBrowserView.h"
#include "Editor/SelectionGraphicsItem.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/GameParameter.h"
#include "PropertyAccessor.h"
#include "SourceControl/SourceControlWidgets.h"
#include "UndoStack.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The columns of the image that hold a light pixel below the rounded corners, where the tab is
// black from edge to edge: the title's text.
std::pair<int, int> whiteColumns(const QImage& image)
{
    // These starting values mean "nothing found": without a light pixel the result is the width
    // and -1, so first is greater than last, and the caller tests for that before using the
    // columns.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Rows 0 to 8 are skipped because whatever shows behind the rounded corners may be light
        // and would count as text at the outermost columns.
        for (int y = 9; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) > 200) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return { first, last };
}

class DeckTabTest : public EditorFrameTest
{
protected:
    // The rename editor is a window of its own, so it is looked up among the application's
    // top-level widgets, not among the tab's children. Hidden popups are passed over, and null
    // means that none is open.
    PropertyAccessorPopupLineEdit* openPopup() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* popup = qobject_cast<PropertyAccessorPopupLineEdit*>(widget); popup && popup->isVisible())
                return popup;
        }
        return nullptr;
    }
};

TEST_F(DeckTabTest, WithoutATitleTheTabShowsDeckAndALongTitleIsShortenedInTheMiddle)
{
    EffectsDeckTab tab;
    tab.resize(208, 37);
    EXPECT_EQ(tab.height(), 37);
    EXPECT_EQ(tab.displayedTitle(), QStringLiteral("Deck"));
    EXPECT_EQ(tab.toolTip(), QStringLiteral("Deck"));

    const QString longTitle = QStringLiteral("A very long name of a module that cannot fit into the deck's tab at all");
    tab.setTitle(longTitle);
    // The tool tip keeps the whole title even though the painted text has to be shortened.
    EXPECT_EQ(tab.toolTip(), longTitle);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    const QImage image = tab.grab().toImage();
    // Column 104 is the middle of the 208 pixel width, and row 2 is close to the top edge, so this
    // samples the fill away from the corners.
    EXPECT_EQ(QColor(image.pixel(104, 2)), QColor(Qt::black)) << "the tab's fill";
    EXPECT_NE(QColor(image.pixel(0, 0)), QColor(Qt::black)) << "the rounded corner";
    const auto [first, last] = whiteColumns(image);
    ASSERT_LE(first, last) << "the title is drawn";
    // Together the two limits keep the text within columns 8 to 200 of the 208, which a title
    // drawn at full length would overrun.
    EXPECT_GE(first, 8);
    EXPECT_LE(last, tab.width() - 8);
}

TEST_F(DeckTabTest, ReplacingTheAccessorDeletesTheOldOneAndADoubleClickRenamesAsOneStep)
{
    Event* event = newEvent();
    Parameter* first = gameParameter(event, QStringLiteral("Footsteps"));
    Parameter* second = gameParameter(event, QStringLiteral("Wind"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EffectsDeckTab tab;
    tab.resize(208, 37);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));

    QTest::mouseDClick(&tab, Qt::LeftButton, {}, QPoint(100, 18));
    EXPECT_EQ(openPopup(), nullptr) << "no accessor, no editor";

    // The accessor is made with a null last argument, and the QPointer turns null when the object
    // is destroyed, which is how the test sees that the tab owns and deletes it.
    QPointer<PropertyAccessor> old = first->createPropertyAccessor("name", nullptr);
    tab.setPropertyAccessor(old);
    tab.setPropertyAccessor(second->createPropertyAccessor("name", nullptr));
    // No events are processed in between, so the old accessor has to be deleted during the
    // replacing call itself.
    EXPECT_TRUE(old.isNull());

    UndoStack* undo = project->dataSet->undoStack();
    // Creating the event and its parameters may have added steps already, so the rename is
    // measured against this count.
    const int steps = undo->count();
    QTest::mouseDClick(&tab, Qt::LeftButton, {}, QPoint(100, 18));
    PropertyAccessorPopupLineEdit* popup = openPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The popup leaves 8 pixels free on each side of the tab: 208 - 16 = 192, give or take one.
    EXPECT_NEAR(popup->width(), 208 - 16, 1);
    // With everything selected, the first typed character replaces the old name instead of being
    // added to it.
    popup->selectAll();
    QTest::keyClicks(popup, QStringLiteral("Gust"));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(second->name(), QStringLiteral("Gust"));
    EXPECT_EQ(first->name(), QStringLiteral("Footsteps"));
    // Four typed characters and Return make one step, so a single undo brings back "Wind".
    EXPECT_EQ(undo->count(), steps + 1);
    undo->undo();
    EXPECT_EQ(second->name(), QStringLiteral("Wind"));
}

class SelectionOutlineTest : public EditorFrameTest
{
};

TEST_F(SelectionOutlineTest, TheOutlineIsBrightOnlyWhileItsAreaHasTheFocus)
{
    WorkspaceWindow window(WorkspaceWindow::EventEditor, nullptr);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* browser = new QLineEdit;
    QGraphicsScene scene(0, 0, 100, 60);
    auto* mixerView = new QGraphicsView(&scene);
    mixerView->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(browser);
    layout->addWidget(mixerView);
    // Each marker assigns a widget to an area. The window then reports the area of the widget that
    // has the focus, and the outline's colour depends on it.
    new WorkspaceWindowArea(WorkspaceWindowArea::BrowserArea, browser);
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mixerView);
    window.setCentralWidget(content);
    auto* strip = new SelectionGraphicsItem(WorkspaceWindowArea::EditorArea);
    auto* anywhere = new SelectionGraphicsItem(WorkspaceWindowArea::AnyArea);
    // The rectangles lie side by side so that each left edge can be sampled separately. The
    // outline is shrunk by 1, which puts the edges at x = 11 and x = 61.
    strip->setPath(SelectionGraphicsItem::selectionOutlinePath(QRectF(10, 10, 30, 40)));
    anywhere->setPath(SelectionGraphicsItem::selectionOutlinePath(QRectF(60, 10, 30, 40)));
    // The scene takes ownership of both items, so the test does not delete them.
    scene.addItem(strip);
    scene.addItem(anywhere);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The left edge of each outline, in the view's pixels.
    const auto edgeColour = [&](SelectionGraphicsItem* item) {
        // Scene row 30 is halfway down both rectangles, which run from 10 to 50, so the sample
        // stays clear of the outline's corners.
        const QPoint at = mixerView->mapFromScene(item->path().boundingRect().left(), 30);
        // The viewport is grabbed anew on each call; a stored image would still show the colours
        // from before the focus moved.
        return QColor(mixerView->viewport()->grab().toImage().pixel(at));
    };
    const QColor active = styleColor(QStringLiteral("ControlStrip.Selection"));
    const QColor inactive = styleColor(QStringLiteral("ControlStrip.InactiveSelection"));
    // Pinning both colours proves that they differ; otherwise the comparisons below could not tell
    // an active outline from an inactive one.
    ASSERT_EQ(active, QColor(0xe5, 0xe5, 0x43));
    ASSERT_EQ(inactive, QColor(0xcc, 0xcc, 0x85));

    mixerView->setFocus();
    // Lets the pending focus and paint events run before the area and the colour are read.
    QApplication::processEvents();
    ASSERT_EQ(window.activeArea(), int(WorkspaceWindowArea::EditorArea));
    EXPECT_EQ(edgeColour(strip), active);
    browser->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(window.activeArea(), int(WorkspaceWindowArea::BrowserArea));
    EXPECT_EQ(edgeColour(strip), inactive) << "the focus moved, the selection did not";
    EXPECT_EQ(edgeColour(anywhere), active) << "any area: active while the window is";
}

TEST_F(SelectionOutlineTest, AnEmptyPathHasATwoByTwoBoundsAndNoShape)
{
    SelectionGraphicsItem item(WorkspaceWindowArea::AnyArea);
    // An empty path has the bounds (0, 0, 0, 0); growing them by 1 on each side gives (-1, -1, 2,
    // 2).
    EXPECT_EQ(item.boundingRect(), QRectF(-1, -1, 2, 2));
    EXPECT_TRUE(item.shape().isEmpty());
    item.setPath(SelectionGraphicsItem::selectionOutlinePath(QRectF(0, 0, 20, 10)));
    // The path itself covers (1, 1, 18, 8), and the margin of 1 brings the bounds back to the
    // given rectangle.
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 20, 10)) << "shrunk by 1, grown by 1";
    // Qt's default hit testing uses the shape, so with an empty one a click goes to whatever lies
    // under the outline.
    EXPECT_TRUE(item.shape().isEmpty()) << "never takes the mouse";
}

class EventBrowserViewTest : public EditorFrameTest
{
};

TEST_F(EventBrowserViewTest, EventsAndTagsShareOneCurrentObject)
{
    Event* event = newEvent();
    EventBrowserView view(project->dataSet);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.tabWidget()->count(), 2);
    EXPECT_EQ(view.tabWidget()->tabText(0), QStringLiteral("Events"));
    EXPECT_EQ(view.tabWidget()->tabText(1), QStringLiteral("Tags"));
    view.browserSelectionModel()->setCurrentAndSelection(event);
    // Changing the tab must not reset the current event, because both pages work on the view's one
    // browser selection model.
    view.tabWidget()->setCurrentIndex(1);
    EXPECT_EQ(view.browserSelectionModel()->current(), event);
}

} // namespace
