#pragma once

#include "AudioBin/ModelHelpers.h"
#include "Browser/TreeModel.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

class BrowserWidget;
class FilteringTreeView;
class ManagedObject;
class ManagedObjectDataSet;
class ManagedObjectSelectionModel;
class QAbstractItemModel;
class QContextMenuEvent;
class QTimer;
class TreeItem;
class Workspace;

// Runs one browser pane over an item model whose rows carry project objects: keeps the view's
// selection and the window's selection model in step both ways, keeps rows expanded and
// selected while an undoable edit re-creates them, binds the window's edit requests to the
// selection and asks the move, merge and rename questions of the concrete browsers.
class ManagedObjectBrowserController : public QObject, public TreeModel::Controller
{
    Q_OBJECT
    Q_INTERFACES(TreeModel::Controller)
public:
    // Over a TreeModel of its own, whose controller it is.
    ManagedObjectBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
    // Over the given model, which keeps its own drag-and-drop answers.
    ManagedObjectBrowserController(BrowserWidget* browser, QAbstractItemModel* model, ManagedObjectDataSet* dataSet,
                                   QObject* parent = nullptr);
    ~ManagedObjectBrowserController() override;

    BrowserWidget* browser() const { return mBrowser; }
    FilteringTreeView* view() const;
    QAbstractItemModel* model() const { return mModel; }
    // The controller's own tree model; null when it runs over another model.
    TreeModel* treeModel() const { return qobject_cast<TreeModel*>(mModel); }
    ManagedObjectDataSet* dataSet() const;
    Workspace* workspace() const;
    ManagedObjectSelectionModel* selectionModel() const;
    // The object the invalid index stands for: the paste target when nothing is selected.
    virtual ManagedObject* rootObject() const { return nullptr; }

    // The view's current row when it is also selected, else invalid.
    QModelIndex currentSelectedIndex() const;
    QModelIndex selectedCurrentIndex() const { return currentSelectedIndex(); }
    // The first row below `parent`, depth first, carrying the object; invalid when none does.
    QModelIndex findIndex(const ManagedObject* object, const QModelIndex& parent = QModelIndex()) const;
    QModelIndexList findIndexes(const QList<ManagedObject*>& objects, const QModelIndex& parent = QModelIndex()) const;
    ManagedObject* objectForIndex(const QModelIndex& index) const;
    TreeItem* itemForIndex(const QModelIndex& index) const;
    QModelIndexList selectedIndexes() const;
    QList<ManagedObject*> selectedObjects() const;
    QList<ManagedObject*> selectedTopLevelObjects() const;
    QItemSelectionModel* viewSelectionModel() const;
    // Removes one row; a moving (still valid) object stays selected in the selection model.
    void removeIndex(const QModelIndex& index);

    // From now on the view's selection and current row are the selection model's; null detaches.
    void setSelectionModel(ManagedObjectSelectionModel* selectionModel);
    void clearSelection();
    ManagedObject* currentObject() const;

    // Binds Copy, Paste, Delete, Duplicate and the two Open requests to the selection.
    virtual void registerEditCommands();

    // The questions of moves, merges and renames (interceptors may answer them).
    static QMessageBox::StandardButton confirmMerge(const QString& name, const QString& kind);
    static QMessageBox::StandardButton confirmRename(const QString& existingName, const QString& proposedName);
    static QMessageBox::ButtonRole askMoveConflict(const QString& name, const QString& proposedName);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A row was made by a command of this browser; the browser shows it for renaming.
    void indexCreated(const QModelIndex& index);

public slots:
    // Gives the selection model the objects of the view's selected rows and current row.
    void updateSelectionForModel();

protected slots:
    void updateSelectionFromModel();

protected:
    virtual void showContextMenu(QContextMenuEvent* event);
    // The object the selection model gets for the current row.
    virtual ManagedObject* currentObjectFor(const QModelIndex& index);
    bool isUpdatingSelection() const { return mUpdating; }

private slots:
    void addToPreviousSelection(const QModelIndex& parent, int first, int last);
    void reselectPreviousSelection(const QModelIndex& parent, int first, int last);
    void clearPreviousSelection();
    void addRowsOfObjects(const QModelIndex& parent, int first, int last);
    void removeRowsOfObjects(const QModelIndex& parent, int first, int last);
    void updateRowsOfObjects(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void rebuildRowsOfObjects();

private:
    struct PreviousSelectionState
    {
        bool expanded = false;
        bool current = false;
        bool selected = false;
    };
    void connectModelAndView();
    void startDeferral();
    // Calls `visit` for the row and every row below it, each row before its subtree.
    template <typename F> void forEachRowBelow(const QModelIndex& index, F&& visit) const;
    QModelIndex walkForIndex(const ManagedObject* object, const QModelIndex& parent) const;

    BrowserWidget* mBrowser;
    QAbstractItemModel* mModel;
    QPointer<ManagedObjectDataSet> mDataSet;
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    bool mUpdating = false;
    QHash<const ManagedObject*, PreviousSelectionState> mPreviousSelection;
    QTimer* mDeferral;
    // The rows of a tree model by the object each shows, kept in step with the model's inserts,
    // removals, changes and resets: finding the row of one object (a folder whose item went, an
    // item whose name changed) walked the whole tree, so that an edit of every event cost the
    // events times the rows.
    QMultiHash<const ManagedObject*, const TreeModelNode*> mRowsByObject;
    QHash<const TreeModelNode*, const ManagedObject*> mObjectsByRow;
};

// The objects of the controller's selected rows, in selection order, without nulls; the
// top-level form leaves out rows whose ancestor is also selected.
QModelIndexList selectedIndexes(const ManagedObjectBrowserController* controller);
template <typename T> QList<T*> selectedObjects(const ManagedObjectBrowserController* controller)
{
    return objectsFromIndexes<T>(selectedIndexes(controller));
}
template <typename T> QList<T*> selectedTopLevelObjects(const ManagedObjectBrowserController* controller)
{
    return topLevelObjectsFromIndexes<T>(selectedIndexes(controller));
}
