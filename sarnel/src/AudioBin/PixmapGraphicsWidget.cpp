/*
 * Sets the pixmap's size as the preferred size under a fixed policy, so that layouts neither
 * stretch nor shrink the widget.
 */
#include "PixmapGraphicsWidget.h"

#include <QPainter>

PixmapGraphicsWidget::PixmapGraphicsWidget(const QPixmap& pixmap, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mPixmap(pixmap)
{
    setPreferredSize(mPixmap.size());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PixmapGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->drawPixmap(0, 0, mPixmap);
}
