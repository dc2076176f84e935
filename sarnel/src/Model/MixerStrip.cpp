/*
 * Gives a mixer strip its stored properties, its descriptors and its runtime twin. Once
 * initialized() has run, an edit arrives in propertyChanged(), which passes a new volume to the
 * twin and tells listeners by signal. Mute, solo and fade-out take another path: they are read and
 * written through the monitoring controller of the strip's mixer, so no property changes. The
 * descriptors are function statics, shared by the strips.
 */
#include "MixerStrip.h"

#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/AudioTrack.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerEffect.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "Model/TextPropertyDescriptor.h"
#include "Model/UiMonitorController.h"
#include "PropertyDescription.h"
#include "SchemaNameMatch.h"

namespace {

// Between -20 and +10 dB one position step is one decibel; below -20 dB the steps grow.
CurveStrategyPointer volumeCurve()
{
    // Maps control position to decibels. From -39 down to -42 the value falls from -60 to -80 dB,
    // so one position step there is about 6.7 dB, against 1 dB per step above -20.
    static const CurveStrategyPointer curve = std::make_shared<LinearPiecewiseCurveStrategy>(
        std::map<float, float> { { -42.0f, -80.0f }, { -39.0f, -60.0f }, { -36.0f, -50.0f },
            { -32.0f, -40.0f }, { -27.0f, -30.0f }, { -20.0f, -20.0f }, { -10.0f, -10.0f }, { 0.0f, 0.0f },
            { 10.0f, 10.0f } },
        2);
    return curve;
}

const PropertyDescriptorSet::DescriptorTable& stripDescriptors()
{
    static const PropertyDescriptorSet::SharedTable table({
        { "name", new TextPropertyDescriptor(QStringLiteral("Name"), 0) },
    });
    return table.table();
}

} // namespace

DecibelPropertyDescriptor* MixerStrip::volumeDescriptor()
{
    static DecibelPropertyDescriptor* const descriptor
        = new DecibelPropertyDescriptor(QStringLiteral("Volume"), 0.0f, volumeCurve(), DecibelAdditive);
    return descriptor;
}

SemitonePropertyDescriptor* MixerStrip::pitchDescriptor()
{
    static SemitonePropertyDescriptor* const descriptor = [] {
        // Maps a normalised position to semitones at 24 per unit: 0.25 gives 6 and -0.5 gives -12.
        // The control curve below covers the same -24 to +24 semitones, but over positions -15 to
        // 15.
        const CurveStrategyPointer values = std::make_shared<LinearPiecewiseCurveStrategy>(
            std::map<float, float> { { -1.0f, -24.0f }, { -0.5f, -12.0f }, { 0.0f, 0.0f }, { 0.5f, 12.0f },
                { 1.0f, 24.0f } },
            2);
        // Finer steps near zero, and a flat stretch that holds exactly 0 semitones.
        const CurveStrategyPointer controls = std::make_shared<LinearPiecewiseCurveStrategy>(
            std::map<float, float> { { -15.0f, -24.0f }, { -9.0f, -12.0f }, { -5.0f, -4.0f }, { -2.0f, -1.0f },
                { -0.5f, 0.0f }, { 0.5f, 0.0f }, { 2.0f, 1.0f }, { 5.0f, 4.0f }, { 9.0f, 12.0f },
                { 15.0f, 24.0f } },
            2);
        auto* pitch = new SemitonePropertyDescriptor(QStringLiteral("Pitch"), 0.0f, values);
        pitch->setUnits({ { 0, QStringLiteral(" st") } });
        pitch->setControlCurve(controls);
        return pitch;
    }();
    return descriptor;
}

MixerStrip::~MixerStrip()
{
    // Deleted here, while the strip's own members still exist, and not left to the QObject
    // destructor. A deleted child leaves its parent's list, so it is not deleted twice.
    delete mRuntimeStrip;
}

QList<MixerVCA*> MixerStrip::masters() const
{
    return relationshipDestinations<MixerVCA>(QByteArrayLiteral("masters"));
}

UiMonitorController* MixerStrip::monitor() const
{
    // Null while the strip has no mixer; the monitoring methods below all test for this.
    Mixer* own = mixer();
    return own ? own->monitorController() : nullptr;
}

bool MixerStrip::isMuted() const
{
    const UiMonitorController* controller = monitor();
    return controller && controller->isStripMuted(this);
}

bool MixerStrip::isSoloed() const
{
    const UiMonitorController* controller = monitor();
    return controller && controller->isStripSoloed(this);
}

bool MixerStrip::isFadedOut() const
{
    const UiMonitorController* controller = monitor();
    return controller && controller->isStripFadedOut(this);
}

void MixerStrip::setMuted(bool muted)
{
    if (UiMonitorController* controller = monitor())
        controller->setStripMuted(this, muted);
}

void MixerStrip::setSoloed(bool soloed)
{
    if (UiMonitorController* controller = monitor())
        controller->setStripSoloed(this, soloed);
}

RuntimeObject* MixerStrip::runtimeObject() const
{
    return mRuntimeStrip;
}

void MixerStrip::initialized()
{
    AutomatableObject::initialized();
    addDescriptor("volume", volumeDescriptor());
    descriptorSet().addAll(stripDescriptors());
    // createRuntimeStrip() is pure virtual here, so it cannot be called from this class's
    // constructor. The test keeps an existing twin if initialized() runs again.
    if (!mRuntimeStrip)
        mRuntimeStrip = createRuntimeStrip();
}

void MixerStrip::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (sameName(name, "name")) {
        // Asks the virtual name(), so a subclass that overrides it has its own name announced, not
        // the stored text.
        emit nameChanged(this->name());
    } else if (sameName(name, "color")) {
        emit colorChanged(event->value().toString());
    } else if (sameName(name, "volume")) {
        const float value = event->value().toFloat();
        // The twin is set before the signal goes out, so listeners find it at the new volume. It
        // is null until initialized() has created it.
        if (mRuntimeStrip)
            mRuntimeStrip->setVolume(value);
        emit volumeChanged(value);
    }
    AutomatableObject::propertyChanged(event);
}

// The casts are tried in turn, and qobject_cast passes null through: a null object, or a track
// without a bus, gives null.
MixerStrip* mixerStripOf(QObject* object)
{
    if (auto* strip = qobject_cast<MixerStrip*>(object))
        return strip;
    if (auto* track = qobject_cast<AudioTrack*>(object))
        return qobject_cast<MixerStrip*>(track->bus());
    if (auto* effect = qobject_cast<MixerEffect*>(object))
        return effect->mixerBus();
    return nullptr;
}
