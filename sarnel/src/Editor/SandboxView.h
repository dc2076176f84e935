#pragma once

#include "EditorView.h"

class SandboxWidget;

// The central view of the "Sandbox" window: the Events and Snapshots browsers beside the
// sandbox, which plays the project's built banks on a runtime of its own.
class SandboxView : public EditorView
{
    Q_OBJECT
public:
    explicit SandboxView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~SandboxView() override;

    SandboxWidget* sandbox() const { return mSandbox; }

private:
    SandboxWidget* mSandbox = nullptr;
};
