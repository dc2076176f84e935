/*
 * Keeps a timeline's shown range and tempo map in step with what lies on it. Adding a marker,
 * module or automation curve connects its change signals, so that later edits can lead to
 * adjustLengthToFitContents(), which measures the contents, caches their end and resizes the
 * ruler; removal disconnects and measures again. Tempo markers also feed the ruler. Separately,
 * cursor and playhead moves of this timeline and of followed parameters arrive in two slots that
 * use sender() to record the active one. initialized() sets up the starting state and the
 * timeline's own connections.
 */
#include "Timeline.h"

#include "AutomationCurve.h"
#include "AutomationPoint.h"
#include "DeferredLoadWork.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/Marker.h"
#include "Model/TimelinePropertyDescriptor.h"
#include "Model/TimelineRuler.h"
#include "Module.h"
#include "ProfilerSession.h"
#include "Runtime/RuntimeTimeline.h"
#include "SchemaNameMatch.h"

#include <algorithm>

Timeline::Timeline() = default;

Timeline::~Timeline() = default;

Ruler* Timeline::createRuler()
{
    return new TimelineRuler(this);
}

std::unique_ptr<RuntimeParameter> Timeline::createRuntimeObject()
{
    return std::make_unique<RuntimeTimeline>(id(), this);
}

TimelineRuler* Timeline::timelineRuler() const
{
    // The unchecked cast holds because createRuler() makes a TimelineRuler.
    return static_cast<TimelineRuler*>(ruler());
}

void Timeline::initialized()
{
    mActiveCursor = this;
    mActivePlayhead = this;
    mContentsEnd = 0.0;
    Parameter::initialized();
    auto* descriptor = new TimelinePropertyDescriptor(QStringLiteral("Timeline"), 0, this);
    connect(this, &Parameter::nameChanged, descriptor, &PropertyDescriptor::setDisplayName);
    // Cursor positions are shown through a descriptor of this timeline's own, whose display name
    // follows the timeline's name.
    descriptorSet().replace("cursorPosition", descriptor);
    connect(this, &Parameter::cursorPositionChanged, this, &Timeline::updateActiveTimelineForCursorPositionChanged);
    connect(this, &Parameter::playheadPositionChanged, this,
        &Timeline::updateActiveTimelineForPlayheadPositionChanged);
    connect(ruler(), &Ruler::scaleChanged, this, &Timeline::adjustLengthToFitContents);
}

QSet<Marker*> Timeline::markers() const
{
    return relationshipDestinationSet<Marker>("markers");
}

void Timeline::addMarker(Marker* marker)
{
    addRelationshipDestination("markers", marker);
}

QSet<TempoMarker*> Timeline::tempoMarkers() const
{
    QSet<TempoMarker*> result;
    for (Marker* marker : markers()) {
        if (auto* tempo = qobject_cast<TempoMarker*>(marker))
            result.insert(tempo);
    }
    return result;
}

QList<Marker*> Timeline::namedMarkersByName() const
{
    QList<NamedMarker*> named;
    for (Marker* marker : markers()) {
        auto* candidate = qobject_cast<NamedMarker*>(marker);
        if (candidate && !candidate->name().isEmpty())
            named.append(candidate);
    }
    // The comparison is by character code, so "Zebra" comes before "alpha". Markers of equal name
    // keep the order in which the set gave them, which is not fixed.
    std::stable_sort(named.begin(), named.end(),
        [](const NamedMarker* a, const NamedMarker* b) { return a->name() < b->name(); });
    return QList<Marker*>(named.begin(), named.end());
}

bool Timeline::hasSustainPoints() const
{
    for (Marker* marker : markers()) {
        if (qobject_cast<SustainPoint*>(marker))
            return true;
    }
    return false;
}

double Timeline::contentsEnd() const
{
    return contentsEnd(nullptr);
}

double Timeline::contentsEnd(Module** reaching) const
{
    double end = 0.0;
    Module* last = nullptr;
    for (Module* module : modules()) {
        const double moduleEnd = module->start() + module->length();
        // The second test lets the first module count even if it ends at 0, so a timeline with
        // modules has a reaching one. Of two that end together, the first visited stays.
        if (moduleEnd > end || !last) {
            end = std::max(end, moduleEnd);
            last = module;
        }
    }
    if (reaching)
        *reaching = last;
    const double instruments = end;
    for (Marker* marker : markers())
        end = std::max(end, marker->position() + marker->length());
    for (AutomationCurve* curve : automationCurves()) {
        const QList<AutomationPoint*> points = curve->sortedAutomationPoints();
        if (!points.isEmpty())
            end = std::max(end, points.last()->position());
    }
    // A profiler session's timeline reaches at least to the recorded end.
    if (auto* session = qobject_cast<const ProfilerSession*>(event()))
        end = std::max(end, session->recordedLength());
    // With modules ending at 10 and a marker at 12 the end is 12 and no module reaches it; with
    // the marker at 10 the module still does.
    if (reaching && end > instruments)
        *reaching = nullptr;
    return end;
}

void Timeline::moduleExtentChanged()
{
    // An instrument that moves within the contents, and is not the one that reaches their end,
    // leaves the end where it is: a drag of many instruments moves each, and each move
    // measured every instrument of the timeline again.
    auto* moved = qobject_cast<Module*>(sender());
    // With the end at 20, another module moved to end at 15 takes this short way. The reaching
    // module must not, since moving it back to 18 can pull the end in. A null pointer, because
    // another kind of item reaches the end or the module was deleted, also forces a full measure.
    if (moved && mContentsEndModule && moved != mContentsEndModule
        && moved->start() + moved->length() <= mContentsEnd) {
        emit contentsChanged();
        return;
    }
    adjustLengthToFitContents();
}

void Timeline::adjustLengthToFitContents()
{
    // Each instrument, marker and curve read from a file asks for this: once when the load ends.
    if (DeferredLoadWork::defer(
            this, [](QObject* timeline) { static_cast<Timeline*>(timeline)->adjustLengthToFitContents(); }))
        return;
    Module* reaching = nullptr;
    const double length = contentsEnd(&reaching);
    mContentsEnd = length;
    mContentsEndModule = reaching;
    // Contents ending at 20 give 23; an end of 40000 would give 46000 and is cut to 43200.
    const double high = std::min(1.15 * length, kEnd);
    Event* owner = event();
    const bool held = owner && owner->isAuditionInstanceHeld();
    Ruler* axis = ruler();
    // While the event is held the range may only grow: a maximum of 60 stays although 23 would do.
    // An empty timeline gives a high of 0, so a held one keeps its range and another goes back to
    // 30.
    if (axis && (!held || axis->maximum() < high))
        axis->setRange(axis->minimum(), length > 0.0 ? high : 30.0);
    emit contentsChanged();
}

void Timeline::emitTempoChanged()
{
    const QSet<TempoMarker*> set = tempoMarkers();
    // The set has no order; the ruler sorts the markers by position itself.
    timelineRuler()->setTempoMarkers(QList<TempoMarker*>(set.begin(), set.end()));
    emit tempoChanged();
}

void Timeline::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "markers")) {
        if (auto* marker = qobject_cast<Marker*>(destination)) {
            connect(marker, &Marker::positionChanged, this, &Timeline::adjustLengthToFitContents);
            if (auto* region = qobject_cast<Region*>(marker)) {
                connect(region, &Region::lengthChanged, this, &Timeline::adjustLengthToFitContents);
            } else if (auto* tempo = qobject_cast<TempoMarker*>(marker)) {
                // A tempo marker's move has two effects, the fit connected above and the rebuilt
                // tempo map connected here.
                connect(tempo, &Marker::positionChanged, this, &Timeline::emitTempoChanged);
                connect(tempo, &TempoMarker::tempoAndTimeSignatureChanged, this, &Timeline::emitTempoChanged);
                emitTempoChanged();
            }
            adjustLengthToFitContents();
            emit markerAdded(marker);
        }
    } else if (sameName(name, "modules")) {
        if (auto* module = qobject_cast<Module*>(destination)) {
            connect(module, &Module::startChanged, this, &Timeline::moduleExtentChanged);
            connect(module, &Module::lengthChanged, this, &Timeline::moduleExtentChanged);
        }
        adjustLengthToFitContents();
    } else if (sameName(name, "automationCurves")) {
        if (auto* curve = qobject_cast<AutomationCurve*>(destination))
            connect(curve, &AutomationCurve::valuesForRangeChanged, this, &Timeline::adjustLengthToFitContents);
        adjustLengthToFitContents();
    }
    Parameter::destinationAdded(event);
}

void Timeline::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "markers") || sameName(name, "modules") || sameName(name, "automationCurves")) {
        // Undoes the connections made on adding. Left in place, they would double if the same
        // object were added again.
        if (destination)
            disconnect(destination, nullptr, this, nullptr);
        // The tempo map is rebuilt from the current markers, so the removed one must already be
        // out of the relationship.
        if (sameName(name, "markers") && qobject_cast<TempoMarker*>(destination))
            emitTempoChanged();
        adjustLengthToFitContents();
        if (sameName(name, "markers"))
            emit markerRemoved(qobject_cast<Marker*>(destination));
    }
    Parameter::destinationRemoved(event);
}

void Timeline::makeActiveCursor(Parameter* parameter, double position)
{
    // The old parameter is told it lost the cursor before the new one is told it has it. The
    // position below is announced even when the active parameter stays the same.
    if (parameter != mActiveCursor) {
        if (mActiveCursor)
            emit mActiveCursor->cursorActivated(false);
        mActiveCursor = parameter;
        emit parameter->cursorActivated(true);
    }
    emit activeCursorPositionChanged(mActiveCursor, position);
}

void Timeline::makeActivePlayhead(Parameter* parameter, double position)
{
    if (parameter != mActivePlayhead) {
        if (mActivePlayhead)
            emit mActivePlayhead->playheadActivated(false);
        mActivePlayhead = parameter;
        emit parameter->playheadActivated(true);
    }
    emit activePlayheadPositionChanged(mActivePlayhead);
}

void Timeline::updateActiveTimelineForCursorPositionChanged(double position)
{
    // Called directly and not through a signal, there is no sender, and the timeline itself
    // becomes active.
    auto* parameter = qobject_cast<Parameter*>(sender());
    makeActiveCursor(parameter ? parameter : this, position);
}

void Timeline::updateActiveTimelineForPlayheadPositionChanged(double position)
{
    auto* parameter = qobject_cast<Parameter*>(sender());
    makeActivePlayhead(parameter ? parameter : this, position);
}

void Timeline::resetCursor()
{
    setCursorPositionFromRuntime(0.0);
    // Gives the cursor back to the timeline explicitly, whatever the line above signals.
    makeActiveCursor(this, cursorPosition());
}

void Timeline::followParameter(Parameter* other)
{
    // Following the same parameter twice would connect it twice and handle each move twice.
    connect(other, &Parameter::cursorPositionChanged, this, &Timeline::updateActiveTimelineForCursorPositionChanged);
    connect(other, &Parameter::playheadPositionChanged, this,
        &Timeline::updateActiveTimelineForPlayheadPositionChanged);
    connect(other, &Parameter::lengthChanged, this, &Parameter::lengthChanged);
}

void Timeline::unfollowParameter(Parameter* other)
{
    // The active pointers are plain ones, so a followed parameter must be unfollowed before it is
    // deleted. Handing the role back to the timeline keeps them from outliving it.
    if (other == mActiveCursor)
        makeActiveCursor(this, cursorPosition());
    if (other == mActivePlayhead)
        makeActivePlayhead(this, playheadPosition());
    disconnect(other, nullptr, this, nullptr);
}
