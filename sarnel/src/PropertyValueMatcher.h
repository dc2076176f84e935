#pragma once

#include "Matcher.h"

class ManagedProperty;

// Objects of the reference property owner's entity whose property of the same name holds
// the same effective value.
class PropertyValueMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit PropertyValueMatcher(ManagedProperty* reference)
        : mReference(reference)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    ManagedProperty* mReference;
};
