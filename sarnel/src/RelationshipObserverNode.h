#pragma once

#include "ObserverNode.h"

#include <QByteArray>

// Reports destinations added to, removed from or moved within one named relationship of
// its target; every such change also emits targetChanged.
class RelationshipObserverNode : public ObserverNode
{
    Q_OBJECT
public:
    RelationshipObserverNode(ManagedObject* target, const QByteArray& relationshipName);

    const QByteArray& relationshipName() const { return mRelationshipName; }
    void handleChangeEvent(ManagedObject* object, QEvent* event) override;

signals:
    void destinationAdded(ManagedObject* destination);
    void destinationRemoved(ManagedObject* destination);

private:
    QByteArray mRelationshipName;
};
