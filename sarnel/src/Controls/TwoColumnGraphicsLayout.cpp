/*
 * Arranges list items in one or two columns and provides a small frame widget. Items keep their
 * preferred size, and their index decides the column, so insertion order sets the reading order
 * from left to right. The first item stands for all of them when the number of columns and the
 * preferred size are worked out.
 */
#include "TwoColumnGraphicsLayout.h"

#include "Framework/SelectionTint.h"

#include <QGraphicsLinearLayout>
#include <QPainter>

void TwoColumnGraphicsLayout::addItem(QGraphicsLayoutItem* item)
{
    // Null is ignored; other items go to the end of the list.
    if (item)
        insertListItem(count(), item);
}

void TwoColumnGraphicsLayout::setGeometry(const QRectF& rect)
{
    QGraphicsLayout::setGeometry(rect);
    if (mItems.isEmpty())
        return;
    const QMarginsF margins = contentsMargins();
    const qreal left = margins.left();
    const qreal top = margins.top();
    const qreal right = margins.right();
    const qreal bottom = margins.bottom();
    // Two columns where two of the first item fit side by side, as the preferred size asks; else one (a
    // compact mixer strip), so that no item lies over its neighbour.
    const qreal inside = rect.width() - left - right;
    const qreal first = mItems.first()->effectiveSizeHint(Qt::PreferredSize).width();
    // With a first item 100 wide and a spacing of 10, an inside width of 210 gives two columns of
    // 100, while 209 gives one column of 209.
    const int columns = inside >= 2 * first + mSpacing ? 2 : 1;
    // In the coordinates of the widget that holds the layout.
    const qreal column = columns == 2 ? (inside - mSpacing) / 2 : inside;
    const qreal x[2] = { left, left + column + mSpacing };
    // Each column keeps its own running height, so items of unequal height do not line up in rows.
    qreal y[2] = { top, top };
    for (int i = 0; i < mItems.size(); ++i) {
        QGraphicsLayoutItem* item = mItems.at(i);
        // With one column this is always 0, so the second entries of x and y stay unused.
        const int c = i % columns;
        const QSizeF preferred = item->effectiveSizeHint(Qt::PreferredSize);
        const qreal h = preferred.height();
        if (y[c] + h <= rect.height() - bottom) {
            QRectF cell(QPointF(), preferred);
            cell.moveCenter(QRectF(x[c], y[c], column, h).center());
            item->setGeometry(cell);
        } else {
            // An item too tall for the rest of the column starts at the cell's top left corner. It
            // still advances the column, so later items continue below it instead of overlapping.
            item->setGeometry(QRectF(x[c], y[c], preferred.width(), h));
        }
        y[c] += h + mSpacing;
    }
}

QSizeF TwoColumnGraphicsLayout::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    if (mItems.isEmpty() || which != Qt::PreferredSize)
        return constraint;
    const QMarginsF margins = contentsMargins();
    const qreal left = margins.left();
    const qreal top = margins.top();
    const qreal right = margins.right();
    const qreal bottom = margins.bottom();
    const QSizeF first = mItems.first()->effectiveSizeHint(Qt::PreferredSize);
    // Rounded up, so that an odd last item gets a row: 5 items need 3 rows.
    const int rows = (mItems.size() + 1) / 2;
    return QSizeF(2 * first.width() + left + right, first.height() * rows + top + bottom);
}

ItemFrameGraphicsWidget::ItemFrameGraphicsWidget(QGraphicsWidget* framed, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    // The margin keeps the framed widget 2 units inside the edge, which leaves the painted
    // background visible around it.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addItem(framed);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ItemFrameGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background")));
    painter->drawRoundedRect(rect(), 3, 3);
}
