/*
 * Takes settings of the two dropped types out of a migrated build setting and, if the active one
 * was among them, points the active link at a remaining setting. Both edits change the destination
 * by running a command through redo at once and then discarding it. The base class's completion
 * follows in every case, even when a relationship is absent.
 */
#include "Sarnel1DP0ToSarnel131BuildSettingsPolicy.h"

#include "EditCommand.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"

#include <memory>

namespace {

QString typeOf(const ManagedObject* setting)
{
    // A null setting or one without a type gives an empty text, which isDropped does not match, so
    // such a setting stays.
    const ManagedProperty* type = setting ? setting->property("type") : nullptr;
    return type ? type->value().toString() : QString();
}

bool isDropped(const QString& type)
{
    return type == QLatin1String("MP3") || type == QLatin1String("XWMA");
}

} // namespace

Sarnel1DP0ToSarnel131BuildSettingsPolicy::Sarnel1DP0ToSarnel131BuildSettingsPolicy() = default;

void Sarnel1DP0ToSarnel131BuildSettingsPolicy::completeMigration(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    ManagedRelationship* settings = destination->relationship("compressionSettings");
    ManagedRelationship* activeLink = destination->relationship("activeCompressionSetting");
    if (settings && activeLink) {
        // Read before the loop, so the later test sees the setting that was active before the
        // removals.
        const ManagedObjectPtr active(firstDestination(destination, "activeCompressionSetting"));
        ManagedObject* vorbis = nullptr;
        const QList<ManagedObjectPtr> listed = settings->storedDestinations();
        for (const ManagedObjectPtr& setting : listed) {
            const QString type = typeOf(setting.data());
            if (isDropped(type)) {
                if (std::unique_ptr<EditCommand> remove { settings->removeDestinationCommand(setting.data()) })
                    remove->redo();
            } else if (type == QLatin1String("Vorbis")) {
                // Listed as Vorbis A, MP3, Vorbis B with the MP3 active, this ends on B.
                vorbis = setting.data();
            }
        }
        if (active && isDropped(typeOf(active.data()))) {
            // Without a Vorbis setting the first one left takes over; none when none is left.
            ManagedObject* replacement = vorbis ? vorbis : firstDestination(destination, "compressionSettings");
            if (std::unique_ptr<EditCommand> change { activeLink->addDestinationCommand(replacement) })
                change->redo();
        }
    }
    LightWeightMigrationPolicy::completeMigration(source, destination, mapping, context);
}
