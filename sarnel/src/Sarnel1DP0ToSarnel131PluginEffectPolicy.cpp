/*
 * Moves the plug-in data that a source effect held itself onto a newly created object linked to
 * the destination effect. The base migration runs first, and the rest happens only if it left the
 * plugin link empty, so an existing link is never doubled.
 */
#include "Sarnel1DP0ToSarnel131PluginEffectPolicy.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"

Sarnel1DP0ToSarnel131PluginEffectPolicy::Sarnel1DP0ToSarnel131PluginEffectPolicy() = default;

void Sarnel1DP0ToSarnel131PluginEffectPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    ManagedRelationship* pluginLink = destination->relationship("plugin");
    if (!pluginLink || !pluginLink->storedDestinations().isEmpty())
        return;
    ManagedObject* plugin = context.createDestinationObject(QStringLiteral("Plugin"), QUuid::createUuid());
    if (!plugin)
        return;
    pluginLink->addDestinationWithoutUndo(plugin);
    for (const char* name : { "identifier", "uiName" }) {
        const ManagedProperty* value = source->property(name);
        // A property the source lacks is written as an empty text.
        setMigratedValue(plugin, name, value ? value->value().toString() : QString());
    }
    ManagedRelationship* parameters = plugin->relationship("pluginParameters");
    const ManagedRelationship* old = source->relationship("pluginParameters");
    if (!parameters || !old)
        return;
    for (const ManagedObjectPtr& parameter : old->storedDestinations()) {
        // The source parameter's id finds its migrated counterpart; a parameter that has none is
        // left out.
        if (ManagedObject* migrated = context.destinationObject(parameter->id()))
            parameters->addDestinationWithoutUndo(migrated);
    }
}
