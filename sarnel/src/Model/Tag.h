#pragma once

#include "Model/WorkspaceItem.h"

// A named label that events carry. The tag does not store its events: each event stores
// its tags, and the list is rebuilt from them on load.
class Tag : public WorkspaceItem
{
    Q_OBJECT
public:
    Q_INVOKABLE Tag() = default;

    // The tagged events, in order (the event model's class comes with the events).
    QList<ManagedObject*> events() const { return relationshipDestinations("events"); }
    void insertEvent(int index, ManagedObject* event) { insertRelationshipDestination("events", index, event); }
    void removeEvent(ManagedObject* event) { removeRelationshipDestination("events", event); }
    int indexOfEvent(const ManagedObject* event) const;

    QList<WorkspaceItem*> childItems() const override { return {}; }
    QString searchText() const override { return QString(); }

    // Tags keep no cached path: only the name is announced.
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void eventAdded(ManagedObject* event);
    void eventInserted(int index, ManagedObject* event);
    void eventRemoved(ManagedObject* event);
    void eventMoved(int from, int to);
};
