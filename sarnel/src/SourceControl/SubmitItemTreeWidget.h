#pragma once

#include <QHash>
#include <QList>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QMimeData;
class QStandardItem;
class QTreeView;
class QVBoxLayout;
class SourceControlDataSet;
class SubmitItem;

// What a tree model asks its owner about drag and drop; the defaults offer copy, no types, no
// data, the model's own drop answer, refuse every drop and give the empty area no flags.
class TreeModelController
{
public:
    virtual ~TreeModelController() = default;
    virtual Qt::DropActions supportedDropActions() const { return Qt::CopyAction; }
    virtual QStringList mimeTypes() const { return {}; }
    virtual QMimeData* mimeData(const QModelIndexList& indexes) const;
    virtual bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent, bool modelAnswer) const;
    virtual bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent);
    virtual Qt::ItemFlags rootItemFlags() const { return Qt::NoItemFlags; }
};

struct TreeModelNode;

// An item model whose drag and drop answers come from its controller. A model made with column
// header values holds them in a header item at its root, which gives its columns and headers.
class TreeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit TreeModel(TreeModelController* controller, QObject* parent = nullptr);
    // A root node holding a HeaderTreeItem of the values, also when there are none.
    TreeModel(const QList<QVariant>& headerValues, QObject* parent);
    ~TreeModel() override;

    // A fresh type id for a kind of rows or items.
    static int nextItemId();

    TreeModelNode* rootNode() const { return mRoot; }
    // The root item's column count; 1 without one.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Drops the whole tree in one reset and starts again from a root with the same header values
    // (no header item when there are none).
    void rebuild();

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TreeModelController* mController = nullptr;
    TreeModelNode* mRoot;
};

// The rows of submit items, grouped under their category.
class SubmitItemTreeWidget : public QWidget
{
    Q_OBJECT

public:
    SubmitItemTreeWidget(SourceControlDataSet* dataSet, TreeModelController* controller, QStyledItemDelegate* rowDelegate,
        QWidget* parent = nullptr);

    // Nothing when the item has a row already or is not shown.
    void addSubmitItem(SubmitItem* item);
    void removeSubmitItem(SubmitItem* item);
    void removeEmptyGroups();
    // The items of the selected rows and of every item row below a selected group, each once.
    QList<SubmitItem*> selectedSubmitItems() const;
    bool hasRow(SubmitItem* item) const { return mRows.contains(item); }
    int rowCount() const { return mRows.size(); }

    QTreeView* treeView() const { return mTree; }
    TreeModel* model() const { return mModel; }
    QVBoxLayout* layout() const { return mLayout; }
    // The item behind a row; null for group rows.
    SubmitItem* itemAt(const QModelIndex& index) const;
    QModelIndex indexOf(SubmitItem* item) const;

    static int submitItemType();

private:
    QVBoxLayout* mLayout;
    QTreeView* mTree;
    TreeModel* mModel;
    QHash<SubmitItem*, QStandardItem*> mRows;
};

// The row painter of the submit trees: a status picture at the row's right end.
class SubmitItemStyledItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    virtual QPixmap statusPixmap(const QModelIndex& index) const = 0;
};
