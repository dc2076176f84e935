/*
 * Turns relative volume automation points into absolute ones by walking from a point to its curve,
 * track and sound. The first point met of each sound fixes the set of curves to adjust, which is
 * kept until finalize() clears it, so the result depends on the order of the points.
 */
#include "AdjustAutomationPointForSoundVolumePolicy.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"

namespace {

bool isTimelineCurve(const ManagedObject* curve)
{
    return LightWeightMigrationPolicy::isOfType(
        LightWeightMigrationPolicy::firstDestination(curve, "parameter"), QStringLiteral("Timeline"));
}

} // namespace

AdjustAutomationPointForSoundVolumePolicy::AdjustAutomationPointForSoundVolumePolicy() = default;

QVariant AdjustAutomationPointForSoundVolumePolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    if (destination.description()->name != "value")
        return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
    const ManagedObject* curve = firstDestination(source.owner(), "automationCurve");
    const ManagedObject* track = firstDestination(curve, "automationTrack");
    const ManagedObject* sound = firstDestination(track, "objectBeingAutomated");
    const ManagedProperty* automated = track ? track->property("nameOfPropertyBeingAutomated") : nullptr;
    // A non-null automated property implies a non-null track, so track is used below without a
    // check of its own.
    if (!curve || !isOfType(sound, QStringLiteral("Sound")) || !automated
        || automated->value().toString() != QLatin1String("volume"))
        return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);

    // Decided once per sound. Points on curves left out of the set keep their value, even when
    // they automate the same volume.
    if (!mCurvesBySound.contains(sound->id())) {
        mCurvesBySound.insert(sound->id(), curve->id());
        const ManagedRelationship* curves = track->relationship("automationCurves");
        if (curves && isTimelineCurve(curve)) {
            for (const ManagedObjectPtr& other : curves->storedDestinations()) {
                if (other.data() != curve && isTimelineCurve(other.data()))
                    mCurvesBySound.insert(sound->id(), other->id());
            }
        }
    }
    const float value = source.value().toFloat();
    if (!mCurvesBySound.contains(sound->id(), curve->id()))
        return value;
    const ManagedProperty* volume = sound->property("volume");
    // A point at -6 on a sound at -10 becomes -16, while 5 on a sound at 8 gives 13 and is cut to
    // 10.
    return qBound(-80.0f, value + (volume ? volume->value().toFloat() : 0.0f), 10.0f);
}

void AdjustAutomationPointForSoundVolumePolicy::finalize(MigrationContext& context)
{
    LightWeightMigrationPolicy::finalize(context);
    mCurvesBySound.clear();
}
