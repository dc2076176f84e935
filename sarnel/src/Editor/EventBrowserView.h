#pragma once

#include "EditorView.h"

class EditorWidget;

// The central view of the "Event Browser" window: an events browser.
//
// Stand-in until the events browser exists: its page is empty.
class EventBrowserView : public EditorView
{
    Q_OBJECT
public:
    explicit EventBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~EventBrowserView() override;
};
