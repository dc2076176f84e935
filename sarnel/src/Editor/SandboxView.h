#pragma once

#include "EditorView.h"

class EditorWidget;

// The central view of the "Sandbox" window: the Events and Snapshots browsers beside the
// sandbox scene.
//
// Stand-in until the sandbox scene exists: the browser pages are empty.
class SandboxView : public EditorView
{
    Q_OBJECT
public:
    explicit SandboxView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~SandboxView() override;
};
