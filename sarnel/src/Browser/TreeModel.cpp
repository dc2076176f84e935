/*
 * Implements Qt's item model over a tree of nodes, where each node owns its item and its child
 * nodes. A model index carries its node as internal pointer, so an index or node pointer is good
 * only while that node lives. The invisible root node stands for the invalid index; its item, if
 * it has one, supplies the headers and the column count for all levels. Changes to the child lists
 * sit between Qt's begin and end calls, which views and persistent indexes depend on. Drag and
 * drop is passed to the controller, if one is set.
 */
#include "TreeModel.h"

#include <QMimeData>

#include <algorithm>

TreeModelNode::TreeModelNode(TreeModelNode* parentNode, TreeModel* owner, TreeItem* content)
    : parent(parentNode)
    , model(owner)
    , item(content)
{
    if (item)
        item->setNode(this);
}

// Deletes the whole branch but leaves the parent's child list alone, so whoever deletes a single
// node has to erase it there first, as removeRows does.
TreeModelNode::~TreeModelNode()
{
    for (TreeModelNode* child : children)
        delete child;
    delete item;
}

int TreeModelNode::row() const
{
    if (!parent)
        return 0;
    // The row is not stored but searched among the siblings, so it stays right after inserts and
    // moves, at a cost that grows with their number.
    const auto found = std::find(parent->children.begin(), parent->children.end(), this);
    return int(found - parent->children.begin());
}

TreeModel::Controller::~Controller() = default;

Qt::DropActions TreeModel::Controller::supportedDropActions() const
{
    return Qt::CopyAction;
}

QStringList TreeModel::Controller::mimeTypes() const
{
    return {};
}

QMimeData* TreeModel::Controller::mimeData(const QModelIndexList&) const
{
    return nullptr;
}

bool TreeModel::Controller::canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&,
                                            bool modelResult) const
{
    return modelResult;
}

bool TreeModel::Controller::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}

Qt::ItemFlags TreeModel::Controller::rootFlags() const
{
    return Qt::NoItemFlags;
}

HeaderTreeItem::HeaderTreeItem(const QStringList& labels)
    : TreeItem(itemTypeId())
    , mLabels(labels)
{
}

int HeaderTreeItem::itemTypeId()
{
    static const int id = TreeModel::nextItemId();
    return id;
}

QVariant HeaderTreeItem::data(int column, int) const
{
    return column >= 0 && column < mLabels.size() ? QVariant(mLabels.at(column)) : QVariant();
}

bool HeaderTreeItem::setData(const QVariant&, int, int)
{
    return false;
}

TreeModel::TreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , mRoot(new Node(nullptr, this, nullptr))
{
}

TreeModel::TreeModel(const QStringList& headers, QObject* parent)
    : QAbstractItemModel(parent)
    , mRoot(new Node(nullptr, this, new HeaderTreeItem(headers)))
{
}

TreeModel::~TreeModel()
{
    delete mRoot;
}

// Ids count up from 0 in the order in which the item classes first ask, so they can differ between
// runs and are good only for comparing within one.
int TreeModel::nextItemId()
{
    static int next = 0;
    return next++;
}

void TreeModel::rebuild()
{
    // The labels are copied out first because the header item dies with the old root.
    QStringList labels;
    if (mRoot->item && mRoot->item->typeId() == HeaderTreeItem::itemTypeId())
        labels = static_cast<const HeaderTreeItem*>(mRoot->item)->labels();
    beginResetModel();
    delete mRoot;
    mRoot = new Node(nullptr, this, labels.isEmpty() ? nullptr : new HeaderTreeItem(labels));
    endResetModel();
}

// Takes ownership of the items only when it returns true; after false they still belong to the
// caller. Null items are allowed and make empty rows.
bool TreeModel::insertItems(int row, const QList<TreeItem*>& items, const QModelIndex& parent)
{
    Node* parentNode = nodeForIndex(parent);
    if (!parentNode || row < 0)
        return false;
    if (items.isEmpty())
        return true;
    // A row past the end means append: row 9 among 3 children becomes 3. Two items are then
    // announced as rows 3 to 4, since Qt counts the last row in.
    row = std::min(row, int(parentNode->children.size()));
    beginInsertRows(parent, row, row + items.size() - 1);
    std::vector<Node*> nodes;
    nodes.reserve(size_t(items.size()));
    for (TreeItem* item : items)
        nodes.push_back(new Node(parentNode, this, item));
    parentNode->children.insert(parentNode->children.begin() + row, nodes.begin(), nodes.end());
    endInsertRows();
    return true;
}

bool TreeModel::moveItem(int from, int to, const QModelIndex& parent)
{
    Node* parentNode = nodeForIndex(parent);
    if (!parentNode || from == to || from < 0 || to < 0)
        return false;
    const int count = int(parentNode->children.size());
    if (from >= count || to >= count)
        return false;
    // to is the row's final place, while Qt wants the gap counted before the row is taken out.
    // Moving A in A, B, C, D from 0 to 2 announces 3; the erase leaves B, C, D and the insert at 2
    // gives B, C, A, D.
    if (!beginMoveRows(parent, from, from, parent, from < to ? to + 1 : to))
        return false;
    auto& children = parentNode->children;
    Node* moved = children[size_t(from)];
    children.erase(children.begin() + from);
    children.insert(children.begin() + to, moved);
    endMoveRows();
    return true;
}

bool TreeModel::setItemAdapter(const QModelIndex& index, TreeItem* item)
{
    if (!index.isValid() || index.model() != this)
        return false;
    Node* node = nodeForIndex(index);
    if (!node)
        return false;
    if (node->item != item) {
        delete node->item;
        node->item = item;
        if (item)
            item->setNode(node);
    }
    const QModelIndex first = index.sibling(index.row(), 0);
    emit dataChanged(first, first.sibling(first.row(), columnCount() - 1));
    return true;
}

TreeModel::Node* TreeModel::nodeForIndex(const QModelIndex& index) const
{
    // The invalid index means the root, so callers can use the result for top-level rows too; a
    // foreign index gives null because its pointer is no node of this model.
    if (!index.isValid())
        return mRoot;
    if (index.model() != this || index.column() >= columnCount())
        return nullptr;
    return static_cast<Node*>(index.internalPointer());
}

TreeItem* TreeModel::objectForIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const Node* node = nodeForIndex(index);
    return node ? node->item : nullptr;
}

QModelIndex TreeModel::indexForNode(const Node* node, int column) const
{
    if (!node || node == mRoot || node->model != this)
        return {};
    return createIndex(node->row(), column, const_cast<Node*>(node));
}

QModelIndexList TreeModel::childIndexes(const QModelIndex& parent) const
{
    QModelIndexList result;
    const Node* node = nodeForIndex(parent);
    if (!node)
        return result;
    result.reserve(int(node->children.size()));
    for (size_t row = 0; row < node->children.size(); ++row)
        result.append(createIndex(int(row), 0, node->children[row]));
    return result;
}

QModelIndex TreeModel::indexForPath(const QVariantList& path, int role, const QModelIndex& parent,
                                    Qt::MatchFlags flags) const
{
    if (path.isEmpty() || rowCount(parent) == 0)
        return {};
    // The path is read from its end: for the path b, a it looks for a below parent, then for b
    // below the first hit. Only that first hit is followed. The caller's flags count for this step
    // alone; the deeper ones match exactly, as empty flags are Qt::MatchExactly.
    const QModelIndexList hits = match(index(0, 0, parent), role, path.last(), 1, flags);
    if (hits.isEmpty())
        return {};
    if (path.size() == 1)
        return hits.first();
    return indexForPath(path.mid(0, path.size() - 1), role, hits.first(), Qt::MatchFlags());
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 has children, as rowCount and parent also hold.
    if (parent.isValid() && parent.column() != 0)
        return {};
    const Node* parentNode = nodeForIndex(parent);
    if (!parentNode || row < 0 || row >= int(parentNode->children.size()) || column < 0 || column >= columnCount())
        return {};
    Node* child = parentNode->children[size_t(row)];
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex& child) const
{
    const Node* node = child.isValid() ? nodeForIndex(child) : nullptr;
    // Top-level rows have the invisible root above them, which Qt knows as the invalid index.
    if (!node || !node->parent || node->parent == mRoot)
        return {};
    return createIndex(node->parent->row(), 0, node->parent);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node* node = nodeForIndex(parent);
    return node ? int(node->children.size()) : 0;
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return mRoot->item ? mRoot->item->columnCount() : 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    const TreeItem* item = objectForIndex(index);
    return item ? item->data(index.column(), role) : QVariant();
}

bool TreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TreeItem* item = objectForIndex(index);
    return item && item->setData(value, index.column(), role);
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !mRoot->item)
        return {};
    return mRoot->item->data(section, Qt::DisplayRole);
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return mController ? mController->rootFlags() : Qt::ItemIsDropEnabled;
    const TreeItem* item = objectForIndex(index);
    return item ? item->flags() : Qt::NoItemFlags;
}

bool TreeModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count <= 0)
        return false;
    // Null items make rows without data or flags until setItemAdapter gives them content.
    QList<TreeItem*> empty;
    for (int i = 0; i < count; ++i)
        empty.append(nullptr);
    return insertItems(row, empty, parent);
}

bool TreeModel::removeRows(int row, int count, const QModelIndex& parent)
{
    Node* parentNode = nodeForIndex(parent);
    if (!parentNode || count <= 0 || row < 0 || row + count > int(parentNode->children.size()))
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    auto& children = parentNode->children;
    // From the last row up, so erasing one leaves the positions still to come unchanged: with row
    // 1 and count 2 it takes 2, then 1.
    for (int at = row + count - 1; at >= row; --at) {
        Node* node = children[size_t(at)];
        children.erase(children.begin() + at);
        delete node;
    }
    endRemoveRows();
    return true;
}

QStringList TreeModel::mimeTypes() const
{
    return mController ? mController->mimeTypes() : QStringList();
}

QMimeData* TreeModel::mimeData(const QModelIndexList& indexes) const
{
    return mController ? mController->mimeData(indexes) : nullptr;
}

Qt::DropActions TreeModel::supportedDropActions() const
{
    return mController ? mController->supportedDropActions() : Qt::DropActions();
}

bool TreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent) const
{
    // Qt's own check of formats and actions comes first, and the controller may keep or overrule
    // its answer.
    const bool own = QAbstractItemModel::canDropMimeData(data, action, row, column, parent);
    return mController ? mController->canDropMimeData(data, action, row, column, parent, own) : own;
}

bool TreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                             const QModelIndex& parent)
{
    return mController && mController->dropMimeData(data, action, row, column, parent);
}
