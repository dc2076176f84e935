/*
 * Keeps one automation curve in the model and reads values from it by interpolating between
 * neighbouring points in the normalized scale of the track's value curve. Lookups, edits and
 * signals rest on sortedAutomationPoints(), which builds a fresh ordered list for each call. The
 * relationship hooks wire up arriving points, announce the range whose values may have changed and
 * mirror points, parameter and track into the runtime twin, which exists once initialized() has
 * run. Offset dragging takes two steps: beginOffsetDrag() records the normalized start values, and
 * offsetFromDragStart() then works from that record.
 */
#include "AutomationCurve.h"

#include "AutomationPoint.h"
#include "AutomationTrack.h"
#include "CurveShape.h"
#include "CurveStrategy.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Parameter.h"
#include "Runtime/RuntimeAutomationCurve.h"
#include "Runtime/RuntimeAutomationTrack.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// The whole axis, for changes that may touch every position.
const double AxisStart = -3.4028234663852886e38;
const double AxisEnd = 3.4028234663852886e38;
} // namespace

AutomationCurve::AutomationCurve() = default;

AutomationCurve::~AutomationCurve() = default;

QSet<AutomationPoint*> AutomationCurve::automationPoints() const
{
    return relationshipDestinationSet<AutomationPoint>("automationPoints");
}

AutomationTrack* AutomationCurve::automationTrack() const
{
    const QList<AutomationTrack*> tracks = relationshipDestinations<AutomationTrack>("automationTrack");
    return tracks.isEmpty() ? nullptr : tracks.first();
}

Parameter* AutomationCurve::parameter() const
{
    const QList<Parameter*> parameters = relationshipDestinations<Parameter>("parameter");
    return parameters.isEmpty() ? nullptr : parameters.first();
}

QList<AutomationPoint*> AutomationCurve::sortedAutomationPoints() const
{
    // The result is a copy, so callers can delete or move points while looping over it. It is not
    // updated by such edits and has to be fetched again afterwards.
    const QList<AutomationPoint*> points = relationshipDestinations<AutomationPoint>("automationPoints");
    // Each position is read once: a property read per comparison was most of the cost of a
    // playhead step with automated tracks.
    std::vector<std::pair<double, AutomationPoint*>> keyed;
    keyed.reserve(size_t(points.size()));
    for (AutomationPoint* point : points)
        keyed.emplace_back(point->position(), point);
    // The stable sort leaves points that share a position in the order the relationship lists
    // them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<AutomationPoint*> sorted;
    sorted.reserve(points.size());
    for (const auto& entry : keyed)
        sorted.append(entry.second);
    return sorted;
}

// Of several points at exactly this position the last in sorted order is returned, while
// pointAtOrAfter() returns the first. A lone point at the position is therefore the answer of
// both.
AutomationPoint* AutomationCurve::pointAtOrBefore(double position) const
{
    AutomationPoint* found = nullptr;
    for (AutomationPoint* point : sortedAutomationPoints()) {
        if (point->position() > position)
            break;
        found = point;
    }
    return found;
}

AutomationPoint* AutomationCurve::pointAtOrAfter(double position) const
{
    for (AutomationPoint* point : sortedAutomationPoints()) {
        if (point->position() >= position)
            return point;
    }
    return nullptr;
}

// Null for the first point and also for a point that is not on this curve, where indexOf() gives
// -1. nextPoint() tests for -1 separately, because index + 1 would otherwise pick the first point.
AutomationPoint* AutomationCurve::previousPoint(AutomationPoint* point) const
{
    const QList<AutomationPoint*> points = sortedAutomationPoints();
    const int index = points.indexOf(point);
    return index > 0 ? points.at(index - 1) : nullptr;
}

AutomationPoint* AutomationCurve::nextPoint(AutomationPoint* point) const
{
    const QList<AutomationPoint*> points = sortedAutomationPoints();
    const int index = points.indexOf(point);
    return index >= 0 && index + 1 < points.size() ? points.at(index + 1) : nullptr;
}

// Turns a property value into its place on the track's value curve; fromNormalized() is the way
// back. Without a track or a value curve both return 0.
float AutomationCurve::toNormalized(float value) const
{
    AutomationTrack* track = automationTrack();
    const CurveStrategyPointer curve = track ? track->valueCurve() : CurveStrategyPointer();
    return curve ? curve->positionAt(value) : 0.0f;
}

float AutomationCurve::fromNormalized(float position) const
{
    AutomationTrack* track = automationTrack();
    const CurveStrategyPointer curve = track ? track->valueCurve() : CurveStrategyPointer();
    return curve ? curve->valueAt(position) : 0.0f;
}

// Before the first point and after the last the curve holds that point's value. A curve without
// points gives the default of the automated property, or 0 if there is no descriptor.
float AutomationCurve::valueAt(double position) const
{
    AutomationTrack* track = automationTrack();
    if (!track)
        return 0.0f;
    const QList<AutomationPoint*> points = sortedAutomationPoints();
    if (points.isEmpty()) {
        PropertyDescriptor* descriptor = track->propertyDescriptor();
        return descriptor ? descriptor->defaultValue().toFloat() : 0.0f;
    }
    if (position <= points.first()->position())
        return points.first()->value();
    // Stops at the first point at or after the position. The point before it lies strictly
    // earlier, because the first point was handled above, so the division for t never has a zero
    // span, even when points share a position.
    for (int i = 1; i < points.size(); ++i) {
        AutomationPoint* end = points.at(i);
        if (end->position() < position)
            continue;
        AutomationPoint* start = points.at(i - 1);
        const CurveStrategyPointer curve = track->valueCurve();
        if (!curve)
            return 0.0f;
        // The mix happens in normalized scale and only the result is turned back into a property
        // value. With points at 0 and 10 and a position of 2.5, t is 0.25; if the shape returns
        // 0.25 for it and a and b are 0.2 and 0.6, the value is read at 0.3.
        const float a = curve->positionAt(start->value());
        const float b = curve->positionAt(end->value());
        const double t = (position - start->position()) / (end->position() - start->position());
        const float f = start->effectiveCurveShape().valueAt(static_cast<float>(t));
        return curve->valueAt(a + (b - a) * f);
    }
    return points.last()->value();
}

float AutomationCurve::slopeAt(AutomationPoint* first, AutomationPoint* second, double position) const
{
    if (!first || !second)
        return 0.0f;
    // The two points may be passed in either order. The earlier one is the start, and its shape
    // governs the whole segment.
    AutomationPoint* start = first->position() < second->position() ? first : second;
    AutomationPoint* end = start == first ? second : first;
    const float startY = toNormalized(start->value());
    const float endY = toNormalized(end->value());
    return start->effectiveCurveShape().slopeBetween(
        QPointF(static_cast<float>(start->position()), startY),
        QPointF(static_cast<float>(end->position()), endY), static_cast<float>(position));
}

void AutomationCurve::addAutomationPoint(AutomationPoint* point)
{
    addRelationshipDestination("automationPoints", point);
}

void AutomationCurve::setAutomationTrack(AutomationTrack* track)
{
    addRelationshipDestination("automationTrack", track);
}

void AutomationCurve::setParameter(Parameter* parameter)
{
    addRelationshipDestination("parameter", parameter);
}

void AutomationCurve::setParameterAndAutomationTrack(Parameter* parameter, AutomationTrack* track)
{
    setParameter(parameter);
    setAutomationTrack(track);
}

// Points exactly at the position stay. The result tells trimToRange() whether anything was cut off
// and so whether a new boundary point may be needed.
bool AutomationCurve::removePointsBefore(double position)
{
    bool removed = false;
    for (AutomationPoint* point : sortedAutomationPoints()) {
        if (point->position() < position) {
            point->deleteObject();
            removed = true;
        }
    }
    return removed;
}

bool AutomationCurve::removePointsAfter(double position)
{
    bool removed = false;
    for (AutomationPoint* point : sortedAutomationPoints()) {
        if (point->position() > position) {
            point->deleteObject();
            removed = true;
        }
    }
    return removed;
}

void AutomationCurve::rescalePositions(
    double sourceStart, double sourceEnd, double targetStart, double targetEnd)
{
    // An empty source range has no scale; the points keep their positions.
    if (sourceEnd == sourceStart)
        return;
    // Maps linearly, and points outside the source range are carried along on the same line. From
    // 0..10 to 20..40, a point at 5 goes to 30 and one at 12 goes to 44.
    for (AutomationPoint* point : sortedAutomationPoints()) {
        point->setPosition(
            (point->position() - sourceStart) / (sourceEnd - sourceStart) * (targetEnd - targetStart)
            + targetStart);
    }
}

void AutomationCurve::rescaleValues(
    double sourceStart, double sourceEnd, double targetStart, double targetEnd)
{
    if (sourceEnd == sourceStart)
        return;
    // Works on plain property values, not on normalized ones. From 0..1 to -1..1, a value of 0.25
    // becomes -0.5.
    for (AutomationPoint* point : sortedAutomationPoints()) {
        point->setValue(static_cast<float>(
            (point->value() - sourceStart) / (sourceEnd - sourceStart) * (targetEnd - targetStart)
            + targetStart));
    }
}

// Limits are plain property values. A reversed range leaves the points untouched.
void AutomationCurve::clampValues(double low, double high)
{
    if (low > high)
        return;
    for (AutomationPoint* point : sortedAutomationPoints())
        point->setValue(
            static_cast<float>(std::min(std::max(static_cast<double>(point->value()), low), high)));
}

// Returns null if the curve has no model, the model has no such entity or the created object is of
// another class.
AutomationPoint* AutomationCurve::createPoint(double position, float value)
{
    Model* curveModel = model();
    Entity* entity = curveModel ? curveModel->entity(QStringLiteral("AutomationPoint")) : nullptr;
    if (!entity)
        return nullptr;
    const ManagedObjectFactory factory(curveModel);
    ManagedObjectPtr created(factory.create(*entity, QUuid::createUuid()));
    auto* point = qobject_cast<AutomationPoint*>(created.data());
    if (!point)
        return nullptr;
    // Position and value are set before the point joins the curve, because destinationAdded()
    // copies them to the runtime twin and uses the position to find the neighbours.
    point->setPosition(position);
    point->setValue(value);
    addAutomationPoint(point);
    return point;
}

void AutomationCurve::trimToRange(double start, double end)
{
    // Values and slopes at both cuts are read before any point goes, since the removals below
    // change the segments they are computed from.
    const float startValue = valueAt(start);
    const float endValue = valueAt(end);
    auto slopeAround = [this](double position) {
        AutomationPoint* before = pointAtOrBefore(position);
        AutomationPoint* after = pointAtOrAfter(position);
        return before && after ? slopeAt(before, after, position) : 0.0f;
    };
    const float startSlope = slopeAround(start);
    const float endSlope = slopeAround(end);

    AutomationPoint* startPoint = nullptr;
    // A boundary point is made only if points were cut off and none remains exactly at the cut.
    // With points at 0 and 10, trimming to 2..8 removes both and creates new ones at 2 and 8.
    if (removePointsBefore(start)) {
        const QList<AutomationPoint*> points = sortedAutomationPoints();
        if (points.isEmpty() || points.first()->position() > start)
            startPoint = createPoint(start, startValue);
    }
    AutomationPoint* endPoint = nullptr;
    if (removePointsAfter(end)) {
        const QList<AutomationPoint*> points = sortedAutomationPoints();
        if (points.isEmpty() || points.last()->position() < end)
            endPoint = createPoint(end, endValue);
    }
    // Shaping waits until both ends are in place, because fitSegmentSlope() looks up the neighbour
    // on the other side of the segment.
    if (startPoint)
        fitSegmentSlope(false, startPoint, startSlope);
    if (endPoint)
        fitSegmentSlope(true, endPoint, endSlope);
}

// Changes the shape of the segment's start point, which is the previous point when atEnd is set.
// Does nothing when there is no neighbour on that side.
void AutomationCurve::fitSegmentSlope(bool atEnd, AutomationPoint* point, float targetSlope)
{
    if (!point)
        return;
    AutomationPoint* start = atEnd ? previousPoint(point) : point;
    AutomationPoint* end = atEnd ? point : nextPoint(point);
    if (!start || !end)
        return;
    // The sign makes the signed slope fall as the shape goes from -1 to 1. At the start of a
    // rising segment it is 1; measuring at the end flips it, and so does a falling segment.
    const float sign = (atEnd ? -1.0f : 1.0f) * (start->value() > end->value() ? -1.0f : 1.0f);
    const double position = point->position();
    start->setIsSCurve(false);
    start->setCurveShape(-1.0f);
    // Shape -1 gives the largest signed slope and shape 1 the smallest. A target beyond either
    // limit keeps that extreme shape, so the search below starts only with a target between them.
    if (sign * targetSlope >= sign * slopeAt(start, end, position))
        return;
    start->setCurveShape(1.0f);
    if (sign * slopeAt(start, end, position) >= sign * targetSlope)
        return;
    float low = -1.0f;
    float high = 1.0f;
    // Halves the shape range, trying 0 first and then 0.5 or -0.5. It stops within 0.001 of the
    // target slope or after 20 steps, when the range is about 0.000002 wide and the last shape
    // tried stays.
    for (int i = 0; i < 20; ++i) {
        const float shape = (low + high) / 2.0f;
        start->setCurveShape(shape);
        const float slope = slopeAt(start, end, position);
        if (std::fabs(slope - targetSlope) < 0.001f)
            return;
        if (sign * slope > sign * targetSlope)
            low = shape;
        else
            high = shape;
    }
}

// Must run before the first offsetFromDragStart() of a drag. Besides the points it records the
// track's combined value, the reference from which the hand's movement is measured.
void AutomationCurve::beginOffsetDrag()
{
    mDragStartValues.clear();
    for (AutomationPoint* point : sortedAutomationPoints())
        mDragStartValues.insert(point, toNormalized(point->value()));
    AutomationTrack* track = automationTrack();
    mDragStartValue = toNormalized(track ? track->combinedValue().toFloat() : 0.0f);
}

void AutomationCurve::offsetFromDragStart(float value)
{
    // Each step starts from the recorded values rather than the current ones, so steps do not add
    // up and dragging back restores the curve. With a start of 0.5 and the hand at 0.7, a point
    // recorded at 0.3 goes to 0.5, unless the delta is adjusted.
    const float delta = limitOffsetDelta(toNormalized(value) - mDragStartValue);
    for (AutomationPoint* point : sortedAutomationPoints())
        point->setValue(fromNormalized(mDragStartValues.value(point, 0.0f) + delta));
}

float AutomationCurve::limitOffsetDelta(float delta) const
{
    Parameter* axis = parameter();
    const double playhead = axis ? axis->playheadPosition() : 0.0;
    AutomationPoint* before = pointAtOrBefore(playhead);
    AutomationPoint* after = pointAtOrAfter(playhead);
    // Only a playhead between two different points needs an adjustment. Elsewhere a single point
    // decides the value there and follows the hand directly.
    if (!before || !after || before == after || delta == 0.0f)
        return delta;
    AutomationTrack* track = automationTrack();
    const CurveStrategyPointer curve = track ? track->valueCurve() : CurveStrategyPointer();
    float endValue = 0.0f;
    float endPosition = 0.0f;
    if (curve) {
        // Dragging up can run into the top end of the scale and dragging down into the bottom end.
        // The Y is compared with property values, the X with normalized ones.
        endValue = delta > 0.0f ? curve->endY() : curve->startY();
        endPosition = delta > 0.0f ? curve->endX() : curve->startX();
    }
    const double span = after->position() - before->position();
    const float w = span != 0.0 ? static_cast<float>((playhead - before->position()) / span) : 0.0f;
    // The bend is the share of the later point in the value at the playhead; the earlier point has
    // the remaining 1 - bend.
    const float bend = before->effectiveCurveShape().valueAt(w);
    const float beforeStart = mDragStartValues.value(before, 0.0f);
    const float afterStart = mDragStartValues.value(after, 0.0f);
    // A point that reached the end of the scale stays there; the other one moves further
    // so that the value at the playhead still follows the hand. Never divide by zero.
    if (fromNormalized(beforeStart + delta) == endValue && bend != 0.0f) {
        // The pinned point can move only by d, so the other must make up the rest. With bend 0.5,
        // a start of 0.9, an end of 1 and delta 0.3, d is 0.1 and the result 0.5: the points move
        // by 0.1 and 0.5, on average 0.3.
        const float d = endPosition - beforeStart;
        return (delta - d) / bend + d;
    }
    if (fromNormalized(afterStart + delta) == endValue && bend != 1.0f) {
        const float d = endPosition - afterStart;
        return (delta - d) / (1.0f - bend) + d;
    }
    return delta;
}

QHash<QString, QVariant> AutomationCurve::extraAttributes() const
{
    QHash<QString, QVariant> attributes = ManagedObject::extraAttributes();
    AutomationTrack* track = automationTrack();
    // Casting null gives null, so a curve without a track or descriptor adds nothing, as does a
    // property that is not a float.
    if (auto* floatDescriptor
        = qobject_cast<FloatPropertyDescriptor*>(track ? track->propertyDescriptor() : nullptr))
        attributes.insert(QStringLiteral("baseUnits"), floatDescriptor->units().value(0));
    return attributes;
}

void AutomationCurve::initialized()
{
    // Until this has run there is no twin, which is why the hooks and slots test the pointer
    // before mirroring a change.
    mRuntimeObject = std::make_unique<RuntimeAutomationCurve>(id(), this);
}

void AutomationCurve::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "automationPoints") {
        auto* point = qobject_cast<AutomationPoint*>(event->destination());
        if (!point)
            return;
        // Unique connections keep a point that is announced again from triggering a slot twice per
        // change.
        connect(point, &AutomationPoint::positionChanged, this,
            &AutomationCurve::emitValuesForRangeChangedFromPointPositionChange, Qt::UniqueConnection);
        connect(point, &AutomationPoint::valueChanged, this,
            &AutomationCurve::emitValuesForRangeChangedFromPointPositionChange, Qt::UniqueConnection);
        connect(point, &AutomationPoint::curveShapeChanged, this,
            &AutomationCurve::emitValuesForRangeChangedFromPointCurveShapeChange, Qt::UniqueConnection);
        connect(point, &AutomationPoint::positionChanged, this,
            &AutomationCurve::moveAutomationPointForSenderInRuntime, Qt::UniqueConnection);
        connect(point, &AutomationPoint::valueChanged, this,
            &AutomationCurve::moveAutomationPointForSenderInRuntime, Qt::UniqueConnection);
        connect(point, &AutomationPoint::curveShapeChanged, this,
            &AutomationCurve::moveAutomationPointForSenderInRuntime, Qt::UniqueConnection);
        if (mRuntimeObject) {
            mRuntimeObject->addPoint(
                point->id(), point->position(), point->value(), point->curveShape(), point->isSCurve());
        }
        emit automationPointAdded(point);
        AutomationPoint* previous = previousPoint(point);
        AutomationPoint* next = nextPoint(point);
        // A new point alters the curve only between its neighbours: one added at 4 between 0 and
        // 10 announces 0..10. Without a neighbour the range runs to the end of the axis, where the
        // curve holds the outermost value.
        emit valuesForRangeChanged(
            previous ? previous->position() : AxisStart, next ? next->position() : AxisEnd);
    } else if (name == "parameter") {
        auto* axis = qobject_cast<Parameter*>(event->destination());
        if (mRuntimeObject)
            mRuntimeObject->findLink("parameter")->setTarget(axis ? axis->runtimeObject() : nullptr);
        emit parameterChanged(axis);
    } else if (name == "automationTrack") {
        auto* track = qobject_cast<AutomationTrack*>(event->destination());
        if (mRuntimeObject)
            mRuntimeObject->findLink("automationTrack")->setTarget(track ? track->runtimeObject() : nullptr);
        // The value scale and the default come from the track, so a new track can change the curve
        // at every position.
        emit valuesForRangeChanged(AxisStart, AxisEnd);
    }
}

void AutomationCurve::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "automationPoints") {
        auto* point = qobject_cast<AutomationPoint*>(event->destination());
        if (!point)
            return;
        // Drops every connection from the point to this curve, so that later changes of a removed
        // point no longer reach the slots or the twin.
        disconnect(point, nullptr, this, nullptr);
        if (mRuntimeObject)
            mRuntimeObject->removePoint(point->id());
        emit automationPointRemoved(point);
        emit valuesForRangeChanged(AxisStart, AxisEnd);
    } else if (name == "parameter") {
        if (mRuntimeObject)
            mRuntimeObject->findLink("parameter")->setTarget(nullptr);
        emit parameterChanged(nullptr);
    } else if (name == "automationTrack") {
        if (ManagedObject* track = event->destination())
            disconnect(track, nullptr, this, nullptr);
        if (mRuntimeObject)
            mRuntimeObject->findLink("automationTrack")->setTarget(nullptr);
    }
}

// Serves value changes too, since both segments beside the point depend on its value. It relies on
// sender(), so it works only when invoked by a point's signal.
void AutomationCurve::emitValuesForRangeChangedFromPointPositionChange()
{
    auto* point = qobject_cast<AutomationPoint*>(sender());
    if (!point)
        return;
    AutomationPoint* previous = previousPoint(point);
    AutomationPoint* next = nextPoint(point);
    emit valuesForRangeChanged(
        previous ? previous->position() : AxisStart, next ? next->position() : AxisEnd);
}

void AutomationCurve::emitValuesForRangeChangedFromPointCurveShapeChange()
{
    auto* point = qobject_cast<AutomationPoint*>(sender());
    if (!point)
        return;
    // A shape belongs to the segment after its point, so nothing before the point changes.
    AutomationPoint* next = nextPoint(point);
    emit valuesForRangeChanged(point->position(), next ? next->position() : AxisEnd);
}

// Sends the complete state of the point whichever of its signals fired, so one slot serves
// position, value and shape.
void AutomationCurve::moveAutomationPointForSenderInRuntime()
{
    auto* point = qobject_cast<AutomationPoint*>(sender());
    if (point && mRuntimeObject)
        mRuntimeObject->updatePoint(
            point->id(), point->position(), point->value(), point->curveShape(), point->isSCurve());
}
