#pragma once

#include "Browser/TreeModel.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QUuid>
#include <QStyledItemDelegate>
#include <QWidget>

class QMimeData;
class QTreeView;
class QVBoxLayout;
class CategoryTreeItem;
class ManagedObject;
class SourceControlDataSet;
class SubmitItem;

// A row that shows one submit item: its name and icon; its object (or the item itself when it
// has none) under the identity role Qt::UserRole + 1.
class SubmitItemTreeItem : public TreeItem
{
public:
    explicit SubmitItemTreeItem(SubmitItem* item);
    static int typeId();
    SubmitItem* item() const { return mItem; }
    QVariant data(int column, int role) const override;
    bool setData(const QVariant&, int, int) override { return false; }
    Qt::ItemFlags flags() const override;

private:
    SubmitItem* mItem;
};

// The rows of submit items, under a row for their category and, inside it, at the place their
// object has in the project: events in their folders, buses below the group they feed, audio
// files in their asset folders. Rows that only carry structure come and go with the items.
class SubmitItemTreeWidget : public QWidget
{
    Q_OBJECT

public:
    SubmitItemTreeWidget(SourceControlDataSet* dataSet, TreeModel::Controller* controller, QStyledItemDelegate* rowDelegate,
        QWidget* parent = nullptr);

    // Nothing when the item has a row already or is not shown.
    void addSubmitItem(SubmitItem* item);
    void removeSubmitItem(SubmitItem* item);
    // Removes structure rows, then category rows, that have nothing left below them.
    void removeEmptyRows();
    // The items of the selected rows and of every item row below a selected group, each once.
    QList<SubmitItem*> selectedSubmitItems() const;
    bool hasRow(SubmitItem* item) const { return mRowOfItem.contains(item); }
    int rowCount() const { return mRowOfItem.size(); }

    QTreeView* treeView() const { return mTree; }
    TreeModel* model() const { return mModel; }
    QVBoxLayout* layout() const { return mLayout; }
    // The item behind a row; null for group rows.
    SubmitItem* itemAt(const QModelIndex& index) const { return submitItemAt(index); }
    // The submit item of a row of any submit tree; null for group rows and other models.
    static SubmitItem* submitItemAt(const QModelIndex& index);
    QModelIndex indexOf(SubmitItem* item) const;

private:
    QModelIndex categoryRow(const QString& name);
    void orderCategoryRows();
    QModelIndex categoryIndex(const QString& name) const;
    QModelIndex indexForObject(ManagedObject* object, const QModelIndex& category) const;
    QVariantList folderPath(ManagedObject* object) const;
    QVariantList busPath(ManagedObject* object) const;
    ManagedObject* folderParent(ManagedObject* object) const;
    ManagedObject* busParent(ManagedObject* object) const;
    ManagedObject* parentById(ManagedObject* object, const QString& entityName, const QByteArray& relationship) const;
    ManagedObject* placedObjectWithId(ManagedObject* object) const;
    QModelIndex indexForObjectOrLiveCopy(ManagedObject* object, const QModelIndex& category) const;
    void placeAtTop(ManagedObject* object, const QModelIndex& parent);
    QModelIndex placeWorkspaceItem(ManagedObject* object, const QModelIndex& category);
    QModelIndex placeBus(ManagedObject* object, const QModelIndex& category);
    void placeAsset(ManagedObject* object, const QModelIndex& category);
    QModelIndex insertObjectRow(ManagedObject* object, const QModelIndex& parent, ManagedObject* parentObject,
        const QByteArray& orderRelationship, bool snapshotListAsStructure);
    int orderedPosition(const QModelIndex& parent, ManagedObject* object, const QList<ManagedObject*>& order);
    void recordRow(SubmitItem* item, const QModelIndex& row);
    void forgetRowsBelow(TreeModelNode* node);
    void setItemOfObject(ManagedObject* object, SubmitItem* item);
    void removeItemOfObject(ManagedObject* object);
    void pruneEmptyRows(const QModelIndex& parent);
    QModelIndex childWithIdentity(const QModelIndex& parent, const QVariant& identity) const;
    TreeItem* browserRow(ManagedObject* object) const;
    int browserRowTypeId() const;

    SourceControlDataSet* mDataSet;
    QVBoxLayout* mLayout;
    QTreeView* mTree;
    TreeModel* mModel;
    QMap<QString, CategoryTreeItem*> mCategoryRows;
    QHash<ManagedObject*, SubmitItem*> mItemOfObject;
    QHash<QUuid, ManagedObject*> mObjectOfId;
    // Nodes, not persistent indexes: the model updates every persistent index on each insert,
    // which made filling a large tree quadratic. Entries go when their rows are removed.
    QHash<SubmitItem*, TreeModelNode*> mRowOfItem;
};

// The row painter of the submit trees: category rows as headers, a status picture at an item
// row's right end, and who holds a lock on the item's file as that end's tool tip.
class SubmitItemStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    virtual QPixmap statusPixmap(const QModelIndex& index) const = 0;
    // The tip area: 24 x 15 at the row's right end, vertically centred.
    static QRect lockTipRect(const QRect& row);

public slots:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};
