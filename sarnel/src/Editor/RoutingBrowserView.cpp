#include "RoutingBrowserView.h"

#include "Browser/BrowserWidget.h"
#include "Browser/BusesBrowserController.h"
#include "Browser/VCABrowserController.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QHBoxLayout>

RoutingBrowserView::RoutingBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent)
    : EditorView(dataSet, parent)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    mRoutingPage = addTab(tr("Routing"));
    mVcaPage = addTab(tr("VCAs"));
    mBuses = new BusesBrowserController(mRoutingPage, dataSet, this);
    mBuses->setSelectionModel(browserSelectionModel());
    mVcas = new VCABrowserController(mVcaPage, dataSet, this);
    mVcas->setSelectionModel(browserSelectionModel());
    layout->addWidget(tabWidget(), 1);
    setLayout(layout);
}

RoutingBrowserView::~RoutingBrowserView() = default;
