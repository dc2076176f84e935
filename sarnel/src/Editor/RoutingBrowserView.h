#pragma once

#include "EditorView.h"

class EditorWidget;

// The central view of the "Mixer Routing" window: the buses and VCA browsers.
//
// Stand-in until the buses and VCA browsers exist: their pages are empty.
class RoutingBrowserView : public EditorView
{
    Q_OBJECT
public:
    explicit RoutingBrowserView(ManagedObjectDataSet* dataSet, QWidget* parent = nullptr);
    ~RoutingBrowserView() override;
};
