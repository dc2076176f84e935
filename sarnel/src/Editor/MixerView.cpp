#include "MixerView.h"

#include "Editor/EditorWidget.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "Workspace.h"

#include <QHBoxLayout>

MixerView::MixerView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mEditorWidget(new EditorWidget(this))
{
    addTab(tr("Routing"));
    addTab(tr("Snapshots"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabWidget(), 1);
    layout->addWidget(mEditorWidget, 3);
    // Menu requests raised while the editor has the focus reach the editor's commands.
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mEditorWidget);
    if (Workspace* project = workspace())
        mEditorWidget->setRootObject(project->mixer());
}

MixerView::~MixerView() = default;
