#include "RoutingBrowserView.h"

#include "SourceControl/SourceControlWidgets.h"

#include <QHBoxLayout>

RoutingBrowserView::RoutingBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    addTab(tr("Routing"));
    addTab(tr("VCAs"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabWidget(), 1);
}

RoutingBrowserView::~RoutingBrowserView() = default;
