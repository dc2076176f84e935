/*
 * Ties a send effect to the return it feeds, its level and its input format, and mirrors the
 * return and the level into the runtime twin. Gaining a return, by an edit or by loading, ends in
 * followReturn, which sets the twin's link and names the level descriptor after the return.
 * initialized has to run before that, since it creates the descriptor followReturn uses.
 */
#include "MixerSend.h"

#include "Entity.h"
#include "ManagedObjectDataSet.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerReturn.h"
#include "Model/Runtime/RuntimeSendEffect.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "UndoManager.h"
#include "UnitOfWork.h"

#include <QCoreApplication>

namespace {

bool isEventReturn(const MixerReturn* ret)
{
    return ret && ret->entity() && ret->entity()->isOfType(QStringLiteral("EventMixerReturn"), true);
}

} // namespace

QString MixerSend::noReturnName()
{
    return QCoreApplication::translate("MixerSend", "<no return>");
}

MixerReturn* MixerSend::mixerReturn() const
{
    return relationshipDestinations<MixerReturn>("mixerReturn").value(0);
}

void MixerSend::setMixerReturn(MixerReturn* mixerReturn)
{
    // Null takes the present return away, so one setter serves both connecting and disconnecting.
    if (mixerReturn)
        addRelationshipDestination("mixerReturn", mixerReturn);
    else
        removeRelationshipDestinations("mixerReturn");
}

void MixerSend::connectToReturn(MixerReturn* mixerReturn, float decibels)
{
    setMixerReturn(mixerReturn);
    setLevel(decibels);
}

RuntimeSendEffect* MixerSend::runtimeSend() const
{
    return qobject_cast<RuntimeSendEffect*>(runtimeEffect());
}

void MixerSend::setMonitorSolo(bool solo)
{
    if (RuntimeSendEffect* twin = runtimeSend())
        twin->setSolo(solo);
}

void MixerSend::initialized()
{
    MixerEffect::initialized();
    mOfferedInputFormat = Unknown;
    setRuntimeEffect(new RuntimeSendEffect(id(), this));
    // A repeated initialization makes a new twin but keeps the descriptor, so "level" is added
    // only once.
    if (!mLevelDescriptor) {
        mLevelDescriptor = new DecibelPropertyDescriptor(QStringLiteral("Level"), -80.0f,
            MixerStrip::volumeDescriptor()->valueCurve(), DecibelAdditive, this);
        addDescriptor("level", mLevelDescriptor);
    }
}

void MixerSend::setInputFormat(int format)
{
    // The offered format is remembered in every case, even when it is not applied below.
    mOfferedInputFormat = format;
    // During an edit the format is recorded, so that undo brings the old one back; a save
    // or commit in progress records nothing.
    const ManagedObjectDataSet* set = dataSet();
    const UnitOfWork* work = set ? set->unitOfWork() : nullptr;
    // Setting the property is what makes the change undoable; propertyChanged then applies it, so
    // this branch returns without doing so itself.
    if (UndoManager::instance()->isMacroOpen() && !(work && work->isIgnoringChanges())) {
        setPropertyValue("inputFormat", format);
        return;
    }
    // Outside an edit a recorded format wins: the offered one is applied only while the property
    // is still Unknown.
    if (intPropertyValue("inputFormat") == Unknown)
        applyInputFormat(format);
}

bool MixerSend::isEquivalentTo(const QObject* other) const
{
    const auto* send = qobject_cast<const MixerSend*>(other);
    if (!send)
        return false;
    const MixerReturn* mine = mixerReturn();
    const MixerReturn* theirs = send->mixerReturn();
    // Event returns are matched by path, so sends in two events can be equivalent although their
    // returns are different objects. Other returns must be the same object, and two sends without
    // any return count as equivalent.
    if (isEventReturn(mine))
        return isEventReturn(theirs) && mine->path() == theirs->path();
    return mine == theirs;
}

bool MixerSend::isMissing() const
{
    const MixerReturn* ret = mixerReturn();
    return !ret || ret->isMissing();
}

void MixerSend::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "level") {
        const float value = event->value().toFloat();
        if (RuntimeSendEffect* twin = runtimeSend())
            twin->setLevel(value);
        emit levelChanged(value);
    } else if (name == "inputFormat") {
        // Undo also arrives here, with the old format as the event's value.
        applyInputFormat(event->value().toInt());
    }
    MixerEffect::propertyChanged(event);
}

void MixerSend::followReturn(MixerReturn* ret)
{
    if (!ret)
        return;
    // The twin may be missing, but the descriptor's name has to follow the return either way.
    if (RuntimeEffect* twin = runtimeEffect())
        twin->findLink("mixerReturn")->setTarget(ret->runtimeStrip());
    // Loading and a relationship change can both lead here for the same return, hence the unique
    // connection. It reports later renames only, so the present name is set separately.
    connect(ret, &MixerStrip::nameChanged, mLevelDescriptor, &PropertyDescriptor::setDisplayName, Qt::UniqueConnection);
    mLevelDescriptor->setDisplayName(ret->name());
}

void MixerSend::enteredGraph()
{
    MixerEffect::enteredGraph();
    // A send read from a file gains its return without a relationship change.
    followReturn(mixerReturn());
}

void MixerSend::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "mixerReturn")
        followReturn(qobject_cast<MixerReturn*>(event->destination()));
    MixerEffect::destinationAdded(event);
}

void MixerSend::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "mixerReturn") {
        if (RuntimeEffect* twin = runtimeEffect())
            twin->findLink("mixerReturn")->setTarget(nullptr);
        // Only the link to the level descriptor is cut; without this, renaming the former return
        // would still rename the level.
        if (ManagedObject* ret = event->destination())
            disconnect(ret, nullptr, mLevelDescriptor, nullptr);
        mLevelDescriptor->setDisplayName(noReturnName());
    }
    MixerEffect::destinationRemoved(event);
}
