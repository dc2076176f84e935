#pragma once

#include "ManagedObjectPtr.h"

#include <QPointer>
#include <QWidget>

class ControlSurface;
class ControlSurfaceSetting;
class QComboBox;
class QVBoxLayout;
class Workspace;

// The "Control Surfaces" preferences page: the kind of the one surface and its device's
// settings panel (ports, or address and ports).
class ControlSurfacesSettings : public QWidget
{
    Q_OBJECT
public:
    explicit ControlSurfacesSettings(Workspace* workspace, QWidget* parent = nullptr);

    ControlSurfaceSetting* setting() const { return mSetting; }

private:
    QPointer<Workspace> mWorkspace;
    ControlSurfaceSetting* mSetting;
};

// Chooses the surface: picking a kind replaces the workspace's surface with a new one.
class ControlSurfaceSetting : public QWidget
{
    Q_OBJECT
public:
    explicit ControlSurfaceSetting(Workspace* workspace, QWidget* parent = nullptr);

    ControlSurface* controlSurface() const;
    void setControlSurface(ControlSurface* surface);
    QComboBox* deviceCombo() const { return mDeviceCombo; }
    QWidget* settingsPanel() const { return mSettingsPanel; }

    // "Mackie Control", "Mackie Control with Extender", "SSL Nucleus", "TouchOSC"; empty otherwise.
    static QString deviceKindName(const ControlSurface* surface);

public slots:
    void deviceChanged();

private:
    Workspace* workspace() const;

    ManagedObjectPtr mWorkspace;
    ManagedObjectPtr mControlSurface;
    bool mUpdating = false;
    QComboBox* mDeviceCombo;
    QVBoxLayout* mPanelLayout;
    QWidget* mSettingsPanel = nullptr;
};
