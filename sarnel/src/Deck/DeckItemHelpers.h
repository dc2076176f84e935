#pragma once

#include <QGraphicsItem>
#include <QGraphicsLinearLayout>
#include <QList>

// A linear layout without margins, with the spacing given; installed on `parent` when given.
inline QGraphicsLinearLayout* newLinearLayout(
    Qt::Orientation orientation, double spacing = 0, QGraphicsLayoutItem* parent = nullptr)
{
    auto* layout = new QGraphicsLinearLayout(orientation, parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Every item of the class anywhere below `root`, depth first in child order.
template<typename Item>
QList<Item*> itemsBelow(QGraphicsItem* root)
{
    QList<Item*> found;
    for (QGraphicsItem* child : root->childItems()) {
        if (auto* item = dynamic_cast<Item*>(child))
            found << item;
        found << itemsBelow<Item>(child);
    }
    return found;
}
