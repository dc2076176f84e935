/*
 * Turns a model object into its runtime path by testing its type case by case; a null or unmatched
 * object falls through to an empty string.
 */
#include "RuntimePathSource.h"

#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "Model/Snapshot.h"

QString runtimePathOf(const QObject* modelObject)
{
    if (auto* snapshot = qobject_cast<const Snapshot*>(modelObject)) {
        // Folders Music and Boss with a snapshot Intro give "snapshot:/Music/Boss/Intro"; without
        // folders it is "snapshot:/Intro".
        QStringList parts;
        for (Folder* ancestor : snapshot->ancestorFolders())
            parts.append(ancestor->name());
        parts.append(snapshot->name());
        return QStringLiteral("snapshot:/") + parts.join(QLatin1Char('/'));
    }
    if (auto* event = qobject_cast<const Event*>(modelObject))
        return event->objectPath();
    // Tested ahead of the general bus case, so the master gets the bare prefix.
    if (qobject_cast<const MixerMaster*>(modelObject))
        return QStringLiteral("bus:/");
    if (auto* bus = qobject_cast<const MixerBus*>(modelObject))
        return bus->objectPath();
    if (auto* vca = qobject_cast<const MixerVCA*>(modelObject))
        return vca->objectPath();
    if (auto* bank = qobject_cast<const Bank*>(modelObject))
        return bank->lookupPath();
    return QString();
}
