#include "EditorView.h"

#include "Browser/BrowserWidget.h"
#include "BulkEditModel.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectSelectionModel.h"

#include <QTabWidget>

EditorView::EditorView(ManagedObjectDataSet* dataSet, BulkEditModel* bulkEditModel, QWidget* parent)
    : QWidget(parent)
    , mSelectionModel(new ManagedObjectSelectionModel(this))
    , mTabWidget(new QTabWidget(this))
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

BrowserWidget* EditorView::addTab(const QString& title)
{
    auto* page = new BrowserWidget(mTabWidget);
    mTabWidget->addTab(page, title);
    return page;
}
