/*
 * Turns plug-in effects that match a fixed table into entities of their own during a migration.
 * destinationEntityName fills two shared tables: migrateProperties reads them to copy parameter
 * values, and migrateRelationships reads them to point tracks and snapshot properties at the
 * effect. An effect therefore has to pass through destinationEntityName before anything that
 * refers to its parameters is migrated. The tables outlive the single policy object and stay
 * filled until finalize clears them. Plug-in effects that match no row get the base class
 * behaviour alone.
 */
#include "ConvertZEVOPluginEffectToBuiltInPolicy.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"

#include <QHash>
#include <QUuid>

namespace {

// One row of the conversion table. A parameter missing from properties is not carried over: this
// policy moves neither its value nor the tracks on it.
struct BuiltInEffect
{
    QString entity;
    // Plug-in parameter name (exact, case included) to property name.
    QHash<QString, QByteArray> properties;
};

// Built on the first call and constant from then on, so the row pointers that convertedRow returns
// stay valid for the rest of the run.
const QHash<QString, BuiltInEffect>& builtInEffects()
{
    // Keys are compared as whole strings, so a different case or an extra space means no match.
    // The property names have to exist on the destination entity, since migrateProperties passes
    // over a name it cannot find there.
    static const QHash<QString, BuiltInEffect> table = {
        { QStringLiteral("Zevo Transceiver"),
            { QStringLiteral("TransceiverEffect"),
                { { QStringLiteral("Transmit mode"), "transmitMode" }, { QStringLiteral("Level"), "level" },
                    { QStringLiteral("Channel"), "channel" }, { QStringLiteral("Speaker Mode"), "speakerMode" } } } },
        { QStringLiteral("Zevo Tremolo"),
            { QStringLiteral("TremoloEffect"),
                { { QStringLiteral("Frequency"), "frequency" }, { QStringLiteral("Depth"), "depth" },
                    { QStringLiteral("Shape"), "shape" }, { QStringLiteral("Skew"), "skew" },
                    { QStringLiteral("Duty"), "duty" }, { QStringLiteral("Square"), "square" },
                    { QStringLiteral("Phase"), "phase" }, { QStringLiteral("Spread"), "spread" } } } },
        { QStringLiteral("Zevo Highpass Simple"),
            { QStringLiteral("HighpassSimpleEffect"), { { QStringLiteral("Cutoff freq"), "cutoff" } } } },
        { QStringLiteral("Zevo Lowpass Simple"),
            { QStringLiteral("LowpassSimpleEffect"), { { QStringLiteral("Cutoff freq"), "cutoff" } } } },
        { QStringLiteral("Zevo Distortion"), { QStringLiteral("DistortionEffect"), { { QStringLiteral("Level"), "level" } } } },
        { QStringLiteral("Zevo Pitch Shifter"),
            { QStringLiteral("PitchShifterEffect"),
                { { QStringLiteral("Pitch"), "pitch" }, { QStringLiteral("FFT size"), "fftSize" },
                    { QStringLiteral("Overlap"), "overlap" }, { QStringLiteral("Max channels"), "maxChannels" } } } },
        { QStringLiteral("Zevo IT Echo"),
            { QStringLiteral("ITEchoEffect"),
                { { QStringLiteral("WetDryMix"), "wetDryMix" }, { QStringLiteral("Feedback"), "feedback" },
                    { QStringLiteral("LeftDelay"), "leftDelay" }, { QStringLiteral("RightDelay"), "rightDelay" },
                    { QStringLiteral("PanDelay"), "panDelay" } } } },
        { QStringLiteral("Zevo Convolution Reverb"),
            { QStringLiteral("ConvolutionReverbEffect"),
                { { QStringLiteral("Impulse Respons"), "impulseResponse" }, { QStringLiteral("Wet Level"), "wetLevel" },
                    { QStringLiteral("Dry Level"), "dryLevel" } } } },
    };
    return table;
}

// The step's tables, shared by the instances of the step's three mappings: plug-in parameter id
// to the id of the effect that owns it (which the built-in effect keeps) and to its property.
QHash<QUuid, QUuid>& ownerByParameter()
{
    // Created on first use and accessed without a lock, so the instances that share it must not
    // run on different threads at the same time.
    static QHash<QUuid, QUuid> table;
    return table;
}

QHash<QUuid, QByteArray>& propertyByParameter()
{
    static QHash<QUuid, QByteArray> table;
    return table;
}

// The plug-in of a plug-in effect with one of the eight identifiers, with its row.
const BuiltInEffect* convertedRow(const ManagedObject* effect, const ManagedObject** plugin)
{
    // The plugin pointer is written only past this check, so callers start it at null and use it
    // only when a row comes back.
    if (!LightWeightMigrationPolicy::isOfType(effect, QStringLiteral("PluginEffect")))
        return nullptr;
    *plugin = LightWeightMigrationPolicy::firstDestination(effect, "plugin");
    const ManagedProperty* identifier = *plugin ? (*plugin)->property("identifier") : nullptr;
    // A missing plug-in and a missing identifier end here alike, and the effect is left to the
    // base class.
    if (!identifier)
        return nullptr;
    const auto row = builtInEffects().constFind(identifier->value().toString());
    return row == builtInEffects().cend() ? nullptr : &row.value();
}

// An absent relationship counts as no parameters, so callers can loop without a null check.
QList<ManagedObjectPtr> parametersOf(const ManagedObject* plugin)
{
    const ManagedRelationship* parameters = plugin->relationship("pluginParameters");
    return parameters ? parameters->storedDestinations() : QList<ManagedObjectPtr>();
}

} // namespace

ConvertZEVOPluginEffectToBuiltInPolicy::ConvertZEVOPluginEffectToBuiltInPolicy() = default;

// Chooses the entity and, as a side effect, records the parameters of a converted effect for the
// later steps. A second call for the same effect leaves the same entries, because insert replaces
// the value of an existing key.
QString ConvertZEVOPluginEffectToBuiltInPolicy::destinationEntityName(ManagedObject* source, MigrationContext& context)
{
    const ManagedObject* plugin = nullptr;
    const BuiltInEffect* row = convertedRow(source, &plugin);
    if (!row)
        return LightWeightMigrationPolicy::destinationEntityName(source, context);
    const ManagedObject* owner = firstDestination(plugin, "owner");
    // The plug-in's owner gives the id, and the source's own id stands in when there is no owner.
    // migrateRelationships later looks up the destination effect by this id.
    const QUuid effectId = owner ? owner->id() : source->id();
    for (const ManagedObjectPtr& parameter : parametersOf(plugin)) {
        const ManagedProperty* name = parameter->property("name");
        // A parameter without a name is treated like one the row does not list.
        const auto property = name ? row->properties.constFind(name->value().toString()) : row->properties.cend();
        if (property == row->properties.cend())
            continue;
        // Both tables get their entry together, so a parameter found in one is also in the other;
        // migrateRelationships relies on this.
        ownerByParameter().insert(parameter->id(), effectId);
        propertyByParameter().insert(parameter->id(), property.value());
    }
    return row->entity;
}

void ConvertZEVOPluginEffectToBuiltInPolicy::migrateProperties(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    // The base class goes first, so that the parameter values applied below have the last word.
    LightWeightMigrationPolicy::migrateProperties(source, destination, mapping, context);
    const ManagedObject* plugin = nullptr;
    if (!convertedRow(source, &plugin))
        return;
    for (const ManagedObjectPtr& parameter : parametersOf(plugin)) {
        // The lookup is by id alone, so a parameter counts only if destinationEntityName has
        // recorded it.
        const auto property = propertyByParameter().constFind(parameter->id());
        if (property == propertyByParameter().cend())
            continue;
        const ManagedProperty* value = parameter->property("value");
        ManagedProperty* target = destination->property(property.value());
        // Without a value on the parameter or a matching property on the destination, the
        // destination stays as the base class left it.
        if (value && target)
            target->applyValue(value->value());
    }
}

void ConvertZEVOPluginEffectToBuiltInPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    QByteArray target;
    QByteArray nameProperty;
    // The two types hold the same kind of link under different names. Reference and name change
    // together, since the new target is the whole effect and only the name then tells which
    // property is meant.
    if (isOfType(source, QStringLiteral("AutomationTrack"))) {
        target = "objectBeingAutomated";
        nameProperty = "nameOfPropertyBeingAutomated";
    } else if (isOfType(source, QStringLiteral("SnapshotProperty"))) {
        target = "automatableObject";
        nameProperty = "propertyName";
    } else {
        return;
    }
    // Read from the source, because the tables are keyed by the ids of the old parameters.
    const ManagedObject* parameter = firstDestination(source, target);
    const auto owner = parameter ? ownerByParameter().constFind(parameter->id()) : ownerByParameter().cend();
    ManagedRelationship* relationship = destination->relationship(target);
    ManagedProperty* name = destination->property(nameProperty);
    // A link to a parameter of an unconverted plug-in stops here. All three are checked before the
    // first change, so that a link is not left half redirected.
    if (owner == ownerByParameter().cend() || !relationship || !name)
        return;
    // The built-in effect keeps the plug-in effect's id; in another file it stands as a
    // placeholder of that id until references are resolved.
    ManagedObject* effect = context.destinationObject(owner.value());
    if (!effect)
        effect = placeholderFor(owner.value());
    relationship->addDestinationWithoutUndo(effect);
    // A track on the Cutoff freq parameter of Zevo Lowpass Simple ends up on the effect itself
    // with the name cutoff.
    name->applyValue(QString::fromLatin1(propertyByParameter().value(parameter->id())));
}

void ConvertZEVOPluginEffectToBuiltInPolicy::finalize(MigrationContext& context)
{
    LightWeightMigrationPolicy::finalize(context);
    // The first instance to be finalized empties the tables for the others too, so this has to
    // come after the last relationship is migrated. Left filled, they would carry old ids into the
    // next migration.
    ownerByParameter().clear();
    propertyByParameter().clear();
}
