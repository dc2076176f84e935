#pragma once

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ManagedObjectPtr.h"

#include <QByteArray>

class MidiControlSurfaceProtocol;

// One MIDI control (a note, a controller, a pitch bend) of a protocol: fed by the protocol's
// input, sending through its output.
class MidiControlSurfaceAssignment : public ControlSurfaceAssignment
{
    Q_OBJECT
public:
    MidiControlSurfaceAssignment(const QByteArray& message, MidiControlSurfaceProtocol* protocol,
                                 QObject* parent = nullptr);

    QByteArray message() const { return mMessage; }
    void setRelativeControl(bool relative) { setRelative(relative); }

    bool matches(const ControlSurfaceAssignment* other) const override;
    QObject* protocol() const override;
    QVariant key() const override { return QVariant(mKey); }
    QString description() const override { return QString::number(mKey, 16); }
    bool sendsWhileReceiving() const override { return true; }
    void sendValue(const QVariant& v) override;

public slots:
    virtual void handleValueChanged(const QByteArray& bytes);

private:
    QByteArray mMessage;
    uint mKey;
    ManagedObjectPtr mProtocol;
};
