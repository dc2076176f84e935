/*
 * Turns a legacy project's object graph into the workspace model, one mapped pair of entities at a
 * time. Property steps adjust single values, while migrateRelationships picks a handler by the
 * mapping's entity names. Apart from the bank step, the handlers let the base policy carry the
 * mapped links first and then build what the legacy model held as plain values: effects, fades,
 * scales, regions and routing. Handlers find each other's objects, such as the reverb return and
 * the category buses, through the MigrationContext. Within an event, the master bus must be
 * swapped before the distance filters are added.
 */
#include "MorvikToWorkspaceMigrationPolicy.h"

#include "MorvikEventEnvelopeToAutomationCurvePolicy.h"
#include "MorvikMigrationObjects.h"

#include "AudioFile.h"
#include "CurveShape.h"
#include "DurableFileDevice.h"
#include "EditCommand.h"
#include "Entity.h"
#include "Exception.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedObject.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MigrationModel.h"
#include "Model.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QtMath>
#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace {

using Policy = LightWeightMigrationPolicy;

using namespace MorvikMigration;

// Places the destination at an index, which link cannot do. The edit command is run once and then
// dropped, so the change takes effect without entering the undo history. A null object,
// destination or relationship leaves everything as it was.
void insertAt(ManagedObject* object, const QByteArray& relationship, int index, ManagedObject* destination)
{
    ManagedRelationship* found = object && destination ? object->relationship(relationship) : nullptr;
    if (!found)
        return;
    const std::unique_ptr<EditCommand> command(found->insertDestinationCommand(index, destination));
    if (command)
        command->redo();
}

// Empties a relationship so that a following link leaves just the new destination in it, since
// link itself only adds. The removals run as commands that are dropped afterwards, like the
// insertion in insertAt.
void unlinkAll(ManagedObject* object, const QByteArray& relationship)
{
    ManagedRelationship* found = object ? object->relationship(relationship) : nullptr;
    if (!found)
        return;
    // The list is copied first because each redo changes the relationship being walked.
    const QList<ManagedObjectPtr> held = found->storedDestinations();
    for (const ManagedObjectPtr& destination : held) {
        const std::unique_ptr<EditCommand> command(found->removeDestinationCommand(destination.data()));
        if (command)
            command->redo();
    }
}

// Single-precision fuzzy equality, with 0 compared exactly.
bool isZero(float value)
{
    return qFuzzyIsNull(value) && value == 0.0f;
}

// The tolerance is relative to the smaller value: at -80 it spans about 0.0008, while nothing but
// zero compares equal to zero.
bool fuzzyEqual(float a, float b)
{
    return a == b || qFuzzyCompare(a, b);
}

// The loading mode a bank type gives an audio file, or -1 for a type that leaves it.
int loadingModeForBankType(const QString& bankType)
{
    // The results are values of the destination's loadingMode. Callers keep the mode they have on
    // -1, so an unknown or empty bank type does not overwrite one.
    if (bankType == QLatin1String("Stream"))
        return 2;
    if (bankType == QLatin1String("DecompressedSample"))
        return 1;
    if (bankType == QLatin1String("Sample"))
        return 0;
    return -1;
}

// The legacy project holding an event, up its chain of event groups.
ManagedObject* projectOfEvent(const ManagedObject* event)
{
    ManagedObject* group = first(event, "eventgroup");
    int guard = 0;
    // Groups can nest, so the walk climbs until one of them links to a project. The guard ends it
    // after 1024 steps, so groups that form a cycle give null instead of an endless loop.
    while (group && guard++ < 1024) {
        if (ManagedObject* project = first(group, "project"))
            return project;
        group = first(group, "eventgroup");
    }
    return nullptr;
}

// The folder the project's audio files are named against: the project file's folder, or the
// PC platform's audio source directory.
QString audioSourceFolder(const ManagedObject* project)
{
    QString base = QFileInfo(textOf(project, "filepath")).absolutePath();
    for (ManagedObject* settings : all(project, "platformSettings")) {
        const QString directory = textOf(settings, "audiosourcedirectory");
        // absoluteFilePath returns an absolute directory as it stands and joins a relative one to
        // the folder so far: with the project file in /work/game, "Audio" gives /work/game/Audio.
        // An empty directory setting keeps the project's own folder.
        if (textOf(settings, "name") == QLatin1String("PC") && !directory.isEmpty())
            base = QDir(base).absoluteFilePath(QDir::fromNativeSeparators(directory));
    }
    return base;
}

// The fader's place in a bus effect chain. The schema generates a fader in every chain, so a
// chain without one cannot be converted.
int indexOfBusFader(ManagedObject* chain)
{
    // A null chain gives an empty list and so ends in the exception as well. migrateEvent asks for
    // the index before it inserts anything into a layer's chain.
    const QList<ManagedObject*> effects = all(chain, "effects");
    for (int i = 0; i < effects.size(); ++i) {
        if (Policy::isOfType(effects.at(i), QStringLiteral("MixerBusFader")))
            return i;
    }
    throw Exception(QStringLiteral("Failed to find MixerBusFader in the given effects chain!"));
}

// The scale of a parameter from `minimum` at 0 to `maximum` at 1.
ManagedObject* createAutomationScale(float minimum, float maximum, const QString& propertyName, MigrationContext& context)
{
    // A scale of 0 to 180 is held as the two points (0, 0) and (1, 180). migrateSound reads such
    // ends back through startY and endY when it places the root of an auto-pitch.
    ManagedObject* scale = create(context, "AutomationScale");
    set(scale, "curve",
        curveStrategyToVariant(std::make_shared<LinearPiecewiseCurveStrategy>(
            std::map<float, float> { { 0.0f, minimum }, { 1.0f, maximum } }, 2)));
    set(scale, "associatedClassName", QStringLiteral("GameParameter"));
    set(scale, "associatedPropertyName", propertyName);
    return scale;
}

// A scale's curve widened to hold `minimum`..`maximum`; a curve that does not parse holds 0..0.
void widenAutomationScale(ManagedObject* scale, float minimum, float maximum)
{
    // The result spans both ranges: 0 to 10 widened by 5 to 50 becomes 0 to 50. The old curve is
    // replaced by a straight one, so only its extremes survive, and one that does not parse pulls
    // 0 into the range.
    const CurveStrategyPointer curve = CurveStrategy::fromString(valueOf(scale, "curve"));
    const float low = curveStrategyMinimum(curve);
    const float high = curveStrategyMaximum(curve);
    set(scale, "curve",
        curveStrategyToVariant(std::make_shared<LinearCurveStrategy>(std::min(minimum, low), std::max(maximum, high))));
}

// The distance roll-off of a legacy event in the spatialiser's numbering.
int rolloffType(const ManagedObject* event)
{
    static const QHash<QString, int> types = { { QStringLiteral("Linear"), 1 }, { QStringLiteral("LinearSquare"), 0 },
        { QStringLiteral("Custom"), 4 } };
    // Text outside the table, an empty one included, takes the fallback 2.
    return types.value(textOf(event, "rolloff"), 2);
}

// An envelope can raise the pan level while the event plays, so the static level alone does not
// settle whether the event is 3D. is3DEvent and the choice of the pan mode both ask here.
bool hasPanLevel3DEnvelope(const ManagedObject* event)
{
    for (ManagedObject* layer : all(event, "eventlayers"))
        for (ManagedObject* envelope : all(layer, "envelopes"))
            if (textOf(envelope, "dspname") == QLatin1String("3D Pan Level"))
                return true;
    return false;
}

bool is3DEvent(const ManagedObject* event)
{
    // Both halves are needed: mode 1, and some 3D share from either a static pan level above 0 or
    // an envelope that drives it. An event in mode 1 with a level of 0 and no such envelope is
    // treated as 2D and has its speaker levels migrated.
    return intOf(event, "mode") == 1 && (floatOf(event, "panlevel3d") > 0.0f || hasPanLevel3DEnvelope(event));
}

// A speaker level in dB; a file that leaves it out plays on the front pair only.
float speakerLevel(const ManagedObject* event, const char* speaker)
{
    // valueOf already answers with the schema's default for an unset level, so the fallback below
    // serves a speaker that has no value at all.
    const QVariant level = valueOf(event, speaker);
    if (level.isValid())
        return level.toFloat();
    return qstrcmp(speaker, "speaker_l") == 0 || qstrcmp(speaker, "speaker_r") == 0 ? 0.0f : -80.0f;
}

bool speakerOn(const ManagedObject* event, const char* speaker)
{
    return speakerLevel(event, speaker) > -80.0f;
}

bool speakerOff(const ManagedObject* event, const char* speaker)
{
    return qFuzzyCompare(speakerLevel(event, speaker), -80.0f);
}

// Discrete (1) for a fully 3D event that played only on the front pair, else distributed (0).
int stereoToSurroundUserPanModeFor(const ManagedObject* event)
{
    if (qFuzzyCompare(floatOf(event, "panlevel3d"), 1.0f) && !hasPanLevel3DEnvelope(event))
        return 0;
    const bool onlyFront = speakerOff(event, "speaker_ls") && speakerOff(event, "speaker_rs")
        && speakerOff(event, "speaker_lb") && speakerOff(event, "speaker_rb") && speakerOff(event, "speaker_c")
        && speakerOn(event, "speaker_l") && speakerOn(event, "speaker_r");
    return onlyFront ? 1 : 0;
}

// A 2D event's speaker levels as the master bus panner's surround settings.
void migrateSpeakerLevels(ManagedObject* panner, const ManagedObject* event)
{
    static const QList<QPair<const char*, int>> speakers = { { "speaker_l", 1 }, { "speaker_r", 2 }, { "speaker_c", 4 },
        { "speaker_lfe", 8 }, { "speaker_ls", 16 }, { "speaker_rs", 32 }, { "speaker_lb", 64 }, { "speaker_rb", 128 } };
    // Each speaker is one bit, so the mask tells exactly who plays: the front pair gives 1 + 2 =
    // 3, and a full 5.1 set gives 1 + 2 + 4 + 8 + 16 + 32 = 63. A mask of 3 is plain stereo and
    // leaves the panner untouched.
    int mask = 0;
    for (const auto& speaker : speakers)
        if (speakerOn(event, speaker.first))
            mask += speaker.second;
    if (!panner || mask == 3)
        return;
    set(panner, "overridingOutputFormat", 2);
    set(panner, "outputFormatOverridden", true);
    set(panner, "LFEUpmixEnabled", speakerOn(event, "speaker_lfe"));
    // The lb/rb pair alone (64 + 128 = 192) or the ls/rs pair alone (16 + 32 = 48) is reached by
    // turning the stereo image around to -180 degrees. The match is exact, so lb/rb together with
    // the LFE, 200, is set through the speaker mask instead.
    if (mask == 192 || mask == 48) {
        set(panner, "stereoToSurroundPanMode", 1);
        set(panner, "surroundStereoAxis", -180.0f);
        set(panner, "surroundStereoSeparation", -160.0f);
    } else {
        set(panner, "stereoToSurroundPanMode", 0);
        set(panner, "enabledSurroundSpeakers", mask);
    }
}

// A 3D event gets a spatialiser on its master bus; a 2D one its speaker levels on the panner.
void migrate3DSettings(const ManagedObject* event, ManagedObject* masterGroup, MigrationContext& context)
{
    if (!is3DEvent(event)) {
        migrateSpeakerLevels(first(masterGroup, "panner"), event);
        return;
    }
    ManagedObject* chain = first(masterGroup, "effectChain");
    ManagedObject* spatialiser = chain ? create(context, "SpatialiserEffect") : nullptr;
    if (!spatialiser)
        return;
    // Some values change their form on the way: a doppler scale of 1 becomes 100, and
    // ignoregeometry is negated into occlusionEnabled. The distances and the pan level pass
    // unchanged.
    const QList<QPair<const char*, QVariant>> values = { { "distanceRolloffType", rolloffType(event) },
        { "minimumDistance", floatOf(event, "mindistance") }, { "maximumDistance", floatOf(event, "maxdistance") },
        { "extentMode", 1 }, { "soundSize", 0.0f }, { "minimumExtent", 0.0f },
        { "occlusionEnabled", !valueOf(event, "ignoregeometry").toBool() },
        { "dopplerMultiplier", floatOf(event, "doppler_scale") * 100.0f }, { "panBlend", floatOf(event, "panlevel3d") },
        { "userPanDirection", 0.0f }, { "userStereoSeparation", 60 }, { "userPanExtent", 360.0f },
        { "stereoToSurroundUserPanMode", stereoToSurroundUserPanModeFor(event) },
        { "userLFELevel", speakerLevel(event, "speaker_lfe") } };
    for (const auto& value : values)
        set(spatialiser, value.first, value.second);
    // The spatialiser is added after the effects the chain already has. The filters of
    // migrateDistanceFiltering, which migrateEvent runs later on the same bus, come after it.
    link(chain, "effects", spatialiser);
}

// The event's distance parameter over at least `minimum`..`maximum`: an existing scale only widens.
ManagedObject* ensureDistanceParameter(ManagedObject* event, float minimum, float maximum, MigrationContext& context)
{
    // A scale needs some width, so equal ends gain one unit: 5 to 5 becomes 5 to 6. This is done
    // before the lookup so that an existing scale is widened by the same amount as a new one would
    // span.
    if (qFuzzyCompare(minimum, maximum))
        maximum = minimum + 1.0f;
    // The event may already have a distance parameter from its legacy parameters. Reusing it keeps
    // the legacy automation and the distance filters on one parameter.
    ManagedObject* parameter = firstDestinationOfType(event, "parameters", QStringLiteral("DistanceParameter"));
    if (!parameter) {
        parameter = create(context, "DistanceParameter");
        link(event, "parameters", parameter);
    }
    if (ManagedObject* scale = first(parameter, "automationScale"))
        widenAutomationScale(scale, minimum, maximum);
    else
        link(parameter, "automationScale", createAutomationScale(minimum, maximum, QStringLiteral("Distance"), context));
    return parameter;
}

// One point of a curve for automatePluginParameter. The position is a value of the controlling
// parameter, here a distance, and the value is in the unit of the plug-in parameter.
struct PluginPoint
{
    double position;
    float value;
    float curveShape;
};

// Automates the first parameter's "value" of a plug-in effect on the track, over the parameter.
void automatePluginParameter(ManagedObject* effect, const QList<PluginPoint>& points, ManagedObject* track,
    ManagedObject* parameter, MigrationContext& context)
{
    // The target is whichever parameter the plug-in lists first, so this suits effects whose first
    // parameter is the one to drive. Target and track are checked before the first create, so a
    // missing one leaves no half-built automation behind.
    ManagedObject* target = first(first(effect, "plugin"), "pluginParameters");
    if (!target || !track)
        return;
    ManagedObject* automation = create(context, "AutomationTrack");
    link(automation, "audioTrack", track);
    link(automation, "objectBeingAutomated", target);
    set(automation, "nameOfPropertyBeingAutomated", QStringLiteral("value"));
    // The automation track names the property to change, and the curve below it names the
    // parameter that drives it. One track could therefore carry curves over several parameters;
    // here it gets one.
    ManagedObject* curve = create(context, "AutomationCurve");
    link(automation, "automationCurves", curve);
    link(curve, "parameter", parameter);
    for (const PluginPoint& point : points) {
        ManagedObject* made = create(context, "AutomationPoint");
        link(curve, "automationPoints", made);
        set(made, "position", point.position);
        set(made, "value", point.value);
        set(made, "isSCurve", false);
        set(made, "curveShape", point.curveShape);
    }
}

// Automatic distance filtering as a low-pass and a high-pass on the master bus closing in on
// the centre frequency over the distance range.
void migrateDistanceFiltering(const ManagedObject* source, ManagedObject* event, MigrationContext& context)
{
    const float minimum = floatOf(source, "mindistance");
    const float maximum = floatOf(source, "maxdistance");
    // A switched-off setting or a reversed range ends here, before ensureDistanceParameter can add
    // a parameter to the event.
    if (!valueOf(source, "auto_distance_filtering").toBool() || minimum > maximum)
        return;
    const float centre = floatOf(source, "distance_filter_centre_freq");
    ManagedObject* distance = ensureDistanceParameter(event, minimum, maximum, context);
    ManagedObject* track = first(event, "masterTrack");
    // The chain is reached through the mixer, whose master bus migrateEvent has replaced by the
    // master track's group beforehand. That puts the filters on the same bus as the spatialiser.
    ManagedObject* chain = first(first(first(event, "mixer"), "masterBus"), "effectChain");
    if (!chain)
        return;
    using Envelopes = MorvikEventEnvelopeToAutomationCurvePolicy;
    // With distances of 1 to 100 and a centre of 1500, the low-pass falls from 22050 to 1500 while
    // the high-pass rises from 10 to 1500. Close by, nearly everything passes; far away, only a
    // band around the centre is left.
    ManagedObject* lowpass = Envelopes::createLegacyEffect(QStringLiteral("Zevo Lowpass Simple"), chain, context);
    automatePluginParameter(lowpass, { { minimum, 22050.0f, -0.5f }, { maximum, centre, 0.0f } }, track, distance, context);
    ManagedObject* highpass = Envelopes::createLegacyEffect(QStringLiteral("Zevo Highpass Simple"), chain, context);
    automatePluginParameter(highpass, { { minimum, 10.0f, 0.5f }, { maximum, centre, 0.0f } }, track, distance, context);
}

// A loop region over the first half of the instrument, on the timeline and the event's marker track.
void addLoopRegion(const ManagedObject* instrument, ManagedObject* event, ManagedObject* timeline, MigrationContext& context)
{
    // An instrument from 0 to 10 gets a region from 0 to 5. Start and length are read back from
    // the object, so both must be set before the call.
    ManagedObject* region = create(context, "LoopRegion");
    set(region, "position", valueOf(instrument, "start").toDouble());
    set(region, "length", valueOf(instrument, "length").toDouble() / 2.0);
    link(timeline, "markers", region);
    // The event's first marker track is reused and one is made only when there is none, so the
    // regions of several sounds share a track.
    ManagedObject* markerTrack = first(event, "markerTracks");
    if (!markerTrack && (markerTrack = create(context, "MarkerTrack")))
        link(event, "markerTracks", markerTrack);
    link(markerTrack, "markers", region);
}

// The track's automation of its bus volume, made when it has none.
ManagedObject* volumeAutomationTrack(ManagedObject* track, MigrationContext& context)
{
    for (ManagedObject* automation : all(track, "automationTracks"))
        if (textOf(automation, "name") == QLatin1String("Volume")
            && textOf(automation, "nameOfPropertyBeingAutomated") == QLatin1String("volume"))
            return automation;
    ManagedObject* automation = create(context, "AutomationTrack");
    link(automation, "audioTrack", track);
    set(automation, "nameOfPropertyBeingAutomated", QStringLiteral("volume"));
    // The volume belongs to the bus, not to the track, so the track's mixerGroup is the automated
    // object.
    link(automation, "objectBeingAutomated", first(track, "mixerGroup"));
    return automation;
}

// A legacy setting in dB that stands for silence at −80.
bool isSilence(float level)
{
    return fuzzyEqual(level, -80.0f);
}

// The scale of the amount depends on the property: callers pass a share of 100 for the pitch and
// decibels for the volume.
void addRandomizer(MigrationContext& context, ManagedObject* owner, const char* property, double amount)
{
    ManagedObject* modulator = create(context, "RandomizerModulator");
    set(modulator, "nameOfPropertyBeingModulated", QString::fromLatin1(property));
    set(modulator, "amount", amount);
    link(owner, "modulators", modulator);
}

// The legacy figure is negative and the amount positive, so -6 gives 6. At -60 or below the amount
// jumps to 80, the whole span from 0 down to silence. Callers leave out a randomization of 0
// before they come here.
double volumeRandomizationAmount(float volumeRandom)
{
    return volumeRandom > -60.0f ? double(-volumeRandom) : 80.0;
}

// A project file's values and references, with every reached object in the same file: the
// legacy schemas hold sound definitions and banks only by reference.
class DecodedGraphFilter : public ProjectFileFilter
{
public:
    bool embedDestinations(const ManagedRelationship& relationship) const override
    {
        // Links that are not persistent and relationships without destinations are not embedded,
        // so only saved links that lead somewhere pull their objects into the file.
        return relationship.description()->storageType == StorageType::Persistent && relationship.hasDestinations();
    }
};

double doubleOf(const ManagedObject* object, const QByteArray& name)
{
    return valueOf(object, name).toDouble();
}

// A crossfade curve from `from` to `to` over [start, end]; the fade type chooses its shape.
ManagedObject* createFade(MigrationContext& context, int fadeType, bool fadeIn, double start, double end,
    ManagedObject* related)
{
    ManagedObject* curve = create(context, "FadeCurve");
    ManagedObject* startPoint = create(context, "AutomationPoint");
    ManagedObject* endPoint = create(context, "AutomationPoint");
    // All three objects must exist before any is filled in. The null returned otherwise is ignored
    // by link, so the module ends up without that fade.
    if (!curve || !startPoint || !endPoint)
        return nullptr;
    // Type 0 is drawn as an S-curve with a fixed shape of 0.5; the other types get a shape
    // computed from a level at the middle. Flag and shape go on the start point alone, as the
    // curve has a single segment.
    const bool sCurve = fadeType == 0;
    float shape = 0.5f;
    if (!sCurve) {
        const float level = fadeType == 1 ? -6.0f : fadeType == 3 ? -0.5f : fadeType == 5 ? -4.5f : -3.0f;
        const float gain = level > -80.0f ? float(std::pow(10.0, double(level) / 20.0)) : 0.0f;
        // A fade-in passes the gain itself as its midpoint and a fade-out the complement. At -3 dB
        // the gain is about 0.71, which gives 0.71 for the fade-in and 0.29 for the fade-out; at
        // -6 dB both are close to 0.5.
        shape = curveShapeForMidpoint(fadeIn ? gain : 1.0f - gain, false);
    }
    set(startPoint, "isSCurve", sCurve);
    set(startPoint, "curveShape", shape);
    set(startPoint, "value", fadeIn ? 0.0f : 1.0f);
    set(startPoint, "position", start);
    set(endPoint, "value", fadeIn ? 1.0f : 0.0f);
    set(endPoint, "position", end);
    link(curve, "startPoint", startPoint);
    link(curve, "endPoint", endPoint);
    link(curve, "relatedModule", related);
    return curve;
}

} // namespace

MorvikToWorkspaceMigrationPolicy::MorvikToWorkspaceMigrationPolicy() = default;

// The base policy migrates the sounds into modules first, since the crossfades need their final
// start and length. Neighbours that overlap then get a pair of fades. Each module stays paired
// with its legacy sound because the fade types are still read from there.
void MorvikToWorkspaceMigrationPolicy::migrateLayer(
    ManagedObject* source, ManagedObject* track, const MigrationMapping* mapping, MigrationContext& context)
{
    ensureRelationshipMapping("sounds", "modules");
    LightWeightMigrationPolicy::migrateRelationships(source, track, mapping, context);

    // Each module with the legacy sound it was made from, by start (equal starts keep their order).
    QList<QPair<ManagedObject*, ManagedObject*>> modules;
    for (ManagedObject* sound : all(source, "sounds")) {
        // A sound may have more than one destination object, so those that are not among this
        // track's modules are passed over.
        for (ManagedObject* module : context.destinationObjectsForSource(sound, QString())) {
            if (all(track, "modules").contains(module))
                modules.append(qMakePair(module, sound));
        }
    }
    std::stable_sort(modules.begin(), modules.end(), [](const auto& a, const auto& b) {
        return doubleOf(a.first, "start") < doubleOf(b.first, "start");
    });
    for (int i = 0; i + 1 < modules.size(); ++i) {
        ManagedObject* current = modules.at(i).first;
        ManagedObject* next = modules.at(i + 1).first;
        const double start = doubleOf(current, "start");
        const double end = start + doubleOf(current, "length");
        const double nextStart = doubleOf(next, "start");
        // A crossfade needs the next module to begin strictly inside the current one. A module
        // from 0 to 4 followed by a start at 3 fades from 3 to 4; equal starts, or a start at
        // exactly 4, give none. Only direct neighbours in start order are compared.
        if (!(start < nextStart && nextStart < end))
            continue;
        // Both curves span the same overlap and refer to the other module. The outgoing curve
        // takes its type from the current sound, the incoming one from the next.
        ManagedObject* fadeOut
            = createFade(context, intOf(modules.at(i).second, "fadeouttype"), false, nextStart, end, next);
        ManagedObject* fadeIn
            = createFade(context, intOf(modules.at(i + 1).second, "fadeintype"), true, nextStart, end, current);
        // A curve that is already there is unlinked first, so each side is left with the crossfade
        // alone, or with no curve when createFade gave null. A module between two others gets its
        // fade-in in one round and its fade-out in the next.
        unlinkAll(current, "fadeOutCurve");
        link(current, "fadeOutCurve", fadeOut);
        unlinkAll(next, "fadeInCurve");
        link(next, "fadeInCurve", fadeIn);
    }
}

void MorvikToWorkspaceMigrationPolicy::writeDecodedFile(QIODevice* device, const QString& modelName, ManagedObject* root)
{
    // The writer is handed the filter's address, so the filter is declared first and outlives the
    // writer.
    const DecodedGraphFilter filter;
    ManagedObjectXmlWriter writer;
    writer.writeHeader(device, modelName, &filter);
    writer.writeObject(root);
    writer.finish();
}

bool MorvikToWorkspaceMigrationPolicy::writeDecodedFile(
    const QString& path, const QString& modelName, ManagedObject* root, QString& error)
{
    // Written whole: a decoded file cut short would convert into a project that lacks what it cut.
    DurableFileDevice file(path);
    if (file.open(QIODevice::WriteOnly)) {
        writeDecodedFile(&file, modelName, root);
        // Success depends on commit, not on the writing alone. A failed open and a failed commit
        // both fall through to the error text and false.
        if (file.commit())
            return true;
    }
    error = file.errorString();
    return false;
}

// Maps the legacy scale onto five bands in reverse order: below 52 gives 4, 52 to 102 gives 3, 103
// to 153 gives 2, 154 to 204 gives 1 and anything higher gives 0. A legacy priority of 128
// therefore becomes 2.
int MorvikToWorkspaceMigrationPolicy::priorityFromLegacy(int priority)
{
    if (priority > 204)
        return 0;
    if (priority >= 154)
        return 1;
    if (priority >= 103)
        return 2;
    if (priority >= 52)
        return 3;
    return 4;
}

// The clamp turns a count above 64 into the value for no limit and 0 or less into a single
// instance: 100 becomes 65 and 0 becomes 1. Whether the event gave a limit at all is decided in
// migratePropertyValue.
int MorvikToWorkspaceMigrationPolicy::maxVoicesFromLegacy(int maxPlaybacks)
{
    // The model holds 1 to 64 instances, and 65 for no limit.
    return std::clamp(maxPlaybacks, 1, 65);
}

// The behaviour is matched on a part of its text and without regard to case, so a prefix or suffix
// around the word does no harm. Text with neither word, an empty one included, gives 3.
int MorvikToWorkspaceMigrationPolicy::voiceStealingFromLegacy(const QString& behaviour)
{
    const QString lower = behaviour.toLower();
    if (lower.contains(QLatin1String("steal_oldest")))
        return 0;
    if (lower.contains(QLatin1String("steal_quietest")))
        return 1;
    return 3;
}

// Finds the deepest folder that holds both paths. audioFileFor applies it file by file, so the
// base moves up as files from other folders come in: /proj/audio/sfx and /proj/audio/music give
// /proj/audio. An empty base takes the first folder as it is.
QString MorvikToWorkspaceMigrationPolicy::widenedBaseDirectory(const QString& base, const QString& folder)
{
    if (base.isEmpty())
        return folder;
    // The added slash keeps whole folder names apart. Without it, /proj/audio2 would count as
    // lying inside /proj/audio.
    if (folder == base || folder.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))
        return base;
    const QStringList baseParts = base.split(QLatin1Char('/'));
    const QStringList folderParts = folder.split(QLatin1Char('/'));
    // The comparison stops at the first differing part. Paths that share not even that one, such
    // as C:/a and D:/b, leave the list empty, and the old base is kept.
    QStringList common;
    for (int i = 0; i < baseParts.size() && i < folderParts.size() && baseParts.at(i) == folderParts.at(i); ++i)
        common.append(baseParts.at(i));
    const QString joined = common.join(QLatin1Char('/'));
    // A common root ("/" splits into one empty part) stays the root.
    if (joined.isEmpty())
        return common.isEmpty() ? base : QStringLiteral("/");
    return joined;
}

// Gives an object made by hand the companions its schema marks for generation. migrateWorkspace
// relies on it for the effect chain that it reads from the new return right after the call. Null
// is accepted, so the result of create can be passed in unchecked.
void MorvikToWorkspaceMigrationPolicy::generateRequired(ManagedObject* object, MigrationContext& context)
{
    if (!object)
        return;
    for (ManagedRelationship* relationship : object->relationships()) {
        if (relationship->description()->autoGenerateEntity)
            generateRequiredDestination(*relationship, context);
    }
}

// Adds a mapping that the base migrateRelationships then follows, so it has to be called before
// that. The handlers call it again for each object they migrate; looking for the pair first keeps
// the list from filling with duplicates.
void MorvikToWorkspaceMigrationPolicy::ensureRelationshipMapping(const QByteArray& from, const QByteArray& to)
{
    for (const RelationshipMapping& mapping : relationshipMappings()) {
        if (mapping.to == to && mapping.froms.contains(from))
            return;
    }
    addRelationshipMapping(from, to);
}

// The base policy runs first because the bank's name is built from the copied one. The steps after
// it override or add single values for particular pairs of entities; a null mapping leaves both
// names empty and matches none of them.
void MorvikToWorkspaceMigrationPolicy::migrateProperties(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateProperties(source, destination, mapping, context);
    const QString from = mapping ? mapping->source : QString();
    const QString to = mapping ? mapping->destination : QString();
    if (from == QLatin1String("SoundBank") && to == QLatin1String("Bank")) {
        // A source model with a Workspace entity can bring in several projects, so a bank's name
        // gets its project's name in front: "Game" and "Music" give "Game_Music". The two-argument
        // arg fills both places in one pass, so a percent sequence in the project's name is not
        // taken for a placeholder.
        if (context.sourceModel() && context.sourceModel()->entity(QStringLiteral("Workspace"))) {
            const QString project = textOf(first(source, "project"), "name");
            set(destination, "name", QStringLiteral("%1_%2").arg(project, textOf(destination, "name")));
        }
    } else if ((from == QLatin1String("EventSingleSound") && to == QLatin1String("SingleSound"))
        || (from == QLatin1String("EventMultiSound") && to == QLatin1String("MultiSound"))) {
        // Modes 0 and 2 loop the instrument itself. Mode 1 is not among them: migrateSound deals
        // with it through the instrument's length or a scatterer.
        const int loopMode = intOf(source, "loopmode");
        if (loopMode == 0 || loopMode == 2) {
            set(destination, "looping", true);
        } else {
            const bool onTimeline = from == QLatin1String("EventSingleSound")
                && isOfType(resolveObject(source, "eventlayer.controlparameter"), QStringLiteral("TimelineParameter"));
            set(destination, "color", onTimeline ? QStringLiteral("Blue") : QStringLiteral("Yellow"));
        }
        if (from == QLatin1String("EventSingleSound")) {
            // Each waveform with a known bank type overwrites the mode, so the last such waveform
            // decides: a Stream bank after a Sample bank leaves 2.
            for (ManagedObject* waveform : all(first(source, "sounddef"), "waveforms")) {
                const int mode = loadingModeForBankType(textOf(first(waveform, "soundbank"), "banktype"));
                if (mode >= 0)
                    set(destination, "loadingMode", mode);
            }
        }
    } else if (to == QLatin1String("Workspace")) {
        set(destination, "outputFormat", 6);
    }
}

// The conversions apply only to values of an Event that land on EventAutomatableProperties. The
// same property names on other entities, and the event's remaining properties, go through the base
// policy.
QVariant MorvikToWorkspaceMigrationPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    if (isOfType(source.owner(), QStringLiteral("Event"))
        && isOfType(destination.owner(), QStringLiteral("EventAutomatableProperties"))) {
        const QByteArray& name = source.description()->name;
        // The default stands in for an unset priority or stealing behaviour, since its scale has
        // to be converted as well. An unset maxplaybacks is told apart further down.
        const QVariant value = source.isSet() ? source.storedValue() : source.description()->defaultValue;
        if (name == "priority")
            return priorityFromLegacy(value.toInt());
        // An event that gives no limit keeps the model's own (none).
        if (name == "maxplaybacks")
            return source.isSet() ? QVariant(maxVoicesFromLegacy(value.toInt())) : QVariant();
        if (name == "maxplaybacks_behavior")
            return voiceStealingFromLegacy(value.toString());
    }
    return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
}

// The handler is chosen by the entity names in the mapping, not by the objects, so a null mapping
// matches nothing. A pair that is not listed moves no relationships at all, because the base
// version is called from the branches and handlers and not after them.
void MorvikToWorkspaceMigrationPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    const QString from = mapping ? mapping->source : QString();
    const QString to = mapping ? mapping->destination : QString();
    const auto is = [&](const char* s, const char* d) { return from == QLatin1String(s) && to == QLatin1String(d); };
    if (is("Workspace", "Workspace")) {
        ensureRelationshipMapping("projects", "masterEventFolder.items");
        ensureRelationshipMapping("eventcategories", "mixer.masterBus.input");
        migrateWorkspace(source, destination, mapping, context);
    } else if (is("Project", "Workspace")) {
        // Here the project is itself the root, so its event groups and banks go straight into the
        // workspace's master folders. In the branch above, whole projects become items of the
        // event folder.
        ensureRelationshipMapping("eventgroups", "masterEventFolder.items");
        ensureRelationshipMapping("eventcategories", "mixer.masterBus.input");
        ensureRelationshipMapping("soundbanks", "masterBankFolder.items");
        migrateWorkspace(source, destination, mapping, context);
    } else if (is("Event", "Event")) {
        migrateEvent(source, destination, mapping, context);
    } else if (is("EventLayer", "GroupTrack")) {
        migrateLayer(source, destination, mapping, context);
    } else if (is("EventMultiSound", "MultiSound")) {
        // The flag tells migrateSound whether the definition's entries fill the instrument itself
        // (true) or become child sounds of it (false).
        migrateSound(source, destination, mapping, context, false);
    } else if (is("EventSingleSound", "SingleSound") || is("EventSingleProgrammerSound", "ProgrammerSound")
        || is("EventSingleOscillatorSound", "MultiSound")) {
        migrateSound(source, destination, mapping, context, true);
    } else if (is("SoundBank", "Bank")) {
        migrateBankEvents(source, destination, context);
    } else if (is("EventEnvelopePoint", "AutomationPoint")) {
        ensureRelationshipMapping("eventenvelope", "automationCurve");
        LightWeightMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    } else if (is("ReverbDef", "Snapshot")) {
        migrateReverbDefinition(source, destination, mapping, context);
    } else if (is("EventParameter", "GameParameter") || is("3DDistanceParameter", "DistanceParameter")) {
        migrateParameter(source, destination, mapping, context);
    } else if (is("TimelineParameter", "Timeline")) {
        migrateTimeline(source, destination, mapping, context);
    }
}

// Once the mapped links are in place, the master folders get their names, and a master bank and
// one reverb return are made from scratch. migrateEvent sends its layers to the first MixerReturn
// in the context, and migrateReverbDefinition lets its snapshots change the reverb effect on that
// return.
void MorvikToWorkspaceMigrationPolicy::migrateWorkspace(
    ManagedObject* source, ManagedObject* workspace, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, workspace, mapping, context);
    const QString master = QStringLiteral("Master");
    set(first(workspace, "masterEventFolder"), "name", master);
    set(first(workspace, "masterTagFolder"), "name", master);
    ManagedObject* bankFolder = first(workspace, "masterBankFolder");
    set(bankFolder, "name", master);

    ManagedObject* masterBank = create(context, "MasterBank");
    set(masterBank, "name", QStringLiteral("MasterBank"));
    link(bankFolder, "items", masterBank);

    ManagedObject* reverb = create(context, "MixerReturn");
    set(reverb, "name", QStringLiteral("Reverb"));
    set(reverb, "overridingInputFormat", 2);
    set(reverb, "inputFormatOverridden", true);
    // The return's effect chain comes from this call, so it has to precede the lookup that
    // follows.
    generateRequired(reverb, context);
    ManagedObject* chain = first(reverb, "effectChain");
    // The effect passes the reverberated signal at 0 dB and the direct one at -80. The layers
    // already play their direct sound through their own buses, and the return would otherwise
    // double it.
    if (ManagedObject* effect
        = MorvikEventEnvelopeToAutomationCurvePolicy::createLegacyEffect(QStringLiteral("Zevo Reverb"), chain, context)) {
        set(effect, "wetLevel", 0.0f);
        set(effect, "dryLevel", -80.0f);
    }

    ManagedObject* binFolder = first(first(workspace, "audioBinManager"), "masterAudioBinFolder");
    set(binFolder, "name", master);
    ManagedObject* masterBus = first(first(workspace, "mixer"), "masterBus");
    set(masterBus, "name", QStringLiteral("Master Bus"));
    // Both ends are checked before the old output is unlinked, so a missing master bus does not
    // leave the return without an output.
    if (reverb && masterBus) {
        unlinkAll(reverb, "output");
        link(reverb, "output", masterBus);
    }
}

// A legacy bank knows waveforms, not events, so the events are traced from each waveform through
// the sound definitions that use it and the event sounds that play those. The map, keyed by the
// event's name, links an event once however many of its sounds lie in the bank, and makes the
// links follow name order.
void MorvikToWorkspaceMigrationPolicy::migrateBankEvents(
    ManagedObject* source, ManagedObject* bank, MigrationContext& context)
{
    QMap<QString, ManagedObject*> byName;
    for (ManagedObject* waveform : all(source, "waveforms")) {
        for (ManagedObject* soundDef : all(waveform, "sounddefs")) {
            for (ManagedObject* sound : all(soundDef, "eventsounds")) {
                ManagedObject* legacyEvent = resolveObject(sound, "eventlayer.event");
                if (!legacyEvent)
                    continue;
                for (ManagedObject* event : context.destinationObjectsForSource(legacyEvent, QStringLiteral("Event")))
                    byName.insert(textOf(event, "name"), event);
            }
        }
    }
    for (ManagedObject* event : qAsConst(byName))
        link(bank, "events", event);
}

// The markers arrive on the timeline through the base migration. Each is then moved to the event's
// first marker track, which addLoopRegion uses too. An event without a marker track keeps the
// markers as they came.
void MorvikToWorkspaceMigrationPolicy::migrateTimeline(
    ManagedObject* source, ManagedObject* timeline, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, timeline, mapping, context);
    ManagedObject* markerTrack = first(first(timeline, "event"), "markerTracks");
    if (!markerTrack)
        return;
    for (ManagedObject* marker : all(timeline, "markers")) {
        unlinkAll(marker, "markerTrack");
        link(marker, "markerTrack", markerTrack);
    }
}

// The order of the steps carries meaning. The base policy builds the tracks, the mixer's master
// bus is then replaced by the master track's group, and only after that do the fades, the
// spatialiser, the filters and the layers' outputs go onto that bus.
void MorvikToWorkspaceMigrationPolicy::migrateEvent(
    ManagedObject* source, ManagedObject* event, const MigrationMapping* mapping, MigrationContext& context)
{
    ensureRelationshipMapping("eventparameters", "parameters");
    ensureRelationshipMapping("eventlayers", "groupTracks");
    ensureRelationshipMapping("userproperties", "userProperties");
    LightWeightMigrationPolicy::migrateRelationships(source, event, mapping, context);

    ManagedObject* masterGroup = first(first(event, "masterTrack"), "mixerGroup");
    set(masterGroup, "name", QStringLiteral("Master"));
    // Without this swap, the distance filters, which find their chain through the mixer, would
    // land on a different bus from the spatialiser, which is placed on the master track's group
    // directly.
    if (ManagedObject* mixer = first(event, "mixer")) {
        unlinkAll(mixer, "masterBus");
        link(mixer, "masterBus", masterGroup);
    }

    const float fadeIn = floatOf(source, "fadein_time");
    const float fadeOut = floatOf(source, "fadeout_time");
    // One non-zero fade is enough for the envelope, and the other time then stays 0. The volume
    // starts at -80, climbs to 0 over the fade-in, stays there and falls over the fade-out. With
    // both times 0 no modulator is made.
    if (masterGroup && (!isZero(fadeIn) || !isZero(fadeOut))) {
        ManagedObject* envelope = create(context, "ADSRModulator");
        set(envelope, "nameOfPropertyBeingModulated", QStringLiteral("volume"));
        const QList<QPair<const char*, float>> values = { { "initialValue", -80.0f }, { "attackTime", fadeIn },
            { "attackShape", 0.0f }, { "peakValue", 0.0f }, { "holdTime", 0.0f }, { "decayTime", 0.0f },
            { "decayShape", 0.0f }, { "sustainValue", 0.0f }, { "releaseTime", fadeOut }, { "releaseShape", 0.0f } };
        for (const auto& value : values)
            set(envelope, value.first, value.second);
        link(masterGroup, "modulators", envelope);
    }

    migrate3DSettings(source, masterGroup, context);
    migrateCone(source, event, first(event, "masterTrack"), context);
    migrateDistanceFiltering(source, event, context);

    // Reverb sends and the event's volume on every layer's bus.
    const float volume = floatOf(source, "volume_db");
    const float reverbLevel = floatOf(source, "reverblevel_db");
    const float dryLevel = floatOf(source, "reverbdrylevel_db");
    ManagedObject* reverb = context.firstDestinationObjectOfType(QStringLiteral("MixerReturn"));
    for (ManagedObject* track : all(event, "groupTracks")) {
        ManagedObject* bus = first(track, "mixerGroup");
        set(bus, "volume", volume);
        ManagedObject* chain = first(bus, "effectChain");
        // Both effects go behind the fader, in order. With the fader at 0, the send takes place 1
        // and moves the index on, so the channel mix lands at 2; without a send the mix takes 1. A
        // layer bus without a fader ends the conversion with the exception from indexOfBusFader.
        int insertion = indexOfBusFader(chain) + 1;
        // A level of -80 asks for no reverb, so no send is made. Nor is one made when the context
        // holds no return to send to.
        if (!isSilence(reverbLevel) && reverb) {
            ManagedObject* send = create(context, "MixerSend");
            link(send, "return", reverb);
            set(send, "level", reverbLevel);
            insertAt(chain, "effects", insertion++, send);
        }
        if (!isSilence(dryLevel)) {
            ManagedObject* channelMix = create(context, "ChannelMixEffect");
            // The level is set on all eight channels, gain00 to gain07, so the balance between
            // speakers stays as it was.
            for (int i = 0; i < 8; ++i)
                set(channelMix, QStringLiteral("gain0%1").arg(i).toLatin1(), dryLevel);
            insertAt(chain, "effects", insertion, channelMix);
        }
        // The layers feed the master group, so what sits on it, such as the fades, the spatialiser
        // and the filters, acts on their sum. The old output is dropped first to keep a layer from
        // reaching the mix twice.
        if (bus && masterGroup) {
            unlinkAll(bus, "output");
            link(bus, "output", masterGroup);
        }
    }

    // Routing: the event's input goes to its category's bus, or to the master bus.
    // The first release schema does not generate an event's input.
    ManagedObject* input = first(event, "mixerInput");
    if (!input && (input = create(context, "MixerInput")))
        generateRequired(input, context);
    if (input) {
        unlinkAll(input, "event");
        link(input, "event", event);
        ManagedObject* output = nullptr;
        // A category can have several destination objects, and the first bus among them is used.
        // An event without a category, or with one that has no bus, falls back to the workspace's
        // master bus.
        if (ManagedObject* category = first(source, "eventcategory")) {
            const QList<ManagedObject*> buses = context.destinationObjectsForSource(category, QStringLiteral("MixerGroup"));
            output = buses.isEmpty() ? nullptr : buses.first();
        }
        if (!output)
            output = resolveObject(context.firstDestinationObjectOfType(QStringLiteral("Workspace")), "mixer.masterBus");
        unlinkAll(input, "output");
        link(input, "output", output);
    }

    const float pitchRandom = floatOf(source, "pitch_randomization");
    // The amount is a share of 48 in percent: a randomization of 12 gives 25. It goes on the
    // master group, so all layers of the event shift together.
    if (masterGroup && !isZero(pitchRandom))
        addRandomizer(context, masterGroup, "pitch", double(pitchRandom) / 48.0 * 100.0);
    const float volumeRandom = floatOf(source, "volume_randomization");
    if (masterGroup && !isZero(volumeRandom))
        addRandomizer(context, masterGroup, "volume", volumeRandomizationAmount(volumeRandom));
}

// Keeps one AudioFile per path for the whole conversion: the master folder's items are searched
// before a new file is made. The paths are compared as exact text, so the caller has to clean them
// first, as migrateSound does.
ManagedObject* MorvikToWorkspaceMigrationPolicy::audioFileFor(const QString& path, MigrationContext& context)
{
    ManagedObject* folder = context.firstDestinationObjectOfType(QStringLiteral("MasterAudioBinFolder"));
    for (ManagedObject* item : all(folder, "items")) {
        if (textOf(item, "audioFilePath") == path)
            return item;
    }
    ManagedObject* file = create(context, "AudioFile");
    if (!file)
        return nullptr;
    set(file, "audioFilePath", path);
    unsigned int samples = 0;
    int channels = 0;
    float frequency = 0.0f;
    // The figures are stored only when the file could be read and has a frequency: 96000 samples
    // at 48000 Hz give 48 kHz and a length of 2 seconds. The test also keeps the division from
    // meeting a zero. An unreadable file is still added, so that the instruments can refer to it.
    if (AudioFile::audioFileInfo(path, &samples, &channels, &frequency) == 0 && frequency > 0.0f) {
        set(file, "frequencyInKHz", frequency / 1000.0f);
        set(file, "channelCount", channels);
        set(file, "length", double(samples) / double(frequency));
    }
    link(folder, "items", file);
    // The base directory has to contain the new file as well, so its folder may move the base
    // upwards. A file found by the search above was counted when it was added.
    if (ManagedObject* manager = context.firstDestinationObjectOfType(QStringLiteral("AudioBinManager"))) {
        const QString widened
            = widenedBaseDirectory(textOf(manager, "audioBaseDirectory"), QFileInfo(path).absolutePath());
        set(manager, "audioBaseDirectory", widened);
    }
    return file;
}

// Works in stages. The definition's entries become audio files or child sounds, then pitch, volume
// and delays go to the instrument or to a scatterer put around it, then auto-pitch is attached. A
// sound without a control parameter is finally laid out on the event's timeline, where loop mode
// and pitch decide its length.
void MorvikToWorkspaceMigrationPolicy::migrateSound(ManagedObject* source, ManagedObject* instrument,
    const MigrationMapping* mapping, MigrationContext& context, bool single)
{
    ensureRelationshipMapping("eventlayer", "audioTrack");
    ensureRelationshipMapping("eventlayer.controlparameter", "parameter");
    LightWeightMigrationPolicy::migrateRelationships(source, instrument, mapping, context);

    ManagedObject* legacyEvent = first(first(source, "eventlayer"), "event");
    ManagedObject* soundDef = first(source, "sounddef");
    const float pitch = floatOf(soundDef, "pitch");
    const float pitchRandom = floatOf(soundDef, "pitch_randomization");
    const float volume = floatOf(soundDef, "volume_db") + floatOf(source, "volume");
    const float volumeRandom = floatOf(soundDef, "volume_randomization");
    const int delayMin = intOf(soundDef, "trigger_delay_min");
    const int delayMax = intOf(soundDef, "trigger_delay_max");
    // Read once, before the scatterer branch takes the link off the instrument. The auto-pitch and
    // timeline steps below still have to know whether there was a control parameter.
    ManagedObject* parameter = first(instrument, "parameter");

    if (!single) {
        const QString type = textOf(soundDef, "type");
        // A type with "random" anywhere in its text counts, so variants of it are covered, while
        // "shuffle" has to match exactly. Single sounds skip this, as they have no order to play
        // in.
        if (type.contains(QLatin1String("random")) || type == QLatin1String("shuffle"))
            set(instrument, "randomized", true);
    }

    const QList<ManagedObject*> entries = all(soundDef, "sounddefentries");
    // The lowest weight and the sum need a pass of their own, because the share of the first entry
    // already depends on the last. The start value is the largest int, so the first weight
    // replaces it.
    int minWeight = 2147483647;
    int sum = 0;
    for (ManagedObject* entry : entries) {
        const int weight = intOf(entry, "weight");
        minWeight = std::min(minWeight, weight);
        sum += weight;
    }
    ManagedObject* lastAudioFile = nullptr;
    const QString baseFolder = audioSourceFolder(projectOfEvent(legacyEvent));
    for (ManagedObject* entry : entries) {
        ManagedObject* made = nullptr;
        if (isOfType(entry, QStringLiteral("SoundDefWaveform"))) {
            const QString fileName = textOf(entry, "filename");
            // An absolute file name is kept and a relative one is joined to the base folder.
            // cleanPath then folds ".." and doubled slashes, so that two spellings of one file
            // lead audioFileFor to the same object.
            const QString path
                = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(QDir::fromNativeSeparators(fileName)));
            ManagedObject* audioFile = audioFileFor(path, context);
            lastAudioFile = audioFile;
            // The mode stays 0 unless a waveform of the same file name has a bank of a known type.
            // When several match, the last one decides.
            int loadingMode = 0;
            for (ManagedObject* waveform : all(soundDef, "waveforms")) {
                if (textOf(waveform, "filename") != fileName)
                    continue;
                const int mode = loadingModeForBankType(textOf(first(waveform, "soundbank"), "banktype"));
                if (mode >= 0)
                    loadingMode = mode;
            }
            // A single instrument has room for one file, so each further waveform entry replaces
            // the one before it.
            if (single) {
                set(instrument, "loadingMode", loadingMode);
                unlinkAll(instrument, "audioFile");
                link(instrument, "audioFile", audioFile);
            } else if ((made = create(context, "SingleSound"))) {
                set(made, "loadingMode", loadingMode);
                link(made, "audioFile", audioFile);
                link(instrument, "sounds", made);
            }
        } else if (!single) {
            // In a multi sound, an entry that is not a waveform still gets a child sound, so it
            // keeps its place in the order and its weight. A single sound skips such entries.
            if ((made = create(context, "ProgrammerSound")))
                link(instrument, "sounds", made);
        }
        // Entries at the lowest weight get no explicit share. Weights of 1, 1 and 2 add up to 4,
        // and only the third gets one, 2 * 100 / 4 = 50 percent; equal weights give none at all.
        // The test of the sum keeps the division from meeting a zero.
        if (made && intOf(entry, "weight") != minWeight && sum != 0) {
            ManagedObject* share = create(context, "PlayPercentage");
            set(share, "percentage", float(intOf(entry, "weight")) * 100.0f / float(sum));
            link(share, "owner", instrument);
            link(share, "sound", made);
        }
    }

    // A looping sound spawned at intervals becomes a scatterer over the instrument.
    ManagedObject* scatterer = nullptr;
    // Both spawn times have to be non-zero. When a condition fails, or no scatterer can be
    // created, the pointer stays null and the values below go to the instrument itself.
    if (intOf(source, "startmode") == 0 && intOf(source, "loopmode") == 1 && intOf(soundDef, "spawntime_min") != 0
        && intOf(soundDef, "spawntime_max") != 0)
        scatterer = create(context, "SoundScatterer");
    if (scatterer) {
        // The scatterer takes over the instrument's place. Parameter and track are read from the
        // instrument and linked before they are unlinked there; the other order would lose them.
        // The instrument then remains only as the content of the scatterer.
        link(scatterer, "parameter", first(instrument, "parameter"));
        unlinkAll(instrument, "parameter");
        link(scatterer, "audioTrack", first(instrument, "audioTrack"));
        unlinkAll(instrument, "audioTrack");
        ManagedObject* sounds = instrument;
        // The scatterer is given a MultiSound in either case, so a single instrument is first
        // wrapped in a new one.
        if (!isOfType(instrument, QStringLiteral("MultiSound")) && (sounds = create(context, "MultiSound")))
            link(sounds, "sounds", instrument);
        link(scatterer, "sound", sounds);
        const int spawnCount = intOf(soundDef, "spawncount");
        // Tells a stored start or length from a schema default, which valueOf would return in the
        // same way. Unset ones become 0 and 10 on the scatterer.
        const auto isSet = [instrument](const char* name) {
            const ManagedProperty* property = instrument->property(name);
            return property && property->isSet();
        };
        // A spawn count of 0 turns into the largest int, in effect no limit, and other counts are
        // held to 1 to 32, so 50 becomes 32. Spawn times are held to 10 to 300000 and scatter
        // distances to 0 to 10000. The pitch randomization is doubled and capped: 6 gives 12, and
        // 15 gives 24.
        const QList<QPair<const char*, QVariant>> values = {
            { "totalSounds", spawnCount == 0 ? 2147483647 : qBound(1, spawnCount, 32) },
            { "minimumTimeBetweenSounds", float(qBound(10, intOf(soundDef, "spawntime_min"), 300000)) },
            { "maximumTimeBetweenSounds", float(qBound(10, intOf(soundDef, "spawntime_max"), 300000)) },
            { "minimumScatterDistance", float(qBound(0, intOf(soundDef, "position_randomization_min"), 10000)) },
            { "maximumScatterDistance", float(qBound(0, intOf(soundDef, "position_randomization"), 10000)) },
            { "pitchRandomization", qBound(0.0f, 2.0f * pitchRandom, 24.0f) },
            { "start", isSet("start") ? valueOf(instrument, "start").toDouble() : 0.0 },
            { "length", isSet("length") ? valueOf(instrument, "length").toDouble() : 10.0 },
            { "polyphony", qBound(1, intOf(soundDef, "spawn_max"), 32) },
            { "minimumTimeDelay", double(delayMin) }, { "maximumTimeDelay", double(delayMax) },
            { "volumeRandomization", volumeRandom > -60.0f ? volumeRandom : -80.0f },
            { "pitch", pitch }, { "volume", volume } };
        for (const auto& value : values)
            set(scatterer, value.first, value.second);
    } else {
        set(instrument, "pitch", pitch);
        set(instrument, "volume", volume);
        set(instrument, "minimumTimeDelay", double(delayMin));
        set(instrument, "maximumTimeDelay", double(delayMax));
        // Twice the share of 48, in percent and capped at 100: 12 gives 50, and 24 or more gives
        // 100. These modulators are made only without a scatterer, which holds both randomizations
        // in properties of its own.
        if (!isZero(pitchRandom))
            addRandomizer(context, instrument, "pitch", qBound(0.0, double(pitchRandom) / 48.0 * 100.0 * 2.0, 100.0));
        if (!isZero(volumeRandom))
            addRandomizer(context, instrument, "volume", volumeRandomizationAmount(volumeRandom));
    }

    // Auto-pitch follows the control parameter from the reference point of its range.
    if (parameter && intOf(source, "autopitchenabled") != 0) {
        // The reference is a fraction of the parameter's range: on a scale of 0 to 200, a
        // reference of 0.25 puts the root at 50. A scale that does not parse counts as 0 to 0,
        // which puts the root at 0.
        const CurveStrategyPointer range = CurveStrategy::fromString(valueOf(first(parameter, "automationScale"), "curve"));
        const float low = range ? range->startY() : 0.0f;
        const float high = range ? range->endY() : 0.0f;
        if (ManagedObject* autopitch = create(context, "AutopitchModulator")) {
            set(autopitch, "nameOfPropertyBeingModulated", QStringLiteral("pitch"));
            set(autopitch, "root", low + (high - low) * floatOf(source, "autopitchreference"));
            set(autopitch, "pitchAtMinimum", floatOf(source, "autopitchatzero"));
            set(autopitch, "vkr_startAutoPitchAtZero", false);
            link(instrument, "modulators", autopitch);
        }
    }

    // Without a control parameter the instrument plays on the event's timeline.
    if (parameter)
        return;
    ManagedObject* event = context.destinationObjectForSource(legacyEvent, QStringLiteral("Event"));
    ManagedObject* timeline = first(event, "timeline");
    if (!timeline)
        return;
    const int loopMode = intOf(source, "loopmode");
    // The region is computed from the start and length set on the scatterer above: with the
    // fallbacks 0 and 10 it runs from 0 to 5. The scatterer's layout is then complete, so the
    // length rules for plain instruments are skipped.
    if (scatterer) {
        unlinkAll(scatterer, "parameter");
        link(scatterer, "parameter", timeline);
        addLoopRegion(scatterer, event, timeline, context);
        return;
    }
    unlinkAll(instrument, "parameter");
    link(instrument, "parameter", timeline);
    // An unpitched single sound in mode 1 spans exactly its file, because its playing time is
    // known. A multi sound has no single length and gets 60, as does a file of unknown length. A
    // pitched single sound no longer matches its file's length and is handled by one of the
    // branches below.
    if (loopMode == 1 && (!single || (pitch == 0.0f && pitchRandom == 0.0f))) {
        double length = 60.0;
        const double fileLength = lastAudioFile ? valueOf(lastAudioFile, "length").toDouble() : 0.0;
        if (single && fileLength > 0.0)
            length = fileLength;
        set(instrument, "length", length);
    } else if (pitchRandom != 0.0f) {
        // A pitched one-shot plays over a "Loop" parameter of its own.
        ManagedObject* loop = nullptr;
        // The event's sounds share one "Loop" parameter. The first sound that needs it creates it,
        // and later ones find it by its name.
        for (ManagedObject* candidate : all(event, "parameters")) {
            if (textOf(candidate, "name") == QLatin1String("Loop")) {
                loop = candidate;
                break;
            }
        }
        if (!loop && (loop = create(context, "GameParameter"))) {
            set(loop, "name", QStringLiteral("Loop"));
            link(loop, "automationScale", createAutomationScale(0.0f, 1.0f, QStringLiteral("Loop"), context));
            link(event, "parameters", loop);
        }
        // The instrument leaves the timeline for this parameter. The start of 0 and length of 1
        // set below cover the parameter's whole scale of 0 to 1, so the instrument is active at
        // each of its values.
        unlinkAll(instrument, "parameter");
        link(instrument, "parameter", loop);
        set(instrument, "start", 0.0);
        set(instrument, "length", 1.0);
    } else {
        set(instrument, "start", 0.0);
        set(instrument, "length", 10.0);
        // Start and length have just been set because the region is computed from them: 0 and 10
        // give a region from 0 to 5.
        addLoopRegion(instrument, event, timeline, context);
    }
}

// The legacy levels are hundredths of a decibel, hence the divisions by 100 below. The result
// pairs property names with values, and migrateReverbDefinition turns each pair into a snapshot
// property of the reverb effect.
QList<QPair<QByteArray, float>> MorvikToWorkspaceMigrationPolicy::convertReverbProperties(const ManagedObject* reverb)
{
    const auto clamp = [](double value, double low, double high) { return float(qBound(low, value, high)); };
    const float room = floatOf(reverb, "room");
    const float roomHf = floatOf(reverb, "room_hf");
    const float reflections = floatOf(reverb, "reflections");
    const float late = floatOf(reverb, "reverb");
    const float hfReference = floatOf(reverb, "hf_reference");

    float highCut = 20000.0f;
    // Below 0 the gain v lies between 0 and 1, so the root is taken of a positive number. At 0 the
    // quotient would be 0 and divide the reference, so the cut stays at 20000 instead. With a
    // room_hf of -600 and a reference of 5000, v is about 0.501 and the cut about 5012.
    if (roomHf < 0.0f) {
        const double v = std::pow(10.0, double(roomHf) / 100.0 / 20.0);
        highCut = clamp(double(hfReference) / std::sqrt((1.0 - v) / v), 20.0, 20000.0);
    }
    float earlyLateMix = 100.0f;
    // The mix is the late part's share of both amplitudes, in percent. Equal levels give r = 1 and
    // a mix of 50; a late level 2000 higher gives r = 10 and about 91. Reflections at -10000 or
    // below count as silent, which leaves the mix at 100.
    if (reflections > -10000.0f) {
        const double r = std::pow(10.0, double(late - reflections) / 100.0 / 20.0);
        earlyLateMix = float(r / (r + 1.0) * 100.0);
    }
    // Early and late parts are added as powers, so the exponents are divided by 10 here and not by
    // 20. Two levels of 0 add up to 2, about 3 dB, and a room of -1000 takes 10 off that, giving
    // about -7. The result is held to -80 to 20.
    const float energy = float(std::pow(10.0, double(reflections) / 100.0 / 10.0))
        + float(std::pow(10.0, double(late) / 100.0 / 10.0));
    const float wetLevel = clamp(10.0f * std::log10(energy) + room / 100.0f, -80.0, 20.0);

    return {
        { "decayTime", floatOf(reverb, "decay_time") * 100.0f },
        { "earlyDelay", floatOf(reverb, "reflect_delay") * 1000.0f },
        { "lateDelay", floatOf(reverb, "reverb_delay") * 1000.0f },
        { "HFReference", hfReference },
        { "HFDecayRatio", floatOf(reverb, "decay_hf_ratio") * 100.0f },
        { "diffusion", floatOf(reverb, "diffusion") },
        { "density", floatOf(reverb, "density") },
        { "lowShelfFrequency", floatOf(reverb, "lf_reference") },
        { "lowShelfGain", clamp(double(floatOf(reverb, "room_lf")) / 100.0, -80.0, 20.0) },
        { "highCut", highCut },
        { "earlyLateMix", earlyLateMix },
        { "wetLevel", wetLevel },
        { "dryLevel", -80.0f },
    };
}

// Turns the legacy cone into volume automation over an angle parameter. Nothing is added to the
// event unless the level outside is below 0 and the outer angle is wider than the inner one, as
// otherwise there is no drop to draw.
void MorvikToWorkspaceMigrationPolicy::migrateCone(
    ManagedObject* source, ManagedObject* event, ManagedObject* masterTrack, MigrationContext& context)
{
    const float inside = floatOf(source, "cone_inside_angle");
    const float outside = floatOf(source, "cone_outside_angle");
    const float level = floatOf(source, "cone_outside_volumedb");
    if (!(level < 0.0f && inside < outside) || !masterTrack)
        return;
    ManagedObject* angle = create(context, "AngleParameter");
    link(angle, "automationScale", createAutomationScale(0.0f, 180.0f, QStringLiteral("Angle"), context));
    link(event, "parameters", angle);
    ManagedObject* curve = create(context, "AutomationCurve");
    link(curve, "automationTrack", volumeAutomationTrack(masterTrack, context));
    link(curve, "parameter", angle);
    // The cone angles are full openings, while the parameter runs from 0 to 180, so they are
    // halved. Angles of 90 and 180 with a level of -12 give 0 dB at 45 and -12 dB at 90. A level
    // of -60 or below becomes -80.
    const QList<QPair<double, float>> points = { { inside * 0.5, 0.0f }, { outside * 0.5, level > -60.0f ? level : -80.0f } };
    for (const auto& point : points) {
        ManagedObject* made = create(context, "AutomationPoint");
        link(curve, "automationPoints", made);
        set(made, "position", point.first);
        set(made, "value", point.second);
    }
}

// A distance parameter keeps the scale it has and only widens it, since an event has one distance
// parameter that its filters may share. Other parameters have their scale replaced, so their range
// is exactly the legacy one.
void MorvikToWorkspaceMigrationPolicy::migrateParameter(
    ManagedObject* source, ManagedObject* parameter, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, parameter, mapping, context);
    const float minimum = floatOf(source, "rangemin");
    const float maximum = floatOf(source, "rangemax");
    if (Policy::isOfType(parameter, QStringLiteral("DistanceParameter"))) {
        set(parameter, "name", QStringLiteral("Distance"));
        // Without a generated scale it gets one of its own, as the distance parameters made
        // for an event do.
        if (ManagedObject* scale = first(parameter, "automationScale"))
            widenAutomationScale(scale, minimum, maximum);
        else
            link(parameter, "automationScale", createAutomationScale(minimum, maximum, QStringLiteral("Distance"), context));
        return;
    }
    // The generated scale gives way to the legacy range.
    if (ManagedObject* generated = first(parameter, "automationScale"))
        ManagedObject::deleteCascade(generated, false);
    // The generated scale is deleted before this link, so the parameter does not hold two scales
    // at once.
    link(parameter, "automationScale", createAutomationScale(minimum, maximum, textOf(parameter, "name"), context));
}

// A reverb definition becomes a snapshot whose properties change the reverb effect on the shared
// return. The definitions do not get effects of their own, so the snapshots all act on the one
// that the events' sends feed.
void MorvikToWorkspaceMigrationPolicy::migrateReverbDefinition(
    ManagedObject* source, ManagedObject* snapshot, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, snapshot, mapping, context);
    ManagedObject* distance = create(context, "DistanceParameter");
    link(distance, "automationScale", createAutomationScale(0.0f, 10.0f, QStringLiteral("Distance"), context));
    link(snapshot, "parameters", distance);
    ManagedObject* workspace = context.firstDestinationObjectOfType(QStringLiteral("Workspace"));
    // The old mixer link is removed only once the workspace's mixer is found, so a failed lookup
    // does not cost the snapshot the mixer it had.
    if (ManagedObject* mixer = first(workspace, "mixer")) {
        unlinkAll(snapshot, "mixer");
        link(snapshot, "mixer", mixer);
    }
    link(context.firstDestinationObjectOfType(QStringLiteral("SnapshotList")), "items", snapshot);

    ManagedObject* reverb = context.firstDestinationObjectOfType(QStringLiteral("MixerReturn"));
    ManagedObject* chain = first(reverb, "effectChain");
    ManagedObject* effect = nullptr;
    // An effect already on the return is used again. One is made at the front of the chain only if
    // there is none, so the first definition may create it and the later ones find it here.
    for (ManagedObject* candidate : all(chain, "effects")) {
        if (isOfType(candidate, QStringLiteral("SFXReverbEffect"))) {
            effect = candidate;
            break;
        }
    }
    if (!effect && chain && (effect = create(context, "SFXReverbEffect"))) {
        set(effect, "wetLevel", 0.0f);
        set(effect, "dryLevel", -80.0f);
        insertAt(chain, "effects", 0, effect);
    }
    // Each value is stored with the name of its property and a link to the effect it applies to,
    // because a snapshot property has to identify its target by object and name together.
    for (const auto& value : convertReverbProperties(source)) {
        ManagedObject* property = create(context, "SnapshotProperty");
        set(property, "value", value.second);
        set(property, "propertyName", QString::fromLatin1(value.first));
        link(property, "automatableObject", effect);
        link(snapshot, "snapshotProperties", property);
    }
    // The track ties the snapshot to the return, the mixer strip whose effect its properties
    // change.
    ManagedObject* track = create(context, "SnapshotTrack");
    link(track, "mixerStrip", reverb);
    link(snapshot, "snapshotTracks", track);
}
