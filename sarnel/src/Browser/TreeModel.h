#pragma once

#include "Browser/TreeItem.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QtPlugin>

#include <vector>

class QMimeData;

// One row of a TreeModel, or its invisible root: owns its children and its item.
struct TreeModelNode
{
    TreeModelNode* parent = nullptr;
    TreeModel* model = nullptr;
    std::vector<TreeModelNode*> children;
    TreeItem* item = nullptr;

    TreeModelNode(TreeModelNode* parentNode, TreeModel* owner, TreeItem* content);
    ~TreeModelNode();
    TreeModelNode(const TreeModelNode&) = delete;
    TreeModelNode& operator=(const TreeModelNode&) = delete;
    // The position in the parent's children; 0 for the root.
    int row() const;
};

// The root item of a TreeModel made with header labels: one label per column, for every role.
class HeaderTreeItem : public TreeItem
{
public:
    explicit HeaderTreeItem(const QStringList& labels);
    static int itemTypeId();
    const QStringList& labels() const { return mLabels; }
    int columnCount() const override { return mLabels.size(); }
    QVariant data(int column, int role) const override;
    bool setData(const QVariant& value, int column, int role) override;

private:
    QStringList mLabels;
};

// The item model of every tree pane: a tree of rows whose content comes from the TreeItem each
// row carries. What drag and drop does, and the flags of the space below the rows, come from the
// controller the owner installs.
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using Node = TreeModelNode;

    // What the model asks its owner about drag and drop. The defaults offer copy, no types and
    // no data, keep the model's own drop answer, refuse drops and give the root no flags.
    class Controller
    {
    public:
        virtual ~Controller();
        virtual Qt::DropActions supportedDropActions() const;
        virtual QStringList mimeTypes() const;
        virtual QMimeData* mimeData(const QModelIndexList& indexes) const;
        virtual bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                     const QModelIndex& parent, bool modelResult) const;
        virtual bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent);
        virtual Qt::ItemFlags rootFlags() const;
    };

    explicit TreeModel(QObject* parent = nullptr);
    TreeModel(const QStringList& headers, QObject* parent = nullptr);
    ~TreeModel() override;

    // A process-wide counter from 0: each call gives the next value.
    static int nextItemId();

    void setController(Controller* controller) { mController = controller; }
    Controller* controller() const { return mController; }
    Node* rootNode() const { return mRoot; }

    // Empties the tree in one reset; the header labels stay.
    void rebuild();
    // Takes the items (a null entry is a row without content) as rows row, row + 1, ... under
    // the parent; a row past the end appends. False, the items staying with the caller, when
    // the parent has no node.
    bool insertItems(int row, const QList<TreeItem*>& items, const QModelIndex& parent = QModelIndex());
    // Moves one row within its parent; false when nothing would move or a position is outside.
    bool moveItem(int from, int to, const QModelIndex& parent = QModelIndex());
    // Replaces the row's item; false, changing nothing and keeping the item with the caller,
    // when the index is not a row of this model.
    bool setItemAdapter(const QModelIndex& index, TreeItem* item);

    // The root node for the invalid index, the row's node for an index of this model, else null.
    Node* nodeForIndex(const QModelIndex& index) const;
    TreeItem* objectForIndex(const QModelIndex& index) const;
    QModelIndex indexForNode(const Node* node, int column = 0) const;
    QModelIndexList childIndexes(const QModelIndex& parent = QModelIndex()) const;
    // The row found by a path of values, leaf first and top level last, matched by role.
    QModelIndex indexForPath(const QVariantList& path, int role, const QModelIndex& parent = QModelIndex(),
                             Qt::MatchFlags flags = Qt::MatchFlags()) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // False, changing nothing, when the range is not within the parent's children.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    friend class TreeItem;
    Controller* mController = nullptr;
    Node* mRoot;
};

Q_DECLARE_INTERFACE(TreeModel::Controller, "TreeModel::Controller")
