#pragma once

#include <QGraphicsWidget>

// A graphics widget of the preferred size that may shrink to nothing: what the layout tests lay out.
inline QGraphicsWidget* boxOf(qreal width, qreal height)
{
    auto* box = new QGraphicsWidget;
    box->setPreferredSize(width, height);
    box->setMinimumSize(0, 0);
    return box;
}
