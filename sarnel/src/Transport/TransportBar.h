#pragma once

#include "Controls/ControlContext.h"

#include <QWidget>

class EditorContext;

// The transport bar at the top of an editor stack; follows the announced editor context.
//
// Stand-in until the transport bar exists: a note says the transport controls are not available.
class TransportBar : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TransportBar(QWidget* parent = nullptr);

public slots:
    void setEditorContext(EditorContext* context);
};
