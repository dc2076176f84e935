/*
 * Turns surface positions, presses and jog steps into edits of one property, and turns the
 * property's value back into a position, bool or text. The link names object and property; bind
 * builds an accessor from it, and the accessor's descriptor picks the conversion in both
 * directions. Position and jog writes of the base delegate pass through setAccessorValue, whose
 * flags let updateControlForPropertyValue tell its own writes from outside changes. Subclasses
 * replace the write or the display half, while the panner delegate wraps an inner delegate and
 * redirects the link beneath it.
 */
#include "ControlSurfaces/PropertyBindingDelegate.h"

#include "ActionCounter.h"
#include "ActionMergingUndoMacroCommand.h"
#include "AutomatablePropertyAccessor.h"
#include "BulkEditWatcher.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "Model/AutomationTrack.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/Event.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusPanner.h"
#include "Model/Modulator.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Snapshot.h"
#include "Model/Timeline.h"
#include "Model/TimelinePropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "UndoMacroScope.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

float positionOnCurve(const CurveStrategyPointer& curve, float value)
{
    return curve && curve->isValid() ? curve->positionOf(value, 1.0f, 0.0f) : 0.0f;
}

// Whole steps of a relative control: halves away from zero.
int roundedSteps(const QVariant& value)
{
    return static_cast<int>(std::lround(value.toDouble()));
}

} // namespace

void scrubParameterCursor(Parameter* parameter, double from, double steps)
{
    if (!parameter)
        return;
    // The pause is requested before the ruler is looked up, so a turn pauses the timeline's event
    // even when there is no axis to move along.
    if (auto* timeline = qobject_cast<Timeline*>(parameter)) {
        Event* event = timeline->event();
        if (RuntimeEvent* twin = event ? event->runtimeEvent() : nullptr)
            twin->beginPeriodicPauseAction();
    }
    Ruler* ruler = parameter->ruler();
    if (!ruler)
        return;
    // With a scale ratio of 0.1, two steps from 1.0 add 0.1 * 10 and land on 2.0, before the clamp
    // to the ruler's range.
    const double moved = from + ruler->scaleRatio() * (steps * 5.0);
    parameter->setCursorPositionFromRuntime(std::clamp(moved, ruler->minimum(), ruler->maximum()));
}

PropertyBindingDelegate::PropertyBindingDelegate(PropertyLink* link, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
{
    setLink(link);
}

// Drops the old link's connections and listens to the new one, but leaves the accessor alone: it
// still belongs to the old link's property until bind replaces it. bind is virtual, so the
// connection made here runs a subclass's version where there is one.
void PropertyBindingDelegate::setLink(PropertyLink* link)
{
    if (mLink)
        disconnect(mLink.data(), nullptr, this, nullptr);
    mLink = link;
    if (!link)
        return;
    connect(link, &PropertyLink::propertyChanged, this, &PropertyBindingDelegate::bind);
    connect(link, &PropertyLink::bulkEditModelChanged, this,
        &PropertyBindingDelegate::setBulkEditModelFromPropertyLink);
    connect(
        link, &PropertyLink::snapshotChanged, this, &PropertyBindingDelegate::setSnapshotFromPropertyLink);
}

void PropertyBindingDelegate::bind()
{
    mUpdating = false;
    mInDeltaUpdate = false;
    mNeedsStepSync = false;
    mEditBegun = false;
    delete mAccessor;
    mAccessor = nullptr;
    if (mLink && mLink->isTargetValid()) {
        if (PropertyAccessorInterface* accessors = mLink->accessorInterface())
            mAccessor = accessors->createPropertyAccessor(mLink->effectivePropertyName(), this);
    }
    if (mAccessor) {
        mAccessor->setBulkEditModel(mLink->bulkEditModel());
        setSnapshotFromPropertyLink();
        connect(mAccessor, &PropertyAccessor::valueChanged, this,
            &PropertyBindingDelegate::updateControlForPropertyValue);
        connect(mAccessor, &PropertyAccessor::readOnlyChanged, this,
            &PropertyBindingDelegate::updateControlWithPropertyValue);
    }
    updateControlForPropertyValue(mAccessor ? mAccessor->value() : QVariant());
}

void PropertyBindingDelegate::setBulkEditModelFromPropertyLink()
{
    if (mAccessor && mLink)
        mAccessor->setBulkEditModel(mLink->bulkEditModel());
}

void PropertyBindingDelegate::setSnapshotFromPropertyLink()
{
    if (auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(mAccessor))
        automatable->setActiveSnapshot(mLink ? qobject_cast<Snapshot*>(mLink->snapshot()) : nullptr);
}

void PropertyBindingDelegate::updateControlWithPropertyValue()
{
    updateControlForPropertyValue(mAccessor ? mAccessor->value() : QVariant());
}

// Sends the value on the control's own scale: 0 to 1 for numbers and enumerations within their
// range, a bool for switches, an invalid QVariant where there is nothing to show. The argument is
// ignored and the accessor read again, so it makes no difference what form of the value the signal
// carries.
void PropertyBindingDelegate::updateControlForPropertyValue(const QVariant& value)
{
    Q_UNUSED(value);
    if (!mAccessor) {
        emit controlValueChanged(QVariant());
        return;
    }
    // A change that arrives outside setAccessorValue ends the running edit, so the next surface
    // write calls beginEdit again.
    if (!mUpdating && mEditBegun)
        mEditBegun = false;
    // The step counters survive the delegate's own jog writes, because recomputing them from a
    // rounded value could lose a step; any other change makes them stale.
    if (!mInDeltaUpdate)
        mNeedsStepSync = true;
    // An accessor whose object lacks the property has no name: nothing to show.
    if (mAccessor->propertyName().isNull()) {
        emit controlValueChanged(QVariant());
        return;
    }
    const QVariant current = mAccessor->value();
    PropertyDescriptor* descriptor = mAccessor->descriptor();
    if (!descriptor) {
        emit controlValueChanged(current);
    } else if (auto* floating = qobject_cast<FloatPropertyDescriptor*>(descriptor)) {
        emit controlValueChanged(positionOnCurve(floating->valueCurve(), current.toFloat()));
    } else if (qobject_cast<BoolPropertyDescriptor*>(descriptor)) {
        emit controlValueChanged(current.toBool());
    } else if (auto* integer = qobject_cast<IntPropertyDescriptor*>(descriptor)) {
        // For a range of -24 to 24 the span is 48 and the value 12 gives 36 / 48 = 0.75; an empty
        // range gives 0 and avoids dividing by zero.
        const int span = integer->maximum() - integer->minimum();
        emit controlValueChanged(span ? float(current.toInt() - integer->minimum()) / float(span) : 0.0f);
    } else if (auto* enumeration = qobject_cast<EnumPropertyDescriptor*>(descriptor)) {
        const int count = enumeration->valueNames().size();
        const int first = enumeration->firstValue();
        // Reversed lists count from the end: with four names and a first value of 1, value 1 gives
        // index 4 + 1 - 1 - 1 = 3 and position 1.0, while value 4 gives 0.0.
        const int index
            = enumeration->reversed() ? count + first - current.toInt() - 1 : current.toInt() - first;
        emit controlValueChanged(count > 1 ? float(index) / float(count - 1) : 0.0f);
    } else if (qobject_cast<TimelinePropertyDescriptor*>(descriptor)) {
        emit controlValueChanged(QVariant());
    }
}

void PropertyBindingDelegate::setValueFromControl(const QVariant& value)
{
    if (!mAccessor)
        return;
    const float x = value.toFloat();
    PropertyDescriptor* descriptor = mAccessor->descriptor();
    if (auto* floating = qobject_cast<FloatPropertyDescriptor*>(descriptor)) {
        const int steps = coarseStepCount();
        setAccessorValue(curveValueAtStep(floating->valueCurve(), static_cast<int>(x * steps), steps));
    } else if (qobject_cast<BoolPropertyDescriptor*>(descriptor)) {
        setAccessorValue(x >= 0.5f);
    } else if (auto* integer = qobject_cast<IntPropertyDescriptor*>(descriptor)) {
        const int span = integer->maximum() - integer->minimum();
        // Adding 0.5 before the cast rounds to the nearest value: in a range of -24 to 24,
        // position 0.75 gives -24 + 36 = 12, the inverse of the display.
        setAccessorValue(integer->minimum() + static_cast<int>(x * span + 0.5f));
    } else if (auto* enumeration = qobject_cast<EnumPropertyDescriptor*>(descriptor)) {
        const float a = enumeration->reversed() ? 1.0f - x : x;
        const int count = enumeration->valueNames().size();
        setAccessorValue(enumeration->firstValue() + static_cast<int>((count - 1) * a + 0.5f));
    }
}

void PropertyBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    if (!mAccessor)
        return;
    const int n = roundedSteps(value);
    PropertyDescriptor* descriptor = mAccessor->descriptor();
    QScopedValueRollback<bool> delta(mInDeltaUpdate, true);
    if (auto* floating = qobject_cast<FloatPropertyDescriptor*>(descriptor)) {
        const CurveStrategyPointer& curve = floating->controlCurve();
        // Both counters are taken from the value on the first turn after an outside change. From
        // then on the counter moves, not the value, so a slow turn can't stall on a step that the
        // property rounds away.
        if (mNeedsStepSync) {
            const float current = mAccessor->value().toFloat();
            mCoarseStep = curveStepOfValue(curve, current, coarseStepCount());
            mFineStep = curveStepOfValue(curve, current, fineStepCount());
            mNeedsStepSync = false;
        }
        // The control modifier chooses the fine grid. Whichever counter moves, the other is
        // recomputed from the written value, so pressing or releasing the modifier in mid-turn
        // continues from the same place.
        if (isModifierPressed(ControlSurfaceEditState::ModifierControl)) {
            mFineStep = clampOrWrap(0, mFineStep + n, fineStepCount());
            const float written = curveValueAtStep(curve, mFineStep, fineStepCount());
            setAccessorValue(written);
            mCoarseStep = curveStepOfValue(curve, written, coarseStepCount());
        } else {
            mCoarseStep = clampOrWrap(0, mCoarseStep + n, coarseStepCount());
            const float written = curveValueAtStep(curve, mCoarseStep, coarseStepCount());
            setAccessorValue(written);
            mFineStep = curveStepOfValue(curve, written, fineStepCount());
        }
    } else if (qobject_cast<BoolPropertyDescriptor*>(descriptor)) {
        setAccessorValue(accumulateDelta(n, mAccessor->value().toBool() ? 1 : 0, 0, 1) > 0);
    } else if (auto* integer = qobject_cast<IntPropertyDescriptor*>(descriptor)) {
        setAccessorValue(
            accumulateDelta(n, mAccessor->value().toInt(), integer->minimum(), integer->maximum()));
    } else if (auto* enumeration = qobject_cast<EnumPropertyDescriptor*>(descriptor)) {
        const int first = enumeration->firstValue();
        // The sign is flipped for reversed lists, so that a turn moves the same way as the
        // displayed position.
        setAccessorValue(accumulateDelta(enumeration->reversed() ? -n : n, mAccessor->value().toInt(), first,
            first + enumeration->valueNames().size() - 1));
    } else if (qobject_cast<TimelinePropertyDescriptor*>(descriptor)) {
        auto* parameter = qobject_cast<Parameter*>(mAccessor->object());
        // The jog steps are passed on unrounded, unlike n above, so fractions of a step still move
        // the cursor.
        if (parameter)
            scrubParameterCursor(parameter, parameter->cursorPosition(), value.toDouble());
    }
}

bool PropertyBindingDelegate::editsModulator() const
{
    return mAccessor && qobject_cast<Modulator*>(mAccessor->object());
}

void PropertyBindingDelegate::setAccessorValue(const QVariant& value)
{
    // mUpdating goes up before beginEdit, so a valueChanged raised by either accessor call isn't
    // mistaken for an outside change, which would clear mEditBegun and begin a new edit at the
    // next write. The caller must have checked that there is an accessor.
    QScopedValueRollback<bool> updating(mUpdating, true);
    if (!mEditBegun) {
        mEditBegun = true;
        mAccessor->beginEdit();
    }
    QString text;
    auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(mAccessor);
    if (automatable && automatable->hasAutomationCurves() && !automatable->activeSnapshot())
        text = tr("Move Automation Curve");
    else if (editsModulator())
        text = tr("Set Modulator");
    else
        text = tr("Set %1").arg(mAccessor->displayName());
    // Stamped with the current action: one gesture on the surface is one undo step.
    UndoMacroScope scope(text, new ActionMergingUndoMacroCommand);
    mAccessor->setValue(value);
}

// Turns ticks of the wheel into whole value steps. For the types that come here mCoarseStep holds
// leftover ticks, not a curve step: with 4 ticks per step, 3 left over and a delta of 6 make 9, so
// the value rises by 2 and 1 tick stays.
int PropertyBindingDelegate::accumulateDelta(int delta, int current, int minimum, int maximum)
{
    // A reversal drops the leftover, so the first tick back counts in full.
    if ((delta > 0 && mCoarseStep < 0) || (delta < 0 && mCoarseStep > 0))
        mCoarseStep = 0;
    mCoarseStep += delta;
    // At least 1, since with 0 the loops below could run without end.
    const int ticks = std::max(1, ticksPerStep());
    while (mCoarseStep >= ticks) {
        mCoarseStep -= ticks;
        ++current;
    }
    while (mCoarseStep <= -ticks) {
        mCoarseStep += ticks;
        --current;
    }
    return clampOrWrap(minimum, current, maximum);
}

// Wrapping treats both ends as the same point: with 0 to 100, 102 becomes 2, -1 becomes 99 and 100
// itself becomes 0. An empty range falls through to the clamp, where the raised upper bound keeps
// std::clamp's precondition even for a maximum below the minimum, and the result is then the
// minimum.
double PropertyBindingDelegate::clampOrWrap(double minimum, double value, double maximum) const
{
    if (mWraps && maximum > minimum)
        return value - std::floor((value - minimum) / (maximum - minimum)) * (maximum - minimum);
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

int PropertyBindingDelegate::clampOrWrap(int minimum, int value, int maximum) const
{
    return static_cast<int>(clampOrWrap(double(minimum), double(value), double(maximum)));
}

// Reset, toggle, text and reference value

void PropertyResetBindingDelegate::setValueFromControl(const QVariant& value)
{
    Q_UNUSED(value);
    if (!accessor())
        return;
    UndoMacroScope scope(
        editsModulator() ? tr("Reset Modulator") : tr("Reset %1").arg(accessor()->displayName()));
    accessor()->resetValue();
}

void PropertyResetBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    setValueFromControl(value);
}

void PropertyToggleBindingDelegate::setValueFromControl(const QVariant& value)
{
    Q_UNUSED(value);
    if (!accessor())
        return;
    UndoMacroScope scope(tr("Set %1").arg(accessor()->displayName()));
    // The new state comes from the property and not from the control, so a value of 0 flips it
    // just as 1 does.
    accessor()->setValue(!accessor()->value().toBool());
}

void PropertyToggleBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    setValueFromControl(value);
}

QString DisplayablePropertyBindingDelegate::dashes() const
{
    return QString(valueTextLength(), QLatin1Char('-'));
}

void DisplayablePropertyBindingDelegate::updateControlForPropertyValue(const QVariant& value)
{
    Q_UNUSED(value);
    PropertyAccessor* shown = accessor();
    if (!shown) {
        emit controlValueChanged(placeholderValue());
        return;
    }
    // Automation over several parameters has no one value to show.
    auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(shown);
    AutomationTrack* track = automatable ? automatable->automationTrack() : nullptr;
    if (track && track->parametersWithAutomationCurves().size() > 1) {
        emit controlValueChanged(dashes());
        return;
    }
    const int length = valueTextLength();
    // The text is cut to the display width even if valueAsString returns more.
    emit controlValueChanged(shown->valueAsString(shown->value(), length).left(length));
}

QVariant DisplayablePannerBindingDelegate::placeholderValue() const
{
    if (link() && link()->propertyName() == "monoPan")
        return dashes();
    return QVariant();
}

// Does not call the base bind, so no accessor is created and later value changes send nothing; a
// property change on the link runs it again through the connection made in setLink.
void PropertyReferenceValueBindingDelegate::bind()
{
    auto* floating = qobject_cast<FloatPropertyDescriptor*>(link() ? link()->propertyDescriptor() : nullptr);
    if (floating)
        emit controlValueChanged(positionOnCurve(floating->controlCurve(), floating->originValue()));
    else
        emit controlValueChanged(QVariant());
}

// Panner

PannerBindingDelegate::PannerBindingDelegate(PropertyBindingDelegate* inner, QObject* parent)
    : ControlSurfaceBindingDelegate(parent)
    , mInner(inner)
    , mOuterLink(inner->link())
    , mPannerLink(new DirectPropertyLink(this))
{
    inner->setParent(this);
    connect(inner, &ControlSurfaceBindingDelegate::controlValueChanged, this,
        &ControlSurfaceBindingDelegate::controlValueChanged);
    if (mOuterLink) {
        connect(mOuterLink.data(), &ObjectLink::objectChanged, this, &PannerBindingDelegate::bindObject);
        connect(mOuterLink.data(), &PropertyLink::bulkEditModelChanged, this,
            &PannerBindingDelegate::setBulkEditModelFromPropertyLink);
        connect(mOuterLink.data(), &PropertyLink::snapshotChanged, this,
            &PannerBindingDelegate::setSnapshotFromPropertyLink);
        mPannerLink->setPropertyName(mOuterLink->effectivePropertyName());
        mPannerLink->setAttribute(mOuterLink->attribute());
        if (auto* bus = qobject_cast<MixerBus*>(mOuterLink->target()))
            mPannerLink->setObject(bus->panner());
    }
    // Done last, so that filling the panner link above doesn't make the inner delegate bind early.
    // The outer link was taken from the inner delegate in the initialiser list, before this line
    // replaces it there.
    inner->setLink(mPannerLink);
}

void PannerBindingDelegate::setEditState(ControlSurfaceEditState* state)
{
    mInner->setEditState(state);
    ControlSurfaceBindingDelegate::setEditState(state);
}

void PannerBindingDelegate::bind()
{
    // The link is settled first, because the inner bind builds its accessor from it. That bind
    // also sends a value when the link itself did not change.
    bindObject();
    mInner->bind();
}

void PannerBindingDelegate::unbind()
{
    mInner->unbind();
}
void PannerBindingDelegate::setValueFromControl(const QVariant& value)
{
    mInner->setValueFromControl(value);
}
void PannerBindingDelegate::setValueFromDeltaControl(const QVariant& value)
{
    mInner->setValueFromDeltaControl(value);
}

void PannerBindingDelegate::bindObject()
{
    if (mWatchedPanner)
        disconnect(mWatchedPanner.data(), nullptr, this, nullptr);
    auto* bus = qobject_cast<MixerBus*>(mOuterLink ? mOuterLink->target() : nullptr);
    mBus = bus;
    MixerBusPanner* panner = bus ? bus->panner() : nullptr;
    mWatchedPanner = panner;
    if (panner)
        connect(panner, &MixerBusPanner::panModeChanged, this, &PannerBindingDelegate::bindObject);
    // Cleared on each pass, because only the surround direction is circular; a bus that leaves
    // surround would otherwise keep wrapping.
    mInner->setWraps(false);
    if (!panner) {
        mPannerLink->setPropertyName(QByteArray());
        mPannerLink->setObject(nullptr);
        return;
    }
    mPannerLink->setObject(panner);
    // Asked while the format changes: the panner's own answer, not the stored output yet.
    switch (panner->computeOutputFormat()) {
    case MixerEffect::Mono:
        mPannerLink->setPropertyName("monoPan");
        break;
    case MixerEffect::Stereo:
        mPannerLink->setPropertyName("stereoPan");
        break;
    case MixerEffect::Surround: {
        // For surround the outer link's own name decides which property is driven; mono and stereo
        // each replace it with one fixed name.
        const QByteArray name = mOuterLink->effectivePropertyName();
        mPannerLink->setPropertyName(name);
        mInner->setWraps(name == "surroundPanDirection");
        break;
    }
    default:
        break;
    }
}

void PannerBindingDelegate::setBulkEditModelFromPropertyLink()
{
    if (mOuterLink)
        mPannerLink->setBulkEditModel(mOuterLink->bulkEditModel());
}

void PannerBindingDelegate::setSnapshotFromPropertyLink()
{
    if (mOuterLink)
        mPannerLink->setSnapshot(mOuterLink->snapshot());
}

PropertyBindingDelegate* createPropertyBindingDelegate(const PropertyAccessor* accessor)
{
    if (!accessor)
        return nullptr;
    auto* link = new DirectPropertyLink(accessor->object(), accessor->propertyName());
    auto* delegate = new PropertyBindingDelegate(link);
    link->setParent(delegate);
    return delegate;
}

bool isPropertyBindingFor(QObject* binding, const PropertyAccessor* accessor)
{
    auto* delegate = qobject_cast<PropertyBindingDelegate*>(binding);
    // A PannerBindingDelegate is not a PropertyBindingDelegate, so it doesn't match here, even
    // when its inner delegate drives the property.
    if (!accessor || !delegate || !delegate->link() || !delegate->link()->isValid())
        return false;
    return delegate->link()->object() == accessor->object()
        && delegate->link()->propertyName() == accessor->propertyName();
}
