/*
 * Follows one relationship from each input object and hands its destinations to the inner matcher,
 * one call per input, so that the mode can judge each input's answer separately. Without an inner
 * matcher the result is empty.
 */
#include "RelationshipPathMatcher.h"

#include "ManagedObject.h"

RelationshipPathMatcher::RelationshipPathMatcher(const QByteArray& relationshipName, Matcher* inner, int mode)
    : mRelationshipName(relationshipName)
    , mInner(inner)
    , mMode(mode)
{
    if (mInner)
        mInner->setParent(this);
}

QList<ManagedObject*> RelationshipPathMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    QList<ManagedObject*> matches;
    if (!mInner)
        return matches;
    for (ManagedObject* object : input) {
        // A null input is skipped before the mode is applied, so it does not make AllRequired
        // fail.
        if (!object)
            continue;
        QList<ManagedObject*> destinations;
        for (ManagedObject* destination : object->relationshipDestinations(mRelationshipName)) {
            if (destination)
                destinations.append(destination);
        }
        const QList<ManagedObject*> inner = mInner->match(destinations);
        // With inner answers [a, b], [] and [c], AllRequired gives nothing, All gives a, b, c,
        // FirstPerInput gives a, c and FirstOverall gives a.
        switch (mMode) {
        case AllRequired:
            if (inner.isEmpty())
                return {};
            matches.append(inner);
            break;
        case All:
            matches.append(inner);
            break;
        case FirstPerInput:
            if (!inner.isEmpty())
                matches.append(inner.first());
            break;
        case FirstOverall:
            if (!inner.isEmpty())
                return { inner.first() };
            break;
        default:
            break;
        }
    }
    return matches;
}
