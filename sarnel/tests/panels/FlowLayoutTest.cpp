#include "Panels/FlowLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

namespace {

// A widget of a fixed size hint, optionally expanding horizontally.
class Block : public QWidget
{
public:
    Block(QSize hint, bool expanding = false)
        : mHint(hint)
    {
        setSizePolicy(expanding ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return mHint; }
    QSize minimumSizeHint() const override { return QSize(); }
    void setHint(QSize hint)
    {
        mHint = hint;
        updateGeometry();
    }

private:
    QSize mHint;
};

class FlowLayoutTest : public ::testing::Test
{
protected:
    FlowLayoutTest()
        : layout(new FlowLayout(&host))
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
    }

    Block* add(QSize hint, bool expanding = false)
    {
        auto* block = new Block(hint, expanding);
        layout->insertWidget(layout->count(), block);
        return block;
    }

    QWidget host;
    FlowLayout* layout;
};

} // namespace

TEST_F(FlowLayoutTest, AnEmptyLayoutIsAsHighAsItsMargins)
{
    EXPECT_EQ(layout->heightForWidth(100), 0);
    layout->setContentsMargins(2, 3, 4, 5);
    EXPECT_EQ(layout->heightForWidth(100), 8);
    EXPECT_FALSE(layout->sizeHint().isValid());
    EXPECT_TRUE(layout->hasHeightForWidth());
}

TEST_F(FlowLayoutTest, RowsWrapAtTheLastPixelColumnAndTakeTheTallestItem)
{
    // Area 0..99: 40 + 6 + 40 ends at 86, the next 14-wide item would end at 100 (one past the
    // last column, 99) and so wraps; a 13-wide one would fit.
    Block* a = add({ 40, 10 });
    Block* b = add({ 40, 16 });
    Block* c = add({ 14, 10 });
    Block* wide = add({ 300, 12 });
    layout->setGeometry(QRect(0, 0, 100, 200));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 40, 10));
    EXPECT_EQ(b->geometry(), QRect(46, 0, 40, 16));
    // The first row is as tall as its tallest item, 16; the next starts one spacing below.
    EXPECT_EQ(c->geometry(), QRect(0, 22, 14, 10));
    // Wider than the area and not first: a row of its own that overflows the right edge.
    EXPECT_EQ(wide->geometry(), QRect(0, 38, 300, 12));
    EXPECT_EQ(layout->heightForWidth(100), 50);
}

TEST_F(FlowLayoutTest, TheFirstItemStaysOnTheFirstRowHoweverWide)
{
    Block* first = add({ 300, 10 });
    Block* second = add({ 10, 10 });
    layout->setGeometry(QRect(0, 0, 100, 50));
    EXPECT_EQ(first->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(second->geometry().topLeft(), QPoint(0, 16));
}

TEST_F(FlowLayoutTest, AHorizontallyExpandingItemReachesTheRightEdge)
{
    add({ 30, 10 });
    Block* grow = add({ 20, 10 }, true);
    Block* after = add({ 10, 10 });
    layout->setGeometry(QRect(0, 0, 100, 50));
    EXPECT_EQ(grow->geometry(), QRect(36, 0, 64, 10));
    // The cursor moved on by the hint only.
    EXPECT_EQ(after->geometry().topLeft(), QPoint(62, 0));
}

TEST_F(FlowLayoutTest, InsertingOutsideTheRangeAddsNothing)
{
    add({ 10, 10 });
    for (int index : { -1, 2, 5 }) {
        QWidget stray;
        layout->insertWidget(index, &stray);
        EXPECT_EQ(layout->count(), 1) << index;
        EXPECT_EQ(stray.parentWidget(), nullptr) << index;
    }
    Block front({ 5, 5 });
    layout->insertWidget(0, &front);
    EXPECT_EQ(layout->itemAt(0)->widget(), &front);
    EXPECT_EQ(layout->itemAt(2), nullptr);
    EXPECT_EQ(layout->takeAt(7), nullptr);
    delete layout->takeAt(0);
}

TEST_F(FlowLayoutTest, TheHeightForAWidthIsRememberedUntilTheItemsChange)
{
    Block* a = add({ 60, 10 });
    add({ 60, 10 });
    EXPECT_EQ(layout->heightForWidth(100), 26);
    // Asking again gives the remembered answer; a wider area gives a new one.
    EXPECT_EQ(layout->heightForWidth(100), 26);
    EXPECT_EQ(layout->heightForWidth(200), 10);
    // A grown item or an added one drops the remembered height, so a section that gains a
    // tag grows with it.
    a->setHint({ 60, 30 });
    EXPECT_EQ(layout->heightForWidth(200), 30);
    add({ 90, 10 });
    EXPECT_EQ(layout->heightForWidth(200), 46);
    delete layout->takeAt(2);
    EXPECT_EQ(layout->heightForWidth(200), 30);
}
