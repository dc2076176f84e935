/*
 * Gives a row's content its default flags and its repaint call, which reaches the model through
 * the node that holds the item.
 */
#include "TreeItem.h"

#include "Browser/TreeModel.h"

TreeItem::TreeItem(int typeId)
    : mTypeId(typeId)
{
}

TreeItem::~TreeItem() = default;

Qt::ItemFlags TreeItem::flags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void TreeItem::emitDataChanged()
{
    if (!mNode || !mNode->model || !mNode->parent)
        return;
    const QModelIndex index = mNode->model->indexForNode(mNode);
    emit mNode->model->dataChanged(index, index);
}
