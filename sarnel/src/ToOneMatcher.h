#pragma once

#include "Matcher.h"

#include <QByteArray>

// For each input object, the first destination of a named relationship.
class ToOneMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit ToOneMatcher(const QByteArray& relationshipName)
        : mRelationshipName(relationshipName)
    {
    }

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    QByteArray mRelationshipName;
};
