#pragma once

#include "SourceControl/SubmitItemTreeWidget.h"

#include <QDialog>
#include <QList>
#include <QObject>

class QMenu;
class QPushButton;
class SourceControlDataSet;
class SubmitItem;

// The conflict tree's drag-and-drop answers (all defaults: no drag, no drop), its context menu
// and the four actions on the selected items.
class ConflictItemController : public QObject, public TreeModel::Controller
{
    Q_OBJECT
    Q_INTERFACES(TreeModel::Controller)

public:
    explicit ConflictItemController(SourceControlDataSet* dataSet, QObject* parent = nullptr);
    void setTree(SubmitItemTreeWidget* tree) { mTree = tree; }
    SubmitItemTreeWidget* tree() const { return mTree; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The context menu the selection gets (not run); null without a selection.
    QMenu* createMenu(QWidget* parent);

public slots:
    void acceptTheirs();
    void acceptYours();
    void merge();
    void revert();

private:
    void setMethod(int method, const char* label);

    SubmitItemTreeWidget* mTree = nullptr;
    SourceControlDataSet* mDataSet;
};

// The conflict tree's rows show their chosen method.
class ConflictResolutionItemDelegate : public SubmitItemStyledItemDelegate
{
public:
    using SubmitItemStyledItemDelegate::SubmitItemStyledItemDelegate;
    QPixmap statusPixmap(const QModelIndex& index) const override;
    // The picture of the row's method; empty for group rows.
    QString statusIconPath(const QModelIndex& index) const;
};

// Lists the unresolved items on one "Conflict" tab; Accept is possible once none is unresolved.
class WorkspaceDataSetConflictResolutionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WorkspaceDataSetConflictResolutionDialog(SourceControlDataSet* dataSet, QWidget* parent = nullptr);

    void setItems(const QList<SubmitItem*>& items);
    QList<SubmitItem*> items() const { return mItems; }
    SubmitItemTreeWidget* tree() const { return mTree; }
    ConflictItemController* controller() const { return mController; }
    QPushButton* acceptButton() const { return mAccept; }

public slots:
    void updateStateOfAcceptButton();
    void updateUIWithSubmitState();

private:
    SubmitItemTreeWidget* mTree;
    QPushButton* mAccept;
    SourceControlDataSet* mDataSet;
    QList<SubmitItem*> mItems;
    ConflictItemController* mController;
};
