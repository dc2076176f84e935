/*
 * Lets the user pick a port's device and keeps the list in step with the protocol. A choice is
 * written to the protocol's properties; the protocol's applied signal then rebuilds the list.
 * Since rebuilding also changes the current index, mUpdating tells the box's own changes from the
 * user's.
 */
#include "ControlSurfaces/MidiPortComboBox.h"

#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/MidiPorts.h"
#include "ExtendedMessageBox.h"

namespace {

// Sets the flag for a scope and restores what it was.
class UpdatingScope
{
public:
    // Restoring the old value instead of false matters when scopes nest: repopulateComboBox calls
    // refreshCurrentIndex, whose scope must leave the flag set.
    explicit UpdatingScope(bool& flag)
        : mFlag(flag)
        , mWas(flag)
    {
        mFlag = true;
    }
    ~UpdatingScope() { mFlag = mWas; }

private:
    bool& mFlag;
    bool mWas;
};

} // namespace

MidiPortComboBox::MidiPortComboBox(MidiControlSurfaceProtocol* protocol, MidiBase* port, QWidget* parent)
    : QComboBox(parent)
    , mProtocol(protocol)
    , mPort(port)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MidiPortComboBox::setPortFromSettingsPanel);
    if (isOutput())
        connect(protocol, &MidiControlSurfaceProtocol::outputPortApplied, this, &MidiPortComboBox::repopulateComboBox);
    else
        connect(protocol, &MidiControlSurfaceProtocol::inputPortApplied, this, &MidiPortComboBox::repopulateComboBox);
    repopulateComboBox();
}

// Any port that is not a MidiOutput is treated as an input.
bool MidiPortComboBox::isOutput() const
{
    return qobject_cast<MidiOutput*>(mPort) != nullptr;
}

int MidiPortComboBox::storedPort() const
{
    return mProtocol->intPropertyValue(isOutput() ? "outputPort" : "inputPort");
}

QString MidiPortComboBox::storedName() const
{
    return mProtocol->stringPropertyValue(isOutput() ? "outputPortName" : "inputPortName");
}

int MidiPortComboBox::deviceCount() const
{
    int count = 0;
    return mPort->getPortCount(&count) ? count : 0;
}

void MidiPortComboBox::repopulateComboBox()
{
    // Clearing and filling moves the current index, which would otherwise write "None" into the
    // model.
    UpdatingScope updating(mUpdating);
    clear();
    addItem(tr("None"), -1);
    const int count = deviceCount();
    for (int i = 0; i < count; ++i) {
        QString name;
        mPort->getPortName(unsigned(i), &name);
        addItem(name, i);
    }
    // The entry for the missing device uses the count as its data, one past the last device: with
    // two devices the entries hold -1, 0, 1 and 2.
    if (!mPort->isConnected() && storedPort() != -1)
        addItem(QStringLiteral("Disconnected: ") + storedName(), count);
    refreshCurrentIndex();
}

void MidiPortComboBox::refreshCurrentIndex()
{
    UpdatingScope updating(mUpdating);
    int wanted = -1;
    if (mPort->isConnected())
        wanted = int(mPort->portNumber());
    else if (storedPort() != -1)
        wanted = deviceCount();
    setCurrentIndex(findData(wanted, Qt::UserRole, Qt::MatchExactly));
}

void MidiPortComboBox::setPortFromSettingsPanel()
{
    if (mUpdating)
        return;
    const int value = currentData().toInt();
    // Compared before the writes below, which change the stored number.
    const bool unchanged = storedPort() == value;
    // The name goes first, so the old device's name is no longer stored when the new number is
    // announced.
    mProtocol->setPropertyValue(isOutput() ? "outputPortName" : "inputPortName", QString());
    mProtocol->setPropertyValue(isOutput() ? "outputPort" : "inputPort", value);
    // Writing the same number changes nothing in the model, yet choosing the device again must
    // open it (after "Disconnected: ", or once the device is back).
    if (unchanged) {
        auto* protocol = static_cast<MidiControlSurfaceProtocol*>(mProtocol.data());
        if (isOutput())
            protocol->applyOutputPort();
        else
            protocol->applyInputPort();
    }
    // "None" leaves the port closed on purpose, so it gives no warning.
    if (value != -1 && !mPort->isConnected())
        ExtendedMessageBox::warning(nullptr, tr("Connection Error"), mPort->errorText(), QMessageBox::Ok);
}
