/*
 * Shows the editor of one audio table as the only tab of its window. A request that names a table
 * puts a new editor in place of the old one, and a failed validation of the table being edited
 * closes the window.
 */
#include "AudioTableView.h"

#include "Editor/AudioTableSourceEditor.h"
#include "ManagedObjectValidityTracker.h"
#include "Model/AudioTable.h"
#include "SourceControl/SourceControlWidgets.h"
#include "WorkspaceWindowEvent.h"

#include <QHBoxLayout>

AudioTableView::AudioTableView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(tabWidget());
    connect(ManagedObjectValidityTracker::instance(), &ManagedObjectValidityTracker::validationFailedFor, this,
            &AudioTableView::closeWindowFor);
}

AudioTableView::~AudioTableView() = default;

AudioTableSourceEditor* AudioTableView::editor() const
{
    return mEditor;
}

bool AudioTableView::handleRequest(const WorkspaceWindowEventRequest& request)
{
    // The view has no browser tabs: only the table counts.
    auto* table = qobject_cast<AudioTable*>(request.value(QStringLiteral("targetAudioTable")).value<ManagedObject*>());
    if (!table)
        return false;
    if (mEditor) {
        // removeTab takes the page out without deleting it, so the old editor must be deleted
        // separately.
        tabWidget()->removeTab(0);
        mEditor->deleteLater();
    }
    mEditor = new AudioTableSourceEditor(table);
    tabWidget()->addTab(mEditor, tr("Editor"));
    return true;
}

void AudioTableView::closeWindowFor(ManagedObject* object)
{
    // Failures of other objects are ignored, as are those that come before the first request,
    // while there is no editor.
    if (mEditor && object && mEditor->audioTable() == object)
        window()->close();
}
