#include "EditorView.h"

#include "Browser/BrowserWidget.h"
#include "BulkEditModel.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectSelectionModel.h"
#include "WorkspaceWindowEvent.h"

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

void EditorView::initializeFromRequest(const WorkspaceWindowEventRequest& request)
{
    handleRequest(request);
}

bool EditorView::handleRequest(const WorkspaceWindowEventRequest& request)
{
    const QString tab = request.value(QStringLiteral("switchToBrowserTab")).toString();
    for (int i = 0; !tab.isEmpty() && i < mTabWidget->count(); ++i) {
        if (mTabWidget->tabText(i) == tab) {
            mTabWidget->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
