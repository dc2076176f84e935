/*
 * Answers questions about a finished copy: which copies pass a filter, and what lies at the end of
 * a relationship path. Both path lookups resolve the path first and then cast what they reached,
 * so reaching nothing and reaching another class give the same empty answer.
 */
#include "ObjectCopyResult.h"

#include "GenericCopy.h"
#include "ManagedObjectPath.h"

QList<ManagedObject*> ObjectCopyResult::filteredCopies(int flags) const
{
    QList<ManagedObject*> result;
    for (ManagedObject* copy : copies) {
        // Flags combine by exclusion: 0 keeps every copy, while both top-level flags together keep
        // none.
        const bool topLevel = topLevelCopies.contains(copy);
        if ((flags & TopLevelOnly) && !topLevel)
            continue;
        if ((flags & NotTopLevelOnly) && topLevel)
            continue;
        if ((flags & ConnectedOnly) && !copy->isConnectedToGraph())
            continue;
        result.append(copy);
    }
    return result;
}

QVariant ObjectCopyResult::extraAttributeByPath(ManagedObject* object, const QString& dottedPath) const
{
    if (!object)
        return QVariant();
    // For "a.b.gain" the path is a.b and the attribute gain; plain "gain" is read from the start
    // object itself.
    const int dot = dottedPath.lastIndexOf(QLatin1Char('.'));
    const QString attribute = dot < 0 ? dottedPath : dottedPath.mid(dot + 1);
    const QString path = dot < 0 ? QString() : dottedPath.left(dot);
    ManagedObject* start = qobject_cast<GenericCopy*>(object) ? object : sourceById.value(object->id());
    if (!qobject_cast<GenericCopy*>(start))
        return QVariant();
    ManagedObject* reached = path.isEmpty() ? start : ManagedObjectPath::resolve(start, path.toLatin1(), true).first;
    auto* copy = qobject_cast<GenericCopy*>(reached);
    if (!copy)
        return QVariant();
    return copy->extraAttributes().value(attribute);
}

ManagedObject* ObjectCopyResult::referencedObjectByPath(ManagedObject* object, const QString& dottedPath) const
{
    if (!object)
        return nullptr;
    ManagedObject* reached
        = dottedPath.isEmpty() ? object : ManagedObjectPath::resolve(object, dottedPath.toLatin1(), true).first;
    auto* shallow = qobject_cast<GenericShallowCopy*>(reached);
    return shallow ? shallow->referencedObject() : nullptr;
}
