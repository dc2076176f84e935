#pragma once

#include <QPointer>
#include <QWidget>

class Workspace;

// The "Control Surfaces" preferences page: the connected surfaces and their assignments.
//
// Stand-in until the control surfaces' settings page exists: a note says it is not available.
class ControlSurfacesSettings : public QWidget
{
    Q_OBJECT
public:
    explicit ControlSurfacesSettings(Workspace* workspace, QWidget* parent = nullptr);

private:
    QPointer<Workspace> mWorkspace;
};
