#include "ControlSurfaces/OscControlSurfaceAssignment.h"

#include "ControlSurfaces/OscControlSurfaceProtocol.h"
#include "ControlSurfaces/OscTransport.h"

OscControlSurfaceAssignment::OscControlSurfaceAssignment(
    const QString& path, OscControlSurfaceProtocol* protocol, QObject* parent)
    : ControlSurfaceAssignment(parent)
    , mPath(path)
    , mProtocol(protocol)
{
    if (protocol && protocol->server())
        connect(
            protocol->server(), &OscServer::receive, this, &OscControlSurfaceAssignment::handleValueChanged);
}

bool OscControlSurfaceAssignment::matches(const ControlSurfaceAssignment* other) const
{
    auto* osc = qobject_cast<const OscControlSurfaceAssignment*>(other);
    return osc && osc->mPath == mPath && ControlSurfaceAssignment::matches(other);
}

QObject* OscControlSurfaceAssignment::protocol() const
{
    return mProtocol.data();
}

void OscControlSurfaceAssignment::handleValueChanged(const QString& path, const QVariant& value)
{
    if (path == mPath)
        receiveValue(value);
}

void OscControlSurfaceAssignment::sendValue(const QVariant& v)
{
    if (static_cast<int>(v.type()) == QMetaType::Bool) {
        setValue(v.toBool() ? 1.0f : 0.0f);
        return;
    }
    auto* osc = static_cast<OscControlSurfaceProtocol*>(mProtocol.data());
    if (!osc || !osc->client())
        return;
    osc->client()->sendData(mPath, v.isValid() ? v : mResetValue);
}

OscControlSurfaceCustomBindingGenerator::OscControlSurfaceCustomBindingGenerator(
    ControlSurfaceCustomBindings* customBindings, OscControlSurfaceProtocol* protocol, QObject* parent)
    : ControlSurfaceCustomBindingGenerator(customBindings, parent)
    , mProtocol(protocol)
{
    if (protocol && protocol->server())
        connect(protocol->server(), &OscServer::receive, this,
            &OscControlSurfaceCustomBindingGenerator::handleValueChanged);
}

OscControlSurfaceProtocol* OscControlSurfaceCustomBindingGenerator::protocol() const
{
    return static_cast<OscControlSurfaceProtocol*>(mProtocol.data());
}

void OscControlSurfaceCustomBindingGenerator::handleValueChanged(const QString& path, const QVariant& value)
{
    // Any message learns, whatever it carries: an OSC control is never relative nor a button.
    Q_UNUSED(value);
    OscControlSurfaceProtocol* osc = protocol();
    if (!osc)
        return;
    learnForSelection(
        {osc}, [&](const ControlSurfaceAssignment* assignment) { return assignment->key() == QVariant(path); },
        [&] { return new OscControlSurfaceAssignment(path, osc); });
}
