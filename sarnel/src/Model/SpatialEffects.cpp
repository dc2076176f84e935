/*
 * Gives the two 3D panners their property tables, control scales and special accessors, and passes
 * changed values on to the twin and to listeners. SpatialEffect supplies the shared settings, and
 * SpatialiserEffect adds its own table on top. One set of overrides decides whether a property
 * goes to the twin, in which form, and which signals follow. Properties held back from the twin
 * are announced from propertyChanged instead. The panning mode and speaker layout are not in the
 * tables, so updateOutputFormat sends them directly, again whenever the speaker format changes.
 */
#include "SpatialEffects.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/AnglePropertyDescriptor.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/PanBlendPropertyDescriptor.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/SpatialPropertyAccessors.h"
#include "PropertyDescription.h"
#include "RangePropertyAccessor.h"
#include "SchemaNameMatch.h"
#include "SoundSystem.h"

namespace {

// The constructors below hand these indices to BuiltInEffect through the constructor that
// SpatialEffect inherits. They are all that differs between the two constructors.
constexpr int SpatialiserTypeIndex = 11;
constexpr int ObjectSpatialiserTypeIndex = 12;
// The engine pan unit's panning mode while the panner is in use.
constexpr int UserPanMode = 2;

// Returns null when the name needs no special accessor, so the caller can fall back to the general
// one. The range helper is asked first and answers for the distance names; it too gives null for
// other names.
PropertyAccessor* spatialAccessor(SpatialEffect* effect, const QByteArray& name, QObject* parent)
{
    if (PropertyAccessor* range = RangePropertyAccessor::createFor(effect, name, "distanceRange",
            QStringLiteral("Distance Range"), "minimumDistance", "maximumDistance", parent))
        return range;
    if (sameName(name, "soundSize"))
        return new SoundSizePropertyAccessor(effect, parent);
    if (sameName(name, "minimumExtent"))
        return new MinimumExtentPropertyAccessor(effect, parent);
    return nullptr;
}

} // namespace

CurveStrategyPointer SpatialEffect::distanceCurveStrategy()
{
    // In each pair the first number is the position on the control and the second is the distance
    // there. The steps widen towards the end: position 10 means 10 and position 15 already means
    // 100, so the default maximum of 20 lies between those two points.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.0f }, { 2.0f, 1.0f }, { 5.0f, 5.0f },
        { 10.0f, 10.0f }, { 15.0f, 100.0f }, { 20.0f, 1000.0f }, { 27.0f, 10000.0f } });
    return scale;
}

CurveStrategyPointer SpatialEffect::soundSizeCurveStrategy()
{
    // The control starts at position 1, not 0, and that end stands for size 0, the default.
    // Position 4 gives 20 and the far end, 6, gives 10000.
    static const CurveStrategyPointer scale = piecewiseScale({ { 1.0f, 0.0f }, { 2.0f, 1.0f }, { 3.0f, 5.0f },
        { 4.0f, 20.0f }, { 5.0f, 100.0f }, { 5.5f, 500.0f }, { 6.0f, 10000.0f } });
    return scale;
}

const PropertyDescriptorSet::DescriptorTable& SpatialEffect::descriptorTable() const
{
    // Built on the first call and then shared by all effects, so nothing specific to one effect
    // may go in here. The enum labels stand in the order of the enumerators in the header: "Off"
    // is the fifth label, which is Custom with the number 4.
    static const PropertyDescriptorSet::SharedTable table({
        { "distanceRolloffType",
            new EnumPropertyDescriptor(QStringLiteral("3D Rolloff Type"), 0,
                { QStringLiteral("LinearSquared"), QStringLiteral("Linear"), QStringLiteral("Inverse"),
                    QStringLiteral("InverseTapered"), QStringLiteral("Off") },
                true) },
        { "minimumDistance",
            new FloatPropertyDescriptor(QStringLiteral("Min Distance"), 1.0f, distanceCurveStrategy(), Average) },
        { "maximumDistance",
            new FloatPropertyDescriptor(QStringLiteral("Max Distance"), 20.0f, distanceCurveStrategy(), Average) },
        { "extentMode",
            new EnumPropertyDescriptor(QStringLiteral("Envelopment Mode"), 0,
                { QStringLiteral("Auto"), QStringLiteral("User"), QStringLiteral("Off") }, true) },
        { "soundSize",
            new FloatPropertyDescriptor(QStringLiteral("Sound Size"), 0.0f, soundSizeCurveStrategy(), Average) },
        { "minimumExtent",
            new AnglePropertyDescriptor(QStringLiteral("Min Extent"), 0.0f, linearScale(0.0f, 360.0f), Maximum) },
    });
    return table.table();
}

void SpatialEffect::propertyForwarded(const QByteArray& name, const QVariant& value)
{
    // The property's own signal goes out first. The maximum distance needs a second one, because
    // listeners that know only the general 3D positioning distance read it through
    // maximumDistanceFor3DPositioning(), which returns this same property.
    emitChangedSignal(name, value);
    if (sameName(name, "maximumDistance"))
        emit maximumDistanceFor3DPositioningChanged(value.toFloat());
}

PropertyAccessor* SpatialEffect::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    // The sound size and minimum extent accessors call back into this method for "extentMode" and
    // "minimumDistance". That ends because neither name leads to one of those two accessors again.
    if (PropertyAccessor* accessor = spatialAccessor(this, name, parent))
        return accessor;
    return BuiltInEffect::createPropertyAccessor(name, parent);
}

SpatialiserEffect::SpatialiserEffect()
    : SpatialEffect(SpatialiserTypeIndex)
{
}

CurveStrategyPointer SpatialiserEffect::dopplerCurveStrategy()
{
    // Position 1, the middle of the control, is 100 percent and matches the default. The upper
    // half covers the wider stretch from 100 to 500.
    static const CurveStrategyPointer scale = piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 100.0f }, { 2.0f, 500.0f } });
    return scale;
}

const PropertyDescriptorSet::DescriptorTable& SpatialiserEffect::spatialiserTable()
{
    // The pan blend scale runs backwards, from 1 to 0, so its default of 1 lies at the start of
    // the control. The names in this table also decide what forwardsProperty lets through, so a
    // new entry is sent to the twin unless it is excluded there.
    static const PropertyDescriptorSet::SharedTable table({
        { "occlusionEnabled", new BoolPropertyDescriptor(QStringLiteral("Occlusion"), true) },
        { "dopplerMultiplier",
            new PercentagePropertyDescriptor(QStringLiteral("Doppler"), 100.0f, dopplerCurveStrategy(), Maximum) },
        { "panBlend", new PanBlendPropertyDescriptor(QStringLiteral("Mix"), 1.0f, linearScale(1.0f, 0.0f), Maximum) },
        { "userPanDirection",
            new AnglePropertyDescriptor(
                QStringLiteral("Surround Direction"), 0.0f, linearScale(-180.0f, 180.0f), Additive) },
        { "userPanExtent",
            new AnglePropertyDescriptor(QStringLiteral("Surround Extent"), 360.0f, linearScale(0.0f, 360.0f), Maximum) },
        { "userLFELevel",
            new DecibelPropertyDescriptor(QStringLiteral("LFE Level"), 0.0f, stripVolumeScale(), DecibelAdditive) },
        // Resetting gives "Distributed" although a new panner starts in "L + R".
        { "stereoToSurroundUserPanMode",
            new EnumPropertyDescriptor(QStringLiteral("Surround-Stereo Mode"), 0,
                { QStringLiteral("Distributed"), QStringLiteral("L + R") }, false) },
        { "userStereoSeparation",
            new AnglePropertyDescriptor(QStringLiteral("Stereo Width"), 60.0f, linearScale(-180.0f, 180.0f), Additive) },
        { "userStereoAxis",
            new AnglePropertyDescriptor(QStringLiteral("Stereo Axis"), 0.0f, linearScale(-180.0f, 180.0f), Additive) },
        { "LFEUpmixEnabled", new BoolPropertyDescriptor(QStringLiteral("LFE Upmix Enabled"), false) },
    });
    return table.table();
}

void SpatialiserEffect::initialized()
{
    // The base class is set up first. The connection made below only reacts to later speaker
    // changes; this method sends no format itself.
    SpatialEffect::initialized();
    // Without a sound system there is no speaker mode to follow.
    if (SoundSystem* sound = soundSystemForObject(this))
        connect(sound, &SoundSystem::speakerFormatChanged, this, &SpatialiserEffect::updateOutputFormat);
}

void SpatialiserEffect::registerPropertyDescriptors()
{
    // descriptorTable() still returns only the shared settings for this class, so the panner's own
    // descriptors have to be added here before the base class registers its part.
    descriptorSet().addAll(spatialiserTable());
    SpatialEffect::registerPropertyDescriptors();
}

bool SpatialiserEffect::forwardsProperty(const QByteArray& name) const
{
    // This test must come before the table lookup, since both names are in the table and would
    // otherwise be forwarded. For the rest, "panBlend" is found in the table and gives true, while
    // "minimumDistance" is not and is left to the base class.
    if (sameName(name, "occlusionEnabled") || sameName(name, "dopplerMultiplier"))
        return false;
    return spatialiserTable().count(name) > 0 || SpatialEffect::forwardsProperty(name);
}

QVariant SpatialiserEffect::valueForTwin(const QByteArray& name, const QVariant& value) const
{
    // The upmix switch goes to the engine as 0 or 1.
    if (sameName(name, "LFEUpmixEnabled"))
        return QVariant(value.toBool() ? 1 : 0);
    return SpatialEffect::valueForTwin(name, value);
}

void SpatialiserEffect::propertyForwarded(const QByteArray& name, const QVariant& value)
{
    SpatialEffect::propertyForwarded(name, value);
    // Only one of the two values arrives here, so both are read back from the properties. The
    // combined signal comes after the single one, which the base class call has already sent.
    if (sameName(name, "userPanDirection") || sameName(name, "userPanExtent"))
        emit userPanChanged(userPanDirection(), userPanExtent());
}

void SpatialiserEffect::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // Occlusion and doppler are not forwarded, so their signals are sent from here and not from
    // propertyForwarded. The base class gets the event in either case.
    const QByteArray name = event->property()->description()->name;
    if (sameName(name, "occlusionEnabled"))
        emit occlusionEnabledChanged(event->value().toBool());
    else if (sameName(name, "dopplerMultiplier"))
        emit dopplerMultiplierChanged(event->value().toFloat());
    SpatialEffect::propertyChanged(event);
}

void SpatialiserEffect::updateOutputFormat()
{
    if (SoundSystem* sound = soundSystemForObject(this)) {
        // Neither name is a described property, so both values bypass forwardsProperty and
        // valueForTwin. Without a sound system they are skipped, but the base class update below
        // still runs.
        sendToTwin(QStringLiteral("mode"), QVariant(UserPanMode));
        sendToTwin(QStringLiteral("outputChannelLayout"), QVariant(sound->speakerMode()));
    }
    SpatialEffect::updateOutputFormat();
}

ObjectSpatialiserEffect::ObjectSpatialiserEffect()
    : SpatialEffect(ObjectSpatialiserTypeIndex)
{
}
