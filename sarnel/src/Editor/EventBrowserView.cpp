#include "EventBrowserView.h"

#include "SourceControl/SourceControlWidgets.h"

#include <QHBoxLayout>

EventBrowserView::EventBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    addTab(tr("Events"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabWidget(), 1);
}

EventBrowserView::~EventBrowserView() = default;
