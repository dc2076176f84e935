#pragma once

#include "Matcher.h"

#include <QByteArray>

// Matches the destinations of a named relationship of each input object with an inner
// matcher (owned) and combines the inner answers by its mode.
class RelationshipPathMatcher : public Matcher
{
    Q_OBJECT
public:
    enum Mode
    {
        // Every inner match; empty as soon as one input has none.
        AllRequired = 0,
        // Every inner match.
        All = 1,
        // The first inner match of each input.
        FirstPerInput = 2,
        // The first inner match of the first input that has one, alone.
        FirstOverall = 3,
    };

    RelationshipPathMatcher(const QByteArray& relationshipName, Matcher* inner, int mode);

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    QByteArray mRelationshipName;
    Matcher* mInner;
    int mMode;
};
