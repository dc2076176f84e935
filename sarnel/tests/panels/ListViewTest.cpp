/*
 * Tests the scrolling layout and the list view built on graphics widgets, without any
 * QGraphicsView: events are made by hand and sent through the scene straight to the bar or the
 * list. The layout tests set a content height and follow it to the bar's range, value and handle
 * and to the contents' position. The list tests add rows of a fixed height and then send drags,
 * clicks and wheel turns, checking the drop index, the marker, the auto-scroll step and the
 * signals. Since no view drives the layouts, geometry has to be brought up to date explicitly
 * before a position is read or an event is sent.
 */
#include "Panels/ListViewGraphicsWidget.h"
#include "Panels/ScrollAreaLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Equal minimum, preferred and maximum heights leave a layout no room to stretch or squeeze the
// row, which keeps the row positions in the tests predictable. The item has no parent yet; whoever
// calls this must place it.
QGraphicsWidget* block(qreal height)
{
    auto* item = new QGraphicsWidget;
    item->setPreferredHeight(height);
    item->setMinimumHeight(height);
    item->setMaximumHeight(height);
    item->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return item;
}

// Activating computes the geometry at once, and processing events then delivers what that posted.
// The widget must already have a layout, as the pointer is used unchecked.
void layOut(QGraphicsWidget* widget)
{
    widget->layout()->activate();
    QCoreApplication::processEvents();
}

} // namespace

// A scroll area whose inner space is exactly 100 by 100, so ranges and handle sizes can be worked
// out in the head.
class ScrollAreaLayoutTest : public ::testing::Test
{
protected:
    // Giving the host to the scene also passes its ownership, and the layout goes to the host, so
    // the fixture needs no cleanup.
    ScrollAreaLayoutTest()
    {
        contents->setPreferredHeight(50);
        host->setLayout(layout);
        scene.addItem(host);
        // 100 by 100 inside the margins of 6.
        host->resize(112, 112);
        layOut(host);
    }

    void setContentsHeight(qreal height)
    {
        contents->setPreferredHeight(height);
        // Activating a layout that still counts as valid does nothing, so it has to be marked
        // stale first.
        layout->invalidate();
        layOut(host);
    }

    QGraphicsScene scene;
    QGraphicsWidget* host = new QGraphicsWidget;
    QGraphicsWidget* contents = new QGraphicsWidget;
    // Has to stay declared after the contents: members are initialised in order of declaration,
    // and this one takes that pointer.
    ScrollAreaLayout* layout = new ScrollAreaLayout(contents);
};

TEST_F(ScrollAreaLayoutTest, ShortContentsUseTheWholeAreaWithoutABar)
{
    ScrollBarGraphicsWidget* bar = layout->scrollBar();
    EXPECT_FALSE(bar->isVisible());
    // An empty handle goes with the hidden bar: contents of 50 in an area of 100 leave nothing to
    // scroll.
    EXPECT_TRUE(bar->handleRect().isEmpty());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(contents->geometry(), QRectF(6, 6, 100, 50));
    EXPECT_FALSE(layout->effectiveSizeHint(Qt::PreferredSize).isValid() && layout->effectiveSizeHint(Qt::PreferredSize).height() > 0);
}

TEST_F(ScrollAreaLayoutTest, GrowingKeepsTheValueAndShrinkingClampsIt)
{
    setContentsHeight(400);
    ScrollBarGraphicsWidget* bar = layout->scrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRectF(102, 6, 4, 100));
    // The bar takes 4 units at the right edge and 3 more stay free beside it, which leaves 93. The
    // contents so end at x = 99 and the bar starts at 102.
    EXPECT_EQ(contents->size().width(), 100 - 4 - 3);
    bar->setValue(250);
    EXPECT_EQ(contents->pos(), QPointF(6, 6 - 250));
    setContentsHeight(500);
    // With 500 units of content the largest value is 500 - 100 = 400, so 250 still fits and is
    // left alone.
    EXPECT_EQ(bar->value(), 250);
    // The last line stays at the bottom.
    setContentsHeight(300);
    // Now the largest value is 300 - 100 = 200 and 250 is cut down to it. The contents then start
    // at 6 - 200 = -194 and end at 106, the bottom of the inner area.
    EXPECT_EQ(bar->value(), 200);
    EXPECT_EQ(contents->pos().y() + contents->size().height(), 106);
    // Handle: height squared over the range, at value times height over range.
    EXPECT_EQ(bar->handleRect(), QRectF(0, 200 * 100 / 300.0, 4, 100 * 100 / 300.0));
}

TEST_F(ScrollAreaLayoutTest, AVeryLongListKeepsATwelveUnitHandleAndPressesPageByOneBar)
{
    setContentsHeight(100000);
    ScrollBarGraphicsWidget* bar = layout->scrollBar();
    // The proportional height would be 100 * 100 / 100000 = 0.1, too small to grab, so the lower
    // limit of 12 applies.
    EXPECT_EQ(bar->handleRect().height(), 12);
    QSignalSpy changed(bar, &ScrollBarGraphicsWidget::valueChanged);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    // At value 0 the handle covers 0 to 12, so y = 60 is on the track below it and the press moves
    // down by one bar height, 100.
    press.setPos(QPointF(2, 60));
    scene.sendEvent(bar, &press);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(changed.count(), 1);
    // Setting the same value still reports it, so the contents follow.
    bar->setValue(100);
    EXPECT_EQ(changed.count(), 2);
}

namespace {

// A list whose owner counts the drags it is asked for and gives no data.
class CountingListView : public ListViewGraphicsWidget
{
public:
    // Records the item and returns null, which lets a test see that a drag was about to start
    // without ever entering one.
    QMimeData* mimeDataForItem(QGraphicsWidget* item) override
    {
        asked << item;
        return nullptr;
    }
    QList<QGraphicsWidget*> asked;
};

} // namespace

// A 250 by 200 list in a bare scene, with helpers that build the drag and mouse events a view
// would otherwise deliver.
class ListViewTest : public ::testing::Test
{
protected:
    ListViewTest()
    {
        scene.addItem(list);
        list->resize(250, 200);
        layOut(list);
    }

    // Appends rows of height 20 and lays out from the outside in, since the viewport gets its size
    // from the list and the content its width from the viewport. Positions read before this are
    // out of date.
    void addItems(int count)
    {
        for (int i = 0; i < count; ++i)
            list->insertItem(list->items().size(), block(20));
        layOut(list);
        layOut(list->viewport());
        layOut(list->contentWidget());
    }

    // Takes a point in list coordinates and fills in the matching scene point too, so both agree
    // whichever one a handler reads. The event goes to the list itself, even when a row lies under
    // the point.
    void drag(QEvent::Type type, QPointF at)
    {
        QGraphicsSceneDragDropEvent event(type);
        event.setPos(at);
        event.setScenePos(list->mapToScene(at));
        event.setMimeData(&mime);
        event.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        scene.sendEvent(list, &event);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, QPointF pressedAt = QPointF())
    {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(at);
        event.setScenePos(list->mapToScene(at));
        // As in Qt's own events, a move names no button that caused it; the held ones are given by
        // the button mask alone.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        // Scene events carry the press position with them, so a move has to be given the point of
        // its press; left out, it would be the list's origin.
        event.setButtonDownPos(Qt::LeftButton, pressedAt);
        scene.sendEvent(list, &event);
    }
    QImage render()
    {
        QImage image(250, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Calling paint directly draws the list itself and none of its child items, so rows never
        // show in this image.
        list->paint(&painter, nullptr, nullptr);
        return image;
    }

    QGraphicsScene scene;
    CountingListView* list = new CountingListView;
    QMimeData mime;
};

TEST_F(ListViewTest, TheDropMarkerSitsInTheGapAboveTheDropIndex)
{
    QSignalSpy dropped(list, &ListViewGraphicsWidget::dropped);
    // An empty list shows no marker but still reports the drop.
    drag(QEvent::GraphicsSceneDragEnter, QPointF(50, 100));
    EXPECT_FALSE(list->dropMarker()->isVisible());
    drag(QEvent::GraphicsSceneDrop, QPointF(50, 100));
    EXPECT_EQ(dropped.count(), 1);

    addItems(3);
    const QList<QGraphicsWidget*> items = list->items();
    ASSERT_EQ(items.size(), 3);
    // Taken after the layout has run and used as the base for the points below, which makes them
    // independent of the list's margins.
    const QPointF firstItem = items.first()->mapToItem(list, QPointF(0, 0));
    drag(QEvent::GraphicsSceneDragEnter, firstItem + QPointF(10, 2));
    ASSERT_TRUE(list->dropMarker()->isVisible());
    drag(QEvent::GraphicsSceneDragMove, firstItem + QPointF(10, 2));
    EXPECT_EQ(list->dropIndexAt(firstItem + QPointF(10, 2)), 0);
    // A 3-pixel gap above item 0, one pixel taller on each side.
    EXPECT_EQ(list->dropMarker()->pos(), QPointF(0, -3 - 1));
    EXPECT_EQ(list->dropMarker()->boundingRect().height(), 3 + 2);
    // Rows are 20 high with gaps of 3, so one starts every 23 units. The last row ends at 66, and
    // 3 * 23 - 1 = 68 lies below it, which gives index 3, one past the last item.
    drag(QEvent::GraphicsSceneDragMove, firstItem + QPointF(10, 3 * 23 - 1));
    EXPECT_EQ(list->dropIndexAt(firstItem + QPointF(10, 3 * 23 - 1)), 3);
    // Just after the last item: 3 × 23 − 3 is where item 3 would start less the gap.
    EXPECT_EQ(list->dropMarker()->pos().y(), 3 * 23 - 3 - 1);
    drag(QEvent::GraphicsSceneDragLeave, QPointF(10, 100));
    EXPECT_FALSE(list->dropMarker()->isVisible());
}

// Checks the scroll step against the distance from the edge: 9 at 5 pixels, 3 at 30, none in the
// middle, and negative near the top.
TEST_F(ListViewTest, ADragHeldNearAnEdgeScrollsFasterCloserToIt)
{
    addItems(40);
    ScrollBarGraphicsWidget* bar = list->scrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const qreal bottom = list->rect().bottom();
    drag(QEvent::GraphicsSceneDragEnter, QPointF(50, bottom - 5));
    drag(QEvent::GraphicsSceneDragMove, QPointF(50, bottom - 5));
    EXPECT_TRUE(list->isAutoScrolling());
    EXPECT_EQ(list->autoScrollStep(), 9);
    // The step is applied by hand instead of waiting for time to pass, so two calls give exactly 2
    // * 9 = 18.
    list->applyAutoScroll();
    list->applyAutoScroll();
    EXPECT_EQ(bar->value(), 18);
    // Up to the end of the content, and no further.
    for (int tick = 0; tick < 200; ++tick)
        list->applyAutoScroll();
    // 200 steps of 9 would cover 1800 units, while 40 rows at 23 each take about 920, so the end
    // is certainly reached and the value has to stop there.
    EXPECT_EQ(bar->value(), bar->maximum());
    drag(QEvent::GraphicsSceneDragMove, QPointF(50, bottom - 30));
    EXPECT_EQ(list->autoScrollStep(), 3);
    drag(QEvent::GraphicsSceneDragMove, QPointF(50, 100));
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_EQ(list->autoScrollStep(), 0);
    drag(QEvent::GraphicsSceneDragMove, QPointF(50, 5));
    EXPECT_EQ(list->autoScrollStep(), -9);
    drag(QEvent::GraphicsSceneDragLeave, QPointF(50, 5));
    EXPECT_FALSE(list->isAutoScrolling());
}

TEST_F(ListViewTest, ADragStartedInTheBottomBandScrollsOnlyBelowItsPressPoint)
{
    addItems(40);
    const qreal bottom = list->rect().bottom();
    // The press sets the limit for the drag that follows. At 25 from the bottom the pointer is
    // above the press at 20 and nothing scrolls, although a drag from elsewhere scrolls even at
    // 30; at 15 it has passed the press point.
    mouse(QEvent::GraphicsSceneMousePress, QPointF(50, bottom - 20), Qt::LeftButton, QPointF(50, bottom - 20));
    drag(QEvent::GraphicsSceneDragEnter, QPointF(50, bottom - 25));
    drag(QEvent::GraphicsSceneDragMove, QPointF(50, bottom - 25));
    EXPECT_FALSE(list->isAutoScrolling());
    drag(QEvent::GraphicsSceneDragMove, QPointF(50, bottom - 15));
    EXPECT_TRUE(list->isAutoScrolling());
    EXPECT_EQ(list->autoScrollStep(), 3);
    drag(QEvent::GraphicsSceneDrop, QPointF(50, bottom - 15));
    EXPECT_FALSE(list->isAutoScrolling());
}

TEST_F(ListViewTest, ClicksMenusWheelAndDragsReachTheOwner)
{
    addItems(3);
    QSignalSpy doubleClicked(list, &ListViewGraphicsWidget::doubleClicked);
    QSignalSpy itemMenu(list, &ListViewGraphicsWidget::contextMenuRequestedForItem);
    QSignalSpy menu(list, &ListViewGraphicsWidget::contextMenuRequested);
    QGraphicsWidget* second = list->items().at(1);
    const QPointF onSecond = second->mapToItem(list, QPointF(10, 10));
    const QPointF empty(10, list->rect().bottom() - 2);
    // Three rows end far above the bottom of a 200-high list. This makes sure that the point is
    // free, as the checks on empty space mean nothing otherwise.
    ASSERT_EQ(list->itemAt(empty), nullptr);
    mouse(QEvent::GraphicsSceneMouseDoubleClick, empty, Qt::LeftButton);
    EXPECT_EQ(doubleClicked.count(), 0);
    mouse(QEvent::GraphicsSceneMouseDoubleClick, onSecond, Qt::LeftButton);
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.first().first().value<QGraphicsWidget*>(), second);
    for (QPointF at : { empty, onSecond }) {
        QGraphicsSceneContextMenuEvent request(QEvent::GraphicsSceneContextMenu);
        request.setPos(at);
        request.setScreenPos(QPoint(300, 400));
        scene.sendEvent(list, &request);
    }
    EXPECT_EQ(menu.count(), 1);
    ASSERT_EQ(itemMenu.count(), 1);
    EXPECT_EQ(itemMenu.first().at(1).toPoint(), QPoint(300, 400));

    // A wheel notch scrolls 20 pixels.
    addItems(20);
    // With less room than this the value would stop at the maximum, and the size of one notch
    // could not be told.
    ASSERT_GT(list->scrollBar()->maximum(), 20);
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(-120);
    wheel.setPos(QPointF(50, 50));
    scene.sendEvent(list, &wheel);
    EXPECT_EQ(list->scrollBar()->value(), 20);
    wheel.setDelta(120);
    scene.sendEvent(list, &wheel);
    EXPECT_EQ(list->scrollBar()->value(), 0);

    // A drag far enough from the press asks the owner for data; no data, no drag.
    const int distance = QApplication::startDragDistance();
    // The distance is a platform setting, so it is read at run time. One pixel less must not ask
    // for data; exactly that distance must.
    mouse(QEvent::GraphicsSceneMousePress, onSecond, Qt::LeftButton, onSecond);
    mouse(QEvent::GraphicsSceneMouseMove, onSecond + QPointF(distance - 1, 0), Qt::LeftButton, onSecond);
    EXPECT_TRUE(list->asked.isEmpty());
    mouse(QEvent::GraphicsSceneMouseMove, onSecond + QPointF(distance, 0), Qt::LeftButton, onSecond);
    ASSERT_EQ(list->asked.size(), 1);
    EXPECT_EQ(list->asked.first(), second);
    // Nor while another drag is passing over the list.
    drag(QEvent::GraphicsSceneDragEnter, onSecond);
    mouse(QEvent::GraphicsSceneMouseMove, onSecond + QPointF(distance * 3, 0), Qt::LeftButton, onSecond);
    EXPECT_EQ(list->asked.size(), 1);
}

TEST_F(ListViewTest, TheEmptyTextShowsOnlyWithoutItems)
{
    const QImage plain = render();
    list->setEmptyText(QStringLiteral("Drop sounds here"));
    const QImage withText = render();
    EXPECT_NE(withText, plain);
    addItems(1);
    // Equal to the picture taken before the text was set: the text is gone, and the new row does
    // not show because it is a child item.
    EXPECT_EQ(render(), plain);
}
