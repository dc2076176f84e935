#include "TreeItem.h"

#include "SourceControl/SubmitItemTreeWidget.h"

TreeItem::TreeItem(int typeId)
    : mTypeId(typeId)
{
}

TreeItem::~TreeItem() = default;

bool TreeItem::setData(const QVariant&, int, int)
{
    return false;
}

Qt::ItemFlags TreeItem::flags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

HeaderTreeItem::HeaderTreeItem(const QList<QVariant>& values)
    : TreeItem(itemTypeId())
    , mValues(values)
{
}

int HeaderTreeItem::itemTypeId()
{
    static const int id = TreeModel::nextItemId();
    return id;
}

int HeaderTreeItem::columnCount() const
{
    return mValues.size();
}

QVariant HeaderTreeItem::data(int column, int) const
{
    return column >= 0 && column < mValues.size() ? mValues.at(column) : QVariant();
}

bool HeaderTreeItem::setData(const QVariant&, int, int)
{
    return false;
}
