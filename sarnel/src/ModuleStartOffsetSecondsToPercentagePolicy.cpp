/*
 * Converts the start offset of modules from milliseconds to a percentage of the length of what the
 * module plays. migratePropertyValue() does this for the property itself, for automation points
 * that drive it and for the depths of modulators acting on it; other values go to the base policy.
 * moduleSourceLength() finds the length by module type, reading the files of the audio file or
 * event concerned. Lengths and the index of files are cached by id during a step, and finalize()
 * empties them for the next one.
 */
#include "ModuleStartOffsetSecondsToPercentagePolicy.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDecoder.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MigrationFileObjects.h"
#include "MigrationTask.h"
#include "ObjectFileOperations.h"
#include "PropertyDescription.h"

#include <algorithm>
#include <limits>

namespace {

// What an instrument whose source cannot be told counts as, in seconds.
constexpr double kUnknownLength = 10.0;
// A modulator depth on a start offset was a share of this many seconds.
constexpr double kModulationRangeSeconds = 10.0;

double number(const ManagedObject* object, const QByteArray& name)
{
    // A null object or a missing property counts as 0, so callers need not check what a lookup
    // gave them.
    const ManagedProperty* property = object ? object->property(name) : nullptr;
    return property ? property->value().toDouble() : 0.0;
}

QString text(const ManagedObject* object, const QByteArray& name)
{
    const ManagedProperty* property = object ? object->property(name) : nullptr;
    return property ? property->value().toString() : QString();
}

// The stored length of the audio file with the id in an object file, decoded without building
// the file's objects; 0 when the file, object or value is missing.
double storedLengthOf(const QString& path, const QUuid& id, MigrationContext& context)
{
    const std::shared_ptr<const ManagedObjectDecoder> decoded = context.decodedFile(path);
    for (const DecodedObjectRecord& record : decoded->records) {
        // Records without an entity are passed over, as the property's position can only be found
        // through the entity. The first match decides, even if it has no "length".
        if (record.id != id || !record.entity)
            continue;
        const int index = record.entity->propertyIndex("length");
        return index < 0 ? 0.0 : record.properties.value(index).toDouble();
    }
    return 0.0;
}

QList<ManagedObject*> destinationsOf(const ManagedObject* object, const QByteArray& name)
{
    QList<ManagedObject*> result;
    const ManagedRelationship* relationship = object ? object->relationship(name) : nullptr;
    if (relationship) {
        // The list holds plain pointers and owns nothing, so it must not outlive the
        // relationship's objects.
        for (const ManagedObjectPtr& held : relationship->storedDestinations())
            result.append(held.data());
    }
    return result;
}

float percentOf(double seconds, double length)
{
    // The length must be above zero, which the functions below ensure by using kUnknownLength
    // instead of zero or less. For example, 2.5 s of 10 s gives 25, and 15 s of 10 s is cut from
    // 150 to 100. Negative values are not limited.
    return float(std::min(seconds / length * 100.0, 100.0));
}

} // namespace

ModuleStartOffsetSecondsToPercentagePolicy::ModuleStartOffsetSecondsToPercentagePolicy() = default;

QString ModuleStartOffsetSecondsToPercentagePolicy::fileCarrying(const QUuid& id, MigrationContext& context)
{
    // The task's list is read once per step: the first file that carries each id.
    if (!mFilesIndexed) {
        for (const QString& path : qAsConst(context.task().files)) {
            // File names that carry no id give a null one and are left out. An id not in the index
            // later gives an empty path, which callers treat as an unknown length.
            const QUuid carried = idFromObjectFileName(path);
            if (!carried.isNull() && !mFileOfId.contains(carried))
                mFileOfId.insert(carried, path);
        }
        // A flag of its own marks the index as built, so a task without any matching file is not
        // searched again on each call.
        mFilesIndexed = true;
    }
    return mFileOfId.value(id);
}

double ModuleStartOffsetSecondsToPercentagePolicy::audioFileLength(const ManagedObject* audioFile, MigrationContext& context)
{
    const auto cached = mAudioFileLengths.constFind(audioFile->id());
    if (cached != mAudioFileLengths.cend())
        return cached.value();
    double length = 0.0;
    const QString path = fileCarrying(audioFile->id(), context);
    if (!path.isEmpty())
        length = storedLengthOf(path, audioFile->id(), context);
    // A missing file, a missing value and a stored length of zero all end up as 10 seconds. That
    // result is cached as well, so the file is not looked for again.
    if (length <= 0.0)
        length = kUnknownLength;
    mAudioFileLengths.insert(audioFile->id(), length);
    return length;
}

double ModuleStartOffsetSecondsToPercentagePolicy::eventLength(const ManagedObject* event, MigrationContext& context)
{
    const auto cached = mEventLengths.constFind(event->id());
    if (cached != mEventLengths.cend())
        return cached.value();
    double length = 0.0;
    const QString path = fileCarrying(event->id(), context);
    if (!path.isEmpty()) {
        // The file is read with the source model, the schema it had before this step. The objects
        // belong to this local variable, so only the computed number may leave the block.
        const MigrationFileObjects file(path, context.sourceModel());
        const ManagedObject* timeline
            = file.objects().isEmpty() ? nullptr : firstDestination(file.objects().first(), "timeline");
        // The event is as long as the furthest point found on its timeline. A module at 2 with
        // length 3 gives 5, and a Region at 4 with length 4 raises that to 8.
        for (const ManagedObject* module : destinationsOf(timeline, "modules"))
            length = std::max(length, number(module, "start") + number(module, "length"));
        for (const ManagedObject* marker : destinationsOf(timeline, "markers")) {
            const double position = number(marker, "position");
            length = std::max(length, position);
            if (isOfType(marker, QStringLiteral("Region")))
                length = std::max(length, position + number(marker, "length"));
            // The lead-out is counted from the destination marker, the lead-in from the marker
            // itself. With the marker at 6, its destination at 10, a lead-out of 2 and a lead-in
            // of 1, the ends are 12 and 7, so 12 counts.
            if (const ManagedObject* transition = firstDestination(marker, "transitionTimeline")) {
                if (const ManagedObject* destination = firstDestination(marker, "destination"))
                    length = std::max(length, number(destination, "position") + number(transition, "leadOutLength"));
                length = std::max(length, position + number(transition, "leadInLength"));
            }
        }
    }
    if (length <= 0.0)
        length = kUnknownLength;
    mEventLengths.insert(event->id(), length);
    return length;
}

double ModuleStartOffsetSecondsToPercentagePolicy::moduleSourceLength(const ManagedObject* module, MigrationContext& context)
{
    if (isOfType(module, QStringLiteral("SingleSound"))) {
        const ManagedObject* audioFile = firstDestination(module, "audioFile");
        return audioFile ? audioFileLength(audioFile, context) : kUnknownLength;
    }
    if (isOfType(module, QStringLiteral("MultiSound"))) {
        const QList<ManagedObject*> sounds = destinationsOf(module, "sounds");
        if (sounds.isEmpty())
            return kUnknownLength;
        // The shortest sound sets the length: sounds of 4 s and 12 s give 4. The starting maximum
        // is never returned, because an empty list has already been dealt with. Nested MultiSounds
        // are resolved by the recursive call.
        double shortest = std::numeric_limits<double>::max();
        for (const ManagedObject* sound : sounds)
            shortest = std::min(shortest, moduleSourceLength(sound, context));
        return shortest;
    }
    if (isOfType(module, QStringLiteral("EventSound"))) {
        // eventLength() uses the lengths stored on the event's timeline and does not come back
        // here for its modules, so events that refer to each other cannot cause endless recursion.
        const ManagedObject* event = firstDestination(module, "event");
        return event ? eventLength(event, context) : kUnknownLength;
    }
    if (isOfType(module, QStringLiteral("ProgrammerSound"))) {
        // The placeholder is looked up by id like an audio file; if no file of the task carries
        // that id, 10 seconds are used.
        const ManagedObject* placeholder = firstDestination(module, "placeholder");
        return placeholder ? audioFileLength(placeholder, context) : kUnknownLength;
    }
    return kUnknownLength;
}

QVariant ModuleStartOffsetSecondsToPercentagePolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    const ManagedObject* owner = source.owner();
    const QByteArray& name = source.description()->name;
    if (name == "startOffset" && isOfType(owner, QStringLiteral("Module"))) {
        const double seconds = source.value().toDouble() / 1000.0;
        // Zero and negative offsets are passed on without looking up a length. Otherwise 2500 ms
        // in a 5 s source becomes 50.
        return seconds > 0.0 ? percentOf(seconds, moduleSourceLength(owner, context)) : float(seconds);
    }
    if (name == "value" && isOfType(owner, QStringLiteral("AutomationPoint"))) {
        // The point itself does not say what it drives, so the way leads over its curve to the
        // track, which names the object and the property. Points of other properties keep the base
        // policy's result.
        const ManagedObject* track = firstDestination(firstDestination(owner, "automationCurve"), "automationTrack");
        const ManagedObject* automated = firstDestination(track, "objectBeingAutomated");
        if (automated && text(track, "nameOfPropertyBeingAutomated") == QLatin1String("startOffset")
            && isOfType(automated, QStringLiteral("Module")))
            return percentOf(source.value().toDouble() / 1000.0, moduleSourceLength(automated, context));
        return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
    }
    static const QList<QByteArray> depths = { "amount", "initialValue", "peakValue", "sustainValue" };
    if (isOfType(owner, QStringLiteral("Modulator")) && depths.contains(name)) {
        const ManagedObject* modulated = firstDestination(owner, "objectBeingModulated");
        // The same depth names occur on modulators of other properties, so the target must be a
        // Module's start offset. A depth of 50 means 50 / 100 * 10 = 5 s, which is 25 percent of a
        // 20 s source; a depth of -50 gives -25.
        if (isOfType(modulated, QStringLiteral("Module"))
            && text(owner, "nameOfPropertyBeingModulated") == QLatin1String("startOffset"))
            return percentOf(
                source.value().toDouble() / 100.0 * kModulationRangeSeconds, moduleSourceLength(modulated, context));
    }
    return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
}

void ModuleStartOffsetSecondsToPercentagePolicy::finalize(MigrationContext& context)
{
    LightWeightMigrationPolicy::finalize(context);
    // Lengths and paths hold only for the files as this step saw them. The flag has to be reset
    // together with the index, or the emptied index would pass for a complete one and all lengths
    // would become 10 seconds.
    mAudioFileLengths.clear();
    mEventLengths.clear();
    mFileOfId.clear();
    mFilesIndexed = false;
}
