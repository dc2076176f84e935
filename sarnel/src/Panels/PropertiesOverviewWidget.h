#pragma once

#include "Controls/ControlContext.h"

#include <QWidget>

class EditorContext;

// The event editor's overview column: the event's overview, 3D preview and properties.
//
// Stand-in until the overview exists: a note says the event overview is not available.
class PropertiesOverviewWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit PropertiesOverviewWidget(QWidget* parent = nullptr);

public slots:
    void setEditorContext(EditorContext* context);
};
