// The expanding graphics views: a scene that fills the viewport in one dimension, the wheel
// scrolling the free one, a shown widget that never gets smaller than the viewport, and the
// linear-layout view that takes its content's length and no more.
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/GraphicsLinearLayout.h"
#include "GraphicsTestItems.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Without frame and scroll bars, so that the viewport is the view.
void makePlain(QGraphicsView* view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The fatal assertion ends only this helper, so a window that isn't exposed in time is recorded as
// a failure while the calling test runs on.
void showAndWait(QWidget* widget)
{
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
}

void turnWheel(QWidget* viewport)
{
    const QPoint at(20, 20);
    // The angle delta is purely vertical, one notch of -120, so any sideways scrolling must come
    // from the view's own handling. sendEvent() delivers synchronously, so the scroll bars can be
    // read as soon as this returns.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

} // namespace

TEST(GraphicsViewWithExpandingScene, TheSceneFollowsTheViewportInTheFittedDimensionOnly)
{
    GraphicsViewWithExpandingScene empty(Qt::Vertical);
    empty.resize(100, 100);
    showAndWait(&empty); // no scene: viewport resizes are ignored
    EXPECT_EQ(empty.scene(), nullptr);

    // Vertical fits the height and leaves the width free: a 900 by 50 scene in a 300 by 200
    // viewport becomes 900 by 200, and 900 by 260 after the next resize.
    GraphicsViewWithExpandingScene deck(Qt::Vertical);
    makePlain(&deck);
    QGraphicsScene scene(0, 0, 900, 50);
    deck.setScene(&scene);
    deck.resize(300, 200);
    showAndWait(&deck);
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 900, 200));
    deck.resize(300, 260);
    // Delivers whatever the resize has posted, so that the scene rectangle is read in its settled
    // state.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 900, 260));

    // The mirror case: the width goes from 20 to the viewport's 240, while the height of 700 stays
    // although the viewport is only 100 high.
    GraphicsViewWithExpandingScene tracks(Qt::Horizontal);
    makePlain(&tracks);
    QGraphicsScene column(0, 0, 20, 700);
    tracks.setScene(&column);
    tracks.resize(240, 100);
    showAndWait(&tracks);
    EXPECT_EQ(column.sceneRect(), QRectF(0, 0, 240, 700));
}

TEST(GraphicsViewWithExpandingScene, TheWheelScrollsSidewaysAtOrientationTwoAndDownAtOne)
{
    // Qt::Vertical is 2 and Qt::Horizontal is 1. The orientation names the fitted dimension, so
    // the wheel has to move the other one: sideways for 2, down for 1.
    for (const int orientation : { int(Qt::Vertical), int(Qt::Horizontal) }) {
        SCOPED_TRACE(orientation);
        GraphicsViewWithExpandingScene view(orientation);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QGraphicsScene scene(0, 0, 2000, 2000);
        view.setScene(&scene);
        // Both directions scroll; the fitted one then no more than its bar's range.
        scene.setSceneRect(0, 0, 2000, 2000);
        view.resize(200, 200);
        showAndWait(&view);
        // The start values are read rather than assumed to be zero, because a view may open with
        // its scene scrolled. Only the change made by the wheel counts.
        const int horizontal = view.horizontalScrollBar()->value();
        const int vertical = view.verticalScrollBar()->value();
        turnWheel(view.viewport());
        if (orientation == Qt::Vertical) {
            EXPECT_GT(view.horizontalScrollBar()->value(), horizontal);
            EXPECT_EQ(view.verticalScrollBar()->value(), vertical);
        } else {
            EXPECT_EQ(view.horizontalScrollBar()->value(), horizontal);
            EXPECT_GT(view.verticalScrollBar()->value(), vertical);
        }
    }
}

// With includeScrollBars the fitted height is the viewport plus the visible bar. For a bar of b
// pixels the viewport is 200 - b high, and the scene still gets (200 - b) + b = 200.
TEST(GraphicsViewWithExpandingScene, IncludingScrollBarsFitsTheSceneToTheViewportAndTheVisibleBar)
{
    GraphicsViewWithExpandingScene desk(Qt::Vertical);
    desk.setFrameShape(QFrame::NoFrame);
    desk.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    desk.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desk.includeScrollBars = true;
    QGraphicsScene scene(0, 0, 3000, 10);
    desk.setScene(&scene);
    desk.resize(300, 200);
    showAndWait(&desk);
    const int bar = desk.horizontalScrollBar()->height();
    // The bar's thickness depends on the widget style. At zero thickness both ways of fitting
    // would give 200 and the test could not tell them apart, so it stops here.
    ASSERT_GT(bar, 0);
    EXPECT_EQ(desk.viewport()->height(), 200 - bar);
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 3000, 200));
}

// The widget starts at 100 by 400 in a 250 by 300 viewport. Its width is raised to 250 and then
// 320, but a later viewport of 200 leaves it at 320. The height of 400 is the free dimension and
// never changes.
TEST(GraphicsViewWithExpandingSceneWidget, TheWidgetGrowsWithTheViewportAndNeverShrinksBelowWhatItGrewTo)
{
    GraphicsViewWithExpandingSceneWidget view(Qt::Horizontal);
    makePlain(&view);
    view.resize(250, 300);
    showAndWait(&view);
    QGraphicsWidget* tracks = boxOf(100, 400);
    tracks->resize(100, 400);
    view.setWidget(tracks);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tracks->size(), QSizeF(250, 400));
    EXPECT_EQ(view.scene()->sceneRect(), QRectF(0, 0, 250, 400));
    view.resize(320, 300);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tracks->size(), QSizeF(320, 400));
    view.resize(200, 300);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tracks->size(), QSizeF(320, 400)) << "shrinking the viewport shrank the widget";
}

TEST(GraphicsViewWithExpandingSceneWidget, AReplacedWidgetsSceneIsDeletedAtTheNextTurnOfTheLoop)
{
    GraphicsViewWithExpandingSceneWidget view(Qt::Vertical);
    // QPointer turns null when its object is destroyed, which lets the test ask about the widget
    // and its scene after the view has let go of them.
    QPointer<QGraphicsWidget> first = boxOf(300, 80);
    view.setWidget(first);
    QPointer<QGraphicsScene> firstScene = view.scene();
    ASSERT_NE(firstScene, nullptr);
    view.setWidget(boxOf(200, 80));
    EXPECT_NE(view.scene(), firstScene.data());
    EXPECT_FALSE(firstScene.isNull()) << "deleted at once";
    // The spy can still be attached here because the old scene outlives setWidget(). wait() runs
    // an event loop, which a deferred deletion needs, and returns at the signal or after ten
    // seconds at the latest. The scene deletes its items, so the first widget goes with it.
    QSignalSpy destroyed(firstScene.data(), &QObject::destroyed);
    ASSERT_TRUE(destroyed.wait(10000));
    EXPECT_TRUE(firstScene.isNull());
    EXPECT_TRUE(first.isNull()) << "the widget left in the old scene lives on";
}

TEST(GraphicsViewWithExpandingSceneWidget, BottomAlignmentShowsAShortWidgetAgainstTheViewportsBottomEdge)
{
    GraphicsViewWithExpandingSceneWidget view(Qt::Horizontal);
    makePlain(&view);
    view.alignment = Qt::AlignBottom;
    view.resize(200, 300);
    showAndWait(&view);
    QGraphicsWidget* tracks = boxOf(100, 120);
    tracks->resize(100, 120);
    view.setWidget(tracks);
    QCoreApplication::processEvents();
    // The widget's bottom edge lies at 120 and the viewport is 300 high, so the rectangle starts
    // at 120 - 300 = -180. The 180 pixels above the widget stay empty.
    EXPECT_EQ(view.scene()->sceneRect(), QRectF(0, 120 - 300, 200, 300));
    // The viewport shows the scene rectangle from its top: the widget's 120 pixels end at its bottom edge.
    EXPECT_EQ(view.viewport()->height(), 300);

    // A widget taller than the viewport starts at the top and scrolls.
    tracks->setPreferredSize(100, 500);
    // At 500 the widget exceeds the viewport's 300, so the same subtraction no longer applies: the
    // rectangle starts at 0 and takes the widget's full height.
    tracks->resize(200, 500);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.scene()->sceneRect(), QRectF(0, 0, 200, 500));
}

TEST(ExpandingGraphicsViewWithLinearLayout, AHorizontalViewTakesItsContentsWidthAndNoMore)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The window's layout makes the window the parent of this view, so it is deleted together with
    // the window on the stack.
    auto* view = new ExpandingGraphicsViewWithLinearLayout(Qt::Horizontal);
    view->setFrameShape(QFrame::NoFrame);
    view->layout()->setContentsMargins(0, 0, 0, 0);
    view->layout()->setSpacing(3);
    view->layout()->addItem(boxOf(40, 20));
    row->addWidget(view);
    // The stretch takes the width that the view leaves over, so the row can fill 500 pixels while
    // the view stays at 40.
    row->addStretch();
    window.resize(500, 160);
    showAndWait(&window);
    const int height = view->viewport()->height();
    EXPECT_EQ(height, 160);
    // Shown for the first time: the content is sized before the first paint.
    EXPECT_EQ(view->content()->size(), QSizeF(40, height));
    EXPECT_EQ(view->maximumWidth(), 40);
    EXPECT_EQ(view->width(), 40);

    // With zero margins the content is now 40 + 3 + 50 = 93 wide: both boxes and one spacing. The
    // maximum width has to rise with it, or the row could not give the view more than 40.
    view->layout()->addItem(boxOf(50, 20));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->maximumWidth(), 93);
    EXPECT_EQ(view->width(), 93) << "the view grows to its content only";
    EXPECT_EQ(view->scene()->sceneRect(), QRectF(0, 0, 93, height));
    EXPECT_EQ(view->content()->size(), QSizeF(93, height));
}

// An item with Qt::Vertical takes the scene's width and keeps its own height, and one with
// Qt::Horizontal does the reverse.
TEST(ExpandingGraphicsWidget, FollowsTheRectangleOfTheSceneItIsMovedToOnly)
{
    QGraphicsScene first(0, 0, 100, 50);
    QGraphicsScene second(0, 0, 70, 90);
    auto* column = new ExpandingGraphicsWidget(Qt::Vertical);
    column->resize(10, 33);
    first.addItem(column);
    EXPECT_EQ(column->size(), QSizeF(100, 33));
    // removeItem() hands ownership back to the caller, and addItem() passes it to the second
    // scene, which deletes the item at the end of the test.
    first.removeItem(column);
    second.addItem(column);
    EXPECT_EQ(column->size(), QSizeF(70, 33));
    // The item must no longer listen to the scene it left: a width of 500 here would mean that the
    // old connection survived.
    first.setSceneRect(0, 0, 500, 500);
    EXPECT_EQ(column->size(), QSizeF(70, 33)) << "follows the old scene";
    second.setSceneRect(0, 0, 120, 10);
    EXPECT_EQ(column->size(), QSizeF(120, 33));

    auto* row = new ExpandingGraphicsWidget(Qt::Horizontal);
    row->resize(44, 10);
    first.addItem(row);
    // The first scene was enlarged to 500 by 500 above, so the row takes a height of 500 and keeps
    // its width of 44.
    EXPECT_EQ(row->size(), QSizeF(44, 500));
}
