/*
 * Provides a matcher that filters nothing, usable wherever a Matcher is expected.
 */
#pragma once

#include "Matcher.h"

// Answers the input unchanged.
class PassThroughMatcher : public Matcher
{
    Q_OBJECT
public:
    PassThroughMatcher() = default;

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;
};
