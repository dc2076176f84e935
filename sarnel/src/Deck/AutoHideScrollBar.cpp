/*
 * The range alone decides visibility: each rangeChanged hides the bar if both ends are equal,
 * otherwise shows it.
 */
#include "Deck/AutoHideScrollBar.h"

AutoHideScrollBar::AutoHideScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    connect(this, &QScrollBar::rangeChanged, this, &AutoHideScrollBar::setVisibleFromRange);
}

void AutoHideScrollBar::setVisibleFromRange(int minimum, int maximum)
{
    setVisible(minimum != maximum);
}
