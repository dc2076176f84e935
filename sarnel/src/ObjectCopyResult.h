#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>
#include <QVariant>

class ManagedObject;

// What a copy made: the copies in the order their sources were met, which of them copy the
// sources themselves, and the source of every copy and reference by its id.
struct ObjectCopyResult
{
    enum Filter
    {
        TopLevelOnly = 1,
        NotTopLevelOnly = 2,
        ConnectedOnly = 4,
    };

    QList<ManagedObject*> filteredCopies(int flags) const;
    bool isTopLevelCopy(ManagedObject* object) const { return topLevelCopies.contains(object); }
    // "path.attribute": the extra attribute of the generic copy the relationship path leads
    // to from the object (or from its source); invalid when there is none.
    QVariant extraAttributeByPath(ManagedObject* object, const QString& dottedPath) const;
    // The object a shallow copy at the end of the relationship path stands for, else null.
    ManagedObject* referencedObjectByPath(ManagedObject* object, const QString& dottedPath) const;

    QList<ManagedObject*> copies;
    QSet<ManagedObject*> topLevelCopies;
    QHash<QUuid, ManagedObject*> sourceById;
};
