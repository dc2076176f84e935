#pragma once

#include "SourceControl/SourceControlWidgets.h"
#include "SourceControl/SubmitItemTreeWidget.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QTabBar>

class NoteEntryWidget;
class QMenu;
class QPushButton;
class SourceControlDataSet;
class SubmitItem;

// One tab's tree of the submit dialog: rows drag (the move happens on the tab titles), its
// context menu moves and reverts the selected items.
class SubmitItemController : public QObject, public TreeModel::Controller
{
    Q_OBJECT
    Q_INTERFACES(TreeModel::Controller)

public:
    explicit SubmitItemController(SourceControlDataSet* dataSet, QObject* parent = nullptr);
    void setTree(SubmitItemTreeWidget* tree) { mTree = tree; }
    SubmitItemTreeWidget* tree() const { return mTree; }

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;
    Qt::ItemFlags rootFlags() const override { return Qt::ItemIsDropEnabled; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The context menu the selection gets (not run); null without a selection.
    QMenu* createMenu(QWidget* parent);

public slots:
    void putItemsOnHold();
    void putItemsInChanges();
    void revert();

private:
    SubmitItemTreeWidget* mTree = nullptr;
    SourceControlDataSet* mDataSet;
};

// The submit trees' rows show the file's action and what other users do with it.
class SubmitStatusItemDelegate : public SubmitItemStyledItemDelegate
{
public:
    using SubmitItemStyledItemDelegate::SubmitItemStyledItemDelegate;
    QPixmap statusPixmap(const QModelIndex& index) const override;
    // The picture of an item's state; empty for none.
    static QString statusIconPath(const SubmitItem* item);
};

// Tab titles that take the rows dragged from the other tab.
class SubmitDialogTabBar : public QTabBar
{
public:
    explicit SubmitDialogTabBar(QWidget* parent = nullptr);
    // The trees of the two tabs, "Changes" (0) and "On Hold" (1).
    void setTrees(SubmitItemTreeWidget* changes, SubmitItemTreeWidget* onHold);
    // False when the item or anything that moves with it is read-only or not locked here.
    static bool canMoveItem(SubmitItem* item);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<SubmitItem*> selectedOfCurrentTab() const;
    SubmitItemTreeWidget* mTrees[2] = { nullptr, nullptr };
};

class SubmitDialogTabWidget : public TabWidget
{
public:
    explicit SubmitDialogTabWidget(QWidget* parent = nullptr);
    SubmitDialogTabBar* submitTabBar() const { return mBar; }

private:
    SubmitDialogTabBar* mBar;
};

// The items to submit ("Changes") and those held back ("On Hold"), a description and Submit.
class WorkspaceDataSetSubmitDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WorkspaceDataSetSubmitDialog(SourceControlDataSet* dataSet, QWidget* parent = nullptr);

    void setItems(const QList<SubmitItem*>& items);
    QString description() const;
    void accept() override;

    NoteEntryWidget* descriptionEntry() const { return mDescription; }
    SubmitItemTreeWidget* changesTree() const { return mChanges; }
    SubmitItemTreeWidget* onHoldTree() const { return mOnHold; }
    QPushButton* submitButton() const { return mSubmit; }
    SubmitDialogTabWidget* tabs() const { return mTabs; }

public slots:
    void updateStateOfSubmitButton();
    void updateUIWithSubmitState();

private:
    NoteEntryWidget* mDescription;
    SubmitItemTreeWidget* mChanges;
    SubmitItemTreeWidget* mOnHold;
    QPushButton* mSubmit;
    QList<SubmitItem*> mItems;
    SourceControlDataSet* mDataSet;
    SubmitDialogTabWidget* mTabs;
};
