/*
 * Draws the level bars for one side of a mixer bus and rebuilds the whole meter when something
 * that shapes its bars changes. setBus holds a reference on the bus and connects its format
 * signal, the meter ordering and the speaker format to the slots that end in createMeter. The
 * meter built there reports new levels to redrawMeters, which schedules the next paint.
 */
#include "Deck/BusMeterPanel.h"

#include "Controls/BusMeters.h"
#include "MeteringSettings.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/MixerStrip.h"
#include "SoundSystem.h"

#include <QPainter>

BusMeterPanel::BusMeterPanel(bool outputSide)
    : DeckPanel(outputSide ? tr("Out") : tr("In"))
    , mOutputSide(outputSide ? 1 : 0)
{
}

BusMeterPanel::~BusMeterPanel()
{
    delete mMeter;
    if (MixerBus* bus = mBus) {
        mBus = nullptr;
        bus->release();
    }
}

int BusMeterPanel::busFormat() const
{
    // -1 stands for no bus, so a caller can't take it for a format read from one.
    if (!mBus)
        return -1;
    return mOutputSide ? mBus->outputFormat() : mBus->inputFormat();
}

void BusMeterPanel::setBus(MixerBus* bus)
{
    // These undo the connections made below for the old bus. The sound system's one needs its
    // stored handle, since its sender is not kept.
    if (mBus) {
        disconnect(mBus, nullptr, this, nullptr);
        disconnect(mSpeakerConnection);
        disconnect(MeteringSettings::instance(), nullptr, this, nullptr);
    }
    // Retaining the new bus before releasing the old one keeps the count above zero when the same
    // bus is set again.
    if (bus)
        bus->retain();
    if (mBus)
        mBus->release();
    mBus = bus;
    if (!bus)
        return;
    if (mOutputSide)
        connect(bus, &MixerBus::outputFormatChanged, this, &BusMeterPanel::createMeter);
    else
        connect(bus, &MixerBus::inputFormatChanged, this, &BusMeterPanel::createMeter);
    // The signals report later changes only, so the first meter is built by hand.
    createMeter(busFormat());
    connect(MeteringSettings::instance(), &MeteringSettings::meterChannelOrderingChanged, this,
        &BusMeterPanel::createMeterForOrderingChanged);
    if (SoundSystem* system = soundSystemForObject(bus))
        mSpeakerConnection = connect(system, &SoundSystem::speakerFormatChanged, this, &BusMeterPanel::createMeterForOrderingChanged);
}

void BusMeterPanel::createMeter(int format)
{
    delete mMeter;
    mMeter = nullptr;
    SoundSystem* system = mBus ? soundSystemForObject(mBus) : nullptr;
    // Without a sound system the speaker mode falls back to 2.
    const int speakerMode = system ? system->speakerModeForChannelFormat(format) : 2;
    auto* meter = new MultichannelMeter(speakerMode, mOutputSide, true);
    mMeter = meter;
    meter->setMixerBus(mBus);
    DecibelPropertyDescriptor* volume = MixerStrip::volumeDescriptor();
    meter->setScale(volume ? volume->valueCurve() : CurveStrategyPointer());
    connect(meter, &MeterDelegate::levelsChanged, this, &BusMeterPanel::redrawMeters);
    setPreferredWidth(meter->meterWidth());
    update();
}

void BusMeterPanel::createMeterForOrderingChanged()
{
    if (mBus)
        createMeter(busFormat());
    update();
}

void BusMeterPanel::redrawMeters()
{
    update();
}

void BusMeterPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (mMeter)
        mMeter->paint(*painter, rect().adjusted(0, 6, 0, -6));
}
