#include "ToOneMatcher.h"

#include "ManagedObject.h"

QList<ManagedObject*> ToOneMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    QList<ManagedObject*> matches;
    for (ManagedObject* object : input) {
        if (!object)
            continue;
        const QList<ManagedObject*> destinations = object->relationshipDestinations(mRelationshipName);
        if (!destinations.isEmpty() && destinations.first())
            matches.append(destinations.first());
    }
    return matches;
}
