/*
 * Computes the looping, async, cut-off and volume values of migrated modules from the source
 * module and the objects it is related to. migratePropertyValue picks the rule by the destination
 * property's name and leaves other names to the base policy. The volume rule also depends on the
 * age of the project, which isOldProject reads from the project file and keeps in mOldProject
 * until finalize clears it.
 */
#include "RemapAsyncCutoffAndLoopingPolicy.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MigrationTask.h"
#include "PropertyDescription.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// A missing object or a missing property counts as false, so callers need no checks of their own.
bool effectiveBool(const ManagedObject* object, const QByteArray& name)
{
    const ManagedProperty* property = object ? object->property(name) : nullptr;
    return property && property->value().toBool();
}

// The version a project file was written with: the root element's serializationModel.
QString serializationModelOf(QFile& file)
{
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes().value(QLatin1String("serializationModel")).toString();
    }
    return QString();
}

} // namespace

RemapAsyncCutoffAndLoopingPolicy::RemapAsyncCutoffAndLoopingPolicy() = default;

bool RemapAsyncCutoffAndLoopingPolicy::isOldProject(MigrationContext& context)
{
    // Validity marks that the answer is known; a stored false is valid too and is returned without
    // reading the file again.
    if (mOldProject.isValid())
        return mOldProject.toBool();
    // This stays the answer when there is no project file or it cannot be opened.
    bool old = false;
    const QDir project = context.task().projectDirectory;
    // A task without a project folder (the settings file's) has no project file to ask.
    const QStringList names = context.task().hasProjectDirectory()
        ? project.entryList({ QStringLiteral("*.kavro") }, QDir::Files, QDir::Name)
        : QStringList();
    if (!names.isEmpty()) {
        QFile file(project.filePath(names.first()));
        if (file.open(QIODevice::ReadOnly)) {
            // A file without a readable root element or version gives an empty string, which ends
            // in the last branch and counts as old.
            const QString version = serializationModelOf(file);
            if (version == QLatin1String("Sarnel.01.07.00") || version == QLatin1String("Sarnel.01.08.00")) {
                old = false;
            } else if (version == QLatin1String("Sarnel.01.05.00")) {
                // The version alone does not decide here, so the text is searched. The XML reader
                // has already consumed part of the file, hence the return to its start.
                file.seek(0);
                old = file.readAll().contains("<relationship name=\"automationScales\">");
            } else {
                old = true;
            }
        }
    }
    mOldProject = old;
    return old;
}

bool RemapAsyncCutoffAndLoopingPolicy::hasVolumeModulation(const ManagedObject* module)
{
    const ManagedRelationship* modulators = module ? module->relationship("modulators") : nullptr;
    if (!modulators)
        return false;
    for (const ManagedObjectPtr& held : modulators->storedDestinations()) {
        const ManagedObject* modulator = held.data();
        const ManagedProperty* name = modulator->property("nameOfPropertyBeingModulated");
        if (!name || name->value().toString() != QLatin1String("volume"))
            continue;
        // Only this modulator is passed over; a later one on the volume can still give true. A
        // randomizer without an amount property counts as modulation.
        if (isOfType(modulator, QStringLiteral("RandomizerModulator")) && modulator->property("amount")
            && modulator->property("amount")->value().toFloat() == 0.0f)
            continue;
        return true;
    }
    return false;
}

void RemapAsyncCutoffAndLoopingPolicy::migrateProperties(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    // The base pass comes first, so that the value applied below is the one that remains.
    LightWeightMigrationPolicy::migrateProperties(source, destination, mapping, context);
    // The cut-off flag is mapped from looping, which a scatterer does not have; it is still
    // cut off when its multi sound holds a looping sound.
    if (!source->property("looping")) {
        if (ManagedProperty* cutoff = destination->property("isCutoff"))
            cutoff->applyValue(cutoffValue(source));
    }
}

// Gives either true or an invalid variant, never false. A module with an owner gets the invalid
// one even when it loops. Otherwise its own looping decides, then that of any sound in the multi
// sound, which is the module itself or the one a scatterer refers to.
QVariant RemapAsyncCutoffAndLoopingPolicy::cutoffValue(const ManagedObject* module) const
{
    if (firstDestination(module, "owner"))
        return QVariant();
    if (effectiveBool(module, "looping"))
        return true;
    const ManagedObject* multi = nullptr;
    if (isOfType(module, QStringLiteral("MultiSound")))
        multi = module;
    else if (isOfType(module, QStringLiteral("SoundScatterer")))
        multi = firstDestination(module, "sound");
    const ManagedRelationship* sounds = multi ? multi->relationship("sounds") : nullptr;
    if (sounds) {
        const QList<ManagedObjectPtr>& held = sounds->storedDestinations();
        if (std::any_of(held.cbegin(), held.cend(), [](const ManagedObjectPtr& sound) {
                return effectiveBool(sound.data(), "looping");
            }))
            return true;
    }
    return QVariant();
}

// In an old project the volume is kept, unless it is modulated and has no volume automation track
// with a curve; then it is scaled. In other projects it is scaled regardless of automation and
// modulation.
QVariant RemapAsyncCutoffAndLoopingPolicy::volumeValue(const ManagedProperty& source, MigrationContext& context)
{
    const ManagedObject* module = source.owner();
    const float volume = source.value().toFloat();
    if (const ManagedRelationship* tracks = module->relationship("automationTracks")) {
        for (const ManagedObjectPtr& held : tracks->storedDestinations()) {
            const ManagedObject* track = held.data();
            const ManagedProperty* name = track->property("nameOfPropertyBeingAutomated");
            if (name && name->value().toString() == QLatin1String("volume") && firstDestination(track, "automationCurves")
                && isOldProject(context))
                return volume;
        }
    }
    // Doubled, then limited to -80 to 10: -12 becomes -24, -50 becomes -80 instead of -100, and 6
    // becomes 10 instead of 12.
    const float scaled = qBound(-80.0f, volume * 2.0f, 10.0f);
    if (isOldProject(context))
        return hasVolumeModulation(module) ? scaled : volume;
    return scaled;
}

QVariant RemapAsyncCutoffAndLoopingPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    const ManagedObject* module = source.owner();
    const QByteArray& name = destination.description()->name;
    if (name == "looping") {
        // A single sound whose first parameter is a timeline loops whatever its source value says.
        if (isOfType(module, QStringLiteral("SingleSound"))
            && isOfType(firstDestination(module, "parameter"), QStringLiteral("Timeline")))
            return true;
        return source.value().toBool();
    }
    // The first rule that applies wins. A time lock that was set is inverted, so locked means not
    // async. Next, a game parameter gives false; after that a single sound is async only if it
    // loops, and other modules are async.
    if (name == "isAsync") {
        const ManagedProperty* timeLocked = module->property("timeLockedOverride");
        if (timeLocked && timeLocked->isSet())
            return !timeLocked->storedValue().toBool();
        // This has to stay ahead of the single sound test: a looping single sound on a game
        // parameter is not async.
        if (isOfType(firstDestination(module, "parameter"), QStringLiteral("GameParameter")))
            return false;
        if (isOfType(module, QStringLiteral("SingleSound")))
            return effectiveBool(module, "looping");
        return true;
    }
    // The source property only leads to its module; its own value is not used.
    if (name == "isCutoff")
        return cutoffValue(module);
    if (name == "volume")
        return volumeValue(source, context);
    return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
}

void RemapAsyncCutoffAndLoopingPolicy::finalize(MigrationContext& context)
{
    LightWeightMigrationPolicy::finalize(context);
    // Makes the variant invalid again, so the next isOldProject call asks the project file of its
    // own context instead of reusing this answer.
    mOldProject = QVariant();
}
