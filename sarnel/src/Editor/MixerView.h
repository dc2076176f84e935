#pragma once

#include "EditorView.h"

class EditorWidget;

// The central view of the "Mixer" window: the Routing and Snapshots browsers beside the
// mixing desk of the project mixer.
//
// Stand-in until the mixing desk and browsers exist: the browser pages are empty and the editor
// stack shows the project mixer's context without a desk.
class MixerView : public EditorView
{
    Q_OBJECT
public:
    explicit MixerView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~MixerView() override;

    EditorWidget* editorWidget() const { return mEditorWidget; }

private:
    EditorWidget* mEditorWidget;
};
