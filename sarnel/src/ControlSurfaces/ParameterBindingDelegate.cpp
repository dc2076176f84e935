/*
 * Connects a surface control to the transport of the event that owns a linked parameter; the mode
 * fixed at construction decides what is shown and what a press does. Values go out through
 * applyValue, which runs after each rebind and on the event, playhead or editor signals that the
 * mode subscribes to. Input from the surface goes to the runtime event, the editor context or the
 * parameter's cursor, and emits nothing itself. The constructor only connects the links, so no
 * value is sent until bind runs or a link signals a change.
 */
#include "ControlSurfaces/ParameterBindingDelegate.h"

#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "Editor/EditorContext.h"
#include "Model/Event.h"
#include "Model/Parameter.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Timeline.h"
#include "Workspace/FlashingTimer.h"

#include <cmath>

namespace {

RuntimeEvent* twinOf(Event* event)
{
    return event ? event->runtimeEvent() : nullptr;
}

} // namespace

ParameterBindingDelegate::ParameterBindingDelegate(
    ObjectLink* link, EditorContextLink* editorContextLink, int mode, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mLink(link)
    , mEditorContextLink(editorContextLink)
    , mMode(mode)
{
    if (link)
        connect(link, &ObjectLink::objectChanged, this, &ParameterBindingDelegate::bindObject);
    if (editorContextLink)
        connect(editorContextLink, &EditorContextLink::editorContextChanged, this,
            &ParameterBindingDelegate::bindEditorContext);
}

Event* ParameterBindingDelegate::event() const
{
    return static_cast<Event*>(mEvent.data());
}

Parameter* ParameterBindingDelegate::parameter() const
{
    return static_cast<Parameter*>(mParameter.data());
}

QString ParameterBindingDelegate::timeText(double seconds)
{
    // Half a millisecond is added first and each field is then floored, so rounding carries
    // through all of them: 59.9996 becomes 60.0001 and gives 0000100000, not a seconds field of
    // 60. Hours wrap at 1000 to keep three digits.
    const double d = seconds + 0.0005;
    const long long whole = static_cast<long long>(std::floor(d));
    const long long hours = static_cast<long long>(std::floor(d / 3600.0)) % 1000;
    const long long minutes = (whole / 60) % 60;
    const long long secs = whole % 60;
    const long long millis = static_cast<long long>(std::floor((d - double(whole)) * 1000.0));
    return QStringLiteral("%1%2%3%4")
        .arg(hours, 3, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

void ParameterBindingDelegate::bind()
{
    bindObject();
    bindEditorContext();
}

void ParameterBindingDelegate::bindObject()
{
    // Old connections go first, since a rebind to the same event would otherwise run applyValue
    // twice per signal.
    if (mTimeline)
        disconnect(mTimeline.data(), nullptr, this, nullptr);
    if (mEvent)
        disconnect(mEvent.data(), nullptr, this, nullptr);
    if (mParameter)
        disconnect(mParameter.data(), nullptr, this, nullptr);
    auto* current = qobject_cast<Parameter*>(mLink ? mLink->target() : nullptr);
    mParameter = current;
    mEvent = current ? current->event() : nullptr;
    mTimeline = nullptr;
    if (Event* shown = event()) {
        if (mMode == Play || mMode == Stop) {
            connect(shown, &Event::playStateChanged, this, &ParameterBindingDelegate::applyValue);
        } else if (mMode == TimeText) {
            // Kept apart from the event, so that the next bindObject can disconnect this timeline
            // without asking the event for it.
            mTimeline = shown->timeline();
            if (mTimeline)
                connect(shown->timeline(), &Parameter::playheadPositionChanged, this,
                    &ParameterBindingDelegate::applyValue);
        }
    }
    applyValue();
}

void ParameterBindingDelegate::bindEditorContext()
{
    if (mEditorContext)
        disconnect(mEditorContext.data(), nullptr, this, nullptr);
    mEditorContext = mEditorContextLink ? mEditorContextLink->editorContext() : nullptr;
    if (mEditorContext && mMode == ParameterInView)
        connect(mEditorContext.data(), &EditorContext::parameterInViewChanged, this,
            &ParameterBindingDelegate::applyValue);
    applyValue();
}

void ParameterBindingDelegate::applyValue()
{
    RuntimeEvent* twin = twinOf(event());
    switch (mMode) {
    case Play:
        emit controlValueChanged(twin && twin->isPlaying() && !twin->isStopping());
        break;
    case Stop:
        // A stopping event emits nothing here: the timer supplies the on and off values.
        // applyValue can run several times during one stop, and the unique connection keeps the
        // flash handler from being added again.
        if (twin && twin->isStopping()) {
            connect(FlashingTimer::instance(), &FlashingTimer::flashChanged, this,
                &ParameterBindingDelegate::toggleStopFlashing, Qt::UniqueConnection);
            break;
        }
        // Stop is lit for an event at rest, also for one with no runtime twin, and dark without an
        // event.
        emit controlValueChanged(event() ? !(twin && twin->isPlaying()) : false);
        break;
    case TimeText:
        if (Event* shown = event(); shown && shown->timeline())
            emit controlValueChanged(timeText(shown->timeline()->playheadPosition()));
        else
            emit controlValueChanged(QVariant());
        break;
    case ParameterInView:
        emit controlValueChanged(
            parameter() && mEditorContext && mEditorContext->parameterInView() == parameter());
        break;
    default:
        break;
    }
}

void ParameterBindingDelegate::toggleStopFlashing(bool on)
{
    RuntimeEvent* twin = twinOf(event());
    if (twin && twin->isStopping()) {
        emit controlValueChanged(on);
        return;
    }
    // The stop has ended or the event has changed, so the flashing unsubscribes itself; the steady
    // value comes from applyValue, not from here.
    disconnect(FlashingTimer::instance(), nullptr, this, nullptr);
}

void ParameterBindingDelegate::setValueFromControl(const QVariant& value)
{
    const bool pressed = value.toBool();
    RuntimeEvent* twin = twinOf(event());
    switch (mMode) {
    case Play:
        if (pressed && twin)
            twin->play();
        break;
    case Stop:
        if (!twin)
            break;
        // Both edges matter: the press begins the stop action and the release ends it.
        if (pressed)
            twin->beginStopAction();
        else
            twin->endStopAction();
        break;
    case ParameterInView:
        if (pressed && parameter() && mEditorContext)
            mEditorContext->setParameterInView(parameter());
        break;
    default:
        break;
    }
}

void ParameterBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    // Modes other than Scrub treat a turn as a press, since a non-zero delta converts to true.
    if (mMode != Scrub) {
        setValueFromControl(value);
        return;
    }
    if (Parameter* scrubbed = parameter())
        scrubParameterCursor(scrubbed, scrubbed->playheadPosition(), value.toDouble());
}
