#pragma once

#include "ListGraphicsLayout.h"

// Items placed alternately into two equal columns, each at its preferred size centred in its
// cell; an item that would pass the bottom margin keeps its preferred size, uncentred.
class TwoColumnGraphicsLayout : public ListGraphicsLayout
{
public:
    using ListGraphicsLayout::ListGraphicsLayout;

    void addItem(QGraphicsLayoutItem* item);
    void setGeometry(const QRectF& rect) override;

protected:
    // The preferred size asks for rows of the first item's size; other kinds give the constraint.
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
};

#include <QGraphicsWidget>

// One widget framed by a 2-pixel rounded dark background.
class ItemFrameGraphicsWidget : public QGraphicsWidget
{
public:
    ItemFrameGraphicsWidget(QGraphicsWidget* framed, QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};
