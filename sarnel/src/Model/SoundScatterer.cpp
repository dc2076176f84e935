/*
 * Runs a scatterer through one MultiSound and five randomisers that modulate properties of that
 * sound. initialized() creates the randomisers and objectCreated() makes the MultiSound if none is
 * linked yet; linking it places its twin in the scatterer's twin and points the randomisers at its
 * runtime properties. Property changes then either go straight to the twin or become randomiser
 * amounts. The twin and the randomisers are used without null checks, so both must exist before
 * property or relationship events arrive.
 */
#include "SoundScatterer.h"

#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/MultiSound.h"
#include "Model/NewObject.h"
#include "PropertyDescription.h"
#include "RangePropertyAccessor.h"
#include "Runtime/RuntimeAutomatableObjectProperty.h"
#include "Runtime/RuntimeAutomationScale.h"
#include "Runtime/RuntimeMultiSound.h"
#include "Runtime/RuntimeRandomizerModulator.h"
#include "Runtime/RuntimeSoundScatterer.h"

#include <algorithm>

namespace {

// What sets one randomiser apart: the fixed part of its id, whether it works on a decibel
// property, and the name of the MultiSound property it modulates. The table's rows are matched to
// mRandomizers by index, so their order must agree with the indices used for VolumeRandomizer,
// PitchRandomizer and the others.
struct RandomizerRole
{
    QUuid role;
    bool decibels;
    const char* property;
};

// Each randomiser's id is the scatterer's combined with its role, the same on every load.
const RandomizerRole kRandomizers[SoundScatterer::RandomizerCount] = {
    { QUuid("{97021f7c-cf2d-480c-9447-8667efbf0e38}"), true, "volume" },
    { QUuid("{7aca9dce-68ef-4c8b-955a-fe22af26ab64}"), false, "pitch" },
    { QUuid("{6033c138-660e-4672-b007-33c21fc567ad}"), false, "distanceOffset" },
    { QUuid("{7ad43ab5-5497-430b-85bf-93ded04ba6cc}"), false, "azimuthOffset" },
    { QUuid("{14e021e9-af4d-459f-a4c4-ac2d3f93916d}"), false, "elevationOffset" },
};

CurveStrategyPointer piecewise(const std::map<float, float>& points)
{
    return std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
}

// Spawn intervals reach ten minutes, beyond the end of the curve the control follows.
MillisecondPropertyDescriptor* timeDescriptor(
    const QString& name, float defaultValue, const CurveStrategyPointer& curve, int combining)
{
    auto* descriptor = new MillisecondPropertyDescriptor(name, defaultValue, curve, combining);
    // Set apart from the curve because the curve's last point is 300000 ms, half of the upper
    // limit.
    descriptor->setRange(10.0f, 600000.0f);
    return descriptor;
}

const PropertyDescriptorSet::DescriptorTable& scattererDescriptors()
{
    // The lambda runs once, on the first call; all scatterers then share the resulting table and
    // its descriptors.
    static const PropertyDescriptorSet::SharedTable table([] {
        // Control positions to milliseconds, finer at the short end: positions 10 to 20 cover 50
        // to 100 ms, 30 to 40 cover 1000 to 10000 ms.
        const CurveStrategyPointer time = piecewise({ { 4.0f, 10.0f }, { 10.0f, 50.0f }, { 20.0f, 100.0f },
            { 30.0f, 1000.0f }, { 40.0f, 10000.0f }, { 45.0f, 30000.0f }, { 50.0f, 100000.0f }, { 55.0f, 300000.0f } });
        // The same curve as in updateRuntimeScatterDistance, so the controls and the computed
        // middle distance use one scale.
        const CurveStrategyPointer distance = Sound::distanceCurve();
        return PropertyDescriptorSet::DescriptorTable {
            { "polyphony", new IntPropertyDescriptor(QStringLiteral("Polyphony"), 16, 1, 32, false, QString()) },
            { "soundStealing",
                new EnumPropertyDescriptor(
                    QStringLiteral("Sound Stealing"), 0, EventAutomatableProperties::voiceStealingNames()) },
            { "totalSounds",
                new IntPropertyDescriptor(QStringLiteral("Total Sounds"), 2147483647u, 1, 32, true, QString()) },
            { "minimumTimeBetweenSounds", timeDescriptor(QStringLiteral("Minimum Time Between Sounds"), 500.0f, time, Minimum) },
            { "maximumTimeBetweenSounds", timeDescriptor(QStringLiteral("Maximum Time Between Sounds"), 1000.0f, time, Maximum) },
            { "minimumScatterDistance",
                new FloatPropertyDescriptor(QStringLiteral("Minimum Scatter Distance"), 1.0f, distance, Minimum) },
            { "maximumScatterDistance",
                new FloatPropertyDescriptor(QStringLiteral("Maximum Scatter Distance"), 20.0f, distance, Maximum) },
            { "volumeRandomization",
                new FloatPropertyDescriptor(QStringLiteral("Vol Rnd"), 0.0f,
                    piecewise({ { 0.0f, -80.0f }, { 2.0f, -60.0f }, { 4.0f, -48.0f }, { 7.0f, -36.0f },
                        { 12.0f, -24.0f }, { 18.0f, -12.0f }, { 24.0f, 0.0f } }),
                    None) },
            { "pitchRandomization",
                new FloatPropertyDescriptor(QStringLiteral("Pitch Rnd"), 0.0f,
                    piecewise({ { 0.0f, 0.0f }, { 2.0f, 1.0f }, { 5.0f, 4.0f }, { 9.0f, 12.0f }, { 15.0f, 24.0f } }),
                    None) },
        };
    }());
    return table.table();
}

} // namespace

SoundScatterer::SoundScatterer() = default;

SoundScatterer::~SoundScatterer() = default;

MultiSound* SoundScatterer::sound() const
{
    return relationshipDestinations<MultiSound>("sound").value(0);
}

// Unchecked cast: it holds because createRuntimeObject makes a RuntimeSoundScatterer. An override
// that made another kind of twin would break every use of this method.
RuntimeSoundScatterer* SoundScatterer::runtimeScatterer() const
{
    return static_cast<RuntimeSoundScatterer*>(runtimeModule());
}

std::unique_ptr<RuntimeModule> SoundScatterer::createRuntimeObject()
{
    auto twin = std::make_unique<RuntimeSoundScatterer>(id(), this);
    // Connected at creation, so that a format the twin reports before initializeRuntime is not
    // lost. With this object as context, the connection ends when either side is destroyed.
    connect(twin.get(), &RuntimeSoundScatterer::outputFormatChanged, this,
        [this](int format) { setOutputFormat(format); });
    return twin;
}

// The scatter distances are not pushed here, since they also set randomiser amounts;
// updateRuntimeScatterDistance handles them from initialized() and on each change.
void SoundScatterer::initializeRuntime()
{
    RuntimeSoundScatterer* twin = runtimeScatterer();
    twin->setPolyphony(polyphony());
    twin->setSoundStealing(soundStealing());
    twin->setTotalSounds(totalSounds());
    twin->setMinimumTimeBetweenSounds(minimumTimeBetweenSounds());
    twin->setMaximumTimeBetweenSounds(maximumTimeBetweenSounds());
    Sound::initializeRuntime();
}

void SoundScatterer::initialized()
{
    Sound::initialized();
    // The randomisers must exist before the distance update at the end of this method, which sets
    // the amounts of three of them.
    for (int i = 0; i < RandomizerCount; ++i) {
        mRandomizers[i] = std::make_unique<RuntimeRandomizerModulator>(QUuid_munge(id(), kRandomizers[i].role), this);
        mRandomizers[i]->setModulatesDecibelProperty(kRandomizers[i].decibels);
    }
    descriptorSet().addAll(scattererDescriptors());
    // The twin holds the middle distance until its multi sound enters.
    updateRuntimeScatterDistance();
}

void SoundScatterer::objectCreated()
{
    Sound::objectCreated();
    // Completion may have generated the required multi sound already: one per scatterer.
    if (sound())
        return;
    // The callback links the new object as "sound", which leads to destinationAdded and so to the
    // container and the randomiser links.
    const ManagedObjectPtr made = createNewObject(this, QStringLiteral("MultiSound"),
        [this](ManagedObject* multi) { addRelationshipDestination("sound", multi); });
    // The handle itself is not needed, as the MultiSound is found through the relationship from
    // now on.
    Q_UNUSED(made);
}

QString SoundScatterer::typeDisplayName() const
{
    return tr("Scatterer Sound");
}

// The scatterer has no file of its own, so the answer is that of its MultiSound, and false while
// there is none.
bool SoundScatterer::isMissing() const
{
    const MultiSound* multi = sound();
    return multi && multi->isMissing();
}

bool SoundScatterer::playsEvent(const Event* event) const
{
    const MultiSound* multi = sound();
    return multi && multi->playsEvent(event);
}

// Two range names exist only here: each joins a stored minimum and maximum into one accessor.
// Other names fall through to Sound.
PropertyAccessor* SoundScatterer::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    if (PropertyAccessor* range = RangePropertyAccessor::createFor(this, name, "timeBetweenSoundsRange",
            tr("Time Between Sounds Range"), "minimumTimeBetweenSounds", "maximumTimeBetweenSounds", parent))
        return range;
    if (PropertyAccessor* range = RangePropertyAccessor::createFor(this, name, "scatterDistanceRange",
            tr("Scatter Distance Range"), "minimumScatterDistance", "maximumScatterDistance", parent))
        return range;
    return Sound::createPropertyAccessor(name, parent);
}

// Turns the two distances into a middle distance for the twin and a spread for the randomiser,
// both measured in curve positions. Distances 0 and 1000 lie at positions 0 and 20, so the middle
// is position 10, a distance of 10 where the plain average would be 500. The spread is 20 of 27
// positions, an amount of about 74 percent.
void SoundScatterer::updateRuntimeScatterDistance()
{
    // distanceCurve() returns by value; binding the result to a const reference keeps it alive
    // until the method ends.
    const CurveStrategyPointer& curve = Sound::distanceCurve();
    const auto position = [&](float distance) {
        // Distances beyond the curve count as its nearest end, which keeps the amount below within
        // 0 to 100.
        return std::clamp(curve->positionAt(distance), curve->startX(), curve->endX());
    };
    const float a = position(minimumScatterDistance());
    const float b = position(maximumScatterDistance());
    runtimeScatterer()->setMiddleScatterDistance(curve->valueAt((a + b) / 2.0f));
    // A minimum above the maximum gives no spread instead of a negative amount.
    mRandomizers[DistanceRandomizer]->setAmount(std::max(b - a, 0.0f) / curve->endX() * 100.0f);
    // Direction is randomised fully or not at all: with both distances at 0 the sounds stay at the
    // centre, where direction has no meaning.
    const bool spread = minimumScatterDistance() > 0.0f || maximumScatterDistance() > 0.0f;
    mRandomizers[AzimuthRandomizer]->setAmount(spread ? 100.0f : 0.0f);
    mRandomizers[ElevationRandomizer]->setAmount(spread ? 100.0f : 0.0f);
}

// Values are read back through the getters, not from the event. The two randomisation settings are
// converted to amounts: a volume randomisation of -12 gives 12, and a pitch randomisation of 6
// semitones gives 25 percent. Volume and pitch themselves are handled by Sound at the end.
void SoundScatterer::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    RuntimeSoundScatterer* twin = runtimeScatterer();
    if (name == "polyphony") {
        twin->setPolyphony(polyphony());
        emit polyphonyChanged(polyphony());
    } else if (name == "soundStealing") {
        twin->setSoundStealing(soundStealing());
        emit soundStealingChanged(soundStealing());
    } else if (name == "totalSounds") {
        twin->setTotalSounds(totalSounds());
        emit totalSoundsChanged(totalSounds());
    } else if (name == "minimumTimeBetweenSounds") {
        twin->setMinimumTimeBetweenSounds(minimumTimeBetweenSounds());
        emit minimumTimeBetweenSoundsChanged(minimumTimeBetweenSounds());
    } else if (name == "maximumTimeBetweenSounds") {
        twin->setMaximumTimeBetweenSounds(maximumTimeBetweenSounds());
        emit maximumTimeBetweenSoundsChanged(maximumTimeBetweenSounds());
    } else if (name == "minimumScatterDistance") {
        // Either distance alters both the middle and the spread, so both are computed anew
        // whichever one changed.
        updateRuntimeScatterDistance();
        emit minimumScatterDistanceChanged(minimumScatterDistance());
    } else if (name == "maximumScatterDistance") {
        updateRuntimeScatterDistance();
        emit maximumScatterDistanceChanged(maximumScatterDistance());
    } else if (name == "volumeRandomization") {
        // A maximum attenuation in decibels.
        mRandomizers[VolumeRandomizer]->setAmount(-volumeRandomization());
        emit volumeRandomizationChanged(volumeRandomization());
    } else if (name == "pitchRandomization") {
        // Percent of 24 semitones.
        mRandomizers[PitchRandomizer]->setAmount(pitchRandomization() / 24.0f * 100.0f);
        emit pitchRandomizationChanged(pitchRandomization());
    }
    Sound::propertyChanged(event);
}

// Points each randomiser at the runtime property named in its table row, on the MultiSound and not
// on the scatterer. Null clears all the targets.
void SoundScatterer::linkRandomizers(MultiSound* multi)
{
    for (int i = 0; i < RandomizerCount; ++i) {
        // The property names are looked up on the MultiSound given, so this must run again
        // whenever another one is linked.
        mRandomizers[i]->findLink("automatableObjectProperty")->setTarget(
            multi ? multi->runtimeProperty(QString::fromLatin1(kRandomizers[i].property)) : nullptr);
    }
}

void SoundScatterer::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "sound") {
        // A destination of another class leaves this null: no twin is placed and the randomisers
        // lose their targets.
        auto* multi = qobject_cast<MultiSound*>(event->destination());
        // The multi sound's twin enters the spawning playlist as the scatterer's one sound.
        if (RuntimeMultiSound* twin = multi ? multi->runtimeMultiSound() : nullptr)
            twin->setContainer(runtimeScatterer(), 0);
        linkRandomizers(multi);
    }
    Sound::destinationAdded(event);
}

// Reverses destinationAdded: the MultiSound's twin leaves the container, then the randomisers let
// go of its properties.
void SoundScatterer::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "sound") {
        auto* multi = qobject_cast<MultiSound*>(event->destination());
        if (RuntimeMultiSound* twin = multi ? multi->runtimeMultiSound() : nullptr)
            twin->clearContainer();
        // Without this the randomisers would keep targets that belong to a sound the scatterer no
        // longer plays.
        linkRandomizers(nullptr);
    }
    Sound::destinationRemoved(event);
}
