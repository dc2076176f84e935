/*
 * Keeps an instrument's stored settings, its runtime twin and its fades in step. The twin is made
 * and filled once in initialized; after that propertyChanged and the two destination handlers pass
 * changes on to it and emit the matching signals. Setters for start and length move plain fades
 * with the edge, while a fade that has a related module belongs to a pair and is placed by
 * updateCrossfades. That update drops pairs that no longer overlap, makes new ones and then runs
 * the partners' own updates, with one shared set ending the recursion. A caller that passes false
 * for the update flag has to run updateCrossfades itself once its changes are complete.
 */
#include "Module.h"

#include "Model/Quantization.h"

#include "AudioTrack.h"
#include "AutomationPoint.h"
#include "Entity.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/FadeCurve.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/Modulator.h"
#include "Model/ModuleUiLabelPropertyAccessor.h"
#include "Model/OrderedDescriptorTable.h"
#include "Model/ParameterCondition.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/SwitchedPropertyAccessors.h"
#include "Model/TextPropertyDescriptor.h"
#include "Parameter.h"
#include "PropertyDescription.h"
#include "RangePropertyAccessor.h"
#include "Runtime/RuntimeModule.h"
#include "SchemaNameMatch.h"

#include <algorithm>

namespace {

// Instruments whose crossfade update runs now, so that partners never recurse into it.
QSet<Module*>& crossfadesInProgress()
{
    // One set serves all instruments, so a partner's nested update can tell that the instrument
    // which called it is still busy.
    static QSet<Module*> set;
    return set;
}

// Measured in the units of start and length. A plain fade shorter than this is deleted, and an
// overlap has to be longer than this to become a crossfade.
constexpr double kShortestFade = 0.001;

// The settings every instrument shares, in the order controls show them. The switches of
// cutoff and probability reset to on although a new instrument stores them off.
const OrderedDescriptorTable& moduleDescriptors()
{
    // The lambda runs on the first call only; later calls return the same table.
    static const OrderedDescriptorTable table([] {
        const CurveStrategyPointer percent = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
        return std::vector<OrderedDescriptorTable::Entry> {
            { "isAsync", new BoolPropertyDescriptor(QStringLiteral("Async Enabled"), false) },
            { "isCutoff", new BoolPropertyDescriptor(QStringLiteral("Cutoff Enabled"), true) },
            { "triggerProbabilityEnabled", new BoolPropertyDescriptor(QStringLiteral("Probability Enabled"), true) },
            { "triggerProbability",
                new PercentagePropertyDescriptor(QStringLiteral("Probability"), 100.0f, percent, Multiplicative) },
            { "delayType",
                new EnumPropertyDescriptor(
                    QStringLiteral("Delay Type"), 1, { QStringLiteral("Time"), QStringLiteral("Tempo") }, false) },
            { "minimumTimeDelay",
                new MillisecondPropertyDescriptor(QStringLiteral("Min Delay"), 0.0f, Module::delayCurve(), Average) },
            { "maximumTimeDelay",
                new MillisecondPropertyDescriptor(QStringLiteral("Max Delay"), 0.0f, Module::delayCurve(), Average) },
            { "quantizationInterval",
                new EnumPropertyDescriptor(QStringLiteral("Quantization Interval"), 0,
                    Module::quantizationIntervalNames(), false) },
            { "startOffset",
                new PercentagePropertyDescriptor(QStringLiteral("Start Offset"), 0.0f, percent, Maximum) },
            { "voiceStealing",
                new EnumPropertyDescriptor(
                    QStringLiteral("Stealing"), 0, EventAutomatableProperties::voiceStealingNames(), false) },
            { "maxVoices", new IntPropertyDescriptor(QStringLiteral("Limit"), 65, 1, 64, true, QString()) },
            { "name", new TextPropertyDescriptor(QStringLiteral("Name"), 1) },
        };
    }());
    return table;
}

} // namespace

CurveStrategyPointer Module::makeTimeCurve()
{
    // The points rise by 1000 ms over the first unit, 9000 over the second and 50000 over the last
    // half unit. Delays up to 10 s therefore take 2.0 of the 2.5 units of travel, which leaves
    // fine control over short ones.
    return std::make_shared<LinearPiecewiseCurveStrategy>(
        std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 1000.0f }, { 2.0f, 10000.0f }, { 2.5f, 60000.0f } }, 2);
}

const CurveStrategyPointer& Module::delayCurve()
{
    // Built on first use, so it is ready when moduleDescriptors asks for it while building its own
    // table. makeTimeCurve, in contrast, returns a new curve on each call.
    static const CurveStrategyPointer curve = makeTimeCurve();
    return curve;
}

QString Module::displayName() const
{
    const QString stored = name();
    if (stored.isEmpty())
        return fallbackName();
    // Both texts go into one arg call, so a "%2" typed into a name is kept as text. The name
    // "Kick" with the fallback "Sound" gives "Kick (Sound)".
    return QStringLiteral("%1 (%2)").arg(stored, fallbackName());
}

PropertyAccessor* Module::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    if (sameName(name, "uiLabel"))
        return new ModuleUiLabelPropertyAccessor(this, parent);
    if (sameName(name, "triggerProbability"))
        return new TriggerProbabilityPropertyAccessor(this, parent);
    // The two stored delays are also offered as one range under the name "timeDelayRange". A null
    // result means the name was a different one, and the base class gets the request.
    if (PropertyAccessor* range = RangePropertyAccessor::createFor(
            this, name, "timeDelayRange", tr("Delay Range"), "minimumTimeDelay", "maximumTimeDelay", parent))
        return range;
    return AutomatableObject::createPropertyAccessor(name, parent);
}

void Module::emitFallbackNameChanged()
{
    emit fallbackNameChanged(fallbackName());
}

Module::Module() = default;

// Defined here, where RuntimeModule is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete the twin.
Module::~Module() = default;

void Module::initialized()
{
    AutomatableObject::initialized();
    // The label is built from both the name and the fallback name, so a change of either one has
    // to announce a new label.
    connect(this, &Module::nameChanged, this, &AutomatableObject::uiLabelChanged);
    connect(this, &Module::fallbackNameChanged, this, &AutomatableObject::uiLabelChanged);
    moduleDescriptors().registerWith(this);
    // createRuntimeObject is virtual. Called from the constructor it would reach the version of
    // this class, which makes no twin, so the call has its place here.
    mRuntime = createRuntimeObject();
    if (mRuntime)
        initializeRuntime();
}

void Module::initializeRuntime()
{
    // Needs an existing twin; initialized checks for one first. Changes made before the twin
    // existed could not reach it, hence the full copy. A setting added here also needs a branch in
    // propertyChanged, or the twin keeps its first value.
    RuntimeModule* twin = mRuntime.get();
    twin->setStart(start());
    twin->setLength(length());
    twin->setTriggerProbabilityEnabled(triggerProbabilityEnabled());
    twin->setTriggerProbability(triggerProbability());
    twin->setDelayType(delayType());
    twin->setMinimumTimeDelay(minimumTimeDelay());
    twin->setMaximumTimeDelay(maximumTimeDelay());
    twin->setQuantizationInterval(quantizationInterval());
    twin->setStartOffsetPercent(startOffset());
    twin->setLeftTrim(timelockedOffset());
    twin->setMaxVoices(maxVoices());
    twin->setVoiceStealing(voiceStealing());
    twin->setCutoff(isCutoff());
    twin->setAsync(runtimeAsync(isAsync()));
}

bool Module::runtimeAsync(bool isAsync) const
{
    // Only sounds that play a source follow their timing property; every other instrument
    // is triggered.
    const QString kind = entity() ? entity()->name() : QString();
    // Without an entity the kind is empty and the result is true. A stored false gives false for a
    // "SingleSound" but true for a kind outside these three.
    const bool sound = kind == QLatin1String("SingleSound") || kind == QLatin1String("MultiSound")
        || kind == QLatin1String("ProgrammerSound");
    return sound ? isAsync : true;
}

RuntimeObject* Module::runtimeObject() const
{
    return mRuntime.get();
}

AudioTrack* Module::audioTrack() const
{
    // QList::value returns a null pointer for an empty list, so an instrument without a track
    // needs no check here. The parameter and fade getters rely on the same behaviour.
    return relationshipDestinations<AudioTrack>(QByteArrayLiteral("audioTrack")).value(0);
}

AutomatableObject* Module::owner() const
{
    AudioTrack* track = audioTrack();
    return track ? qobject_cast<AutomatableObject*>(track->bus()) : nullptr;
}

Parameter* Module::parameter() const
{
    return relationshipDestinations<Parameter>(QByteArrayLiteral("parameter")).value(0);
}

void Module::setAudioTrack(AudioTrack* track, bool update)
{
    addRelationshipDestination("audioTrack", track);
    // After a move to another track the old partners no longer pass isTrackNeighbour, so the
    // update deletes the crossfades with them and looks for new partners. A new axis in
    // setParameter has the same effect.
    if (update)
        updateCrossfades();
}

void Module::setParameter(Parameter* axis, bool update)
{
    addRelationshipDestination("parameter", axis);
    if (update)
        updateCrossfades();
}

QList<ParameterCondition*> Module::triggerConditions() const
{
    return relationshipDestinations<ParameterCondition>(QByteArrayLiteral("triggerConditions"));
}

const QStringList& Module::quantizationIntervalNames()
{
    // The leading :: selects the free function; without it this method would call itself.
    return ::quantizationIntervalNames();
}

QPair<int, int> Module::quantizationUnit(int index)
{
    return runtimeQuantization(index);
}

bool Module::isAsynchronous() const
{
    return true;
}

void Module::setStart(double x, bool update)
{
    // The old start is read before the write because the fades move by the difference. Going from
    // 2 to 5 moves both plain fades by 3, as the end moves along with the start.
    const double old = start();
    setPropertyValue("start", x);
    shiftFades(x - old);
    if (update)
        updateCrossfades();
}

void Module::setLength(double x, bool update)
{
    // The start stays where it is, so only the fade-out has to follow. With start 2, a length
    // going from 4 to 6 moves the end from 6 to 8 and a plain fade-out by 2.
    const double oldEnd = end();
    setPropertyValue("length", x);
    FadeCurve* fadeOut = fadeOutCurve();
    if (fadeOut && !fadeOut->relatedModule())
        fadeOut->translate(end() - oldEnd);
    if (update)
        updateCrossfades();
}

void Module::trimStart(double delta, bool update)
{
    // With start 2, length 8 and delta 3, the length becomes 5 and the start 5, so the end is 10
    // again. A plain fade-out moves by -3 and then by 3, ending where it was, while a plain
    // fade-in moves by 3 with the edge.
    setLength(length() - delta, update);
    setStart(start() + delta, update);
}

void Module::remapToRange(const Range& from, const Range& to)
{
    // A range without width has no scale: nothing on it can be mapped.
    if (from.second == from.first)
        return;
    const auto map = [&](double v) {
        return (v - from.first) / (from.second - from.first) * (to.second - to.first) + to.first;
    };
    // Both values are read before setStart changes the start. Going from 0..10 to 0..100, an
    // instrument with start 2 and length 3 gets start 20 and length 50 - 20 = 30. Plain fades are
    // moved with their edges, not scaled.
    const double s = start();
    const double l = length();
    setStart(map(s), true);
    setLength(map(s + l) - map(s), true);
    for (Modulator* modulator : modulators()) {
        // The root of this kind of modulator is a position on the same scale as the start and end,
        // so it goes through the same mapping.
        if (modulator->entity() && modulator->entity()->name() == QLatin1String("AutopitchModulator"))
            modulator->setPropertyValue(
                "root", float(map(modulator->floatPropertyValue(QByteArrayLiteral("root")))));
    }
}

void Module::clampToRange(const Range& range)
{
    // Touching the range is not enough: with the range 0..10 an instrument at 10..12 is deleted.
    // The return matters, as nothing may be done with the instrument after that.
    if (start() >= range.second || range.first >= end()) {
        deleteObject();
        return;
    }
    // The end never moves outward: an instrument cut at the start keeps its end.
    const double oldEnd = end();
    // setStart shifts the end too, so the length is worked out from the end saved before. Clamping
    // 1..8 to 3..10 sets the start to 3, which puts the end at 10 for a moment; the length min(10,
    // 8) - 3 = 5 brings it back to 8.
    setStart(std::max(range.first, start()), true);
    setLength(std::min(range.second, oldEnd) - start(), true);
    // Bounds in reverse order enclose no value a root could be clamped to, so the roots stay as
    // they are.
    if (range.first > range.second)
        return;
    for (Modulator* modulator : modulators()) {
        if (modulator->entity() && modulator->entity()->name() == QLatin1String("AutopitchModulator")) {
            const double root = modulator->floatPropertyValue(QByteArrayLiteral("root"));
            modulator->setPropertyValue("root", float(std::min(std::max(root, range.first), range.second)));
        }
    }
}

FadeCurve* Module::fadeInCurve() const
{
    return relationshipDestinations<FadeCurve>(QByteArrayLiteral("fadeInCurve")).value(0);
}

FadeCurve* Module::fadeOutCurve() const
{
    return relationshipDestinations<FadeCurve>(QByteArrayLiteral("fadeOutCurve")).value(0);
}

ManagedObjectPtr Module::createFadeInCurve()
{
    // Null is a valid answer: placePlainFade then gives up, and updateCrossfades leaves that side
    // without a fade.
    return ManagedObjectPtr();
}

ManagedObjectPtr Module::createFadeOutCurve()
{
    return ManagedObjectPtr();
}

void Module::setFadeInEnd(double x)
{
    // A position at the start itself gives a fade of length zero, which placePlainFade deletes, so
    // this is also the way to remove a plain fade-in.
    placePlainFade("fadeInCurve", start(), x);
}

void Module::setFadeOutStart(double x)
{
    placePlainFade("fadeOutCurve", x, end());
}

// A plain fade is made when missing and placed; a crossfade is left to the maintenance; a
// fade too short to hear is deleted.
void Module::placePlainFade(const QByteArray& relationship, double from, double to)
{
    const bool fadeIn = sameName(relationship, "fadeInCurve");
    FadeCurve* fade = fadeIn ? fadeInCurve() : fadeOutCurve();
    if (fade && fade->relatedModule())
        return;
    // Declared outside the block below so that a new fade is still held while it is being
    // positioned.
    ManagedObjectPtr made;
    if (!fade) {
        made = fadeIn ? createFadeInCurve() : createFadeOutCurve();
        fade = qobject_cast<FadeCurve*>(made.data());
        if (!fade)
            return;
        addRelationshipDestination(relationship, fade);
    }
    fade->setPositions(from, to);
    if (fade->length() < kShortestFade)
        fade->deleteObject();
}

double Module::fadeInEnd() const
{
    // No fade, a crossfade and a fade without an end point all read as a plain fade of no length
    // that ends at the start.
    FadeCurve* fade = fadeInCurve();
    if (!fade || fade->relatedModule() || !fade->endPoint())
        return start();
    return fade->endPoint()->position();
}

double Module::fadeOutStart() const
{
    // The mirror case: without a usable plain fade-out the result is the end of the instrument.
    FadeCurve* fade = fadeOutCurve();
    if (!fade || fade->relatedModule() || !fade->startPoint())
        return end();
    return fade->startPoint()->position();
}

QSet<Module*> Module::trackNeighbours() const
{
    QSet<Module*> neighbours;
    AudioTrack* track = audioTrack();
    if (!track)
        return neighbours;
    // A null axis takes part in the comparison, so instruments without an axis are neighbours of
    // each other on the same track.
    Parameter* axis = parameter();
    for (Module* module : track->modules()) {
        if (module && module != this && module->parameter() == axis)
            neighbours.insert(module);
    }
    return neighbours;
}

bool Module::isTrackNeighbour(const Module* other) const
{
    // Has to give the same answer as membership in trackNeighbours; a change to the rule in one
    // belongs in the other as well.
    AudioTrack* track = audioTrack();
    return other && other != this && track && other->audioTrack() == track && other->parameter() == parameter();
}

bool Module::isOverlappedAtEndBy(const Module* other) const
{
    // The other one must start strictly inside and end beyond. For 0..10, an instrument at 6..14
    // counts, while 6..9 does not because it lies wholly inside, nor does 6..10 because a shared
    // end counts as inside.
    const double s = start();
    const double e = end();
    return s < other->start() && other->start() < e && !(s <= other->end() && other->end() <= e);
}

bool Module::isOverlappedAtStartBy(const Module* other) const
{
    // The same test at the other edge: for 5..15, an instrument at 0..8 counts, while 5..8 does
    // not.
    const double s = start();
    const double e = end();
    return s < other->end() && other->end() < e && !(s <= other->start() && other->start() <= e);
}

bool Module::canCrossfadeIn(const Module* other) const
{
    auto* n = const_cast<Module*>(other);
    // Asked for each neighbour of each moved instrument: a list of the track's instruments
    // made for each question cost with the square of the track.
    if (!isTrackNeighbour(n))
        return false;
    // The neighbour's fade-out must be free or already paired with this instrument. A plain fade
    // has no related module and fails the comparison, so a crossfade never replaces it.
    FadeCurve* fade = n->fadeOutCurve();
    if (fade && fade->relatedModule() != this)
        return false;
    // The neighbour has to be the earlier of the two. With the neighbour at 0..10 and this one at
    // 6..14 the overlap is 10 - 6 = 4.
    return n->isOverlappedAtEndBy(this) && n->end() - start() > kShortestFade;
}

bool Module::canCrossfadeOut(const Module* other) const
{
    auto* n = const_cast<Module*>(other);
    // Asked for each neighbour of each moved instrument: a list of the track's instruments
    // made for each question cost with the square of the track.
    if (!isTrackNeighbour(n))
        return false;
    // As in canCrossfadeIn, a plain fade-in or a pair with a third instrument keeps the neighbour
    // from being a partner.
    FadeCurve* fade = n->fadeInCurve();
    if (fade && fade->relatedModule() != this)
        return false;
    return n->isOverlappedAtStartBy(this) && end() - n->start() > kShortestFade;
}

void Module::shiftFades(double delta)
{
    for (FadeCurve* fade : { fadeInCurve(), fadeOutCurve() }) {
        // The position of a crossfade depends on the edges of two instruments, so moving it by the
        // shift of one would be wrong; updateCrossfades places it.
        if (fade && !fade->relatedModule())
            fade->translate(delta);
    }
}

void Module::updateCrossfades()
{
    QSet<Module*>& running = crossfadesInProgress();
    if (running.contains(this))
        return;
    // From here on there must be no early return: an instrument left in the set would skip all its
    // later updates.
    running.insert(this);
    // Partners are held until their own update has run.
    QList<ManagedObjectPtr> collected;
    const auto collect = [&collected](Module* module) {
        if (module && !collected.contains(ManagedObjectPtr(module)))
            collected.append(ManagedObjectPtr(module));
    };

    FadeCurve* fadeIn = fadeInCurve();
    if (fadeIn && fadeIn->relatedModule() && !canCrossfadeIn(fadeIn->relatedModule())) {
        // The partner is noted before the fade that names it is deleted. Its own half of the pair
        // is removed by its own update, where the same overlap test fails.
        collect(fadeIn->relatedModule());
        fadeIn->deleteObject();
    }
    FadeCurve* fadeOut = fadeOutCurve();
    if (fadeOut && fadeOut->relatedModule() && !canCrossfadeOut(fadeOut->relatedModule())) {
        collect(fadeOut->relatedModule());
        fadeOut->deleteObject();
    }

    // With both halves taken no neighbour can get a new pair: the track is walked only while
    // one is free, and no further once both are.
    bool inFree = !fadeInCurve();
    bool outFree = !fadeOutCurve();
    // Both sides were looked up after the deletions above, so one just released counts as free. A
    // QSet has no fixed order: if several neighbours qualify for one side, the first one visited
    // gets it.
    for (Module* neighbour : (inFree || outFree) ? trackNeighbours() : QSet<Module*>()) {
        if (!inFree && !outFree)
            break;
        if (inFree && canCrossfadeIn(neighbour)) {
            const ManagedObjectPtr made = createFadeInCurve();
            if (auto* fade = qobject_cast<FadeCurve*>(made.data())) {
                // Set before the fade is attached, so that a receiver of fadeInCurveAdded finds a
                // crossfade and not a plain fade.
                fade->setRelatedModule(neighbour);
                addRelationshipDestination("fadeInCurve", fade);
                // Only this instrument's half is made here. The neighbour makes the matching
                // fade-out when its own update runs below.
                collect(neighbour);
            }
            // Looked up again because the kind may have no fades; the side then stays free.
            inFree = !fadeInCurve();
        }
        if (outFree && canCrossfadeOut(neighbour)) {
            const ManagedObjectPtr made = createFadeOutCurve();
            if (auto* fade = qobject_cast<FadeCurve*>(made.data())) {
                fade->setRelatedModule(neighbour);
                addRelationshipDestination("fadeOutCurve", fade);
                collect(neighbour);
            }
            outFree = !fadeOutCurve();
        }
    }

    // A partner follows only where the pair is not yet as it must be: on a row of overlapping
    // instruments each update went on to its partners' partners, along the whole row.
    const auto spans = [](const FadeCurve* fade, double from, double to) {
        // A missing fade or point counts as not in place. The comparison is exact, so the smallest
        // difference sends the update on to the partner.
        const AutomationPoint* first = fade ? fade->startPoint() : nullptr;
        const AutomationPoint* last = fade ? fade->endPoint() : nullptr;
        return first && last && first->position() == from && last->position() == to;
    };
    fadeIn = fadeInCurve();
    if (fadeIn && fadeIn->relatedModule()) {
        Module* partner = fadeIn->relatedModule();
        // The overlap runs from this start to the partner's end: with the partner at 0..10 and
        // this one at 6..14, both halves span 6 to 10.
        const double from = start();
        const double to = partner->end();
        // Has to be taken before setPositions, as afterwards the old position is lost and a moved
        // pair would look settled.
        const bool placed = spans(fadeIn, from, to);
        fadeIn->setPositions(from, to);
        FadeCurve* half = partner->fadeOutCurve();
        // The partner is left alone only if this half was already in place and its own half
        // exists, points back here and spans the same stretch. This is what ends the chain on a
        // settled row.
        if (!placed || !half || half->relatedModule() != this || !spans(half, from, to))
            collect(partner);
    }
    fadeOut = fadeOutCurve();
    if (fadeOut && fadeOut->relatedModule()) {
        Module* partner = fadeOut->relatedModule();
        // Here the partner is the later one: with this instrument at 0..10 and the partner at
        // 6..14, the pair again spans 6 to 10.
        const double from = partner->start();
        const double to = end();
        const bool placed = spans(fadeOut, from, to);
        fadeOut->setPositions(from, to);
        FadeCurve* half = partner->fadeInCurve();
        if (!placed || !half || half->relatedModule() != this || !spans(half, from, to))
            collect(partner);
    }

    // This instrument is still in the set, so a partner that calls back returns at once. The cast
    // holds because collect accepts modules only.
    for (const ManagedObjectPtr& partner : collected)
        static_cast<Module*>(partner.data())->updateCrossfades();
    running.remove(this);
}

void Module::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // Compared as stored: every property of every module read passes here, and a converted
    // copy of its name and value cost more than the comparisons.
    const QByteArray& name = event->property()->description()->name;
    const QVariant& value = event->value();
    // Null for kinds without a twin, which still get their signals. Where a setting has a twin
    // counterpart, the twin is written before the signal goes out, so a receiver can rely on it
    // being current.
    RuntimeModule* twin = mRuntime.get();
    if (sameName(name, "isAsync")) {
        if (twin)
            twin->setAsync(runtimeAsync(value.toBool()));
        // The signal carries the stored value, which can differ from what the twin got: a stored
        // false on a triggered instrument sends true to the twin and false to receivers.
        emit isAsyncChanged(value.toBool());
    } else if (sameName(name, "isCutoff")) {
        if (twin)
            twin->setCutoff(value.toBool());
        emit isCutoffChanged(value.toBool());
    } else if (sameName(name, "start")) {
        // This branch moves no fades; that is the work of setStart. Writing the property directly
        // bypasses that step.
        if (twin)
            twin->setStart(value.toDouble());
        emit startChanged(value.toDouble());
    } else if (sameName(name, "length")) {
        if (twin)
            twin->setLength(value.toDouble());
        emit lengthChanged(value.toDouble());
    } else if (sameName(name, "triggerProbabilityEnabled")) {
        if (twin)
            twin->setTriggerProbabilityEnabled(value.toBool());
        emit triggerProbabilityEnabledChanged(value.toBool());
    } else if (sameName(name, "triggerProbability")) {
        if (twin)
            twin->setTriggerProbability(value.toFloat());
        emit triggerProbabilityChanged(value.toFloat());
    } else if (sameName(name, "delayType")) {
        if (twin)
            twin->setDelayType(value.toInt());
        emit delayTypeChanged(value.toInt());
    } else if (sameName(name, "minimumTimeDelay")) {
        if (twin)
            twin->setMinimumTimeDelay(value.toDouble());
        emit minimumTimeDelayChanged(value.toDouble());
    } else if (sameName(name, "maximumTimeDelay")) {
        if (twin)
            twin->setMaximumTimeDelay(value.toDouble());
        emit maximumTimeDelayChanged(value.toDouble());
    } else if (sameName(name, "quantizationInterval")) {
        if (twin)
            twin->setQuantizationInterval(value.toInt());
        emit quantizationIntervalChanged(value.toInt());
    } else if (sameName(name, "startOffset")) {
        if (twin)
            twin->setStartOffsetPercent(value.toFloat());
        emit startOffsetChanged(value.toFloat());
    } else if (sameName(name, "timelockedOffset")) {
        if (twin)
            twin->setLeftTrim(value.toDouble());
        emit timelockedOffsetChanged(value.toDouble());
    } else if (sameName(name, "voiceStealing")) {
        if (twin)
            twin->setVoiceStealing(value.toInt());
        emit voiceStealingChanged(value.toInt());
    } else if (sameName(name, "maxVoices")) {
        if (twin)
            twin->setMaxVoices(value.toInt());
        emit maxVoicesChanged(value.toInt());
    } else if (sameName(name, "color")) {
        emit colorChanged(value.toString());
    } else if (sameName(name, "name")) {
        // Through the connection made in initialized this also announces a new label.
        emit nameChanged(value.toString());
    }
    AutomatableObject::propertyChanged(event);
}

void Module::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "parameter")) {
        auto* axis = qobject_cast<Parameter*>(destination);
        // The link joins twin to twin, so it takes the axis's runtime object and not the axis. A
        // kind that makes a twin must give it links named "parameter" and "audioTrack", since both
        // handlers use the result of findLink directly.
        if (mRuntime)
            mRuntime->findLink("parameter")->setTarget(axis ? axis->runtimeObject() : nullptr);
        emit parameterChanged(axis);
    } else if (sameName(name, "audioTrack")) {
        auto* track = qobject_cast<AudioTrack*>(destination);
        if (mRuntime)
            mRuntime->findLink("audioTrack")->setTarget(track ? track->runtimeObject() : nullptr);
        emit audioTrackChanged(track);
    } else if (sameName(name, "fadeInCurve")) {
        emit fadeInCurveAdded(qobject_cast<FadeCurve*>(destination));
    } else if (sameName(name, "fadeOutCurve")) {
        emit fadeOutCurveAdded(qobject_cast<FadeCurve*>(destination));
    } else if (sameName(name, "triggerConditions")) {
        emit triggerConditionAdded(qobject_cast<ParameterCondition*>(destination));
    }
    AutomatableObject::destinationAdded(event);
}

void Module::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "parameter")) {
        if (mRuntime)
            mRuntime->findLink("parameter")->setTarget(nullptr);
        // Receivers get null, the new state, just as for the track below. The fade and condition
        // signals pass the removed object instead, so that receivers can tell which one went.
        emit parameterChanged(nullptr);
    } else if (sameName(name, "audioTrack")) {
        if (mRuntime)
            mRuntime->findLink("audioTrack")->setTarget(nullptr);
        emit audioTrackChanged(nullptr);
    } else if (sameName(name, "fadeInCurve")) {
        emit fadeInCurveRemoved(qobject_cast<FadeCurve*>(destination));
    } else if (sameName(name, "fadeOutCurve")) {
        emit fadeOutCurveRemoved(qobject_cast<FadeCurve*>(destination));
    } else if (sameName(name, "triggerConditions")) {
        emit triggerConditionRemoved(qobject_cast<ParameterCondition*>(destination));
    }
    AutomatableObject::destinationRemoved(event);
}

std::unique_ptr<RuntimeModule> Module::createRuntimeObject()
{
    // Kinds that make no sound keep this version; with a null twin, initialized skips the copying
    // and the change handlers only emit their signals.
    return nullptr;
}
