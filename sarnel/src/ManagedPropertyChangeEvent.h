#pragma once

#include "ManagedObjectChangeEvent.h"

#include <QVariant>

class ManagedProperty;

// A property of a managed object changed; carries the new effective value.
class ManagedPropertyChangeEvent : public ManagedObjectChangeEvent
{
public:
    ManagedPropertyChangeEvent(ManagedProperty* property, const QVariant& value);

    ManagedObject* object() const override;
    bool isPersistent() const override;

    ManagedProperty* property() const { return mProperty; }
    const QVariant& value() const { return mValue; }

    static QEvent::Type eventType();

private:
    ManagedProperty* mProperty;
    QVariant mValue;
};
