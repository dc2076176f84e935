/*
 * Filters the input, in its order, by entity first and then by effective value; the reference's
 * own owner is not left out.
 */
#include "PropertyValueMatcher.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "PropertyDescription.h"

QList<ManagedObject*> PropertyValueMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    QList<ManagedObject*> matches;
    // Without a complete reference there is nothing to compare with, so the result is empty, not
    // the whole input.
    if (!mReference || !mReference->owner() || !mReference->description())
        return matches;
    const QByteArray& name = mReference->description()->name;
    // value() is the effective value: an unset value stands for the description's default.
    const QVariant reference = mReference->value();
    for (ManagedObject* object : input) {
        if (!object || object->entity() != mReference->owner()->entity())
            continue;
        // The entity test comes first, so the name is looked up only on objects of the reference's
        // entity.
        const ManagedProperty* property = object->property(name);
        if (property && property->value() == reference)
            matches.append(object);
    }
    return matches;
}
