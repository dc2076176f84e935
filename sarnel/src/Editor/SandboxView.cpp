#include "SandboxView.h"

#include "AppStyleProperties.h"
#include "Browser/EditorPaneLayout.h"
#include "Browser/EventsBrowserController.h"
#include "Browser/SnapshotsBrowserController.h"
#include "Model/Folder.h"
#include "Model/Mixer.h"
#include "Sandbox/SandboxWidget.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindowArea.h"

SandboxView::SandboxView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    auto* paneLayout = new EditorPaneLayout(this);
    BrowserWidget* events = addTab(tr("Events"));
    BrowserWidget* snapshots = addTab(tr("Snapshots"));
    Workspace* project = workspace();
    if (dataSet) {
        auto* controller = new EventsBrowserController(events, dataSet, this);
        controller->setSelectionModel(browserSelectionModel());
    }
    auto* mixer = qobject_cast<Mixer*>(project ? project->mixer() : nullptr);
    const QList<Folder*> lists =
        mixer ? mixer->relationshipDestinations<Folder>(QByteArrayLiteral("snapshotList")) : QList<Folder*>();
    if (!lists.isEmpty()) {
        auto* controller = new SnapshotsBrowserController(snapshots, lists.first(), this);
        controller->setSelectionModel(browserSelectionModel());
    }
    tabWidget()->setFocusPolicy(Qt::StrongFocus);
    new WorkspaceWindowArea(WorkspaceWindowArea::BrowserArea, tabWidget());
    paneLayout->setBrowserWidget(tabWidget());

    auto* editor = new TabWidget(false, this);
    editor->setStyleSheet(appStyleString(QStringLiteral("Editor.StyleSheet")));
    editor->setFocusPolicy(Qt::StrongFocus);
    new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, editor);
    if (project) {
        mSandbox = new SandboxWidget(project);
        editor->addTab(mSandbox, tr("Sandbox"));
    }
    paneLayout->setEditorWidget(editor);
}

SandboxView::~SandboxView() = default;
