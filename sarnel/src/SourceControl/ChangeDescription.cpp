#include "ChangeDescription.h"

#include "Entity.h"
#include "ObjectFileComparison.h"

QString describeChanges(const ObjectFileComparison& diff)
{
    QStringList lines;
    for (const ManagedObjectChange& change : diff.changes) {
        if (change.kind != ManagedObjectChange::Modified)
            continue;
        lines.append(QStringLiteral("Object Type: %1").arg(change.entity ? change.entity->name() : QString()));
        for (auto it = change.propertyChanges.cbegin(); it != change.propertyChanges.cend(); ++it) {
            const QVariant& oldValue = it->first;
            const QVariant& newValue = it->second;
            if (newValue.isValid() && !oldValue.isValid())
                lines.append(QStringLiteral("  + Set %1 to %2").arg(it.key(), newValue.toString()));
            else if (oldValue.isValid() && !newValue.isValid())
                lines.append(QStringLiteral("  - Unset %1 from %2").arg(it.key(), oldValue.toString()));
            else if (oldValue.isValid() && newValue.isValid())
                lines.append(QStringLiteral("  * Changed %1 from %2 to %3").arg(it.key(), oldValue.toString(), newValue.toString()));
        }
        for (auto it = change.addedDestinations.cbegin(); it != change.addedDestinations.cend(); ++it)
            lines.append(QStringLiteral("  + Added %1 destination(s) to %2").arg(it->size()).arg(it.key()));
        for (auto it = change.removedDestinations.cbegin(); it != change.removedDestinations.cend(); ++it)
            lines.append(QStringLiteral("  - Removed %1 destination(s) from %2").arg(it->size()).arg(it.key()));
    }
    if (diff.newExists && !diff.oldExists)
        lines.append(QStringLiteral("Newly added item"));
    else if (diff.oldExists && !diff.newExists)
        lines.append(QStringLiteral("Deleted item"));
    return lines.join(QLatin1Char('\n'));
}
