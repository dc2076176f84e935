#include "ControlSurfaces/MackieControlSurfaceDevice.h"

#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/MackieStripData.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/MidiPortComboBox.h"
#include "ControlSurfaces/MidiPorts.h"
#include "Framework/TextUtilities.h"
#include "Workspace/FlashingTimer.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QByteArray message(int status, int data1, int data2)
{
    QByteArray bytes;
    bytes.append(char(status));
    bytes.append(char(data1));
    bytes.append(char(data2));
    return bytes;
}

QByteArray note(int number)
{
    return message(0x90, number, 0x7F);
}

} // namespace

MackieMidiAssignment::MackieMidiAssignment(const QByteArray& message, MidiControlSurfaceProtocol* protocol,
                                           MackieAssignmentMode mode, int stripIndex,
                                           MackieControlSurfaceDevice* device, QObject* parent)
    : MidiControlSurfaceAssignment(message, protocol, parent)
    , mMode(mode)
    , mStripIndex(stripIndex)
    , mDevice(device)
    , mStrip(device ? device->stripData(stripIndex) : nullptr)
{
}

bool MackieMidiAssignment::matches(const ControlSurfaceAssignment* other) const
{
    auto* mackie = qobject_cast<const MackieMidiAssignment*>(other);
    return mackie && mackie->mMode == mMode && mackie->mStripIndex == mStripIndex
        && MidiControlSurfaceAssignment::matches(other);
}

void MackieMidiAssignment::receiveValue(const QVariant& v)
{
    switch (mMode) {
    case MackieAssignmentMode::Fader:
    case MackieAssignmentMode::Pot:
    case MackieAssignmentMode::PotButton:
        // The strip's value popup shows only for changes made on the surface.
        if (mStrip)
            mStrip->deviceUpdating = true;
        MidiControlSurfaceAssignment::receiveValue(v);
        if (mStrip)
            mStrip->deviceUpdating = false;
        break;
    case MackieAssignmentMode::FlashingLight:
        MidiControlSurfaceAssignment::receiveValue(v);
        break;
    default:
        break;
    }
}

void MackieMidiAssignment::sendValue(const QVariant& v)
{
    if (mMode == MackieAssignmentMode::Fader) {
        MidiControlSurfaceAssignment::sendValue(v);
    } else if (mMode == MackieAssignmentMode::FlashingLight) {
        const bool on = v.userType() == QMetaType::Bool && v.toBool();
        if (mDevice)
            mDevice->setFlashing(this, on);
        if (!on && isOutputEnabled())
            sendLight(false);
    } else {
        sendDisplayValue(v);
    }
}

void MackieMidiAssignment::sendDisplayValue(const QVariant& v)
{
    if (!mStrip || !mDevice)
        return;
    switch (mMode) {
    case MackieAssignmentMode::Pot: mStrip->setPot(v); break;
    case MackieAssignmentMode::PotCenterLight: mStrip->setPotCenter(v); break;
    case MackieAssignmentMode::PotReference: mStrip->setPotReference(v); break;
    case MackieAssignmentMode::MeterEnable: mStrip->setMeterEnabled(v); break;
    case MackieAssignmentMode::MeterLevel: mStrip->setMeterLevel(v); break;
    case MackieAssignmentMode::MeterSignal:
        mStrip->setMeterSignal(v, [this](bool on) { MidiControlSurfaceAssignment::sendValue(on); });
        break;
    case MackieAssignmentMode::UpperText: mStrip->setText(0, false, v); break;
    case MackieAssignmentMode::LowerText: mStrip->setText(1, false, v); break;
    case MackieAssignmentMode::UpperPopupText: mStrip->setText(0, true, v); break;
    case MackieAssignmentMode::LowerPopupText: mStrip->setText(1, true, v); break;
    case MackieAssignmentMode::TitleText: {
        const QString title = padText(v.toString(), Qt::AlignJustify, 55);
        for (int unit = 0; unit < mDevice->units().size(); ++unit)
            mDevice->lcdString(unit)->setText(0, 0, title);
        break;
    }
    case MackieAssignmentMode::AssignmentText:
        mDevice->segmentString()->setText(10, 0, reverseText(padText(v.toString(), Qt::AlignRight, 2)));
        break;
    case MackieAssignmentMode::TimecodeText:
        mDevice->segmentString()->setText(0, 0, reverseText(padText(v.toString(), Qt::AlignRight, 10)));
        break;
    default:
        break;
    }
}

MackieControlSurfaceDevice::MackieControlSurfaceDevice(QList<MidiControlSurfaceProtocol*> units, QObject* parent)
    : ControlSurfaceDevice(parent)
    , mUnits(std::move(units))
{
    editState()->stripCount = 8 * int(mUnits.size());
    connect(FlashingTimer::instance(), &FlashingTimer::flashChanged, this, &MackieControlSurfaceDevice::flashButtons);
    for (MidiControlSurfaceProtocol* unit : qAsConst(mUnits)) {
        for (MidiBase* port : {static_cast<MidiBase*>(unit->input()), static_cast<MidiBase*>(unit->output())}) {
            if (port)
                connect(port, &MidiBase::portOpened, this, &ControlSurfaceDevice::reconnect);
        }
    }
}

MackieControlSurfaceDevice::~MackieControlSurfaceDevice()
{
    qDeleteAll(mStrips);
}

MackieStripData* MackieControlSurfaceDevice::stripData(int strip)
{
    if (strip < 0)
        return nullptr;
    while (mStrips.size() <= strip)
        mStrips.append(new MackieStripData(mStrips.size(), this));
    return mStrips.at(strip);
}

MackieLcdString* MackieControlSurfaceDevice::lcdString(int unit)
{
    if (unit < 0 || unit >= mUnits.size())
        return nullptr;
    while (mLcds.size() <= unit)
        mLcds.append(new MackieLcdString(mUnits.at(mLcds.size()), this));
    return mLcds.at(unit);
}

MackieSegmentString* MackieControlSurfaceDevice::segmentString()
{
    if (!mSegmentDisplay)
        mSegmentDisplay = new MackieSegmentString(mUnits.value(0), this);
    return mSegmentDisplay;
}

void MackieControlSurfaceDevice::resendDisplays()
{
    for (MackieLcdString* lcd : qAsConst(mLcds))
        lcd->sendAll();
    segmentString()->sendAll();
}

QWidget* MackieControlSurfaceDevice::createSettingsWidget()
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    const bool numbered = mUnits.size() > 1;
    for (int i = 0; i < mUnits.size(); ++i) {
        const QString suffix = numbered ? QStringLiteral(" %1:").arg(i + 1) : QStringLiteral(":");
        grid->addWidget(new QLabel(QStringLiteral("Input Port") + suffix), 2 * i, 0);
        grid->addWidget(new QLabel(QStringLiteral("Output Port") + suffix), 2 * i, 1);
        grid->addWidget(new MidiPortComboBox(mUnits.at(i), mUnits.at(i)->input()), 2 * i + 1, 0);
        grid->addWidget(new MidiPortComboBox(mUnits.at(i), mUnits.at(i)->output()), 2 * i + 1, 1);
    }
    return panel;
}

void MackieControlSurfaceDevice::setFlashing(MackieMidiAssignment* light, bool flashing)
{
    if (flashing) {
        if (!mFlashing.contains(light)) {
            mFlashing.insert(light);
            connect(light, &QObject::destroyed, this, [this, light] { mFlashing.remove(light); });
        }
    } else {
        mFlashing.remove(light);
    }
}

void MackieControlSurfaceDevice::flashButtons(bool on)
{
    for (MackieMidiAssignment* light : qAsConst(mFlashing)) {
        if (light->isOutputEnabled())
            light->sendLight(on);
    }
}

MidiControlSurfaceProtocol* MackieControlSurfaceDevice::unitOf(int strip, int* position) const
{
    const int index = qMax(0, qMin(strip / 8, int(mUnits.size()) - 1));
    *position = strip - 8 * index;
    return mUnits.value(index);
}

ControlSurfaceAssignment* MackieControlSurfaceDevice::createAssignment(int id)
{
    using namespace ControlSurfaceControlId;
    MidiControlSurfaceProtocol* first = mUnits.value(0);
    auto plain = [first](int number) { return new MidiControlSurfaceAssignment(note(number), first); };
    auto button = [&](int number) -> ControlSurfaceAssignment* { return new ControlSurfaceButtonAssignment(plain(number)); };
    auto repeat = [&](int number) -> ControlSurfaceAssignment* { return new AutoRepeatButtonAssignment(plain(number)); };
    auto display = [&](MackieAssignmentMode mode) -> ControlSurfaceAssignment* {
        return new MackieMidiAssignment(QByteArray(), first, mode, 0, this);
    };
    switch (id) {
    case ChannelLeft: return repeat(0x30);
    case ChannelRight: return repeat(0x31);
    case BankLeft: return repeat(0x2E);
    case BankRight: return repeat(0x2F);
    case Flip: return button(0x32);
    case MeteringMode: return button(0x34);
    case Track: return plain(0x28);
    case Sends: return plain(0x29);
    case Eq: return plain(0x2C);
    case Pan: return plain(0x2A);
    case Parameters: return plain(0x2D);
    case Effects: return plain(0x2B);
    case Navigation: return plain(0x64);
    case ModifierControl: return plain(0x48);
    case ModifierShift: return plain(0x46);
    case Monitoring: return button(0x33);
    case CursorUp: return repeat(0x60);
    case CursorDown: return repeat(0x61);
    case CursorLeft: return repeat(0x62);
    case CursorRight: return repeat(0x63);
    case RudeSolo:
        return new MackieMidiAssignment(note(0x73), first, MackieAssignmentMode::FlashingLight, 0, this);
    case Save: return button(0x50);
    case Redo: return button(0x4F);
    case Undo: return button(0x51);
    case Scrub: return button(0x65);
    case Play: return plain(0x5E);
    case Stop: return plain(0x5D);
    case EventEditorWindow:
    case MixerWindow:
    case AudioBinWindow:
    case EventBrowserWindow:
    case MixerRoutingWindow:
    case ProfilerWindow:
        return button(0x36 + id - EventEditorWindow);
    case TitleText: return display(MackieAssignmentMode::TitleText);
    case AssignmentText: return display(MackieAssignmentMode::AssignmentText);
    case TimecodeText: return display(MackieAssignmentMode::TimecodeText);
    case MasterFader: return createStripAssignment(Fader, editState()->stripCount);
    case JogWheel: {
        auto* wheel = new MidiControlSurfaceAssignment(message(0xB0, 0x3C, 0x00), first);
        wheel->setRelativeControl(true);
        return wheel;
    }
    default:
        return nullptr;
    }
}

ControlSurfaceAssignment* MackieControlSurfaceDevice::createStripAssignment(int id, int strip)
{
    using namespace ControlSurfaceControlId;
    int d = 0;
    MidiControlSurfaceProtocol* unit = unitOf(strip, &d);
    auto plain = [&](int number) { return new MidiControlSurfaceAssignment(note(number + d), unit); };
    auto mackie = [&](const QByteArray& bytes, MackieAssignmentMode mode) {
        return new MackieMidiAssignment(bytes, unit, mode, strip, this);
    };
    switch (id) {
    case Solo: return new ControlSurfaceButtonAssignment(plain(0x08));
    case Mute: {
        auto* guard = new ControlSurfaceAssignmentWithDependants(plain(0x10));
        guard->addOutputDependant(stripAssignment(FadedOut, strip));
        return new ControlSurfaceButtonAssignment(guard);
    }
    case FadedOut:
        return new ControlSurfaceButtonAssignment(mackie(note(0x10 + d), MackieAssignmentMode::FlashingLight));
    case FaderTouch: {
        auto* guard = new ControlSurfaceAssignmentWithDependants(plain(0x68));
        guard->addInputDependant(stripAssignment(Fader, strip));
        return guard;
    }
    case Select: return new ControlSurfaceButtonAssignment(plain(0x18));
    case Current: {
        auto* guard = new ControlSurfaceAssignmentWithDependants(
            mackie(note(0x18 + d), MackieAssignmentMode::FlashingLight));
        guard->addOutputDependant(stripAssignment(Select, strip));
        return new ControlSurfaceButtonAssignment(guard);
    }
    case PotButton:
        return new ControlSurfaceButtonAssignment(mackie(note(0x20 + d), MackieAssignmentMode::PotButton));
    case PotCenterLight: return mackie(note(0x20 + d), MackieAssignmentMode::PotCenterLight);
    case Signal: return new ControlSurfaceButtonAssignment(plain(0x68));
    case UpperPopupText: return mackie(QByteArray(), MackieAssignmentMode::UpperPopupText);
    case LowerPopupText: return mackie(QByteArray(), MackieAssignmentMode::LowerPopupText);
    case UpperText: return mackie(QByteArray(), MackieAssignmentMode::UpperText);
    case LowerText: return mackie(QByteArray(), MackieAssignmentMode::LowerText);
    case Fader: return mackie(message(0xE0 + d, 0x00, 0x00), MackieAssignmentMode::Fader);
    case Pot: {
        MackieMidiAssignment* pot = mackie(message(0xB0, 0x10 + d, 0x00), MackieAssignmentMode::Pot);
        pot->setRelativeControl(true);
        return pot;
    }
    case PotReference: return mackie(QByteArray(), MackieAssignmentMode::PotReference);
    case MeterEnable: return mackie(QByteArray(), MackieAssignmentMode::MeterEnable);
    case MeterLevel: return mackie(QByteArray(), MackieAssignmentMode::MeterLevel);
    case MeterSignal: return mackie(note(0x68 + d), MackieAssignmentMode::MeterSignal);
    default:
        return nullptr;
    }
}

SslNucleusControlSurfaceDevice::SslNucleusControlSurfaceDevice(QList<MidiControlSurfaceProtocol*> units,
                                                               QObject* parent)
    : MackieExtendedControlSurfaceDevice(std::move(units), parent)
{
    editState()->coarseStepCount = 200;
    editState()->fineStepCount = 1000;
    editState()->ticksPerStep = 10;
}

ControlSurfaceAssignment* SslNucleusControlSurfaceDevice::createStripAssignment(int id, int strip)
{
    return id == ControlSurfaceControlId::MeterSignal ? nullptr
                                                      : MackieControlSurfaceDevice::createStripAssignment(id, strip);
}

ControlSurfaceAssignment* SslNucleusControlSurfaceDevice::createAssignment(int id)
{
    return id == ControlSurfaceControlId::MeteringMode ? nullptr : MackieControlSurfaceDevice::createAssignment(id);
}
