#pragma once

#include "Matcher.h"

// Answers nothing, whatever the input.
class EmptyMatcher : public Matcher
{
    Q_OBJECT
public:
    EmptyMatcher() = default;

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;
};
