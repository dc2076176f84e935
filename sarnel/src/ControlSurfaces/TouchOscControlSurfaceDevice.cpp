/*
 * Maps control ids to OSC addresses through two tables, one for the device and one for the strips,
 * and builds an assignment on the protocol for an id it finds. The settings panel reads its fields
 * from that same protocol object and writes them back when editing finishes, each slot finding its
 * field through sender(). TouchOscControlSurface creates the protocol object and links it under
 * "protocols"; rebuild() then looks it up there to make the device and the custom binding
 * generator.
 */
#include "ControlSurfaces/TouchOscControlSurfaceDevice.h"

#include "Controls/FieldRefusal.h"
#include "TypedNumber.h"

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/OscControlSurfaceAssignment.h"
#include "ControlSurfaces/OscControlSurfaceProtocol.h"
#include "Model/NewObject.h"

#include <QGridLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>

using namespace ControlSurfaceControlId;

namespace {

// One row of the tables below. The echoes flag goes to the assignment's setEchoes(), and button
// makes the create methods return the assignment wrapped in a ControlSurfaceButtonAssignment.
struct TouchOscControl
{
    int id;
    const char* address;
    bool echoes;
    bool button;
};

// The channel and bank buttons are the ones wrapped here; the mode buttons from Track to RudeSolo
// echo but are used unwrapped.
const TouchOscControl deviceControls[] = {
    { ChannelLeft, "/Mixer/ChannelLeft", true, true },
    { ChannelRight, "/Mixer/ChannelRight", true, true },
    { BankLeft, "/Mixer/BankLeft", true, true },
    { BankRight, "/Mixer/BankRight", true, true },
    { Track, "/Mixer/Track", true, false },
    { Sends, "/Mixer/Sends", true, false },
    { Pan, "/Mixer/Pan", true, false },
    { Effects, "/Mixer/Effects", true, false },
    { ModifierControl, "/Mixer/ModifierControl", true, false },
    { ModifierShift, "/Mixer/ModifierShift", true, false },
    { Monitoring, "/Mixer/Monitoring", true, false },
    { RudeSolo, "/Mixer/RudeSolo", true, false },
    { MasterFader, "/Mixer/Master/Fader", false, false },
    { JogWheel, "/Mixer/WindowEncoder", false, false },
};

// The "%1" stands for the strip number and is filled in by address(). A new row needs it, or arg()
// has nothing to replace and all strips would share one address.
const TouchOscControl stripControls[] = {
    { Solo, "/Mixer/Strip/%1/Solo", true, false },
    { Mute, "/Mixer/Strip/%1/Mute", true, false },
    { FadedOut, "/Mixer/Strip/%1/FadedOut", true, false },
    { Select, "/Mixer/Strip/%1/Select", true, false },
    { Current, "/Mixer/Strip/%1/Current", true, false },
    { PotButton, "/Mixer/Strip/%1/Pot/Button", true, true },
    { Signal, "/Mixer/Strip/%1/Signal", true, false },
    { UpperText, "/Mixer/Strip/%1/Name", false, false },
    { LowerText, "/Mixer/Strip/%1/Fader/Label", false, false },
    { Fader, "/Mixer/Strip/%1/Fader", false, false },
    { Pot, "/Mixer/Strip/%1/Pot", false, false },
    { MeterSignal, "/Mixer/Strip/%1/Meter", false, false },
};

// Searches one table only, so an id listed just in the other one gives null. The pointer leads
// into a static table and stays valid.
const TouchOscControl* findControl(int id, bool strip)
{
    if (strip) {
        for (const TouchOscControl& control : stripControls)
            if (control.id == id)
                return &control;
    } else {
        for (const TouchOscControl& control : deviceControls)
            if (control.id == id)
                return &control;
    }
    return nullptr;
}

} // namespace

TouchOscControlSurfaceDevice::TouchOscControlSurfaceDevice(
    OscControlSurfaceProtocol* protocol, QObject* parent)
    : ControlSurfaceDevice(parent)
    , mProtocol(protocol)
{
    editState()->stripCount = 8;
}

OscControlSurfaceProtocol* TouchOscControlSurfaceDevice::protocol() const
{
    return mProtocol.data();
}

QString TouchOscControlSurfaceDevice::address(int id, int strip)
{
    // The sign of strip picks the table: the default of -1 means a device control. The number goes
    // in unchanged, so Solo on strip 3 gives "/Mixer/Strip/3/Solo" and strip 0 gives
    // "/Mixer/Strip/0/Solo".
    const TouchOscControl* control = findControl(id, strip >= 0);
    if (!control)
        return QString();
    const QString text = QString::fromLatin1(control->address);
    return strip >= 0 ? text.arg(strip) : text;
}

ControlSurfaceAssignment* TouchOscControlSurfaceDevice::createStripAssignment(int id, int strip)
{
    const TouchOscControl* control = findControl(id, true);
    // mProtocol is a QPointer and turns null once the protocol object is deleted; no assignment is
    // made from then on.
    if (!control || !mProtocol)
        return nullptr;
    // Here strip must be 0 or more: the lookup above always uses the strip table, while address()
    // would turn to the device table for a negative number.
    auto* osc = new OscControlSurfaceAssignment(address(id, strip), mProtocol);
    osc->setEchoes(control->echoes);
    if (id == UpperText || id == LowerText)
        osc->setResetValue(QString(QLatin1String("")));
    if (control->button)
        return new ControlSurfaceButtonAssignment(osc);
    return osc;
}

ControlSurfaceAssignment* TouchOscControlSurfaceDevice::createAssignment(int id)
{
    const TouchOscControl* control = findControl(id, false);
    if (!control || !mProtocol)
        return nullptr;
    auto* osc = new OscControlSurfaceAssignment(address(id), mProtocol);
    osc->setEchoes(control->echoes);
    if (control->button)
        return new ControlSurfaceButtonAssignment(osc);
    return osc;
}

QWidget* TouchOscControlSurfaceDevice::createSettingsWidget()
{
    // The grid is the panel's layout, so addWidget() makes the labels and fields children of the
    // panel. The panel itself is returned without a parent.
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(tr("IP Address")), 0, 0);
    grid->addWidget(new QLabel(tr("Input Port")), 0, 1);
    grid->addWidget(new QLabel(tr("Output Port")), 0, 2);
    // Without a protocol the panel still opens, with no address and both ports at 0, and the slots
    // then ignore what is typed.
    const QString address = mProtocol ? mProtocol->stringPropertyValue("address") : QString();
    const int input = mProtocol ? mProtocol->intPropertyValue("inputPort") : 0;
    const int output = mProtocol ? mProtocol->intPropertyValue("outputPort") : 0;
    auto* addressEdit = new QLineEdit(address);
    auto* inputEdit = new QLineEdit(QString::number(input));
    auto* outputEdit = new QLineEdit(QString::number(output));
    // The object names are the same as the protocol's property names.
    addressEdit->setObjectName(QStringLiteral("address"));
    inputEdit->setObjectName(QStringLiteral("inputPort"));
    outputEdit->setObjectName(QStringLiteral("outputPort"));
    grid->addWidget(addressEdit, 1, 0);
    grid->addWidget(inputEdit, 1, 1);
    grid->addWidget(outputEdit, 1, 2);
    // editingFinished comes on Return or when the field loses focus, not on each key, so the slots
    // do not judge text that is still being typed.
    connect(addressEdit, &QLineEdit::editingFinished, this,
        &TouchOscControlSurfaceDevice::setIPAddressFromSettingsPanel);
    connect(inputEdit, &QLineEdit::editingFinished, this,
        &TouchOscControlSurfaceDevice::setInputPortFromSettingsPanel);
    connect(outputEdit, &QLineEdit::editingFinished, this,
        &TouchOscControlSurfaceDevice::setOutputPortFromSettingsPanel);
    return panel;
}

void TouchOscControlSurfaceDevice::setIPAddressFromSettingsPanel()
{
    // sender() is null when the slot is called directly and not through a field's signal; nothing
    // happens then.
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit || !mProtocol)
        return;
    // Text that is no IP address ("999.1.1.1") is refused as a port that is no port is: the field
    // shows the address kept again. An empty field clears it.
    const QString typed = edit->text().trimmed();
    // The test for empty text comes first because an empty string gives a null QHostAddress too.
    // QHostAddress reads IPv4 and IPv6 text and looks up no names, so a host name is refused as
    // well.
    if (!typed.isEmpty() && QHostAddress(typed).isNull()) {
        edit->setText(mProtocol->stringPropertyValue("address"));
        return;
    }
    mProtocol->setPropertyValue("address", typed);
}

void TouchOscControlSurfaceDevice::setPortFromSettingsPanel(const QByteArray& property)
{
    // sender() still names the edited field here, because the two port slots call this directly
    // while the signal is being delivered.
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit || !mProtocol)
        return;
    // What is no port (UDP ports run from 0 to 65535), text included, is refused with its reason:
    // the field shows the port kept again.
    const QString typed = edit->text().trimmed();
    const std::optional<long long> port = readTypedWholeNumber(typed, 0, 65535);
    if (!port) {
        // setText() does not emit editingFinished, so putting the kept port back does not start
        // this slot again.
        edit->setText(QString::number(mProtocol->intPropertyValue(property)));
        showFieldRefusal(edit, tr("\"%1\" is no port: a port is a whole number from 0 to 65535.").arg(typed));
        return;
    }
    showFieldRefusal(edit, QString());
    // The field is rewritten from the number that was read, so " 8000 " becomes "8000" and the
    // field shows just what is stored. The range check above makes the narrowing to int lossless.
    edit->setText(QString::number(*port));
    mProtocol->setPropertyValue(property, int(*port));
}

void TouchOscControlSurfaceDevice::setInputPortFromSettingsPanel()
{
    setPortFromSettingsPanel("inputPort");
}

void TouchOscControlSurfaceDevice::setOutputPortFromSettingsPanel()
{
    setPortFromSettingsPanel("outputPort");
}

// The surface kind

void TouchOscControlSurface::objectCreated()
{
    // The base class goes first, then the protocol is created and linked. Without the link
    // rebuild() finds no protocol and tears the surface down.
    ControlSurface::objectCreated();
    ManagedObjectPtr protocol = createNewObject(this, QStringLiteral("OscControlSurfaceProtocol"));
    if (protocol)
        addRelationshipDestination("protocols", protocol.data());
}

void TouchOscControlSurface::rebuild()
{
    // value(0) gives a null entry when there is no destination, and the cast gives null for an
    // object of another class; both end in teardown().
    auto* protocol = qobject_cast<OscControlSurfaceProtocol*>(relationshipDestinations("protocols").value(0));
    if (!customBindingsObject() || !protocol) {
        teardown();
        return;
    }
    // buildMissing() gets factories, so a device or generator comes into being only if it calls
    // them. Both capture the local protocol by reference and must therefore run before rebuild()
    // returns.
    buildMissing([&]() -> ControlSurfaceDevice* { return new TouchOscControlSurfaceDevice(protocol, this); },
        [&]() -> ControlSurfaceCustomBindingGenerator* {
            return new OscControlSurfaceCustomBindingGenerator(customBindingsObject(), protocol, this);
        });
}
