#pragma once

#include "ManagedObjectPtr.h"

#include <QComboBox>

class MidiBase;
class MidiControlSurfaceProtocol;

// Chooses the device of one of a protocol's MIDI ports: "None", every device, and, while a
// stored device is missing, "Disconnected: " with its name.
class MidiPortComboBox : public QComboBox
{
    Q_OBJECT
public:
    MidiPortComboBox(MidiControlSurfaceProtocol* protocol, MidiBase* port, QWidget* parent = nullptr);

public slots:
    void setPortFromSettingsPanel();
    void refreshCurrentIndex();
    void repopulateComboBox();

private:
    bool isOutput() const;
    int storedPort() const;
    QString storedName() const;
    int deviceCount() const;

    ManagedObjectPtr mProtocol;
    MidiBase* mPort;
    bool mUpdating = false;
};
