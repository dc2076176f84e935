#include "ControlSurfaces/MidiControlSurfaceProtocol.h"

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/MidiPorts.h"
#include "ControlSurfaces/OscControlSurfaceProtocol.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ModelManager.h"
#include "PropertyDescription.h"

#include <QTimer>

void MidiControlSurfaceProtocol::initialized()
{
    ControlSurfaceProtocol::initialized();
    if (mInput)
        return;
    mInput = new MidiInput(this);
    mOutput = new MidiOutput(this);
    connect(mInput, &MidiBase::portCountChanged, this, &MidiControlSurfaceProtocol::applyInputPortDelayed);
    connect(mOutput, &MidiBase::portCountChanged, this, &MidiControlSurfaceProtocol::applyOutputPortDelayed);
}

bool MidiControlSurfaceProtocol::isConnected() const
{
    return mInput && mOutput && mInput->isConnected() && mOutput->isConnected();
}

void MidiControlSurfaceProtocol::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    ControlSurfaceProtocol::propertyChanged(event);
    if (name == "inputPort") {
        applyInputPort();
        emit inputPortChanged();
    } else if (name == "outputPort") {
        applyOutputPort();
        emit outputPortChanged();
    }
}

void MidiControlSurfaceProtocol::applyPort(MidiBase* port, const QByteArray& portProperty,
                                           const QByteArray& nameProperty)
{
    if (!port)
        return;
    if (port->isConnected())
        port->closePort();
    const int number = intPropertyValue(portProperty);
    if (number != -1) {
        const QString name = stringPropertyValue(nameProperty);
        if (name.isEmpty())
            port->openPort(unsigned(number), QString());
        else
            openPortIfNameMatches(port, number, name);
    }
    if (port->isConnected())
        setPropertyValue(nameProperty, port->deviceName());
}

void MidiControlSurfaceProtocol::applyInputPort()
{
    applyPort(mInput, "inputPort", "inputPortName");
    emit inputPortApplied();
}

void MidiControlSurfaceProtocol::applyOutputPort()
{
    applyPort(mOutput, "outputPort", "outputPortName");
    emit outputPortApplied();
}

void MidiControlSurfaceProtocol::applyInputPortDelayed()
{
    QTimer::singleShot(reapplyDelay, Qt::PreciseTimer, this, &MidiControlSurfaceProtocol::applyInputPort);
}

void MidiControlSurfaceProtocol::applyOutputPortDelayed()
{
    QTimer::singleShot(reapplyDelay, Qt::PreciseTimer, this, &MidiControlSurfaceProtocol::applyOutputPort);
}

void MidiControlSurfaceProtocol::openPortIfNameMatches(MidiBase* port, int number, const QString& name)
{
    if (port->isConnected())
        port->closePort();
    int count = 0;
    if (number < 0 || !port->getPortCount(&count) || number >= count)
        return;
    QString found;
    if (port->getPortName(unsigned(number), &found) && found == name)
        port->openPort(unsigned(number), QString());
}

void registerControlSurfaceClasses()
{
    static const bool registered = [] {
        for (const QMetaObject* meta :
             {&ControlSurfaceProtocol::staticMetaObject, &MidiControlSurfaceProtocol::staticMetaObject,
              &OscControlSurfaceProtocol::staticMetaObject,
              &ControlSurface::staticMetaObject, &MackieControlSurface::staticMetaObject,
              &MackieExtendedControlSurface::staticMetaObject, &SslNucleusControlSurface::staticMetaObject,
              &TouchOscControlSurface::staticMetaObject, &ControlSurfaceCustomBindings::staticMetaObject,
              &ControlSurfaceCustomBinding::staticMetaObject})
            ModelManager::registerManagedObjectMetaObject(meta);
        return true;
    }();
    (void)registered;
}
