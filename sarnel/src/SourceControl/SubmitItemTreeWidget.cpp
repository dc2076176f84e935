#include "SubmitItemTreeWidget.h"

#include "AppStyleProperties.h"
#include "Browser/TreeItem.h"
#include "SourceControl/SubmitItem.h"

#include <QAtomicInt>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalBlocker>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int kItemRole = Qt::UserRole + 1;

} // namespace

QMimeData* TreeModelController::mimeData(const QModelIndexList& indexes) const
{
    Q_UNUSED(indexes);
    return nullptr;
}

bool TreeModelController::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
    const QModelIndex& parent, bool modelAnswer) const
{
    Q_UNUSED(data);
    Q_UNUSED(action);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(parent);
    return modelAnswer;
}

bool TreeModelController::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    Q_UNUSED(data);
    Q_UNUSED(action);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(parent);
    return false;
}

TreeModel::TreeModel(TreeModelController* controller, QObject* parent)
    : QStandardItemModel(parent)
    , mController(controller)
    , mRoot(new TreeModelNode)
{
}

TreeModel::TreeModel(const QList<QVariant>& headerValues, QObject* parent)
    : QStandardItemModel(parent)
    , mRoot(new TreeModelNode)
{
    mRoot->item = new HeaderTreeItem(headerValues);
    mRoot->item->setNode(mRoot);
}

TreeModel::~TreeModel()
{
    delete mRoot;
}

int TreeModel::columnCount(const QModelIndex& parent) const
{
    if (mRoot->item)
        return mRoot->item->columnCount();
    return qMax(1, QStandardItemModel::columnCount(parent));
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!mRoot->item)
        return QStandardItemModel::headerData(section, orientation, role);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return mRoot->item->data(section, role);
}

void TreeModel::rebuild()
{
    const auto* header = dynamic_cast<const HeaderTreeItem*>(mRoot->item);
    const QList<QVariant> values = header ? header->values() : QList<QVariant>();
    beginResetModel();
    {
        // Inside the one reset: the rows go without signals of their own.
        const QSignalBlocker quiet(this);
        removeRows(0, rowCount());
    }
    delete mRoot;
    mRoot = new TreeModelNode;
    if (!values.isEmpty()) {
        mRoot->item = new HeaderTreeItem(values);
        mRoot->item->setNode(mRoot);
    }
    endResetModel();
}

int TreeModel::nextItemId()
{
    static QAtomicInt next(QStandardItem::UserType + 1);
    return next.fetchAndAddRelaxed(1);
}

Qt::DropActions TreeModel::supportedDropActions() const
{
    return mController ? mController->supportedDropActions() : QStandardItemModel::supportedDropActions();
}

QStringList TreeModel::mimeTypes() const
{
    return mController ? mController->mimeTypes() : QStandardItemModel::mimeTypes();
}

QMimeData* TreeModel::mimeData(const QModelIndexList& indexes) const
{
    return mController ? mController->mimeData(indexes) : QStandardItemModel::mimeData(indexes);
}

bool TreeModel::canDropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const
{
    const bool own = QStandardItemModel::canDropMimeData(data, action, row, column, parent);
    return mController ? mController->canDropMimeData(data, action, row, column, parent, own) : own;
}

bool TreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    return mController ? mController->dropMimeData(data, action, row, column, parent)
                       : QStandardItemModel::dropMimeData(data, action, row, column, parent);
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return mController ? mController->rootItemFlags() : Qt::ItemIsDropEnabled;
    return QStandardItemModel::flags(index);
}

int SubmitItemTreeWidget::submitItemType()
{
    static const int type = TreeModel::nextItemId();
    return type;
}

SubmitItemTreeWidget::SubmitItemTreeWidget(SourceControlDataSet* dataSet, TreeModelController* controller,
    QStyledItemDelegate* rowDelegate, QWidget* parent)
    : QWidget(parent)
    , mLayout(new QVBoxLayout(this))
    , mTree(new QTreeView(this))
    , mModel(new TreeModel(controller, this))
{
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
    QStandardItem* group = nullptr;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        QStandardItem* candidate = mModel->item(row);
        if (candidate->text() == item->categoryName()) {
            group = candidate;
            break;
        }
    }
    if (!group) {
        group = new QStandardItem(item->categoryName());
        group->setEditable(false);
        group->setDragEnabled(false);
        mModel->appendRow(group);
    }
    // A row type of its own tells item rows from group rows.
    class ItemRow : public QStandardItem
    {
    public:
        using QStandardItem::QStandardItem;
        int type() const override { return SubmitItemTreeWidget::submitItemType(); }
    };
    auto* row = new ItemRow(item->icon(), item->displayName());
    row->setEditable(false);
    row->setData(QVariant::fromValue(static_cast<QObject*>(item)), kItemRole);
    group->appendRow(row);
    mRows.insert(item, row);
    mTree->expandAll();
}

void SubmitItemTreeWidget::removeSubmitItem(SubmitItem* item)
{
    QStandardItem* row = mRows.take(item);
    if (!row)
        return;
    QStandardItem* parent = row->parent();
    if (parent)
        parent->removeRow(row->row());
    else
        mModel->removeRow(row->row());
}

void SubmitItemTreeWidget::removeEmptyGroups()
{
    for (int row = mModel->rowCount() - 1; row >= 0; --row) {
        if (!mModel->item(row)->hasChildren())
            mModel->removeRow(row);
    }
}

SubmitItem* SubmitItemTreeWidget::itemAt(const QModelIndex& index) const
{
    return qobject_cast<SubmitItem*>(index.data(kItemRole).value<QObject*>());
}

QModelIndex SubmitItemTreeWidget::indexOf(SubmitItem* item) const
{
    QStandardItem* row = mRows.value(item);
    return row ? row->index() : QModelIndex();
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
