#pragma once

#include "ManagedObject.h"

#include <QStringList>

#include <functional>

// Model classes of the test schema that record their hooks and change events.
class RecordingObject : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE RecordingObject() = default;

    QStringList log;
    int enteredCount = 0;
    int leftCount = 0;
    // Destination counts of each relationship seen by leftGraph and removal events.
    QStringList seenWhileLeaving;
    // Called by leftGraph, when set: what the object's partners look like while it leaves.
    std::function<void(RecordingObject*)> whileLeaving;

    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

private:
    QString relationshipSizes() const;
};

class Item : public RecordingObject
{
    Q_OBJECT
public:
    Q_INVOKABLE Item() = default;
};

class Pair : public RecordingObject
{
    Q_OBJECT
public:
    Q_INVOKABLE Pair() = default;
};

class Profile : public RecordingObject
{
    Q_OBJECT
public:
    Q_INVOKABLE Profile() = default;
};

class SubFolder : public RecordingObject
{
    Q_OBJECT
public:
    Q_INVOKABLE SubFolder() = default;
};

class Event : public RecordingObject
{
    Q_OBJECT
public:
    Q_INVOKABLE Event() = default;
    int createdCount = 0;
    void objectCreated() override { ++createdCount; }
};
