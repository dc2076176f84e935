#pragma once

#include "Model/EventFolder.h"

// The root of the events browser, named "Master" when made.
class MasterEventFolder : public EventFolder
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterEventFolder() = default;

    // Every event (exactly that entity) marked as default, one per name, ordered by name.
    QList<ManagedObject*> defaultEvents() const;

    void objectCreated() override { setName(QStringLiteral("Master")); }
};
