/*
 * Turns a legacy event envelope into an automation curve on the track, effect or module that it
 * drives. The inherited step copies parameter and points, then the points get middle points,
 * shapes and new units, and the effect name picks the routine that finds or makes the target
 * object. Those routines end in automateProperty, which attaches the curve or merges it into one
 * already there for the same parameter. Envelopes of one effect share the remembered effect, so
 * they must arrive parent first, layer by layer, and finalize must clear it between runs.
 */
#include "MorvikEventEnvelopeToAutomationCurvePolicy.h"

#include "CurveShape.h"
#include "Entity.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MorvikMigrationObjects.h"
#include "Model.h"
#include "Model/PluginParameters.h"
#include "Model/Runtime/RuntimeBuiltInAutomationScales.h"
#include "Model/Runtime/RuntimeBuiltInParameterMap.h"
#include "zevo_dsp_description.h"

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The legacy engine effects and the engine's own description of each, ordered by name.
const std::map<QString, const ZEVO_DSP_DESCRIPTION*>& legacyEngineEffects()
{
    // The keys serve twice: as legacy effect names to look up, and as class names in
    // automationValueRanges, where legacyEffectTargetClass returns them unchanged. A spelling
    // changed here has to change there and in convertLegacyEffectValue too.
    static const std::map<QString, const ZEVO_DSP_DESCRIPTION*> table = {
        { QStringLiteral("Zevo Distortion"), RuntimeBuiltInParameterMap::dspDescription(DistortionKind) },
        { QStringLiteral("Zevo Highpass Simple"), RuntimeBuiltInParameterMap::dspDescription(HighpassSimpleKind) },
        { QStringLiteral("Zevo IT Echo"), RuntimeBuiltInParameterMap::dspDescription(ITEchoKind) },
        { QStringLiteral("Zevo Lowpass Simple"), RuntimeBuiltInParameterMap::dspDescription(LowpassSimpleKind) },
        { QStringLiteral("Zevo Pitch Shifter"), RuntimeBuiltInParameterMap::dspDescription(PitchShifterKind) },
        { QStringLiteral("Zevo Tremolo"), RuntimeBuiltInParameterMap::dspDescription(TremoloKind) },
    };
    return table;
}

// Null means that the name is not one of the engine effects. Callers use this to tell plug-in
// effects from those with an entity of their own.
const ZEVO_DSP_DESCRIPTION* engineEffect(const QString& name)
{
    const auto found = legacyEngineEffects().find(name);
    return found == legacyEngineEffects().end() ? nullptr : found->second;
}

// A parameter of an engine description; none for an index outside its parameters.
const ZEVO_DSP_PARAMETER_DESC* engineParameter(const ZEVO_DSP_DESCRIPTION* description, int index)
{
    // The index comes straight from an envelope's data, so it is checked against both ends of the
    // array before use.
    if (!description || index < 0 || index >= description->numparameters || !description->paramdesc)
        return nullptr;
    return description->paramdesc[index];
}

// The name sits in a fixed-size array, and a name that fills it may have no terminating zero.
// qstrnlen bounds the read by the array's size.
QString parameterName(const ZEVO_DSP_PARAMETER_DESC* parameter)
{
    return QString::fromLatin1(parameter->name, static_cast<int>(qstrnlen(parameter->name, sizeof parameter->name)));
}

// Legacy effect -> parameter index -> property, for the effects that are not engine effects.
const QHash<QString, QHash<int, QString>>& legacyEffectParameterNames()
{
    // Property names double as keys: together with the class from legacyEffectTargetClass they
    // select the value range, and on built-in effects they are also the property that gets
    // automated. An index that is absent, such as 2 of "Zevo Echo", yields an empty name. Both 0
    // and 1 of "Zevo Flange" give "mix", which is what makes the two envelopes meet on one track
    // and be combined.
    static const QHash<QString, QHash<int, QString>> table = [] {
        QHash<QString, QHash<int, QString>> names = {
            { QStringLiteral("Zevo Lowpass"), { { 0, QStringLiteral("cutoff") }, { 1, QStringLiteral("resonance") } } },
            { QStringLiteral("Zevo Highpass"), { { 0, QStringLiteral("cutoff") }, { 1, QStringLiteral("resonance") } } },
            { QStringLiteral("Zevo Echo"),
                { { 0, QStringLiteral("delay") }, { 1, QStringLiteral("feedback") }, { 3, QStringLiteral("dryLevel") },
                    { 4, QStringLiteral("level") } } },
            { QStringLiteral("Zevo ParamEQ"),
                { { 0, QStringLiteral("centreFrequency") }, { 1, QStringLiteral("bandwidth") },
                    { 2, QStringLiteral("gain") } } },
            { QStringLiteral("Zevo Compressor"),
                { { 0, QStringLiteral("threshold") }, { 1, QStringLiteral("attackTime") },
                    { 2, QStringLiteral("releaseTime") }, { 3, QStringLiteral("gain") } } },
            { QStringLiteral("Zevo Flange"),
                { { 0, QStringLiteral("mix") }, { 1, QStringLiteral("mix") }, { 2, QStringLiteral("delay") },
                    { 3, QStringLiteral("rate") } } },
            { QStringLiteral("Occlusion"), { { 0, QStringLiteral("Cutoff freq") }, { 1, QStringLiteral("level") } } },
            { QStringLiteral("Reverb Level"), { { 0, QStringLiteral("level") } } },
            { QStringLiteral("Reverb Balance"), { { 0, QStringLiteral("level") }, { 1, QStringLiteral("gain00") } } },
            { QStringLiteral("Volume"), { { 0, QStringLiteral("volume") } } },
            { QStringLiteral("3D Pan Level"), { { 0, QStringLiteral("panBlend") } } },
            { QStringLiteral("Pitch"), { { 0, QStringLiteral("pitch") } } },
            { QStringLiteral("Time offset"), { { 0, QStringLiteral("startOffset") } } },
        };
        // Adds gain00 to gain31, padded to two digits. "Reverb Balance" index 1 names just gain00
        // because that name serves to find the value range; its migration spreads the curve over
        // gain00 to gain07 itself.
        QHash<int, QString>& gains = names[QStringLiteral("Channel Mix")];
        for (int i = 0; i < 32; ++i)
            gains.insert(i, QStringLiteral("gain%1").arg(i, 2, 10, QLatin1Char('0')));
        return names;
    }();
    return table;
}

// -80 for silence and below, else the level in decibels.
float decibels(double v)
{
    // The logarithm of zero or less has no finite value, so silence is caught first. Otherwise 1
    // gives 0, 0.5 gives about -6.02, and 0.0001 or anything smaller stays at the floor of -80.
    if (v <= 0.0)
        return -80.0f;
    return static_cast<float>(std::max(-80.0, 20.0 * std::log10(v)));
}

// From `from` at 0 to 22000 at 1 on a logarithmic scale.
float logSweep(float from, float x)
{
    // Interpolates between the logarithms of the ends, so the middle is their geometric mean: from
    // 10, x = 0.5 gives the square root of 10 * 22000, about 469. `from` must be above zero.
    const float start = std::log(from);
    return std::exp(start + (std::log(22000.0f) - start) * x);
}

using RangeTable = QHash<QString, QHash<QString, CurveStrategyPointer>>;

// Class name -> property -> curve that maps between a value and its position in the range. Built
// once, on first use, from three sources; a later insert replaces an earlier one for the same
// class and property.
const RangeTable& automationValueRanges()
{
    static const RangeTable table = [] {
        RangeTable ranges;
        for (const auto& effect : legacyEngineEffects()) {
            for (int i = 0; effect.second && i < effect.second->numparameters; ++i) {
                const ZEVO_DSP_PARAMETER_DESC* parameter = engineParameter(effect.second, i);
                // Parameters of other types have no curve here, so a lookup for them gives a null
                // range.
                if (parameter && parameter->type == ZEVO_DSP_PARAMETER_TYPE_FLOAT)
                    ranges[effect.first].insert(parameterName(parameter), pluginParameterCurve(parameter));
            }
        }
        for (const BuiltInScaleRow& row : builtInAutomationScaleTable())
            ranges[QString::fromLatin1(row.className)].insert(QString::fromLatin1(row.propertyName), row.curve);
        // Comes last and therefore wins over a row of the scale table for the same class and
        // property.
        ranges[QStringLiteral("Module")].insert(QStringLiteral("startOffset"),
            std::make_shared<LinearPiecewiseCurveStrategy>(std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 10000.0f } }, 2));
        return ranges;
    }();
    return table;
}

// Without a range every value lands on position 0. fitCurveShape then sees equal ends and returns
// a straight shape.
float positionOn(const CurveStrategyPointer& range, float value)
{
    return range ? range->positionAt(value) : 0.0f;
}

// Equal to within a relative 1e-5 (two zeros are equal).
bool nearlyEqual(float p, float q)
{
    // Relative to the smaller magnitude and written without a division, so zeros need no special
    // case. It also means that zero equals nothing but zero: for 0 and 0.000001 the right side is
    // 0 and the test fails.
    return std::fabs(p - q) * 100000.0f <= std::min(std::fabs(p), std::fabs(q));
}

using namespace MorvikMigration;
using Policy = MorvikEventEnvelopeToAutomationCurvePolicy;

// Removes an object the step made and will not place, outside the undo history.
void discard(ManagedObject* object)
{
    if (object)
        ManagedObject::deleteCascade(object, false);
}

QString entityNameOf(const ManagedObject* object)
{
    return object && object->entity() ? object->entity()->name() : QString();
}

// The minimum is applied last, so it would win if the two limits were ever reversed.
float clampInto(const CurveStrategyPointer& range, float value)
{
    return std::max(curveStrategyMinimum(range), std::min(curveStrategyMaximum(range), value));
}

// Properties held in decibels, where adding two values multiplies the gains: -6 and -6 together
// give -12. The prefix test covers the numbered channel gains gain00 to gain31.
bool isAdditiveAutomation(const ManagedObject* object, const QByteArray& property)
{
    return (property == "volume" && LightWeightMigrationPolicy::isOfType(object, QStringLiteral("MixerStrip")))
        || (property == "level" && LightWeightMigrationPolicy::isOfType(object, QStringLiteral("MixerSend")))
        || (property.startsWith("gain") && LightWeightMigrationPolicy::isOfType(object, QStringLiteral("ChannelMixEffect")));
}

// Kept apart from the additive properties because its two envelopes carry a dry and a wet share,
// which combineAutomationValues joins by a ratio and not by a sum.
bool isFlangerMix(const ManagedObject* object, const QByteArray& property)
{
    return property == "mix" && LightWeightMigrationPolicy::isOfType(object, QStringLiteral("FlangerEffect"));
}

// Pitch offsets add up like decibels, but on objects of type Sound alone; the pitch of another
// kind of module is not merged.
bool isSoundPitch(const ManagedObject* object, const QByteArray& property)
{
    return property == "pitch" && LightWeightMigrationPolicy::isOfType(object, QStringLiteral("Sound"));
}

// Decides what happens when a second curve for the same parameter reaches a track: for these
// properties the two become one curve, for others the first stays and the later one is deleted.
bool isMergeableAutomation(const ManagedObject* object, const QByteArray& property)
{
    return isAdditiveAutomation(object, property) || isFlangerMix(object, property) || isSoundPitch(object, property);
}

// A base of 0 would add nothing to a sum, so no curve is made for it. The flanger mix is left out
// on purpose of the formula: its existing curve is read as the dry share, and a constant there
// would be taken for one.
bool needsBaseValueCurve(const ManagedObject* object, const QByteArray& property)
{
    return floatOf(object, property) != 0.0f && (isAdditiveAutomation(object, property) || isSoundPitch(object, property));
}

// a is the value of the curve already on the track, b that of the incoming one. A flanger's
// dry mix (placed first) and wet mix combine into the wet share in percent.
float combineAutomationValues(const ManagedObject* object, const QByteArray& property, float a, float b)
{
    // With a = (1 - dry) * 100 the divisor is dry + wet in percent. Dry 1 gives a = 0, and wet 0.5
    // gives b = 50, so the result is 50 / 150 * 100, about 33.3. The formula is not symmetric,
    // hence the order matters. A wet share near zero is returned as it is, which avoids 0 / 0 when
    // the dry share is zero as well.
    if (isFlangerMix(object, property))
        return std::fabs(b) <= 0.00001f ? b : b / (100.0f - a + b) * 100.0f;
    return a + b;
}

// The curve's points by position, ascending; points at one position stay in their order.
std::multimap<double, ManagedObject*> curvePointsByPosition(const ManagedObject* curve)
{
    std::multimap<double, ManagedObject*> points;
    for (ManagedObject* point : all(curve, "automationPoints"))
        points.emplace(valueOf(point, "position").toDouble(), point);
    return points;
}

// Value of a curve at any position: held constant before the first and after the last point,
// shaped in between. A curve with a single point is therefore a constant, which automateProperty
// relies on for its base curve.
float curveValueAt(const std::multimap<double, ManagedObject*>& points, double x, const CurveStrategyPointer& range)
{
    if (points.empty())
        return 0.0f;
    if (x <= points.begin()->first)
        return floatOf(points.begin()->second, "value");
    for (auto next = std::next(points.begin()); next != points.end(); ++next) {
        // Stops at the first point that is not before x. With points at 0, 5, 5 and 10, x = 5
        // gives the value of the first point at 5, while anything just after 5 starts from the
        // second, so a jump in the curve survives.
        if (x > next->first)
            continue;
        const ManagedObject* previous = std::prev(next)->second;
        const double from = std::prev(next)->first;
        // Interpolates between positions in the range and not between values, then maps back. On a
        // non-linear scale the two differ, and fitCurveShape measures shapes in positions too.
        const float c = positionOn(range, floatOf(previous, "value"));
        const float d = positionOn(range, floatOf(next->second, "value"));
        const float t = next->first > from ? static_cast<float>((x - from) / (next->first - from)) : 1.0f;
        const CurveShape shape(floatOf(previous, "curveShape"), valueOf(previous, "isSCurve").toBool());
        return range ? range->valueAt(c + (d - c) * shape.valueAt(t)) : 0.0f;
    }
    return floatOf(std::prev(points.end())->second, "value");
}

bool nearlySamePosition(double p, double q)
{
    // A relative tolerance of 1e-12: around position 10 points less than about 1e-11 apart count
    // as one. Position 0 matches nothing but 0.
    return std::fabs(p - q) * 1e12 <= std::min(std::fabs(p), std::fabs(q));
}

// Takes the curve over: on return it is linked to the track, or deleted because another curve for
// the parameter was kept or a merged one replaced both. Callers must not use it afterwards.
void mergeCurveIntoTrack(ManagedObject* track, ManagedObject* curve, bool merge, MigrationContext& context)
{
    ManagedObject* parameter = first(curve, "parameter");
    ManagedObject* existing = nullptr;
    for (ManagedObject* candidate : all(track, "automationCurves")) {
        // A track can hold several curves, one for each parameter that drives the property. Curves
        // on different parameters are independent and are not combined here.
        if (first(candidate, "parameter") == parameter) {
            existing = candidate;
            break;
        }
    }
    if (!existing) {
        link(track, "automationCurves", curve);
        return;
    }
    if (!merge) {
        discard(curve);
        return;
    }
    // These maps point at the points of the two old curves and are read until the last merged
    // point is done, so both curves have to live until then.
    const std::multimap<double, ManagedObject*> incoming = curvePointsByPosition(curve);
    const std::multimap<double, ManagedObject*> present = curvePointsByPosition(existing);
    // The merged curve gets a point wherever either curve has one. Points at 0 and 10 merged with
    // points at 0 and 4 give 0, 4 and 10.
    std::vector<double> positions;
    for (const auto& point : present)
        positions.push_back(point.first);
    for (const auto& point : incoming)
        positions.push_back(point.first);
    std::sort(positions.begin(), positions.end());

    ManagedObject* merged = create(context, "AutomationCurve");
    link(merged, "automationTrack", track);
    link(merged, "parameter", parameter);
    ManagedObject* object = first(track, "objectBeingAutomated");
    const QByteArray property = textOf(track, "nameOfPropertyBeingAutomated").toLatin1();
    const CurveStrategyPointer range =
        Policy::automationValueRange(entityNameOf(object), QString::fromLatin1(property), context.destinationModel());
    // Samples both curves at h, also where just one of them has a point, and combines them. Sums
    // can leave the range (two levels of -50 make -100), so the result is clamped.
    const auto valueAt = [&](double h) {
        return clampInto(range,
            combineAutomationValues(object, property, curveValueAt(present, h, range), curveValueAt(incoming, h, range)));
    };
    ManagedObject* previous = nullptr;
    for (const double h : positions) {
        // Sorting puts coinciding positions side by side, so comparing with the last point made is
        // enough to drop duplicates. Both curves usually share positions, as a base curve does
        // with the first point of the migrated one.
        if (previous && nearlySamePosition(valueOf(previous, "position").toDouble(), h))
            continue;
        ManagedObject* point = create(context, "AutomationPoint");
        link(point, "automationCurve", merged);
        set(point, "position", h);
        set(point, "value", valueAt(h));
        // A point's shape describes the segment that follows it, so it can be set once the next
        // point is known. The combined value halfway between the two decides it; the last point
        // has no segment and gets no shape.
        if (previous) {
            const double from = valueOf(previous, "position").toDouble();
            set(previous, "curveShape",
                Policy::fitCurveShape(floatOf(previous, "value"), floatOf(point, "value"), valueAt((from + h) / 2.0), range));
        }
        previous = point;
    }
    discard(existing);
    discard(curve);
}

// Places a migrated curve on the track's automation of the object's property; a property with a
// static value of its own first gets a constant curve at that value, which the migrated one joins.
void automateProperty(ManagedObject* audioTrack, ManagedObject* object, ManagedObject* curve,
    const QByteArray& property, MigrationContext& context)
{
    // With no track or target there is nowhere to place the curve. It is deleted here, so callers
    // can pass on a failed lookup without cleaning up themselves.
    if (!audioTrack || !object) {
        discard(curve);
        return;
    }
    ManagedObject* track = nullptr;
    for (ManagedObject* candidate : all(audioTrack, "automationTracks")) {
        // A track is identified by the pair of object and property, so envelopes on the same
        // property share one track whatever parameter they use.
        if (first(candidate, "objectBeingAutomated") == object
            && textOf(candidate, "nameOfPropertyBeingAutomated") == QLatin1String(property))
            track = candidate;
    }
    const bool merge = isMergeableAutomation(object, property);
    if (!track) {
        track = create(context, "AutomationTrack");
        link(track, "audioTrack", audioTrack);
        link(track, "objectBeingAutomated", object);
        set(track, "nameOfPropertyBeingAutomated", QString::fromLatin1(property));
        const QList<ManagedObject*> points = all(curve, "automationPoints");
        // A curve without points has no position for the constant.
        if (needsBaseValueCurve(object, property) && !points.isEmpty()) {
            ManagedObject* base = create(context, "AutomationCurve");
            link(base, "parameter", first(curve, "parameter"));
            link(base, "automationTrack", track);
            ManagedObject* point = create(context, "AutomationPoint");
            link(base, "automationPoints", point);
            set(point, "position", valueOf(points.first(), "position"));
            set(point, "value", floatOf(object, property));
        }
    }
    mergeCurveIntoTrack(track, curve, merge, context);
}

// A copy of the curve with copies of its points, on the same parameter, held by the context.
ManagedObject* copyAutomationCurve(ManagedObject* curve, MigrationContext& context)
{
    // Needed where one envelope drives several properties: automateProperty consumes the curve it
    // gets, so each target needs one of its own.
    ManagedObject* copy = create(context, "AutomationCurve");
    if (!copy)
        return nullptr;
    link(copy, "parameter", first(curve, "parameter"));
    for (ManagedObject* point : all(curve, "automationPoints")) {
        ManagedObject* pointCopy = create(context, "AutomationPoint");
        link(copy, "automationPoints", pointCopy);
        for (const char* name : { "position", "value", "curveShape", "isSCurve" })
            set(pointCopy, name, valueOf(point, name));
    }
    return copy;
}

// The chain belongs to the track's mixer group, not to the track itself. It serves group tracks
// and the master track alike.
ManagedObject* effectChainOf(const ManagedObject* groupTrack)
{
    return first(first(groupTrack, "mixerGroup"), "effectChain");
}

// A plug-in parameter for an engine parameter description; float parameters take the effect
// model's curve, or a linear one from their minimum to their maximum.
ManagedObject* createEnvelopePluginParameter(
    const ZEVO_DSP_PARAMETER_DESC* description, bool linearCurves, MigrationContext& context)
{
    ManagedObject* parameter = nullptr;
    QVariant defaultValue;
    switch (description->type) {
    case ZEVO_DSP_PARAMETER_TYPE_FLOAT: {
        parameter = create(context, "FloatPluginParameter");
        defaultValue = description->floatdesc.defaultval;
        const QVariant curve = curveStrategyToVariant(linearCurves
                ? std::make_shared<LinearCurveStrategy>(description->floatdesc.min, description->floatdesc.max)
                : pluginParameterCurve(description));
        set(parameter, "curve", curve);
        // The scale repeats the parameter's own curve under the parameter's name, so both must be
        // set from the same value.
        ManagedObject* scale = create(context, "AutomationScale");
        set(scale, "curve", curve);
        set(scale, "associatedClassName", QStringLiteral("FloatPluginParameter"));
        set(scale, "associatedPropertyName", parameterName(description));
        link(parameter, "automationScale", scale);
        break;
    }
    case ZEVO_DSP_PARAMETER_TYPE_INT:
        parameter = create(context, "IntPluginParameter");
        defaultValue = description->intdesc.defaultval;
        set(parameter, "minimumValue", description->intdesc.min);
        set(parameter, "maximumValue", description->intdesc.max);
        break;
    case ZEVO_DSP_PARAMETER_TYPE_BOOL:
        parameter = create(context, "BoolPluginParameter");
        defaultValue = int(description->booldesc.defaultval);
        break;
    case ZEVO_DSP_PARAMETER_TYPE_DATA:
        parameter = create(context, "DataPluginParameter");
        defaultValue = QByteArray();
        set(parameter, "dataType", description->datadesc.datatype);
        break;
    // Has to leave here: the setters below work on the parameter made in one of the cases above.
    default:
        return nullptr;
    }
    set(parameter, "name", parameterName(description));
    set(parameter, "units", QString::fromLatin1(description->label, static_cast<int>(qstrnlen(description->label, sizeof description->label))));
    set(parameter, "defaultValue", defaultValue);
    set(parameter, "value", defaultValue);
    return parameter;
}

} // namespace

ManagedObject* MorvikEventEnvelopeToAutomationCurvePolicy::createLegacyPluginEffect(
    const QString& effectName, bool linearCurves, MigrationContext& context)
{
    const ZEVO_DSP_DESCRIPTION* description = engineEffect(effectName);
    if (!description)
        return nullptr;
    // Bounded by the array size like parameterName, as the description's name is a fixed-size
    // array too.
    const QString identifier = QString::fromLatin1(description->name, static_cast<int>(qstrnlen(description->name, sizeof description->name)));
    ManagedObject* plugin = create(context, "Plugin");
    set(plugin, "identifier", identifier);
    set(plugin, "uiName", identifier.mid(5));
    // Parameters are linked in engine order because migrateEngineEffectEnvelope later picks one by
    // its place in this list.
    for (int i = 0; i < description->numparameters; ++i) {
        if (const ZEVO_DSP_PARAMETER_DESC* parameter = engineParameter(description, i))
            link(plugin, "pluginParameters", createEnvelopePluginParameter(parameter, linearCurves, context));
    }
    ManagedObject* effect = create(context, "PluginEffect");
    link(effect, "plugin", plugin);
    return effect;
}

namespace {

// The built-in effects legacy effects become, by legacy name.
const char* builtInEffectEntity(const QString& effectName)
{
    static const QHash<QString, const char*> entities = {
        { QStringLiteral("Zevo Highpass"), "HighpassEffect" },
        { QStringLiteral("Zevo Lowpass"), "LowpassEffect" },
        { QStringLiteral("Zevo Echo"), "DelayEffect" },
        { QStringLiteral("Zevo ParamEQ"), "ParamEqEffect" },
        { QStringLiteral("Zevo Compressor"), "CompressorEffect" },
        { QStringLiteral("Zevo Reverb"), "SFXReverbEffect" },
    };
    return entities.value(effectName);
}

// Makes the effect and puts it into the chain, either as a built-in entity or as a plug-in.
// `linearCurves` reaches plug-ins alone: createLegacyEffect passes true, and effects made for
// envelopes pass false to keep the curve of the effect model.
ManagedObject* appendLegacyEffect(
    const QString& effectName, ManagedObject* effectChain, bool linearCurves, MigrationContext& context)
{
    if (!effectChain)
        return nullptr;
    const char* entity = builtInEffectEntity(effectName);
    ManagedObject* effect = entity ? create(context, entity)
                                   : MorvikEventEnvelopeToAutomationCurvePolicy::createLegacyPluginEffect(
                                       effectName, linearCurves, context);
    link(effectChain, "effects", effect);
    return effect;
}

} // namespace

ManagedObject* MorvikEventEnvelopeToAutomationCurvePolicy::createLegacyEffect(
    const QString& effectName, ManagedObject* effectChain, MigrationContext& context)
{
    return appendLegacyEffect(effectName, effectChain, true, context);
}

MorvikEventEnvelopeToAutomationCurvePolicy::MorvikEventEnvelopeToAutomationCurvePolicy() = default;

void MorvikEventEnvelopeToAutomationCurvePolicy::finalize(MigrationContext& context)
{
    // The remembered effect belongs to the run's objects, which go with it: a later run of the
    // same project (its layers keep their ids) must not reach it.
    currentEffect = nullptr;
    currentEffectEnvelopeName.clear();
    currentGroupTrackId = QUuid();
    LightWeightMigrationPolicy::finalize(context);
}

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateRelationships(
    ManagedObject* envelope, ManagedObject* curve, const MigrationMapping* mapping, MigrationContext& context)
{
    // The mappings belong to the policy object and outlive one call, while this method runs for
    // each envelope. The flag keeps them from being added again.
    if (!mMappingsAdded) {
        addRelationshipMapping("controlparameter", "parameter");
        addRelationshipMapping("points", "automationPoints");
        mMappingsAdded = true;
    }
    // Comes first because the rest works on its result: the parameter decides which curves merge,
    // and the points must exist before they are converted.
    LightWeightMigrationPolicy::migrateRelationships(envelope, curve, mapping, context);
    const QString name = textOf(envelope, "dspname");
    ManagedObject* groupTrack = context.destinationObjectForSource(first(envelope, "eventlayer"), QStringLiteral("GroupTrack"));
    // An effect remembered for another layer is not this layer's.
    const QUuid trackId = groupTrack ? groupTrack->id() : QUuid();
    // Two layers may hold envelopes of the same name. Without the reset, a child envelope of the
    // second layer would match the name remembered from the first and automate an effect on the
    // wrong track.
    if (trackId != currentGroupTrackId) {
        currentGroupTrackId = trackId;
        currentEffect = nullptr;
        currentEffectEnvelopeName.clear();
    }
    // Must precede the dispatch below. The routines there copy, merge and delete the curve, and
    // merging combines values that are already in the target's units.
    convertEnvelopePoints(envelope, curve, context);

    if (name == QLatin1String("Volume"))
        automateProperty(groupTrack, first(groupTrack, "mixerGroup"), curve, "volume", context);
    else if (name == QLatin1String("Pitch") || name == QLatin1String("Time offset"))
        migrateModuleEnvelope(envelope, curve, groupTrack, context);
    else if (name == QLatin1String("Channel Mix"))
        migrateChannelMixEnvelope(envelope, curve, groupTrack, context);
    else if (name == QLatin1String("3D Pan Level"))
        migratePanLevelEnvelope(envelope, curve, groupTrack, context);
    else if (name == QLatin1String("Occlusion"))
        migrateOcclusionEnvelope(envelope, curve, groupTrack, context);
    else if (name == QLatin1String("Reverb Level"))
        automateSendProperty(groupTrack, curve, QStringLiteral("MixerSend"), "level", context);
    else if (name == QLatin1String("Reverb Balance"))
        migrateReverbBalanceEnvelope(envelope, curve, groupTrack, context);
    else if (legacyEngineEffects().count(name))
        migrateEngineEffectEnvelope(envelope, curve, groupTrack, context);
    else
        migrateEffectParameterEnvelope(envelope, curve, groupTrack, context);
}

// Rebuilds the legacy segment shapes with two fitted segments for each original one, so n points
// become 2n - 1. The extra point is needed because the unit change bends even straight segments: a
// linear Volume segment from 0 to 1 passes 0.5, which is about -6 and nowhere near the middle of
// -80 and 0.
void MorvikEventEnvelopeToAutomationCurvePolicy::convertEnvelopePoints(
    ManagedObject* envelope, ManagedObject* curve, MigrationContext& context)
{
    const QString name = textOf(envelope, "dspname");
    const int index = intOf(envelope, "dspparamindex");
    const CurveStrategyPointer range = automationValueRange(
        legacyEffectTargetClass(name, index), legacyEffectParameterName(name, index), context.destinationModel());
    const auto converted = [&](float x) { return clampInto(range, convertLegacyEffectValue(name, index, x)); };
    // Takes raw legacy values and converts them itself, so what is passed in must not have been
    // converted before.
    const auto fitted = [&](float a, float b, float c) { return fitCurveShape(converted(a), converted(b), converted(c), range); };

    const QList<ManagedObject*> points = all(envelope, "points");
    for (int i = 0; i + 1 < points.size(); ++i) {
        const ManagedObject* a = points.at(i);
        const ManagedObject* b = points.at(i + 1);
        // The shape of a segment is stored with the point at its end, unlike the new curve, where
        // it belongs to the point at its start.
        const int flags = intOf(b, "flags");
        const float f = floatOf(a, "y");
        const float h = floatOf(b, "y");
        const double from = valueOf(a, "x").toDouble();
        ManagedObject* middle = create(context, "AutomationPoint");
        set(middle, "position", from + (valueOf(b, "x").toDouble() - from) * 0.5);
        link(curve, "automationPoints", middle);
        // Stored unconverted for now, like the copied points, because the loop at the end converts
        // each point once. The first half is then fitted through the legacy value at a quarter of
        // the segment, the second half through the one at three quarters.
        const float m = legacySegmentValue(flags, f, h, 0.5f);
        set(middle, "value", m);
        set(context.destinationObject(a->id()), "curveShape", fitted(f, m, legacySegmentValue(flags, f, h, 0.25f)));
        set(middle, "curveShape", fitted(m, h, legacySegmentValue(flags, f, h, 0.75f)));
    }
    for (ManagedObject* point : all(curve, "automationPoints"))
        set(point, "value", converted(floatOf(point, "value")));
}

// An envelope without a parent name starts a new effect and is remembered by its name; one that
// names it as parent reuses the effect. For example, A without a parent makes an echo, B with
// parent A automates another property of that echo, and C without a parent makes a second effect.
// The parent therefore has to be migrated before its children.
ManagedObject* MorvikEventEnvelopeToAutomationCurvePolicy::ensureEnvelopeEffect(
    ManagedObject* envelope, ManagedObject* groupTrack, MigrationContext& context)
{
    const QString parent = textOf(envelope, "parentname");
    if (parent.isEmpty() || parent != currentEffectEnvelopeName)
        createEnvelopeEffect(textOf(envelope, "dspname"), effectChainOf(groupTrack), context);
    if (parent.isEmpty())
        currentEffectEnvelopeName = textOf(envelope, "name");
    return currentEffect;
}

ManagedObject* MorvikEventEnvelopeToAutomationCurvePolicy::createEnvelopeEffect(
    const QString& effectName, ManagedObject* effectChain, MigrationContext& context)
{
    // Envelopes also make channel mixes and flangers; the reader passes no reverb envelope.
    static const QHash<QString, const char*> envelopeOnly = {
        { QStringLiteral("Channel Mix"), "ChannelMixEffect" },
        { QStringLiteral("Zevo Flange"), "FlangerEffect" },
    };
    // Cleared before anything can fail, so that a failed creation leaves no effect and not the one
    // of an earlier envelope.
    currentEffect = nullptr;
    // Without an effect chain the effect would be written nowhere.
    if (!effectChain || effectName == QLatin1String("Zevo Reverb"))
        return nullptr;
    if (const char* entity = envelopeOnly.value(effectName)) {
        currentEffect = create(context, entity);
        link(effectChain, "effects", currentEffect);
    } else {
        currentEffect = appendLegacyEffect(effectName, effectChain, false, context);
    }
    return currentEffect;
}

// Looks for an object already in the track's effect chain and creates none. Despite the name of
// the local variable, it also serves channel mixes, depending on `className`.
void MorvikEventEnvelopeToAutomationCurvePolicy::automateSendProperty(ManagedObject* groupTrack, ManagedObject* curve,
    const QString& className, const QByteArray& propertyName, MigrationContext& context)
{
    ManagedObject* send = firstDestinationOfType(effectChainOf(groupTrack), "effects", className);
    automateProperty(groupTrack, send, curve, propertyName, context);
}

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateEffectParameterEnvelope(
    ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack, MigrationContext& context)
{
    ManagedObject* effect = ensureEnvelopeEffect(envelope, groupTrack, context);
    const QString property = legacyEffectParameterName(textOf(envelope, "dspname"), intOf(envelope, "dspparamindex"));
    automateProperty(groupTrack, effect, curve, property.toLatin1(), context);
}

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateChannelMixEnvelope(
    ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack, MigrationContext& context)
{
    const int flags = intOf(envelope, "flags");
    ManagedObject* effect = ensureEnvelopeEffect(envelope, groupTrack, context);
    for (int i = 0; i < 16; ++i) {
        // The upper sixteen bits of the flags select the channels, bit 16 standing for channel 0.
        // Flags of 0x50000 have bits 16 and 18 set, so the curve goes to gain00 and gain02.
        if (!(flags & (0x10000 << i)))
            continue;
        if (ManagedObject* copy = copyAutomationCurve(curve, context))
            automateProperty(groupTrack, effect, copy, legacyEffectParameterName(QStringLiteral("Channel Mix"), i).toLatin1(), context);
    }
    // The targets received copies, so the original is left over. With no channel bit set this
    // drops the envelope's automation altogether.
    discard(curve);
}

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateEngineEffectEnvelope(
    ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack, MigrationContext& context)
{
    ManagedObject* effect = ensureEnvelopeEffect(envelope, groupTrack, context);
    const QList<ManagedObject*> parameters = all(first(effect, "plugin"), "pluginParameters");
    const int index = intOf(envelope, "dspparamindex");
    // Counts in the order in which createLegacyPluginEffect linked the parameters. An index
    // outside the list gives no target, and automateProperty deletes the curve.
    ManagedObject* parameter = index >= 0 && index < parameters.size() ? parameters.at(index) : nullptr;
    automateProperty(groupTrack, parameter, curve, "value", context);
}

void MorvikEventEnvelopeToAutomationCurvePolicy::migratePanLevelEnvelope(
    ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack, MigrationContext& context)
{
    Q_UNUSED(envelope)
    const ManagedObject* layer = groupTrack ? context.sourceObject(groupTrack->id()) : nullptr;
    if (intOf(first(layer, "event"), "mode") != 1) {
        discard(curve);
        return;
    }
    // The spatialiser is sought on the event's master track, so the automation goes there too and
    // not on the layer's track. Layers of one event thus share a track for panBlend, and as that
    // property is not mergeable, the first curve for a parameter is the one kept.
    ManagedObject* master = first(first(groupTrack, "event"), "masterTrack");
    currentEffect = firstDestinationOfType(effectChainOf(master), "effects", QStringLiteral("SpatialiserEffect"));
    automateProperty(master, currentEffect, curve, "panBlend", context);
}

// The legacy envelope acts on the layer as a whole, while pitch and start offset belong to the
// single modules, so each module gets a curve: the first the original, the others copies.
void MorvikEventEnvelopeToAutomationCurvePolicy::migrateModuleEnvelope(
    ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack, MigrationContext& context)
{
    const QByteArray property = textOf(envelope, "dspname") == QLatin1String("Pitch") ? "pitch" : "startOffset";
    const QList<ManagedObject*> modules = all(groupTrack, "modules");
    if (modules.isEmpty()) {
        discard(curve);
        return;
    }
    // Copies first: placing the curve may merge it away.
    QList<ManagedObject*> curves { curve };
    for (int i = 1; i < modules.size(); ++i)
        curves.append(copyAutomationCurve(curve, context));
    for (int i = 0; i < modules.size(); ++i)
        automateProperty(groupTrack, modules.at(i), curves.at(i), property, context);
}

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateOcclusionEnvelope(
    ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack, MigrationContext& context)
{
    switch (intOf(envelope, "dspparamindex")) {
    case 0: {
        // Calls createEnvelopeEffect directly, so this lowpass is new for each such envelope and
        // does not depend on parent names. The cutoff is taken to be the plug-in's first
        // parameter.
        ManagedObject* effect = createEnvelopeEffect(QStringLiteral("Zevo Lowpass Simple"), effectChainOf(groupTrack), context);
        automateProperty(groupTrack, first(first(effect, "plugin"), "pluginParameters"), curve, "value", context);
        break;
    }
    case 1:
        automateSendProperty(groupTrack, curve, QStringLiteral("MixerSend"), "level", context);
        break;
    default:
        discard(curve);
    }
}

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateReverbBalanceEnvelope(
    ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack, MigrationContext& context)
{
    switch (intOf(envelope, "dspparamindex")) {
    case 0:
        automateSendProperty(groupTrack, curve, QStringLiteral("MixerSend"), "level", context);
        break;
    case 1:
        // One balance envelope drives eight channel gains of the channel mix found in the chain.
        // Each gain is a separate property with its own track, hence the copies and the deletion
        // of the original afterwards.
        for (int i = 0; i < 8; ++i) {
            if (ManagedObject* copy = copyAutomationCurve(curve, context))
                automateSendProperty(groupTrack, copy, QStringLiteral("ChannelMixEffect"),
                    legacyEffectParameterName(QStringLiteral("Channel Mix"), i).toLatin1(), context);
        }
        discard(curve);
        break;
    default:
        discard(curve);
    }
}


// Empty when the effect or the index is unknown. Engine effects take the name from the engine's
// description, the same source that automationValueRanges uses for its keys, so the two agree.
QString MorvikEventEnvelopeToAutomationCurvePolicy::legacyEffectParameterName(const QString& effectName, int index)
{
    if (legacyEngineEffects().count(effectName)) {
        const ZEVO_DSP_PARAMETER_DESC* parameter = engineParameter(engineEffect(effectName), index);
        return parameter ? parameterName(parameter) : QString();
    }
    return legacyEffectParameterNames().value(effectName).value(index);
}

// The class under which the value range is looked up, which need not be the class of the object
// automated. Occlusion index 0 gives the engine effect's name, since its range is stored under
// that name, although the curve ends up on a plug-in parameter. Empty for an unknown effect or
// index.
QString MorvikEventEnvelopeToAutomationCurvePolicy::legacyEffectTargetClass(const QString& effectName, int index)
{
    static const QHash<QString, QString> anyIndex = {
        { QStringLiteral("Volume"), QStringLiteral("MixerStrip") },
        { QStringLiteral("Zevo Lowpass"), QStringLiteral("LowpassEffect") },
        { QStringLiteral("Zevo Highpass"), QStringLiteral("HighpassEffect") },
        { QStringLiteral("Zevo Echo"), QStringLiteral("DelayEffect") },
        { QStringLiteral("Zevo ParamEQ"), QStringLiteral("ParamEqEffect") },
        { QStringLiteral("Zevo Compressor"), QStringLiteral("CompressorEffect") },
        { QStringLiteral("Channel Mix"), QStringLiteral("ChannelMixEffect") },
        { QStringLiteral("3D Pan Level"), QStringLiteral("SpatialiserEffect") },
        { QStringLiteral("Zevo Flange"), QStringLiteral("FlangerEffect") },
        { QStringLiteral("Pitch"), QStringLiteral("Sound") },
        { QStringLiteral("Time offset"), QStringLiteral("Module") },
    };
    static const QHash<QString, QHash<int, QString>> byIndex = {
        { QStringLiteral("Occlusion"), { { 0, QStringLiteral("Zevo Lowpass Simple") }, { 1, QStringLiteral("MixerSend") } } },
        { QStringLiteral("Reverb Level"), { { 0, QStringLiteral("MixerSend") } } },
        { QStringLiteral("Reverb Balance"), { { 0, QStringLiteral("MixerSend") }, { 1, QStringLiteral("ChannelMixEffect") } } },
    };
    const auto any = anyIndex.constFind(effectName);
    if (any != anyIndex.cend())
        return any.value();
    const auto indexed = byIndex.constFind(effectName);
    if (indexed != byIndex.cend())
        return indexed.value().value(index);
    return legacyEngineEffects().count(effectName) ? effectName : QString();
}

// Maps a legacy value, which the formulas treat as running from 0 to 1, to the unit of the target
// property. Results may lie outside the target's range; convertEnvelopePoints clamps them. Effects
// and indexes without a formula return x unchanged.
float MorvikEventEnvelopeToAutomationCurvePolicy::convertLegacyEffectValue(const QString& name, int index, float x)
{
    if (name == QLatin1String("Volume") || name == QLatin1String("Channel Mix") || name == QLatin1String("Reverb Level")
        || name == QLatin1String("Reverb Balance"))
        return decibels(x);
    // Runs from -48 to 48, with 0 at x = 0.5.
    if (name == QLatin1String("Pitch"))
        return x * 96.0f - 48.0f;
    if (name == QLatin1String("Zevo Lowpass") || name == QLatin1String("Zevo Highpass"))
        return index == 0 ? logSweep(10.0f, x) : x * 9.0f + 1.0f;
    if (name == QLatin1String("Zevo Echo")) {
        switch (index) {
        case 0: return x * 4999.0f + 1.0f;
        case 1: return x * 100.0f;
        case 2: return x * 16.0f;
        case 3:
        case 4: return x * 80.0f - 80.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo IT Echo")) {
        switch (index) {
        case 0:
        case 1: return x * 100.0f;
        case 2:
        case 3: return x * 1999.0f + 1.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo ParamEQ")) {
        switch (index) {
        case 0: return logSweep(20.0f, x);
        case 1: return static_cast<float>(double(x) * 4.8 + 0.2);
        // The gain is linear from 0.05 to 3 before it becomes decibels, so the result runs from
        // about -26 to about 9.5 and does not reach the -80 floor.
        case 2: return decibels(double(x) * 2.95 + 0.05);
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Compressor")) {
        switch (index) {
        // Jumps at the bottom: 0 gives -80, while the smallest value above it gives nearly -60,
        // from where it rises evenly to 0.
        case 0: return x > 0.0f ? x * 60.0f - 60.0f : -80.0f;
        case 1: return x * 190.0f + 10.0f;
        case 2: return x * 980.0f + 20.0f;
        case 3: return x * 30.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Highpass Simple") || name == QLatin1String("Zevo Lowpass Simple"))
        return logSweep(10.0f, x);
    if (name == QLatin1String("Zevo Pitch Shifter")) {
        switch (index) {
        case 0: return static_cast<float>(double(x) * 1.5 + 0.5);
        case 1: return x * 3840.0f + 256.0f;
        case 2: return x * 31.0f + 1.0f;
        case 3: return x * 16.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Tremolo")) {
        if (index == 0)
            return x * 19.99f + 0.01f;
        return index == 3 || index == 7 ? x * 2.0f - 1.0f : x;
    }
    // Both formulas use 1 - x, as more occlusion means a lower cutoff and a lower level. At x =
    // 0.5 the cutoff is 0.25 * 22050 = 5512.5 and the level about -6; at x = 1 they are 0 and -80.
    if (name == QLatin1String("Occlusion")) {
        switch (index) {
        case 0: return (1.0f - x) * 22050.0f * (1.0f - x);
        case 1: return decibels(1.0f - x);
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Flange")) {
        switch (index) {
        // The dry share is stored inverted. combineAutomationValues undoes this with 100 - a, so
        // the two must change together.
        case 0: return (1.0f - x) * 100.0f;
        case 1: return x * 100.0f;
        case 3: return x * 20.0f;
        default: return x;
        }
    }
    // Grows exponentially from 0 to about 60000 at x = 1. The startOffset range is built from 0 to
    // 10000, which the curve reaches near x = 0.65; larger x are clamped.
    if (name == QLatin1String("Time offset"))
        return (std::exp(5.020597f * x) - 1.0f) * 0.39866656f * 1000.0f;
    return x;
}

CurveStrategyPointer MorvikEventEnvelopeToAutomationCurvePolicy::automationValueRange(
    const QString& className, const QString& propertyName, const Model* model)
{
    const RangeTable& ranges = automationValueRanges();
    // A class with a row of its own is decided here: a property missing from it gives a null
    // range, and the super entities are not asked.
    const auto own = ranges.constFind(className);
    if (own != ranges.cend())
        return own.value().value(propertyName);
    QList<const Entity*> work;
    if (const Entity* entity = model ? model->entity(className) : nullptr)
        work.append(entity);
    // Walks the super entities breadth first, the list growing while it is read, so a nearer
    // ancestor wins over a more distant one. Without a model the list stays empty and the result
    // is null.
    for (int i = 0; i < work.size(); ++i) {
        const auto entry = ranges.constFind(work.at(i)->name());
        if (entry != ranges.cend()) {
            const CurveStrategyPointer range = entry.value().value(propertyName);
            if (range && range->isValid())
                return range;
        }
        for (const Entity* super : work.at(i)->superEntities())
            work.append(super);
    }
    return nullptr;
}

// The legacy value at share t of a segment from f to h, in legacy units. Each case returns f at t
// = 0 and h at t = 1, rising or falling, up to rounding.
float MorvikEventEnvelopeToAutomationCurvePolicy::legacySegmentValue(int flags, float f, float h, float t)
{
    switch (flags) {
    // Nested interpolation that works out to 3t² - 2t³, slow at both ends. From 0 to 1 it gives
    // 0.15625 at t = 0.25 and 0.5 at the middle.
    case 1: {
        const float m = f + (h - f) * t;
        const float a = f + (m - f) * t;
        const float b = m + (h - m) * t;
        return a + (b - a) * t;
    }
    case 4: {
        // The exponential always climbs from the smaller value, so a falling segment runs it
        // backwards. The factor is (1025^u - 1) / 1024, which is 0 at u = 0, 1 at u = 1 and just
        // about 0.03 at the middle.
        const float u = f < h ? t : 1.0f - t;
        return (std::pow(2.0f, std::log(1025.0f) / std::log(2.0f) * u) - 1.0f) * std::fabs(h - f) * (1.0f / 1024.0f)
            + std::min(f, h);
    }
    case 8: {
        // A cubic that is flat in the middle and steep at the ends. Rising from 0 to 1, t = 0.25
        // gives u = 0.25 and 0.5 - 4 * 0.015625 = 0.4375; t = 0.5 gives 0.5.
        const float u = (f < h ? 1.0f - t : t) - 0.5f;
        return (0.5f - 4.0f * u * u * u) * std::fabs(h - f) + std::min(f, h);
    }
    default:
        return f + (h - f) * t;
    }
}

// Finds the shape with which a segment from value a to value b passes through c halfway. It
// compares positions in the range, the space in which curveValueAt applies the shape.
float MorvikEventEnvelopeToAutomationCurvePolicy::fitCurveShape(float a, float b, float c, const CurveStrategyPointer& range)
{
    const float d = positionOn(range, a);
    const float e = positionOn(range, b);
    const float g = positionOn(range, c);
    // Order matters: equal ends would make the division below divide by zero or nearly so. A
    // midpoint that coincides with one end takes the extreme shape, 1 for the start and -1 for the
    // end.
    if (nearlyEqual(d, e))
        return 0.0f;
    if (nearlyEqual(d, g))
        return 1.0f;
    if (nearlyEqual(e, g))
        return -1.0f;
    // The share of the way covered at the middle. Positions 0.2 to 0.6 with 0.3 halfway give 0.25,
    // and so do 0.6 to 0.2 with 0.5, so rising and falling segments are treated alike.
    const float x = (g - d) / (e - d);
    // Values out of order (a clamp can reorder them) have no shape through them.
    if (!(x > 0.0f && x < 1.0f))
        return 0.0f;
    // Tiny shapes are rounding left over from a straight segment and become exactly 0.
    const float s = curveShapeForMidpoint(x, false);
    return std::fabs(s) < 0.0002f ? 0.0f : s;
}
