#pragma once

#include <QEvent>

class ManagedObject;

// Common face of the property and relationship change events.
class ManagedObjectChangeEvent : public QEvent
{
public:
    explicit ManagedObjectChangeEvent(QEvent::Type type)
        : QEvent(type)
    {
    }
    // The object whose property or relationship changed.
    virtual ManagedObject* object() const = 0;
    // Whether the change touches stored data (the member is Persistent).
    virtual bool isPersistent() const = 0;
};
