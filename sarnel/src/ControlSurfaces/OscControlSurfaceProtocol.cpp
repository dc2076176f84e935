/*
 * Turns three managed properties into the settings of one OSC server and one client, both created
 * in initialized() and owned by this object. A later property change reaches the same apply
 * methods through propertyChanged, so the two objects stay in place while their ports and address
 * change.
 */
#include "ControlSurfaces/OscControlSurfaceProtocol.h"

#include "ControlSurfaces/OscTransport.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

namespace {

// A port from the property, kept to 16 bits; 0 when it is no number.
quint16 portValue(int value)
{
    return quint16(value);
}

} // namespace

void OscControlSurfaceProtocol::initialized()
{
    ControlSurfaceProtocol::initialized();
    // A repeated call keeps the existing pair, so connections made to the server's receive signal
    // stay valid.
    if (mServer)
        return;
    mServer = new OscServer(0, this);
    mClient = new OscClient(QHostAddress(), 0, this);
    applyInputPort();
    applyOutputPort();
    applyAddress();
}

void OscControlSurfaceProtocol::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    ControlSurfaceProtocol::propertyChanged(event);
    if (name == "inputPort")
        applyInputPort();
    else if (name == "outputPort")
        applyOutputPort();
    else if (name == "address")
        applyAddress();
}

void OscControlSurfaceProtocol::applyInputPort()
{
    if (mServer)
        mServer->setPort(portValue(intPropertyValue("inputPort")));
}

void OscControlSurfaceProtocol::applyOutputPort()
{
    if (mClient)
        mClient->setPort(portValue(intPropertyValue("outputPort")));
}

void OscControlSurfaceProtocol::applyAddress()
{
    // The tablet is heard only from the address it is sent to.
    const QHostAddress address(stringPropertyValue("address"));
    // Text that is not an IP address gives a null QHostAddress, with which the server drops every
    // datagram.
    if (mClient)
        mClient->setAddress(address);
    if (mServer)
        mServer->setAcceptedAddress(address);
}
