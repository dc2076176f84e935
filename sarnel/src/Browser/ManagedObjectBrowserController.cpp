#include "ManagedObjectBrowserController.h"

#include "BrowserWidget.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectSelectionModel.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>

ManagedObjectBrowserController::ManagedObjectBrowserController(BrowserWidget* browser, QAbstractItemModel* model,
                                                               ManagedObjectDataSet* dataSet, QObject* parent)
    : QObject(parent)
    , mBrowser(browser)
    , mModel(model)
    , mDataSet(dataSet)
{
    view()->setModel(model);
    connect(view(), &FilteringTreeView::contextMenuRequested, this, &ManagedObjectBrowserController::showContextMenu);
    connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ManagedObjectBrowserController::updateSelectionForModel);
    connect(view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ManagedObjectBrowserController::updateSelectionForModel);
    connect(this, &ManagedObjectBrowserController::indexCreated, browser, &BrowserWidget::expandAndEdit);
}

ManagedObjectBrowserController::~ManagedObjectBrowserController() = default;

FilteringTreeView* ManagedObjectBrowserController::view() const
{
    return mBrowser->treeView();
}

QModelIndex ManagedObjectBrowserController::findIndex(const ManagedObject* object, const QModelIndex& parent) const
{
    if (!object)
        return QModelIndex();
    const int rows = mModel->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = mModel->index(row, 0, parent);
        if (objectFromIndex<ManagedObject>(index) == object)
            return index;
        const QModelIndex below = findIndex(object, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

QModelIndex ManagedObjectBrowserController::selectedCurrentIndex() const
{
    QItemSelectionModel* rows = view()->selectionModel();
    const QModelIndex current = rows ? rows->currentIndex() : QModelIndex();
    return current.isValid() && rows->isSelected(current) ? current : QModelIndex();
}

ManagedObjectDataSet* ManagedObjectBrowserController::dataSet() const
{
    return mDataSet.data();
}

ManagedObjectSelectionModel* ManagedObjectBrowserController::selectionModel() const
{
    return mSelectionModel.data();
}

void ManagedObjectBrowserController::setSelectionModel(ManagedObjectSelectionModel* selectionModel)
{
    mSelectionModel = selectionModel;
    updateSelectionForModel();
}

void ManagedObjectBrowserController::updateSelectionForModel()
{
    if (!mSelectionModel || mUpdating)
        return;
    mUpdating = true;
    mSelectionModel->setSelection(selectedObjects<ManagedObject>(this));
    mSelectionModel->setCurrent(currentObjectFor(view()->currentIndex()));
    mUpdating = false;
}

void ManagedObjectBrowserController::showContextMenu(QContextMenuEvent*)
{
}

ManagedObject* ManagedObjectBrowserController::currentObjectFor(const QModelIndex& index)
{
    return objectFromIndex<ManagedObject>(index);
}

QModelIndexList selectedIndexes(const ManagedObjectBrowserController* controller)
{
    QItemSelectionModel* selection = controller ? controller->view()->selectionModel() : nullptr;
    return selection ? selection->selectedRows() : QModelIndexList();
}
