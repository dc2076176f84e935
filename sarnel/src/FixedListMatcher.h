#pragma once

#include "Matcher.h"

// Answers a fixed list, whatever the input.
class FixedListMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit FixedListMatcher(const QList<ManagedObject*>& objects)
        : mObjects(objects)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    QList<ManagedObject*> mObjects;
};
