#pragma once

#include "ControlsTestSupport.h"

#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"
#include "Model/Mixer.h"
#include "Model/Snapshot.h"

// The controls' fixture with an editor around it: a view, its editor widget and an editor
// context on the project mixer, as an editor window holds them, and snapshots made in code.
class DeckTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        mixer = qobject_cast<Mixer*>(project->workspace->mixer());
        editorView = std::make_unique<EditorView>(project->dataSet.get());
        editorWidget = new EditorWidget(editorView.get(), editorView.get());
        editorContext = new EditorContext(mixer, editorWidget);
    }

    void TearDown() override
    {
        editorView.reset();
        ControlsTest::TearDown();
    }

    Snapshot* newSnapshot()
    {
        auto* snapshot = project->make<Snapshot>("Snapshot");
        if (snapshot && mixer)
            snapshot->initializeNewSnapshot(mixer);
        return snapshot;
    }

    Mixer* mixer = nullptr;
    std::unique_ptr<EditorView> editorView;
    EditorWidget* editorWidget = nullptr;
    // Owned by the editor widget.
    EditorContext* editorContext = nullptr;
};
