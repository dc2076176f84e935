#include "EventsView.h"

#include "AssetBrowser/AssetBrowserController.h"
#include "AudioBin/MasterAssetFolder.h"
#include "Browser/BrowserWidget.h"
#include "Editor/EditorWidget.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectSelectionModel.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTabBar>

EventsView::EventsView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mEditorWidget(new EditorWidget(this))
{
    addTab(tr("Events"));
    addTab(tr("Banks"));
    BrowserWidget* assets = addTab(tr("Assets"));
    auto* assetSelection = new ManagedObjectSelectionModel(this);
    assetSelection->setFlags((assetSelection->flags() | ManagedObjectSelectionModel::CurrentMustBeSelected)
                             & ~ManagedObjectSelectionModel::OnlyObjectsInGraph);
    if (MasterAssetFolder* master = dataSet ? MasterAssetFolder::existingInstance(dataSet->model()) : nullptr) {
        auto* controller = new AssetBrowserController(assets, master, dataSet, this);
        controller->setSelectionModel(assetSelection);
    }
    assets->treeView()->setTextElideMode(Qt::ElideMiddle);

    // The browser pane is wide enough to show its tab labels whole.
    const QFontMetrics metrics(tabWidget()->tabBar()->font());
    int labels = 0;
    for (int i = 0; i < tabWidget()->count(); ++i)
        labels += metrics.horizontalAdvance(tabWidget()->tabText(i)) + 2 * metrics.averageCharWidth() + 12;
    tabWidget()->setMinimumWidth(labels);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabWidget(), 1);
    layout->addWidget(mEditorWidget, 3);
    // Menu requests raised while the editor has the focus reach the editor's commands.
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mEditorWidget);
}

EventsView::~EventsView() = default;
