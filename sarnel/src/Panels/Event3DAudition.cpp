/*
 * Links the radar control with the runtime twin of the shown event and with the first spatial
 * effect on its master bus. updateEvent() moves the connections from the old event and chain to
 * the new ones, and chain changes lead to update3DEffect(), which reads size, extent and minimum
 * distance through property accessors. Positions travel both ways: a move of the control goes
 * through set3DPosition() to the twins, and a change in the shown event's twin moves the control.
 * Effect values only flow towards the control.
 */
#include "Panels/Event3DAudition.h"

#include "Model/EffectChain.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/SpatialEffects.h"
#include "Panels/AuditionControl.h"
#include "Panels/BulkEditObjects.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"

#include <QVBoxLayout>

namespace {

// Gives null when there is no event, no master track or a bus that is not a MixerBus, so callers
// need just one test.
EffectChain* masterChainOf(Event* event)
{
    MasterTrack* track = event ? event->masterTrack() : nullptr;
    auto* bus = track ? qobject_cast<MixerBus*>(track->bus()) : nullptr;
    return bus ? bus->effectChain() : nullptr;
}

} // namespace

Event3DAudition::Event3DAudition(QWidget* parent)
    : QWidget(parent)
    , mControl(new AuditionControl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(0);
    layout->addWidget(mControl);
}

Event3DAudition::~Event3DAudition() = default;

MixerEffect* Event3DAudition::spatialEffect() const
{
    return qobject_cast<MixerEffect*>(mEffect.data());
}

// A nested chain is searched at its place in the order: for a gain, a chain holding spatial effect
// A, then spatial effect B, the result is A. An effect that is both spatial and a chain is neither
// returned nor searched.
MixerEffect* Event3DAudition::findSpatialEffect(EffectChain* chain)
{
    if (!chain)
        return nullptr;
    for (MixerEffect* effect : chain->effects()) {
        const bool spatial = qobject_cast<SpatialEffect*>(effect) != nullptr;
        auto* nested = qobject_cast<EffectChain*>(effect);
        if (spatial && !nested)
            return effect;
        if (nested && !spatial) {
            if (MixerEffect* found = findSpatialEffect(nested))
                return found;
        }
    }
    return nullptr;
}

void Event3DAudition::updateEvent(Event* event)
{
    if (Event* old = mEvent.data()) {
        disconnect(old, &Event::respondsTo3DPositionChanged, this, &QWidget::setEnabled);
        disconnect(old, &Event::maximumDistanceFor3DPositioningChanged, mControl, &RadarWidget::setMaximumDistance);
        // The control stays the same from event to event, so this link has to be undone here. Left
        // in place, the connect below would add a second one and each move would run
        // set3DPosition() twice.
        disconnect(mControl, &AuditionControl::positionChanged, this, &Event3DAudition::set3DPosition);
        if (RuntimeEvent* twin = old->runtimeEvent())
            disconnect(twin, &RuntimeEvent::position3DChanged, mControl, &AuditionControl::setPosition);
    }
    // Null for signal and slot cuts every connection from the old chain to this widget, both the
    // added and the removed one.
    if (auto* oldChain = qobject_cast<EffectChain*>(mChain.data()))
        disconnect(oldChain, nullptr, this, nullptr);
    mEvent = event;
    EffectChain* chain = masterChainOf(event);
    // Has to be set before update3DEffect() runs below, since that searches mChain and takes no
    // argument.
    mChain = chain;
    setEnabled(event && event->respondsTo3DPosition());
    if (event) {
        if (RuntimeEvent* twin = event->runtimeEvent()) {
            // The twin holds the position, so the control takes it from there when the event is
            // shown. An event without a twin leaves the control where it was.
            const RuntimeEvent3DAttributes& at = twin->attributes3D();
            mControl->setPosition(at.radialDistance, at.azimuth, at.height, at.rotation);
        }
        mControl->setMaximumDistance(event->maximumDistanceFor3DPositioning());
        connect(event, &Event::respondsTo3DPositionChanged, this, &QWidget::setEnabled);
        connect(event, &Event::maximumDistanceFor3DPositioningChanged, mControl, &RadarWidget::setMaximumDistance);
        connect(mControl, &AuditionControl::positionChanged, this, &Event3DAudition::set3DPosition);
        if (RuntimeEvent* twin = event->runtimeEvent())
            connect(twin, &RuntimeEvent::position3DChanged, mControl, &AuditionControl::setPosition);
    }
    if (chain) {
        connect(chain, &EffectChain::effectAdded, this, &Event3DAudition::update3DEffect);
        connect(chain, &EffectChain::effectRemoved, this, &Event3DAudition::update3DEffect);
        update3DEffect();
    }
}

// Deleting an accessor also ends its valueChanged connection. The pointers go back to null because
// update3DEffect() tests them, and a new effect may fill only some or none.
void Event3DAudition::deleteAccessors()
{
    delete mSoundSize;
    delete mMinimumExtent;
    delete mMinimumDistance;
    mSoundSize = mMinimumExtent = mMinimumDistance = nullptr;
}

void Event3DAudition::update3DEffect()
{
    MixerEffect* effect = findSpatialEffect(qobject_cast<EffectChain*>(mChain.data()));
    // Adding or removing some other effect usually leaves the first spatial one as it was; its
    // accessors and connections then stay.
    if (effect == mEffect.data())
        return;
    if (mEffect.data())
        deleteAccessors();
    mEffect = effect;
    // The cast gives null for a missing effect as well as for one without accessors, and the three
    // pointers are then not filled.
    if (auto* accessors = dynamic_cast<PropertyAccessorInterface*>(effect)) {
        mSoundSize = accessors->createPropertyAccessor("soundSize", this);
        mMinimumExtent = accessors->createPropertyAccessor("minimumExtent", this);
        mMinimumDistance = accessors->createPropertyAccessor("minimumDistance", this);
        if (mSoundSize)
            connect(mSoundSize, &PropertyAccessor::valueChanged, this, &Event3DAudition::updateAuditionControlForSoundSizeChange);
        if (mMinimumExtent)
            connect(mMinimumExtent, &PropertyAccessor::valueChanged, this,
                &Event3DAudition::updateAuditionControlForMinimumExtentChange);
        if (mMinimumDistance)
            connect(mMinimumDistance, &PropertyAccessor::valueChanged, this,
                &Event3DAudition::updateAuditionControlForMinimumDistanceChange);
    }
    // The connections report later changes only, so the present values are pushed once by hand. A
    // property without an accessor counts as 0, which clears what the previous effect had set.
    updateAuditionControlForSoundSizeChange(mSoundSize ? mSoundSize->value() : QVariant(0.0f));
    updateAuditionControlForMinimumExtentChange(mMinimumExtent ? mMinimumExtent->value() : QVariant(0.0f));
    updateAuditionControlForMinimumDistanceChange(mMinimumDistance ? mMinimumDistance->value() : QVariant(0.0f));
}

void Event3DAudition::updateAuditionControlForSoundSizeChange(const QVariant& value)
{
    mControl->setSoundSize(value.toFloat());
}

void Event3DAudition::updateAuditionControlForMinimumExtentChange(const QVariant& value)
{
    mControl->setMinimumExtent(value.toFloat());
}

void Event3DAudition::updateAuditionControlForMinimumDistanceChange(const QVariant& value)
{
    mControl->setMinimumDistance(value.toFloat());
}

void Event3DAudition::set3DPosition(float radialDistance, float azimuth, float height, float rotation)
{
    Event* event = mEvent.data();
    if (!event)
        return;
    for (Event* each : objectsForBulkEdit<Event>(bulkEditModel(), event)) {
        // Each event is tested for itself: a bulk-edited one may ignore 3D position or have no
        // twin even when the shown event has both.
        if (each->respondsTo3DPosition() && each->runtimeEvent())
            each->runtimeEvent()->set3DPosition(radialDistance, azimuth, height, rotation);
    }
}
