/*
 * Keeps a parameter's runtime objects in step with its stored values and reports where its
 * playhead stands. Setters store a value first and push it when the twin is valid; createRuntime
 * calls them again, so values set earlier reach the new objects. Cursor moves go down through
 * setPlayheadPosition and applyValue into the event's instance, or into the event's 3D attributes
 * for kinds other than 0. In the other direction, a shared timer polls the instance while there is
 * one and emits the changes. The base class follows the event and its instance, and the derived
 * class owns the handles.
 */
#include "RuntimeParameter.h"

#include "RuntimeParameterAutoMapping.h"

#include "RuntimeAutomatableObjectProperty.h"
#include "RuntimeAutomationCurve.h"
#include "RuntimeEvent.h"
#include "RuntimeGuid.h"
#include "RuntimeModule.h"
#include "TimerWithTimeElapsed.h"
#include "ZevoErrors.h"

#include "zevo_playback_event.h"
#include "zevo_playback_parameter.h"
#include "zevo_runtime_manager.h"


#include <algorithm>
#include <cmath>

namespace {

// Gives up to 40 polls a second.
const int kPollIntervalMs = 25;

// NaN differs from everything, itself included, so a NaN reading is reported and so is the first
// number after it.
bool differs(double a, double b)
{
    return a != b || std::isnan(a) || std::isnan(b);
}

} // namespace

RuntimeParameter::RuntimeParameter(const QUuid& id, QObject* owner)
    : RuntimeAutomatableObject(id, owner)
{
    // Under the default computeValidity this makes a valid owner a condition for the parameter,
    // and a change of the owner re-evaluates it.
    registerLink("owner", mOwner);
}

// One timer serves all parameters. It is created and started on first use, belongs to the thread
// of that first caller and is not deleted here.
TimerWithTimeElapsed* RuntimeParameter::pollTimer()
{
    static TimerWithTimeElapsed* timer = [] {
        auto* made = new TimerWithTimeElapsed();
        made->start(kPollIntervalMs);
        return made;
    }();
    return timer;
}

RuntimeEvent* RuntimeParameter::eventTwin() const
{
    return twinCast<RuntimeEvent>(mOwner.target());
}

// A set, because one module may link here more than once. The loop runs over a list of its own, so
// it stays intact if isValid() evaluates a module and links change.
QSet<RuntimeModule*> RuntimeParameter::validModules() const
{
    QSet<RuntimeModule*> modules;
    for (RuntimeLink* link : inboundLinks("parameter")) {
        auto* module = twinCast<RuntimeModule>(link->owner());
        if (module && module->isValid())
            modules.insert(module);
    }
    return modules;
}

void RuntimeParameter::setCursorPosition(double position)
{
    // Stored even when the playhead already stands there, since connectToParameterInstance applies
    // the cursor to the next instance.
    mCursorPosition = position;
    setPlayheadPosition(position);
}

void RuntimeParameter::reportPlayhead(double position)
{
    // Stored before the signal goes out, so a receiver that sets the same position again stops at
    // the equality test in setPlayheadPosition.
    mLastPlayheadPosition = position;
    emit playheadPositionChanged(position);
}

void RuntimeParameter::setPlayheadPosition(double position)
{
    if (position == mLastPlayheadPosition)
        return;
    RuntimeEvent* event = eventTwin();
    if (isValid() && event && event->eventInstance()) {
        applyValue(position);
        // Reads back what the instance took, which may not be what was asked: if it takes 10 for a
        // requested 12, then 10 is reported, and nothing at all if the playhead stood at 10
        // before.
        const double taken = instanceValue();
        if (differs(taken, mLastPlayheadPosition))
            reportPlayhead(taken);
        return;
    }
    // Without an instance nothing can alter the position, so it is reported as given.
    reportPlayhead(position);
}

// Starts or stops polling by the state it finds, so building, teardown and a change of instance
// can all call it, in any order and repeatedly.
void RuntimeParameter::connectToParameterInstance()
{
    RuntimeEvent* event = eventTwin();
    if (!isValid() || !event || !event->eventInstance()) {
        // mPolling remembers whether the slot is connected; a second connection would poll twice
        // per tick.
        if (mPolling)
            disconnect(pollTimer(), &TimerWithTimeElapsed::timeout, this, &RuntimeParameter::checkForPlayheadPositionChange);
        mPolling = false;
        return;
    }
    // Built-in parameters and transition timelines are polled too, but a new instance is not moved
    // to their cursor.
    if (!isBuiltIn() && !isTransitionTimeline())
        applyValue(mCursorPosition);
    if (!mPolling)
        connect(pollTimer(), &TimerWithTimeElapsed::timeout, this, &RuntimeParameter::checkForPlayheadPositionChange);
    mPolling = true;
}

void RuntimeParameter::checkForPlayheadPositionChange()
{
    // While polling is held the last position stays as it was, so the first poll afterwards
    // reports the whole move at once.
    if (!isValid() || mPollHeld)
        return;
    const double value = instanceValue();
    if (differs(value, mLastPlayheadPosition))
        reportPlayhead(value);
}

// The event twin's signals stay connected while it owns the parameter: they only act while
// the parameter is valid, and connecting on every build would cost more than they do.
void RuntimeParameter::createRuntime(Zevo::Manager*)
{
    RuntimeEvent* event = eventTwin();
    // A rebuild under the same event keeps its connections; connecting again would run each slot
    // twice per signal.
    if (event != mFollowedEvent) {
        if (mFollowedEvent)
            disconnect(mFollowedEvent, nullptr, this, nullptr);
        mFollowedEvent = event;
        if (event) {
            connect(event, &RuntimeEvent::eventInstanceChanged, this, &RuntimeParameter::connectToParameterInstance);
            connect(event, &RuntimeEvent::builtInParametersChanged, this,
                &RuntimeParameter::checkForPlayheadPositionChange);
        }
    }
    // The event may have had an instance before this build, and no signal would announce that one.
    connectToParameterInstance();
}

void RuntimeParameter::destroyRuntime()
{
    // The validity is already stored as invalid when teardown runs, so this call takes the branch
    // that stops polling.
    connectToParameterInstance();
}

// The cursor position is the one property with a handle here, namely the parameter's value; other
// names give an empty handle.
Zevo::PropertyHandle RuntimeGameParameter::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("cursorPosition"))
        return mParameterHandle.value();
    return Zevo::PropertyHandle();
}

double RuntimeGameParameter::bound(double value) const
{
    // qBound needs an ordered range. With 0 to 10, 12 becomes 10; with a reversed range such as 5
    // to 0 the value passes unchanged.
    if (mMinimum <= mMaximum)
        return qBound(mMinimum, value, mMaximum);
    return value;
}

void RuntimeGameParameter::setName(const QString& name)
{
    mName = name;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setName(name.toUtf8().constData()));
}

void RuntimeGameParameter::setIsHeld(bool held)
{
    mHeld = held;
    if (!isValid())
        return;
    LOG_ZEVO_ERROR(mParameterHandle.setFixed(held));
    // Released, the playing audition takes the cursor again.
    RuntimeEvent* event = eventTwin();
    // The test for playing also prevents a loop: applyValue releases the hold through this method
    // when the event is not playing, and so does not come back here through the cursor.
    if (!held && event && event->isPlaying())
        setCursorPosition(cursorPosition());
}

void RuntimeGameParameter::setRange(double minimum, double maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    if (!isValid())
        return;
    LOG_ZEVO_ERROR(mParameterHandle.setRange(float(minimum), float(maximum)));
    // Comes after the new range is stored and pushed. Modules that are not valid have no runtime
    // objects to move.
    for (RuntimeModule* module : validModules())
        repositionModule(module);
    // Auto-mappings driven by this parameter map its new range onto itself.
    for (RuntimeLink* link : inboundLinks("parameterForAutoMapping")) {
        if (auto* mapping = qobject_cast<RuntimeParameterAutoMapping*>(link->owner()))
            mapping->updateCurve();
    }
}

void RuntimeGameParameter::setInitialValue(double value)
{
    mInitialValue = value;
    // The stored value stays unclamped, so a rebuild clamps it afresh against the range of that
    // time: 12 is pushed as 10 while the maximum is 10, and as 12 once it is 20.
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setDefaultValue(float(bound(value))));
}

void RuntimeGameParameter::setVelocity(double velocity)
{
    mVelocity = velocity;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setVelocity(float(velocity)));
}

void RuntimeGameParameter::setSeekSpeed(double speed)
{
    mSeekSpeed = speed;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setSeekSpeed(float(speed)));
}

// Stored and pushed whatever the asymmetric setting is, so the two can be set in either order.
void RuntimeGameParameter::setSeekSpeedDescending(double speed)
{
    mSeekSpeedDescending = speed;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setSeekSpeedDown(float(speed)));
}

void RuntimeGameParameter::setSeekSpeedAsymmetric(bool asymmetric)
{
    mAsymmetric = asymmetric;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setSeekSpeedAsymmetric(asymmetric));
}

// Creates the parameter and its layout under the same id, ties them together and adds the layout
// to the event before any value is pushed through the handles.
void RuntimeGameParameter::createRuntime(Zevo::Manager* runtime)
{
    if (runtime) {
        LOG_ZEVO_ERROR(
            runtime->createParameter(QUuid_toZevoGuid(id()), false, toRuntimeParameterType(mKind), &mParameterHandle));
        LOG_ZEVO_ERROR(runtime->createParameterLayout(QUuid_toZevoGuid(id()), &mParameterLayoutHandle));
    }
    LOG_ZEVO_ERROR(mParameterLayoutHandle.connectParameter(mParameterHandle));
    if (RuntimeEvent* event = eventTwin())
        LOG_ZEVO_ERROR(event->eventHandle().parameterLayouts().add(mParameterLayoutHandle));
    // These calls hand the members back to their own setters, which push them because the twin
    // already counts as valid at this point.
    setName(mName);
    setIsHeld(mHeld);
    setRange(mMinimum, mMaximum);
    setInitialValue(mInitialValue);
    setVelocity(mVelocity);
    setSeekSpeed(mSeekSpeed);
    setSeekSpeedDescending(mSeekSpeedDescending);
    setSeekSpeedAsymmetric(mAsymmetric);
    // Comes last, because it may apply the cursor to a running instance, which is looked up
    // through the parameter handle created above.
    RuntimeParameter::createRuntime(runtime);
}

void RuntimeGameParameter::destroyRuntime()
{
    // Comes first, so that polling has stopped before the handles it reads through are destroyed.
    // The layout then leaves the event before it is destroyed itself.
    RuntimeParameter::destroyRuntime();
    if (RuntimeEvent* event = eventTwin())
        LOG_ZEVO_ERROR(event->eventHandle().parameterLayouts().remove(mParameterLayoutHandle));
    LOG_ZEVO_ERROR(mParameterHandle.destroy());
    LOG_ZEVO_ERROR(mParameterLayoutHandle.destroy());
}

void RuntimeGameParameter::addCurve(RuntimeAutomationCurve* curve)
{
    Zevo::Manager* runtime = runtimeManager();
    if (!runtime)
        return;
    Zevo::ControllerHandle handle;
    LOG_ZEVO_ERROR(runtime->createController(QUuid_toZevoGuid(curve->id()), QUuid_toZevoGuid(curve->id()), &handle));
    RuntimeAutomationTrack* track = curve->automationTrack();
    // A curve without a track or property gets no target, yet its controller still joins the
    // layout below.
    if (RuntimeAutomatableObjectProperty* property = track ? track->automatableObjectProperty() : nullptr) {
        Zevo::PropertyHandle target = property->propertyHandle();
        LOG_ZEVO_ERROR(target.controllers().add(handle));
    }
    LOG_ZEVO_ERROR(mParameterLayoutHandle.controllers().add(handle));
    // The curve handle is made from the controller's own id and lookup, so both handles refer to
    // the same runtime object.
    curve->setControllerHandles(handle, Zevo::CurveHandle(handle.id(), handle.lookup()));
}

// Takes the controller out of the layout before destroying it, then gives the curve empty handles
// so that it no longer refers to the destroyed one.
void RuntimeGameParameter::removeCurve(RuntimeAutomationCurve* curve)
{
    Zevo::ControllerHandle handle = curve->controllerHandle();
    LOG_ZEVO_ERROR(mParameterLayoutHandle.controllers().remove(handle));
    LOG_ZEVO_ERROR(handle.destroy());
    curve->setControllerHandles(Zevo::ControllerHandle(), Zevo::CurveHandle());
}

// Looked up on each call instead of being cached, because the event may change its instance.
Zevo::ParameterInstance* RuntimeGameParameter::parameterInstance()
{
    RuntimeEvent* event = eventTwin();
    if (!isValid() || !event || !event->eventInstance())
        return nullptr;
    return event->eventInstance()->findParameterInstance(mParameterHandle.id());
}

void RuntimeGameParameter::applyValue(double value)
{
    RuntimeEvent* event = eventTwin();
    if (event && event->isPlaying()) {
        setInstanceValue(value);
        return;
    }
    // A stopped or paused audition jumps to the cursor at once, neither held nor gliding.
    const bool held = mHeld;
    // Both are saved first because the setters overwrite the members. Held with speed 5 becomes
    // released with speed 0, takes the value, and returns to held with speed 5, in the runtime as
    // well.
    const double speed = mSeekSpeed;
    setIsHeld(false);
    setSeekSpeed(0.0);
    setInstanceValue(value);
    setIsHeld(held);
    setSeekSpeed(speed);
}

double RuntimeGameParameter::instanceValue()
{
    Zevo::ParameterInstance* instance = parameterInstance();
    // Without an instance the known playhead position is returned, so callers comparing against it
    // see no change.
    return instance ? double(instance->currentValue()) : playheadPosition();
}

void RuntimeGameParameter::setInstanceValue(double value)
{
    // Kind 0 takes its value directly. For the others the event is moved, and the parameter's
    // value is not written here.
    if (mKind != 0) {
        moveEventIn3D(value);
        return;
    }
    // An instance without this parameter takes nothing.
    if (Zevo::ParameterInstance* instance = parameterInstance())
        LOG_ZEVO_ERROR(instance->setUserValue(float(value)));
}

namespace {

const float kDegreesToRadians = 3.1415927f / 180.0f;

// Gives degrees: height 1 at distance 1 is 45. A zero distance gives 0 instead of dividing by it,
// even for a point straight above.
float elevationOf(float radialDistance, float height)
{
    return radialDistance == 0.0f ? 0.0f : std::atan(height / radialDistance) * 57.295776f;
}

} // namespace

// The built-in kinds move the audition event around the listener instead.
void RuntimeGameParameter::moveEventIn3D(double value)
{
    RuntimeEvent* event = eventTwin();
    if (!event)
        return;
    // Works on a local set of attributes and hands it back whole, so fields that a case does not
    // touch keep their values.
    RuntimeEvent3DAttributes a = event->attributes3D();
    const float x = float(value);
    switch (mKind) {
    case 1: { // distance
        // Keeps the elevation and scales both parts: at 30 degrees, distance 10 gives height 5 and
        // radial distance 8.66.
        const float elevation = a.elevation * kDegreesToRadians;
        a.height = std::sin(elevation) * x;
        a.radialDistance = std::cos(elevation) * x;
        break;
    }
    case 2: // angle between the event's orientation and the listener
        // At distance zero the event would have no direction from the listener, so a small one is
        // kept.
        a.radialDistance = std::max(a.radialDistance, 0.01f);
        a.height = 0.0f;
        // Turns to the opposite of the azimuth and adds the angle: azimuth 30 with angle 10 gives
        // 30 - 180 + 10 = -140, azimuth -30 gives -30 + 180 + 10 = 160.
        a.rotation = (a.azimuth < 0.0f ? a.azimuth + 180.0f : a.azimuth - 180.0f) + x;
        a.elevation = elevationOf(a.radialDistance, a.height);
        break;
    case 3: // event orientation
        // Stays short of the half turn, where 180 and -180 mean the same direction: an input of
        // 180 becomes 179.9.
        a.rotation = qBound(-179.9f, x, 179.9f);
        break;
    case 4: // direction
        a.radialDistance = std::max(a.radialDistance, 0.01f);
        a.azimuth = qBound(-179.9f, x, 179.9f);
        break;
    case 5: { // elevation
        const float azimuth = a.azimuth * kDegreesToRadians;
        const float across = std::sin(azimuth) * a.radialDistance;
        const float ahead = std::cos(azimuth) * a.radialDistance;
        // Keeps the straight-line distance while the angle changes. Radial distance 3 and height 4
        // give 5; an elevation of 30 then gives radial distance 4.33 and height 2.5.
        const float distance = std::max(std::sqrt(across * across + a.height * a.height + ahead * ahead), 0.01f);
        a.radialDistance = std::cos(x * kDegreesToRadians) * distance;
        a.height = std::sin(x * kDegreesToRadians) * distance;
        a.elevation = elevationOf(a.radialDistance, a.height);
        break;
    }
    // Other kinds leave before the position is set, so the event does not move.
    default:
        return;
    }
    event->set3DPosition(a);
}
