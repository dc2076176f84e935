/*
 * Binds level meters to the metering data of a bus or an effect and passes each update on to the
 * subclass that holds the displayed levels. A binding retains its object, calls createMeterData()
 * and connects meterUpdated; releasing undoes this in the opposite direction. On an update, the
 * private update() slot fetches the elapsed time and calls the virtual updateLevels(int), whose
 * override reads a record and stores levels before the base emits levelsChanged. The last function
 * computes bar positions for a speaker mode and shares no state with the delegates.
 */
#include "Controls/MeterDelegate.h"

#include "MeteringSettings.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerEffect.h"
#include "SoundSystem.h"

#include <algorithm>

MeterDelegate::MeterDelegate(QObject* parent)
    : QObject(parent)
{
}

void MeterDelegate::setVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    emit visibleChanged(visible);
}

int MeterDelegate::recordChannelCount(const Zevo::DspMeteringInfo& record)
{
    // A count of 40 is read as 32 channels, a negative one as none.
    return std::clamp(static_cast<int>(record.numchannels), 0, 32);
}

void MeterDelegate::updateLevels()
{
    // needsRepaint() judges the levels the subclass has stored, so an override must store its new
    // ones before it calls this.
    if (needsRepaint())
        emit levelsChanged();
}

BusMeterDelegate::BusMeterDelegate(int side, QObject* parent)
    : MeterDelegate(parent)
    , mSide(side)
{
}

BusMeterDelegate::~BusMeterDelegate()
{
    // Not setMixerBus(nullptr): that ends in resetLevels(), which is pure virtual here, and the
    // subclass that implements it is already destroyed.
    releaseBus();
}

MixerBus* BusMeterDelegate::mixerBus() const
{
    return static_cast<MixerBus*>(mBus.data());
}

void BusMeterDelegate::releaseBus()
{
    MixerBus* bus = mixerBus();
    if (!bus)
        return;
    // Disconnects while the data can still be reached through the bus, before this meter gives up
    // its claim on it.
    if (MixerBusMeterData* data = bus->meterData())
        disconnect(data, &MixerBusMeterData::meterUpdated, this, &BusMeterDelegate::update);
    bus->destroyMeterData();
    mBus = ManagedObjectPtr();
}

void BusMeterDelegate::setMixerBus(MixerBus* bus)
{
    // Setting the same bus again keeps the displayed levels; a null bus unbinds and drops them to
    // rest.
    if (bus == mixerBus())
        return;
    releaseBus();
    if (bus) {
        mBus = ManagedObjectPtr(bus);
        MixerBusMeterData* data = bus->createMeterData();
        connect(data, &MixerBusMeterData::meterUpdated, this, &BusMeterDelegate::update);
    }
    resetLevels();
}

Zevo::DspMeteringInfo BusMeterDelegate::readRecord() const
{
    // Starts from a zero record, so a missing bus or missing data reads as silence.
    Zevo::DspMeteringInfo record = MixerBusMeterData::zeroRecord();
    if (MixerBus* bus = mixerBus()) {
        if (MixerBusMeterData* data = bus->meterData())
            data->meteringInfo(mSide == 1, record);
    }
    return record;
}

void BusMeterDelegate::updateLevels(int milliseconds)
{
    Q_UNUSED(milliseconds);
    // The qualified name is needed: updateLevels(int) hides the overload without arguments that
    // announces the levels.
    MeterDelegate::updateLevels();
}

void BusMeterDelegate::update()
{
    MixerBus* bus = mixerBus();
    updateLevels(bus && bus->meterData() ? bus->meterData()->elapsedMilliseconds() : 0);
}

EffectMeterDelegate::EffectMeterDelegate(QObject* parent)
    : MeterDelegate(parent)
{
}

EffectMeterDelegate::~EffectMeterDelegate()
{
    release();
}

MixerEffect* EffectMeterDelegate::effect() const
{
    return static_cast<MixerEffect*>(mEffect.data());
}

void EffectMeterDelegate::release()
{
    if (MixerEffect* old = effect())
        disconnect(old, &MixerEffect::bypassChanged, this, &EffectMeterDelegate::setMeterBypass);
    mEffect = ManagedObjectPtr();
    // Uses the bus stored at binding, not the one the effect reports now, so that
    // createMeterData() and destroyMeterData() are called on the same bus.
    if (auto* bus = static_cast<MixerBus*>(mBus.data())) {
        if (MixerBusMeterData* data = bus->meterData())
            disconnect(data, &MixerBusMeterData::meterUpdated, this, &EffectMeterDelegate::update);
        bus->destroyMeterData();
    }
    mBus = ManagedObjectPtr();
}

void EffectMeterDelegate::setEffect(MixerEffect* newEffect)
{
    if (newEffect == effect())
        return;
    release();
    if (newEffect) {
        mEffect = ManagedObjectPtr(newEffect);
        // An effect without a bus stays bound for its bypass signal, but readRecord() then gives
        // zeros.
        if (MixerBus* bus = newEffect->mixerBus()) {
            mBus = ManagedObjectPtr(bus);
            MixerBusMeterData* data = bus->createMeterData();
            connect(data, &MixerBusMeterData::meterUpdated, this, &EffectMeterDelegate::update);
        }
        connect(newEffect, &MixerEffect::bypassChanged, this, &EffectMeterDelegate::setMeterBypass);
    }
    resetLevels();
}

Zevo::DspMeteringInfo EffectMeterDelegate::readRecord(bool outputSide) const
{
    Zevo::DspMeteringInfo record = MixerBusMeterData::zeroRecord();
    auto* bus = static_cast<MixerBus*>(mBus.data());
    MixerBusMeterData* data = bus ? bus->meterData() : nullptr;
    if (!data || !effect())
        return record;
    if (outputSide)
        data->effectMeteringInfo(effect(), true, record);
    else
        data->effectInputMeteringInfo(effect(), record);
    return record;
}

void EffectMeterDelegate::updateLevels(int milliseconds)
{
    Q_UNUSED(milliseconds);
    MeterDelegate::updateLevels();
}

void EffectMeterDelegate::setMeterBypass(bool bypass)
{
    Q_UNUSED(bypass);
    resetLevels();
    // A step of 0 ms announces the drop at once if it is visible, without waiting for the next
    // metering update.
    updateLevels(0);
}

void EffectMeterDelegate::update()
{
    auto* bus = static_cast<MixerBus*>(mBus.data());
    updateLevels(bus && bus->meterData() ? bus->meterData()->elapsedMilliseconds() : 0);
}

MeterChannelLayout MeterChannelLayout::forSpeakerMode(int speakerMode, double barWidth)
{
    MeterChannelLayout layout;
    layout.channelCount = SoundSystem::channelCountForSpeakerMode(speakerMode);
    layout.barWidth = barWidth;
    int width = 0;
    const QList<int> offsets = MeteringSettings::instance()
        ? MeteringSettings::instance()->meterChannelOffsets(speakerMode, static_cast<int>(barWidth),
            static_cast<int>(layout.gap), static_cast<int>(layout.groupGap), &width)
        : QList<int>();
    // The settings' offsets count only when there is one for each channel; otherwise their width
    // is dropped too.
    if (offsets.size() == layout.channelCount) {
        for (int offset : offsets)
            layout.offsets.append(offset);
        layout.totalWidth = width;
        return layout;
    }
    // No layout for the mode: the bars side by side.
    for (int i = 0; i < layout.channelCount; ++i)
        layout.offsets.append(i * (barWidth + layout.gap));
    // No gap follows the last bar: two bars 8 wide start at 0 and 10 and take 2 * 10 - 2 = 18.
    layout.totalWidth = layout.channelCount * (barWidth + layout.gap) - layout.gap;
    return layout;
}
