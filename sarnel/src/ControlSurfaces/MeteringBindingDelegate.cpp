#include "ControlSurfaces/MeteringBindingDelegate.h"

#include "ControlSurfaces/ControlSurfaceLink.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerStrip.h"

#include <algorithm>
#include <cmath>

MeteringEnabledBindingDelegate::MeteringEnabledBindingDelegate(ObjectLink* link, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mLink(link)
{
    if (link)
        connect(link, &ObjectLink::objectChanged, this, &MeteringEnabledBindingDelegate::bind);
}

void MeteringEnabledBindingDelegate::bind()
{
    emit controlValueChanged(qobject_cast<MixerBus*>(mLink ? mLink->target() : nullptr) != nullptr);
}

void MeteringEnabledBindingDelegate::unbind()
{
    emit controlValueChanged(false);
}

MeteringLevelBindingDelegate::MeteringLevelBindingDelegate(ObjectLink* link, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mLink(link)
{
    if (link)
        connect(link, &ObjectLink::objectChanged, this, &MeteringLevelBindingDelegate::bind);
}

MeteringLevelBindingDelegate::~MeteringLevelBindingDelegate()
{
    releaseMeterData();
}

MixerBus* MeteringLevelBindingDelegate::bus() const
{
    return static_cast<MixerBus*>(mBus.data());
}

void MeteringLevelBindingDelegate::releaseMeterData()
{
    if (MixerBus* held = bus()) {
        if (MixerBusMeterData* data = held->meterData())
            disconnect(data, nullptr, this, nullptr);
        held->destroyMeterData();
    }
    mBus = nullptr;
}

void MeteringLevelBindingDelegate::bind()
{
    releaseMeterData();
    auto* linked = qobject_cast<MixerBus*>(mLink ? mLink->target() : nullptr);
    mBus = linked;
    if (!linked) {
        emit controlValueChanged(0.0f);
        return;
    }
    MixerBusMeterData* data = linked->createMeterData();
    if (data)
        connect(
            data, &MixerBusMeterData::meterUpdated, this, &MeteringLevelBindingDelegate::emitMeteringLevel);
    mSmoothed = 0.0f;
    emitMeteringLevel();
}

void MeteringLevelBindingDelegate::unbind()
{
    emit controlValueChanged(0.0f);
}

void MeteringLevelBindingDelegate::emitMeteringLevel()
{
    MixerBus* metered = bus();
    MixerBusMeterData* data = metered ? metered->meterData() : nullptr;
    if (!data)
        return;
    MixerBusMeterData::Record record;
    data->meteringInfo(true, record);
    float sum = 0.0f;
    for (int channel = 0; channel < std::min<int>(record.numchannels, 32); ++channel)
        sum += record.rmslevel[channel] * record.rmslevel[channel];
    const float level = std::sqrt(sum);
    const float dt = float(data->elapsedMilliseconds());
    const float k = dt / (dt + 90.0f);
    mSmoothed = level * k + (1.0f - k) * mSmoothed;
    if (!(mSmoothed < 100.0f))
        mSmoothed = 100.0f;
    const float f = std::sqrt(2.0f) * mSmoothed;
    const float decibels = f <= 0.0f ? -80.0f : std::max(-80.0f, 20.0f * std::log10(f));
    const CurveStrategyPointer& curve = MixerStrip::volumeDescriptor()->valueCurve();
    emit controlValueChanged(curve ? curve->positionOf(decibels, 1.0f, 0.0f) : 0.0f);
}
