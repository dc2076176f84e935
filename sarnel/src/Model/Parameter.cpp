/*
 * Keeps an axis, its cursor and its playhead in step with a runtime object. The stored
 * cursorPosition property is the source for the cursor: a write comes back through
 * propertyChanged, which hands the clamped value to the runtime object and then to listeners.
 * Playhead positions travel the other way, from the runtime object's signal into
 * setPlayheadPosition. Remapping and clamping walk the curves and modules on the axis, then curves
 * elsewhere whose values use its units, and move the cursor last. The runtime object exists only
 * after initialized has run, hence the null checks.
 */
#include "Parameter.h"

#include "AutomationCurve.h"
#include "AutomationTrack.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/BuiltInParameters.h"
#include "Model/Event.h"
#include "Model/Ruler.h"
#include "Module.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeParameter.h"

#include <QCoreApplication>

#include <cmath>

Parameter::Parameter() = default;

Parameter::~Parameter() = default;

void Parameter::initialized()
{
    AutomatableObject::initialized();
    // Done here and not in the constructor, where the virtual create calls would not reach a
    // subclass's override. The ruler comes before the runtime object because cursorPosition()
    // clamps through range(), which reads it.
    if (!mRuler)
        mRuler = createRuler();
    mRuntimeObject = createRuntimeObject();
    mRuntimeObject->setCursorPosition(cursorPosition());
    connect(mRuntimeObject.get(), &RuntimeParameter::playheadPositionChanged, this,
        [this](double position) { setPlayheadPosition(position); });
}

Ruler* Parameter::createRuler()
{
    return new Ruler(0.0, 1.0, this);
}

std::unique_ptr<RuntimeParameter> Parameter::createRuntimeObject()
{
    return std::make_unique<RuntimeParameter>(id(), this);
}

Event* Parameter::event() const
{
    return relationshipDestinations<Event>("event").value(0);
}

QSet<Module*> Parameter::modules() const
{
    return relationshipDestinationSet<Module>("modules");
}

QSet<AutomationCurve*> Parameter::automationCurves() const
{
    return relationshipDestinationSet<AutomationCurve>("automationCurves");
}

Parameter::Range Parameter::range() const
{
    // Until initialized has made a ruler, the axis counts as 0 to 1.
    return mRuler ? Range(mRuler->minimum(), mRuler->maximum()) : Range(0.0, 1.0);
}

QHash<QString, QVariant> Parameter::extraAttributes() const
{
    QHash<QString, QVariant> attributes = AutomatableObject::extraAttributes();
    const Range axis = range();
    attributes.insert(QStringLiteral("minimum"), axis.first);
    attributes.insert(QStringLiteral("maximum"), axis.second);
    return attributes;
}

double Parameter::cursorPosition() const
{
    ManagedProperty* stored = property("cursorPosition");
    if (!stored || !stored->isSet())
        return defaultValue();
    const double value = stored->storedValue().toDouble();
    const Range r = range();
    // Only the reading is clamped, the stored value stays: 12 stored on an axis of 0 to 10 reads
    // as 10. An inverted range clamps nothing.
    if (r.second >= r.first)
        return std::min(std::max(value, r.first), r.second);
    return value;
}

void Parameter::setCursorPositionFromRuntime(double position)
{
    const double current = cursorPosition();
    // The comparison uses the clamped reading, so with 12 stored on 0 to 10 a request for 10
    // counts as unchanged. Nothing is written then and propertyChanged does not run, so the
    // playhead is moved directly.
    if (position != current || std::isnan(position) || std::isnan(current))
        setPropertyValue("cursorPosition", position);
    else if (mRuntimeObject)
        mRuntimeObject->setPlayheadPosition(position);
}

void Parameter::setPlayheadPosition(double position)
{
    const bool changed = position != mPlayheadPosition;
    mPlayheadPosition = position;
    Parameter* root = rootParameter();
    // Sent even when the position is the same, unlike playheadPositionChanged below. The new
    // position is stored first, so slots already read it.
    emit(root ? root : this)->activePlayheadPositionChanged(this);
    if (changed)
        emit playheadPositionChanged(position);
}

void Parameter::pushCursorToPlayhead()
{
    if (mRuntimeObject)
        mRuntimeObject->setPlayheadPosition(cursorPosition());
}

void Parameter::resetCursor()
{
    // Zero, not the range's start: on an axis of 5 to 10 the cursor then reads as 5.
    setCursorPositionFromRuntime(0.0);
}

double Parameter::defaultValue() const
{
    return range().first;
}

Parameter* Parameter::activeParameter()
{
    return this;
}

Parameter* Parameter::rootParameter()
{
    return this;
}

double Parameter::sourcePosition() const
{
    return 0.0;
}

double Parameter::destinationPosition() const
{
    return 0.0;
}

double Parameter::transitionLength() const
{
    return 0.0;
}

bool Parameter::isActive()
{
    Parameter* root = rootParameter();
    // True for a parameter that overrides neither call, as both then return itself.
    return root && root->activeParameter() == this;
}

double Parameter::mapToRange(double value, const Range& from, const Range& to)
{
    // For example 2.5 on 0 to 10 lies a quarter along, which on 100 to 200 is 125. The old range
    // must have a width, since it is the divisor.
    return (value - from.first) / (from.second - from.first) * (to.second - to.first) + to.first;
}

void Parameter::moveStoredCursor(double position)
{
    if (position != cursorPosition())
        setPropertyValue("cursorPosition", position);
    else if (mRuntimeObject)
        mRuntimeObject->setPlayheadPosition(position);
}

void Parameter::remapToRange(const Range& newRange)
{
    // This must run before the ruler takes the new range; afterwards both ranges would be equal
    // and nothing would move.
    const Range oldRange = range();
    for (AutomationCurve* curve : automationCurves())
        curve->rescalePositions(oldRange.first, oldRange.second, newRange.first, newRange.second);
    for (Module* module : modules())
        module->remapToRange(oldRange, newRange);
    // These curves lie on other axes and hold this parameter's units as values, so their values
    // are rescaled and their positions left alone.
    for (AutomatableObject* object : references()) {
        for (AutomationTrack* track : object->automationTracks()) {
            for (AutomationCurve* curve : track->automationCurves())
                curve->rescaleValues(oldRange.first, oldRange.second, newRange.first, newRange.second);
        }
    }
    // A cursor that was never stored is left unset, so it goes on reading as the default.
    ManagedProperty* stored = property("cursorPosition");
    if (stored && stored->isSet())
        moveStoredCursor(mapToRange(cursorPosition(), oldRange, newRange));
}

void Parameter::clampToRange(const Range& newRange)
{
    // The set is returned by value, so a curve leaving the relationship while it is trimmed does
    // not disturb the loop.
    for (AutomationCurve* curve : automationCurves())
        curve->trimToRange(newRange.first, newRange.second);
    for (Module* module : modules())
        module->clampToRange(newRange);
    for (AutomatableObject* object : references()) {
        for (AutomationTrack* track : object->automationTracks()) {
            for (AutomationCurve* curve : track->automationCurves())
                curve->clampValues(newRange.first, newRange.second);
        }
    }
    ManagedProperty* stored = property("cursorPosition");
    if (stored && stored->isSet()) {
        double position = cursorPosition();
        // A cursor at 8 moves to 5 when the new range is 0 to 5; an inverted range leaves it where
        // it was.
        if (newRange.second >= newRange.first)
            position = std::min(std::max(position, newRange.first), newRange.second);
        moveStoredCursor(position);
    }
}

bool Parameter::isInUse() const
{
    if (!automationCurves().isEmpty() || !modules().isEmpty())
        return true;
    // A track without curves does not count as use.
    for (AutomatableObject* object : references()) {
        for (AutomationTrack* track : object->automationTracks()) {
            if (!track->automationCurves().isEmpty())
                return true;
        }
    }
    return false;
}

bool Parameter::validateRange(double minimum, double maximum, QString* error)
{
    QString text;
    // Equal bounds pass this test and are caught by the next one, as their difference is 0.
    if (minimum > maximum)
        text = QCoreApplication::translate("Parameter", "The minimum value must be less than the maximum.");
    else if (maximum - minimum < 1.1920928955078125e-07)
        text = QCoreApplication::translate(
            "Parameter", "The difference between the minimum and maximum values is too small.");
    // Written on success too, which clears a message left from an earlier check.
    if (error)
        *error = text;
    return text.isEmpty();
}

RuntimeObject* Parameter::runtimeObject() const
{
    return mRuntimeObject.get();
}

void Parameter::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    if (name == QLatin1String("name")) {
        emit nameChanged(event->value().toString());
    } else if (name == QLatin1String("cursorPosition")) {
        // Read back through the clamp instead of from the event, so the runtime object and
        // listeners get a position inside the range.
        const double position = cursorPosition();
        if (mRuntimeObject)
            mRuntimeObject->setCursorPosition(position);
        emit cursorPositionChanged(position);
    }
    AutomatableObject::propertyChanged(event);
}

void Parameter::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    // The specific signal goes out before the base class handles the change.
    const QByteArray name = event->relationship()->name();
    if (name == "modules")
        emit moduleAdded(qobject_cast<Module*>(event->destination()));
    else if (name == "automationCurves")
        emit automationCurveAdded(qobject_cast<AutomationCurve*>(event->destination()));
    AutomatableObject::destinationAdded(event);
}

void Parameter::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "modules")
        emit moduleRemoved(qobject_cast<Module*>(event->destination()));
    else if (name == "automationCurves")
        emit automationCurveRemoved(qobject_cast<AutomationCurve*>(event->destination()));
    AutomatableObject::destinationRemoved(event);
}

bool Parameter::isRangeEditable(const Parameter* parameter)
{
    // Tested first, so a distance parameter is editable even when it is built in; a game parameter
    // is not, and other kinds never are.
    if (qobject_cast<const DistanceParameter*>(parameter))
        return true;
    return qobject_cast<const GameParameter*>(parameter) && !parameter->isBuiltIn();
}
