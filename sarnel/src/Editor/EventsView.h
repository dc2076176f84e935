#pragma once

#include "EditorView.h"

class EditorWidget;

// The central view of the event editor window: the Events, Banks and Assets browsers beside the editor stack.
//
// Stand-in until the browsers, deck and properties panes exist: the Assets browser lists the
// project's audio files; the Events and Banks pages are empty and there is no deck.
class EventsView : public EditorView
{
    Q_OBJECT
public:
    explicit EventsView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~EventsView() override;

    EditorWidget* editorWidget() const { return mEditorWidget; }

private:
    EditorWidget* mEditorWidget;
};
