/*
 * Picks the default events through a map keyed by name, which sorts them and lets the last one
 * visited replace an earlier one of the same name.
 */
#include "MasterEventFolder.h"

#include "Entity.h"
#include "Model.h"

#include <QMap>

QList<ManagedObject*> MasterEventFolder::defaultEvents() const
{
    const Model* own = model();
    Entity* events = own ? own->entity(QStringLiteral("Event")) : nullptr;
    if (!events)
        return {};
    QMap<QString, ManagedObject*> byName;
    for (ManagedObject* event : events->instances(false)) {
        if (event->boolPropertyValue("isDefault"))
            byName.insert(event->stringPropertyValue("name"), event);
    }
    return byName.values();
}
