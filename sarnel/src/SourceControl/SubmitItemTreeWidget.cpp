#include "SubmitItemTreeWidget.h"

#include "AppStyleProperties.h"
#include "Browser/TreeItem.h"
#include "SourceControl/SubmitItem.h"

#include <QPointer>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A group row: the category's name.
class GroupRow : public TreeItem
{
public:
    explicit GroupRow(const QString& name)
        : TreeItem(typeIdOfClass())
        , mName(name)
    {
    }
    static int typeIdOfClass()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    const QString& name() const { return mName; }
    QVariant data(int column, int role) const override
    {
        return column == 0 && role == Qt::DisplayRole ? QVariant(mName) : QVariant();
    }
    bool setData(const QVariant&, int, int) override { return false; }
    Qt::ItemFlags flags() const override { return TreeItem::flags() | Qt::ItemIsDropEnabled; }

private:
    QString mName;
};

// A submit item's row: its icon and name; the item itself under Qt::UserRole + 1.
class ItemRow : public TreeItem
{
public:
    explicit ItemRow(SubmitItem* item)
        : TreeItem(SubmitItemTreeWidget::submitItemType())
        , mItem(item)
        , mIcon(item->icon())
        , mName(item->displayName())
    {
    }
    SubmitItem* item() const { return mItem; }
    QVariant data(int column, int role) const override
    {
        if (column != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return mName;
        case Qt::DecorationRole:
            return mIcon;
        case Qt::UserRole + 1:
            return QVariant::fromValue(static_cast<QObject*>(mItem.data()));
        default:
            return {};
        }
    }
    bool setData(const QVariant&, int, int) override { return false; }
    Qt::ItemFlags flags() const override { return TreeItem::flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled; }

private:
    QPointer<SubmitItem> mItem;
    QIcon mIcon;
    QString mName;
};

} // namespace

int SubmitItemTreeWidget::submitItemType()
{
    static const int type = TreeModel::nextItemId();
    return type;
}

SubmitItemTreeWidget::SubmitItemTreeWidget(SourceControlDataSet* dataSet, TreeModel::Controller* controller,
    QStyledItemDelegate* rowDelegate, QWidget* parent)
    : QWidget(parent)
    , mLayout(new QVBoxLayout(this))
    , mTree(new QTreeView(this))
    , mModel(new TreeModel(this))
{
    mModel->setController(controller);
    Q_UNUSED(dataSet);
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(0);
    mTree->setHeaderHidden(true);
    mTree->setStyleSheet(appStyleString(QStringLiteral("SimpleBrowserWidget.TreeView.StyleSheet")));
    mTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTree->setDragEnabled(true);
    mTree->setDropIndicatorShown(true);
    mTree->setIconSize(QSize(34, 22));
    mTree->setModel(mModel);
    if (rowDelegate) {
        rowDelegate->setParent(this);
        mTree->setItemDelegate(rowDelegate);
    }
    mLayout->addWidget(mTree);
}

void SubmitItemTreeWidget::addSubmitItem(SubmitItem* item)
{
    if (!item || mRows.contains(item) || !item->isShown())
        return;
    QModelIndex group;
    for (const QModelIndex& candidate : mModel->childIndexes()) {
        const TreeItem* row = mModel->objectForIndex(candidate);
        if (row && row->typeId() == GroupRow::typeIdOfClass()
            && static_cast<const GroupRow*>(row)->name() == item->categoryName()) {
            group = candidate;
            break;
        }
    }
    if (!group.isValid()) {
        mModel->insertItems(mModel->rowCount(), { new GroupRow(item->categoryName()) });
        group = mModel->index(mModel->rowCount() - 1, 0);
    }
    auto* row = new ItemRow(item);
    mModel->insertItems(mModel->rowCount(group), { row }, group);
    mRows.insert(item, row);
    mTree->expandAll();
}

void SubmitItemTreeWidget::removeSubmitItem(SubmitItem* item)
{
    TreeItem* row = mRows.take(item);
    if (!row)
        return;
    const QModelIndex index = mModel->indexForNode(row->node());
    mModel->removeRow(index.row(), index.parent());
}

void SubmitItemTreeWidget::removeEmptyGroups()
{
    for (int row = mModel->rowCount() - 1; row >= 0; --row) {
        if (mModel->rowCount(mModel->index(row, 0)) == 0)
            mModel->removeRow(row);
    }
}

SubmitItem* SubmitItemTreeWidget::submitItemAt(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TreeModel*>(index.model());
    const TreeItem* row = model ? model->objectForIndex(index) : nullptr;
    if (!row || row->typeId() != submitItemType())
        return nullptr;
    return static_cast<const ItemRow*>(row)->item();
}

QModelIndex SubmitItemTreeWidget::indexOf(SubmitItem* item) const
{
    const TreeItem* row = mRows.value(item);
    return row ? mModel->indexForNode(row->node()) : QModelIndex();
}

QList<SubmitItem*> SubmitItemTreeWidget::selectedSubmitItems() const
{
    QList<SubmitItem*> items;
    auto add = [&items](SubmitItem* item) {
        if (item && !items.contains(item))
            items.append(item);
    };
    for (const QModelIndex& index : mTree->selectionModel()->selectedRows()) {
        if (SubmitItem* item = itemAt(index)) {
            add(item);
            continue;
        }
        for (int row = 0; row < mModel->rowCount(index); ++row)
            add(itemAt(mModel->index(row, 0, index)));
    }
    return items;
}

void SubmitItemStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPixmap status = statusPixmap(index);
    if (status.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text = option;
    text.rect.setRight(option.rect.right() - status.width() - 8);
    QStyledItemDelegate::paint(painter, text, index);
    const QPoint at(option.rect.right() - status.width(), option.rect.top() + (option.rect.height() - status.height()) / 2);
    painter->drawPixmap(at, status);
}
