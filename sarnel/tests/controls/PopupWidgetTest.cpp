// The speech-bubble popup: placed with its arrow's tip on a point, one closed signal however it
// hides and shows within a turn of the loop, and a mask that lets clicks in its corners through.
#include "Controls/PopupWidget.h"

#include <QApplication>
#include <QBitmap>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(PopupWidget, ShownAtAPointItsArrowTipLiesOnThePoint)
{
    PopupWidget popup;
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::Popup));
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(popup.contentLayout()->contentsMargins(), QMargins(3, 3, 3, 19));
    popup.resize(200, 100);
    popup.showAt(QPoint(500, 400));
    EXPECT_EQ(popup.pos(), QPoint(400, 300));
    // The lowest point of the outline is the arrow's tip.
    const QPainterPath outline = popup.outline();
    QPointF tip(0, -1);
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.y > tip.y())
            tip = QPointF(e.x, e.y);
    }
    EXPECT_EQ(tip, QPointF(100, 97.5));
    EXPECT_EQ(outline.boundingRect().top(), 1.5);
    // An odd width halves down.
    popup.resize(201, 100);
    popup.showAt(QPoint(500, 400));
    EXPECT_EQ(popup.pos(), QPoint(400, 300));
}

TEST(PopupWidget, HidingShowingAndHidingBeforeTheLoopTurnsGivesOneClosed)
{
    PopupWidget popup;
    popup.resize(200, 100);
    QSignalSpy closed(&popup, &PopupWidget::closed);
    popup.popUp();
    EXPECT_TRUE(popup.isVisible());
    popup.hide();
    popup.show();
    popup.hide();
    EXPECT_EQ(closed.count(), 0) << "closed comes from the event loop";
    ASSERT_TRUE(closed.wait(10000));
    QSignalSpy later(&popup, &PopupWidget::closed);
    EXPECT_FALSE(later.wait(100));
    EXPECT_EQ(closed.count(), 1);
}

TEST(PopupWidget, TheMaskFollowsTheBubbleSoItsCornersAreLeftOut)
{
    PopupWidget popup;
    popup.resize(200, 100);
    // A hidden widget gets its resize when it shows.
    popup.show();
    const QRegion mask = popup.mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.contains(QPoint(100, 40))) << "the body";
    EXPECT_TRUE(mask.contains(QPoint(100, 92))) << "the arrow";
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "a rounded corner";
    EXPECT_FALSE(mask.contains(QPoint(10, 95))) << "beside the arrow";
    EXPECT_FALSE(mask.contains(QPoint(199, 99)));
}
