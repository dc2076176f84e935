#include "EditorView.h"

#include "BulkEditModel.h"
#include "ManagedObjectDataSet.h"

EditorView::EditorView(ManagedObjectDataSet* dataSet, BulkEditModel* bulkEditModel, QWidget* parent)
    : QWidget(parent)
    , mDataSet(dataSet)
    , mBulkEditModel(bulkEditModel)
{
}

EditorView::~EditorView() = default;

BulkEditModel* EditorView::bulkEditModel() const
{
    return mBulkEditModel.data();
}

ManagedObjectDataSet* EditorView::dataSet() const
{
    return mDataSet.data();
}
