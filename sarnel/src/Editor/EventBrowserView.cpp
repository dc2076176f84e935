/*
 * Builds a view of two browser tabs, with a controller on each page and one selection model handed
 * to both, so that the tabs work on the same selection.
 */
#include "Editor/EventBrowserView.h"

#include "Browser/EventsBrowserController.h"
#include "Browser/TagBrowserController.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QHBoxLayout>

EventBrowserView::EventBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // Both pages are made first, because each controller is constructed on its page.
    mEventsPage = addTab(tr("Events"));
    mTagsPage = addTab(tr("Tags"));
    auto* events = new EventsBrowserController(mEventsPage, dataSet, this);
    events->setSelectionModel(browserSelectionModel());
    auto* tags = new TagBrowserController(mTagsPage, dataSet, this);
    tags->setSelectionModel(browserSelectionModel());
    layout->addWidget(tabWidget());
    setLayout(layout);
}

EventBrowserView::~EventBrowserView() = default;
