#pragma once

#include "Controls/ControlContext.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QPointer>

class BulkEditWatcher;
class EditorContext;
class EditorView;
class EditorWidget;
class ManagedObject;
class ManagedObjectSelectionModel;

// The tab that holds an editor window's editor stack. It roots the stack at the browsers'
// current object, names its tab after the current event ("Editor" otherwise), and draws a yellow
// border while a bulk edit covers the event.
class EditorViewsTabWidget : public TabWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    EditorViewsTabWidget(ManagedObjectSelectionModel* selectionModel, EditorView* view);
    ~EditorViewsTabWidget() override;

    EditorWidget* editorWidget() const { return mEditorWidget; }
    BulkEditWatcher* bulkEditWatcher() const { return mWatcher; }
    // Whether the bulk-edit style is applied.
    bool showsBulkEditStyle() const { return mBulkEditStyle; }

    void updateBulkEditModel(BulkEditModel* model) override;

signals:
    void editorContextChanged(EditorContext* context);

private slots:
    void updateCurrent(ManagedObject* current, ManagedObject* previous);
    void updateName();
    void updateStyle();

private:
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    BulkEditWatcher* mWatcher;
    EditorWidget* mEditorWidget;
    bool mBulkEditStyle = false;
};
