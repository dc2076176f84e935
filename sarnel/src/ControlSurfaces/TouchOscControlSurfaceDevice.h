#pragma once

#include "ControlSurfaces/ControlSurfaceDevice.h"

#include <QPointer>

class OscControlSurfaceProtocol;

// A TouchOSC layout under "/Mixer": eight strips, the master fader, the mode and navigation
// buttons, over the surface's OSC protocol.
class TouchOscControlSurfaceDevice : public ControlSurfaceDevice
{
    Q_OBJECT
public:
    explicit TouchOscControlSurfaceDevice(OscControlSurfaceProtocol* protocol, QObject* parent = nullptr);

    OscControlSurfaceProtocol* protocol() const;
    // "IP Address", "Input Port" and "Output Port" over their three fields.
    QWidget* createSettingsWidget() override;
    bool isAvailable() const override { return true; }
    void resendDisplays() override { }
    bool startsWithMeteringDisabled() const override { return false; }

    // The OSC address of a control; empty for a control TouchOSC does not have.
    static QString address(int id, int strip = -1);

public slots:
    void setIPAddressFromSettingsPanel();
    void setInputPortFromSettingsPanel();
    void setOutputPortFromSettingsPanel();

protected:
    ControlSurfaceAssignment* createStripAssignment(int id, int strip) override;
    ControlSurfaceAssignment* createAssignment(int id) override;

private:
    void setPortFromSettingsPanel(const QByteArray& property);

    QPointer<OscControlSurfaceProtocol> mProtocol;
};
