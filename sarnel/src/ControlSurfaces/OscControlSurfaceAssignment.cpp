#include "ControlSurfaces/OscControlSurfaceAssignment.h"

#include "ControlSurfaces/OscControlSurfaceProtocol.h"
#include "ControlSurfaces/OscTransport.h"
#include "Framework/Log.h"

#include <cmath>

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

namespace {

// An OSC control sends a number: an int or a float that is finite. A text, a list, no argument, a not-a-number or
// an infinity from the network read as 0 would move the control to its bottom (a fader to silence).
bool isControlValue(const QVariant& value)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

} // namespace

void OscControlSurfaceAssignment::handleValueChanged(const QString& path, const QVariant& value)
{
    if (path != mPath)
        return;
    if (!isControlValue(value)) {
        // Told once per address, so that a tablet sending the wrong type does not fill the log.
        if (!mRefusedLogged) {
            mRefusedLogged = true;
            writeLog(LogCategoryGeneral, LogLevelWarning,
                QStringLiteral("The OSC message to %1 is ignored: its argument (%2) is not a finite number.")
                    .arg(mPath, value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("none")));
        }
        return;
    }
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
