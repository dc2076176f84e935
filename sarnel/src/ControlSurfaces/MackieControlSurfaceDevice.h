#pragma once

#include "ControlSurfaces/ControlSurfaceDevice.h"

#include <QList>

class MidiControlSurfaceProtocol;

// A device of one or more Mackie-protocol units, eight strips each. Opening either port of a
// unit re-sends the displays and rebinds. Its controls' MIDI map is not built yet: every
// control is a null assignment and there is no settings panel.
class MackieControlSurfaceDevice : public ControlSurfaceDevice
{
    Q_OBJECT
public:
    MackieControlSurfaceDevice(QList<MidiControlSurfaceProtocol*> units, QObject* parent = nullptr);

    const QList<MidiControlSurfaceProtocol*>& units() const { return mUnits; }
    QWidget* createSettingsWidget() override { return nullptr; }
    bool isAvailable() const override { return true; }
    void resendDisplays() override { }

protected:
    ControlSurfaceAssignment* createStripAssignment(int, int) override { return nullptr; }
    ControlSurfaceAssignment* createAssignment(int) override { return nullptr; }

private:
    QList<MidiControlSurfaceProtocol*> mUnits;
};
