#pragma once

#include "ManagedObject.h"

class MidiBase;
class MidiInput;
class MidiOutput;

// The transport of a surface's controls (a pair of MIDI ports, an OSC address).
class ControlSurfaceProtocol : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ControlSurfaceProtocol() = default;
    virtual bool isConnected() const { return false; }
};

// A pair of MIDI ports chosen by device number. A port is reopened by number only while the
// device found there still has the name stored when it was last opened, and five seconds
// after each change in the number of devices.
class MidiControlSurfaceProtocol : public ControlSurfaceProtocol
{
    Q_OBJECT
public:
    static constexpr int reapplyDelay = 5000;

    Q_INVOKABLE MidiControlSurfaceProtocol() = default;

    MidiInput* input() const { return mInput; }
    MidiOutput* output() const { return mOutput; }
    bool isConnected() const override;

signals:
    void inputPortChanged();
    void outputPortChanged();
    void inputPortApplied();
    void outputPortApplied();

public slots:
    void applyInputPort();
    void applyOutputPort();
    void applyInputPortDelayed();
    void applyOutputPortDelayed();

protected:
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    void applyPort(MidiBase* port, const QByteArray& portProperty, const QByteArray& nameProperty);
    static void openPortIfNameMatches(MidiBase* port, int number, const QString& name);

    MidiInput* mInput = nullptr;
    MidiOutput* mOutput = nullptr;
};

// Registers the control-surface managed-object classes with the model manager, once.
void registerControlSurfaceClasses();
