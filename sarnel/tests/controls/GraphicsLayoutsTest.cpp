// The graphics layouts: a row or column in which hidden and zero-length items take no room,
// one aboutToResize per outermost update, two alternating columns, and the framing widget.
#include "Controls/GraphicsLinearLayout.h"
#include "Controls/TwoColumnGraphicsLayout.h"
#include "GraphicsTestItems.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A layout item whose graphics item is a plain item, not a graphics object: it cannot report
// its visibility changes.
class PlainLayoutItem : public QGraphicsLayoutItem
{
public:
    explicit PlainLayoutItem(QSizeF preferred)
        : mPreferred(preferred)
    {
        setGraphicsItem(&mItem);
    }
    QGraphicsRectItem mItem;

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF&) const override
    {
        return which == Qt::MaximumSize ? QSizeF(1e6, 1e6)
                                        : (which == Qt::PreferredSize ? mPreferred : QSizeF(0, 0));
    }

private:
    QSizeF mPreferred;
};

// A host widget in a scene, holding a layout.
struct Host
{
    QGraphicsScene scene;
    QGraphicsWidget* widget = new QGraphicsWidget;

    Host() { scene.addItem(widget); }
    // Runs the layout pass the invalidation asked for.
    void layOut() { QCoreApplication::sendPostedEvents(); }
};

} // namespace

TEST(GraphicsLinearLayout, AHiddenItemsGapClosesAndReopensInARow)
{
    Host host;
    auto* layout = new GraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(4, 2, 0, 0);
    layout->setSpacing(3);
    QGraphicsWidget* a = boxOf(10, 20);
    QGraphicsWidget* b = boxOf(20, 20);
    QGraphicsWidget* c = boxOf(30, 20);
    for (QGraphicsWidget* box : { a, b, c })
        layout->addItem(box);
    host.widget->setLayout(layout);
    host.widget->resize(200, 40);
    host.layOut();
    EXPECT_EQ(a->geometry(), QRectF(4, 2, 10, 38));
    EXPECT_EQ(b->geometry(), QRectF(17, 2, 20, 38));
    EXPECT_EQ(c->geometry(), QRectF(40, 2, 30, 38));
    EXPECT_EQ(host.widget->effectiveSizeHint(Qt::PreferredSize).width(), 4 + 10 + 3 + 20 + 3 + 30);
    EXPECT_EQ(a->parentItem(), host.widget);

    b->hide();
    host.layOut();
    EXPECT_EQ(c->geometry(), QRectF(17, 2, 30, 38));
    EXPECT_EQ(host.widget->effectiveSizeHint(Qt::PreferredSize).width(), 4 + 10 + 3 + 30);
    b->show();
    host.layOut();
    EXPECT_EQ(c->geometry(), QRectF(40, 2, 30, 38));
}

TEST(GraphicsLinearLayout, ZeroLengthItemsTakeNoRoomOrSpacingAndPlainItemsCountAtTheNextInvalidation)
{
    Host host;
    auto* layout = new GraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    QGraphicsWidget* a = boxOf(40, 10);
    QGraphicsWidget* flat = boxOf(40, 0); // only its width is not 0: it counts in a row, not in a column
    auto* plain = new PlainLayoutItem(QSizeF(40, 7));
    QGraphicsWidget* c = boxOf(40, 20);
    layout->addItem(a);
    layout->addItem(flat);
    layout->addItem(plain);
    layout->addItem(c);
    host.widget->setLayout(layout);
    host.widget->resize(60, 200);
    host.layOut();
    EXPECT_EQ(a->geometry(), QRectF(0, 0, 60, 10));
    EXPECT_EQ(plain->geometry(), QRectF(0, 15, 60, 7));
    EXPECT_EQ(c->geometry(), QRectF(0, 27, 60, 20));
    EXPECT_EQ(host.widget->effectiveSizeHint(Qt::PreferredSize).height(), 10 + 5 + 7 + 5 + 20);

    // The plain item cannot tell that it was hidden: nothing moves until the layout is invalidated.
    plain->mItem.hide();
    host.layOut();
    EXPECT_EQ(c->geometry(), QRectF(0, 27, 60, 20));
    layout->invalidate();
    host.layOut();
    EXPECT_EQ(c->geometry(), QRectF(0, 15, 60, 20));
    delete plain;
}

namespace {

// The size hint itself: the effective one fills in whatever the constraint gives.
class MeasuredLayout : public GraphicsLinearLayout
{
public:
    using GraphicsLinearLayout::GraphicsLinearLayout;
    using GraphicsLinearLayout::sizeHint;
};

} // namespace

TEST(GraphicsLinearLayout, ARowWithoutCountingItemsReportsTheConstraintAndOtherwiseItsItemsLength)
{
    Host host;
    auto* row = new MeasuredLayout(Qt::Horizontal);
    row->setContentsMargins(3, 4, 5, 6);
    row->setSpacing(2);
    EXPECT_EQ(row->sizeHint(Qt::PreferredSize, QSizeF(70, 30)), QSizeF(70, 30));
    QGraphicsWidget* a = boxOf(10, 10);
    QGraphicsWidget* b = boxOf(20, 10);
    row->addItem(a);
    row->addItem(b);
    host.widget->setLayout(row);
    a->hide();
    b->hide();
    for (const Qt::SizeHint which : { Qt::MinimumSize, Qt::PreferredSize, Qt::MaximumSize })
        EXPECT_EQ(row->sizeHint(which, QSizeF(70, 30)), QSizeF(70, 30));
    a->show();
    b->show();
    // The same for every kind: the items' preferred widths, the spacing and the margins; the constraint's
    // height.
    for (const Qt::SizeHint which : { Qt::MinimumSize, Qt::PreferredSize, Qt::MaximumSize })
        EXPECT_EQ(row->sizeHint(which, QSizeF(70, 30)), QSizeF(3 + 10 + 2 + 20 + 5, 30));
}

TEST(GraphicsLinearLayout, MovingRemovingAndDestroyingKeepItemsAndConnectionsRight)
{
    Host host;
    auto* layout = new GraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(0, 0, 0, 0);
    QGraphicsWidget* a = boxOf(10, 10);
    QGraphicsWidget* b = boxOf(20, 10);
    layout->addItem(a);
    layout->addItem(b);
    host.widget->setLayout(layout);
    host.widget->resize(100, 10);
    layout->moveItem(1, 0);
    host.layOut();
    EXPECT_EQ(b->geometry().x(), 0);
    EXPECT_EQ(a->geometry().x(), 20);

    // A removed item takes no room any more and is left where it was.
    layout->removeAt(0);
    layout->removeAt(5);
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(layout->itemAt(0), a);
    EXPECT_EQ(layout->itemAt(1), nullptr);
    host.layOut();
    EXPECT_EQ(a->geometry().x(), 0);
    EXPECT_EQ(b->geometry().x(), 0);
    layout->insertItem(0, b);
    host.layOut();
    EXPECT_EQ(a->geometry().x(), 20);
    layout->removeAt(0);

    // A removed item no longer names the layout, and destroying the layout leaves its items without one.
    EXPECT_EQ(b->parentLayoutItem(), nullptr);
    host.widget->setLayout(nullptr);
    EXPECT_EQ(a->parentLayoutItem(), nullptr);
    delete b;
}

namespace {

// A layout above the linear one whose update asks the linear one to update again once: a nested update.
class ReenteringLayout : public QGraphicsLayout
{
public:
    GraphicsLinearLayout* inner = nullptr;
    int updates = 0;

    int count() const override { return inner ? 1 : 0; }
    QGraphicsLayoutItem* itemAt(int i) const override { return i == 0 ? inner : nullptr; }
    void removeAt(int) override { }
    void updateGeometry() override
    {
        ++updates;
        QGraphicsLayout::updateGeometry();
        if (updates == 1 && inner)
            inner->updateGeometry();
    }

protected:
    QSizeF sizeHint(Qt::SizeHint, const QSizeF& constraint) const override { return constraint; }
};

} // namespace

TEST(GraphicsLinearLayout, OneAboutToResizeComesAfterAnUpdateThatNestsAnother)
{
    ReenteringLayout outer;
    auto* inner = new GraphicsLinearLayout(Qt::Horizontal, &outer);
    outer.inner = inner;
    QSignalSpy resizing(inner, &GraphicsLinearLayout::aboutToResize);
    inner->updateGeometry();
    EXPECT_EQ(outer.updates, 2) << "the update did not nest";
    EXPECT_EQ(resizing.count(), 1);
    inner->updateGeometry();
    EXPECT_EQ(resizing.count(), 2);
    outer.inner = nullptr;
    delete inner;
}

TEST(TwoColumnGraphicsLayout, ItemsAlternateBetweenColumnsCentredUnlessTheyPassTheBottom)
{
    Host host;
    auto* layout = new TwoColumnGraphicsLayout;
    layout->setContentsMargins(2, 0, 2, 4);
    layout->setSpacing(6);
    QGraphicsWidget* a = boxOf(20, 30);
    QGraphicsWidget* b = boxOf(40, 30);
    QGraphicsWidget* c = boxOf(20, 30);
    QGraphicsWidget* d = boxOf(20, 40);
    for (QGraphicsWidget* box : { a, b, c, d })
        layout->addItem(box);
    host.widget->setLayout(layout);
    host.widget->setMinimumSize(0, 0);
    host.widget->setMaximumSize(1000, 1000);
    host.widget->resize(106, 80);
    host.layOut();
    // Columns of (106 - 2 - 2 - 6) / 2 = 48 at x 2 and 56.
    EXPECT_EQ(a->geometry(), QRectF(2 + 14, 0, 20, 30));
    EXPECT_EQ(b->geometry(), QRectF(56 + 4, 0, 40, 30));
    // 36 + 30 fits above the bottom margin (80 - 4): centred.
    EXPECT_EQ(c->geometry(), QRectF(2 + 14, 36, 20, 30));
    // 36 + 40 = 76 still fits; one more pixel of height would not.
    EXPECT_EQ(d->geometry(), QRectF(56 + 14, 36, 20, 40));
    d->setPreferredSize(20, 41);
    host.layOut();
    EXPECT_EQ(d->geometry(), QRectF(56, 36, 20, 41)) << "an overflowing item is not centred";
}

TEST(TwoColumnGraphicsLayout, ThreeItemsAskForTwoRowsOfTheFirstItemsSize)
{
    TwoColumnGraphicsLayout layout;
    layout.setContentsMargins(2, 1, 2, 3);
    layout.setSpacing(10);
    EXPECT_EQ(layout.effectiveSizeHint(Qt::PreferredSize, QSizeF(5, 5)), QSizeF(5, 5));
    std::unique_ptr<QGraphicsWidget> a(boxOf(30, 20));
    std::unique_ptr<QGraphicsWidget> b(boxOf(50, 50));
    std::unique_ptr<QGraphicsWidget> c(boxOf(50, 50));
    layout.addItem(a.get());
    layout.addItem(b.get());
    layout.addItem(c.get());
    // The spacing is not counted.
    EXPECT_EQ(layout.effectiveSizeHint(Qt::PreferredSize), QSizeF(2 * 30 + 4, 20 * 2 + 4));
    layout.removeAt(2);
    layout.removeAt(7);
    EXPECT_EQ(layout.count(), 2);
    EXPECT_EQ(layout.effectiveSizeHint(Qt::PreferredSize), QSizeF(2 * 30 + 4, 20 + 4));
    // Removed items no longer name the layout: they outlive it.
    EXPECT_EQ(c->parentLayoutItem(), nullptr);
    while (layout.count() > 0)
        layout.removeAt(0);
}

TEST(ItemFrameGraphicsWidget, FramesItsWidgetTwoPixelsAroundOnTheDarkBackground)
{
    QGraphicsScene scene;
    QGraphicsWidget* framed = boxOf(40, 16);
    framed->setMaximumSize(40, 16);
    auto* frame = new ItemFrameGraphicsWidget(framed);
    scene.addItem(frame);
    frame->resize(frame->effectiveSizeHint(Qt::PreferredSize));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame->size(), QSizeF(44, 20));
    EXPECT_EQ(framed->geometry(), QRectF(2, 2, 40, 16));
    EXPECT_EQ(frame->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(frame->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    QImage image(44, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    frame->paint(&painter, nullptr, nullptr);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(22, 1)), QColor(QStringLiteral("#1a1a1a")));
    // The rounded corner leaves the very corner pixel lighter.
    EXPECT_NE(QColor(image.pixel(0, 0)), QColor(QStringLiteral("#1a1a1a")));
}
