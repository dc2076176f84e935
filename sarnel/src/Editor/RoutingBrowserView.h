#pragma once

#include "EditorView.h"

class BusesBrowserController;
class EditorWidget;
class VCABrowserController;

// The central view of the "Mixer Routing" window: the buses browser on its "Routing" tab and the
// VCA browser on its "VCAs" tab, both on the view's one selection model.
class RoutingBrowserView : public EditorView
{
    Q_OBJECT
public:
    explicit RoutingBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~RoutingBrowserView() override;

    BrowserWidget* routingPage() const { return mRoutingPage; }
    BrowserWidget* vcaPage() const { return mVcaPage; }
    BusesBrowserController* busesController() const { return mBuses; }
    VCABrowserController* vcaController() const { return mVcas; }

private:
    BrowserWidget* mRoutingPage;
    BrowserWidget* mVcaPage;
    BusesBrowserController* mBuses;
    VCABrowserController* mVcas;
};
