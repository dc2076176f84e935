#pragma once

#include "AudioBin/ModelHelpers.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>

class BrowserWidget;
class FilteringTreeView;
class ManagedObject;
class ManagedObjectDataSet;
class ManagedObjectSelectionModel;
class QAbstractItemModel;
class QContextMenuEvent;

// Runs one browser pane over an item model whose rows carry project objects: keeps the view's
// selection and the shared selection model in step, finds an object's row and builds the
// context menu.
class ManagedObjectBrowserController : public QObject
{
    Q_OBJECT
public:
    ManagedObjectBrowserController(BrowserWidget* browser, QAbstractItemModel* model, ManagedObjectDataSet* dataSet,
                                   QObject* parent = nullptr);
    ~ManagedObjectBrowserController() override;

    BrowserWidget* browser() const { return mBrowser; }
    FilteringTreeView* view() const;
    QAbstractItemModel* model() const { return mModel; }
    ManagedObjectDataSet* dataSet() const;
    ManagedObjectSelectionModel* selectionModel() const;
    // The object the invalid index stands for.
    virtual ManagedObject* rootObject() const { return nullptr; }

    // The view's current row when it is also selected, else invalid: where create commands
    // start looking for their target.
    QModelIndex selectedCurrentIndex() const;
    // The row carrying the object, searched below `parent`; invalid when there is none.
    QModelIndex findIndex(const ManagedObject* object, const QModelIndex& parent = QModelIndex()) const;
    // From now on the view's selection and current row are the selection model's.
    void setSelectionModel(ManagedObjectSelectionModel* selectionModel);

signals:
    // A row was made by a command of this browser; the browser shows it for renaming.
    void indexCreated(const QModelIndex& index);

public slots:
    // Gives the selection model the objects of the view's selected rows and current row.
    void updateSelectionForModel();

protected:
    virtual void showContextMenu(QContextMenuEvent* event);
    // The object the selection model gets for the current row.
    virtual ManagedObject* currentObjectFor(const QModelIndex& index);

private:
    BrowserWidget* mBrowser;
    QAbstractItemModel* mModel;
    QPointer<ManagedObjectDataSet> mDataSet;
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    bool mUpdating = false;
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
