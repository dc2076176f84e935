#pragma once

#include "EditorView.h"

class BrowserWidget;

// The central view of a window that only browses: the "Events" and "Tags" browsers, sharing the
// view's browser selection.
class EventBrowserView : public EditorView
{
    Q_OBJECT
public:
    explicit EventBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~EventBrowserView() override;

    BrowserWidget* eventsPage() const { return mEventsPage; }
    BrowserWidget* tagsPage() const { return mTagsPage; }

private:
    BrowserWidget* mEventsPage;
    BrowserWidget* mTagsPage;
};
