/*
 * Describes an add, a remove or a move in a relationship's destination list as a Qt event, and
 * raises a fatal error when an add or remove names objects of two different models. A move carries
 * the index it was given, while for the other types the index is looked up in the live list at the
 * time of asking, so the answer depends on whether the list has changed yet.
 */
#include "ManagedRelationshipChangeEvent.h"

#include "Entity.h"
#include "FatalError.h"
#include "ManagedObject.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "RelationshipDescription.h"

namespace {
// Pads to 16 hex digits, so 0x1f40 becomes 0x0000000000001f40.
QString pointerText(const void* pointer)
{
    return QStringLiteral("0x%1").arg(quintptr(pointer), 16, 16, QLatin1Char('0'));
}

bool isGlobal(const ManagedObject* object)
{
    return object->entity() && object->entity()->isGlobal();
}

// Links between objects of two different Models are programming errors, except with
// the shared settings objects of global entities.
void checkSameModel(const ManagedRelationship* relationship, const ManagedObject* destination)
{
    const ManagedObject* owner = relationship->owner();
    Model* ownerModel = owner->model();
    Model* destinationModel = destination->model();
    // An object that has no model yet passes, as there is nothing to compare.
    if (!ownerModel || !destinationModel || ownerModel == destinationModel || isGlobal(owner)
        || isGlobal(destination))
        return;
    fatalError(
        QStringLiteral("Model mismatch when connecting %1 (%2, model: %3) to %4 (%5, model: %6) via %7")
            .arg(QString::fromLatin1(owner->metaObject()->className()), owner->id().toString(),
                pointerText(ownerModel), QString::fromLatin1(destination->metaObject()->className()),
                destination->id().toString(), pointerText(destinationModel),
                QString::fromLatin1(relationship->name())));
}
} // namespace

ManagedRelationshipChangeEvent::ManagedRelationshipChangeEvent(
    QEvent::Type type, ManagedRelationship* relationship, ManagedObject* destination, int index)
    : ManagedObjectChangeEvent(type)
    , mRelationship(relationship)
    , mDestination(destination)
    , mIndex(index)
{
    // A move makes no new link, so its models are not compared again.
    if (destination && type != destinationMovedType())
        checkSameModel(relationship, destination);
}

ManagedObject* ManagedRelationshipChangeEvent::object() const
{
    return mRelationship->owner();
}

bool ManagedRelationshipChangeEvent::isPersistent() const
{
    return mRelationship->description()->storageType == StorageType::Persistent;
}

int ManagedRelationshipChangeEvent::destinationIndex() const
{
    // After the move a lookup would find the new place, so the index kept from before is returned.
    if (type() == destinationMovedType())
        return mIndex;
    return mRelationship->liveDestinations().indexOf(mDestination.data());
}

QEvent::Type ManagedRelationshipChangeEvent::destinationAddedType()
{
    // Registered on the first call and kept by the static, so the number stays the same for the
    // whole run. It is not a compile-time constant, so it can be compared but not used as a case
    // label.
    static const QEvent::Type sType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return sType;
}

QEvent::Type ManagedRelationshipChangeEvent::destinationRemovedType()
{
    static const QEvent::Type sType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return sType;
}

QEvent::Type ManagedRelationshipChangeEvent::destinationMovedType()
{
    static const QEvent::Type sType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return sType;
}

bool ManagedRelationshipChangeEvent::isRelationshipEventType(QEvent::Type type)
{
    return type == destinationAddedType() || type == destinationRemovedType()
        || type == destinationMovedType();
}
