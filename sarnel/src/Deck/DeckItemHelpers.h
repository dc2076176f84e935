#pragma once

#include <QGraphicsItem>
#include <QList>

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
