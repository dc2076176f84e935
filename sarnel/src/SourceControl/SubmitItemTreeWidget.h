#pragma once

#include "Browser/TreeModel.h"

#include <QHash>
#include <QList>
#include <QStyledItemDelegate>
#include <QWidget>

class QMimeData;
class QTreeView;
class QVBoxLayout;
class SourceControlDataSet;
class SubmitItem;

// The rows of submit items, grouped under their category.
class SubmitItemTreeWidget : public QWidget
{
    Q_OBJECT

public:
    SubmitItemTreeWidget(SourceControlDataSet* dataSet, TreeModel::Controller* controller, QStyledItemDelegate* rowDelegate,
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
    SubmitItem* itemAt(const QModelIndex& index) const { return submitItemAt(index); }
    // The submit item of a row of any submit tree; null for group rows and other models.
    static SubmitItem* submitItemAt(const QModelIndex& index);
    QModelIndex indexOf(SubmitItem* item) const;

    static int submitItemType();

private:
    QVBoxLayout* mLayout;
    QTreeView* mTree;
    TreeModel* mModel;
    QHash<SubmitItem*, TreeItem*> mRows;
};

// The row painter of the submit trees: a status picture at the row's right end.
class SubmitItemStyledItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    virtual QPixmap statusPixmap(const QModelIndex& index) const = 0;
};
