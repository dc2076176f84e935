#pragma once

#include "EditorView.h"

class EditorWidget;

// The central view of the "Profiler" window: the sessions browser beside the session editor.
//
// Stand-in until the profiler views exist: the browser page is empty and no session is shown.
class ProfilerView : public EditorView
{
    Q_OBJECT
public:
    explicit ProfilerView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~ProfilerView() override;

    EditorWidget* editorWidget() const { return mEditorWidget; }

private:
    EditorWidget* mEditorWidget;
};
