/*
 * Keeps a single editor tab in step with the selection model. A new current object retargets the
 * bulk-edit watcher, re-roots the editor stack and renames the tab, while a change in the
 * watcher's equivalent objects picks the style sheet. The constructor calls updateStyle() before
 * the editor widget exists, so that method may rely on the watcher but not on the editor.
 */
#include "Editor/EditorViewsTabWidget.h"

#include "AppStyleProperties.h"
#include "BulkEditWatcher.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"

EditorViewsTabWidget::EditorViewsTabWidget(ManagedObjectSelectionModel* selectionModel, EditorView* view)
    : TabWidget(false, view)
    , mSelectionModel(selectionModel)
    , mWatcher(new BulkEditWatcher(this))
    , mEditorWidget(nullptr)
{
    setFocusPolicy(Qt::StrongFocus);
    updateStyle();
    if (selectionModel)
        connect(selectionModel, &ManagedObjectSelectionModel::currentChanged, this, &EditorViewsTabWidget::updateCurrent);
    mWatcher->setBulkEditModel(view ? view->bulkEditModel() : nullptr);
    connect(mWatcher, &BulkEditWatcher::equivalentObjectsChanged, this, &EditorViewsTabWidget::updateStyle);
    mEditorWidget = new EditorWidget(view, this);
    // Passed on from signal to signal, so receivers can follow the stack through this tab without
    // connecting to the editor widget.
    connect(mEditorWidget, &EditorWidget::editorContextChanged, this, &EditorViewsTabWidget::editorContextChanged);
    insertTab(0, mEditorWidget, tr("Editor"));
}

EditorViewsTabWidget::~EditorViewsTabWidget() = default;

void EditorViewsTabWidget::updateBulkEditModel(BulkEditModel*)
{
    updateStyle();
}

void EditorViewsTabWidget::updateCurrent(ManagedObject* current, ManagedObject* previous)
{
    // Drops the former event's name connection; otherwise renaming that event would go on calling
    // updateName().
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    mWatcher->setTarget(current);
    mEditorWidget->setRootObject(current);
    if (auto* event = qobject_cast<Event*>(current))
        connect(event, &WorkspaceItem::nameChanged, this, &EditorViewsTabWidget::updateName);
    else
        setTabText(0, tr("Editor"));
    updateName();
}

void EditorViewsTabWidget::updateName()
{
    // The event the editor shows: the selection keeps a deleted event as its current object, which the editor
    // no longer shows.
    auto* event = mSelectionModel ? qobject_cast<Event*>(mSelectionModel->effectiveCurrent()) : nullptr;
    // No event and an event without a name both end in an empty string, and so in the plain title.
    const QString name = event ? event->name() : QString();
    setTabText(0, name.isEmpty() ? tr("Editor") : name);
}

void EditorViewsTabWidget::updateStyle()
{
    // One equivalent object is enough for the bulk-edit sheet; when the last one goes, the normal
    // sheet returns.
    mBulkEditStyle = mWatcher && !mWatcher->equivalentObjects().isEmpty();
    setStyleSheet(appStyleString(mBulkEditStyle ? QStringLiteral("Editor.StyleSheet.BulkEdit") : QStringLiteral("Editor.StyleSheet")));
}
