#include "ControlSurfaces/MidiControlSurfaceAssignment.h"

#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/MidiMessage.h"
#include "ControlSurfaces/MidiPorts.h"

MidiControlSurfaceAssignment::MidiControlSurfaceAssignment(const QByteArray& message,
                                                           MidiControlSurfaceProtocol* protocol, QObject* parent)
    : ControlSurfaceAssignment(parent)
    , mMessage(message)
    , mKey(midiKey(message))
    , mProtocol(protocol)
{
    if (protocol && protocol->input())
        connect(protocol->input(), &MidiInput::received, this, &MidiControlSurfaceAssignment::handleValueChanged);
}

bool MidiControlSurfaceAssignment::matches(const ControlSurfaceAssignment* other) const
{
    auto* midi = qobject_cast<const MidiControlSurfaceAssignment*>(other);
    return midi && midi->message() == mMessage && ControlSurfaceAssignment::matches(other);
}

QObject* MidiControlSurfaceAssignment::protocol() const
{
    return mProtocol.data();
}

void MidiControlSurfaceAssignment::sendValue(const QVariant& v)
{
    if (mMessage.isEmpty())
        return;
    QByteArray copy = mMessage;
    const int type = int(v.userType());
    if (type == QMetaType::Int) {
        if (copy.size() >= 3)
            copy[2] = char(v.toInt());
    } else {
        float x = 0.0f;
        if (type == QMetaType::Bool)
            x = v.toBool() ? 1.0f : 0.0f;
        else if (type == QMetaType::Float)
            x = v.toFloat();
        else if (v.isValid())
            return;
        setMidiAbsoluteValue(copy, x);
    }
    auto* protocol = static_cast<MidiControlSurfaceProtocol*>(mProtocol.data());
    if (protocol && protocol->output())
        protocol->output()->queueMessage(copy);
}

void MidiControlSurfaceAssignment::handleValueChanged(const QByteArray& bytes)
{
    if (!sameMidiControl(bytes, mMessage))
        return;
    receiveValue(QVariant(isRelative() ? midiRelativeValue(bytes) : midiAbsoluteValue(bytes)));
}
