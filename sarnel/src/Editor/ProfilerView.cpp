#include "ProfilerView.h"

#include "Editor/EditorWidget.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QHBoxLayout>

ProfilerView::ProfilerView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
    , mEditorWidget(new EditorWidget(this))
{
    addTab(tr("Sessions"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabWidget(), 1);
    layout->addWidget(mEditorWidget, 3);
    // Menu requests raised while the editor has the focus reach the editor's commands.
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, mEditorWidget);
}

ProfilerView::~ProfilerView() = default;
