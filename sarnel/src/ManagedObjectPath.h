#pragma once

#include <QByteArray>
#include <QPair>

class ManagedObject;
class ManagedRelationship;

// Dotted object paths such as "Workspace.masterBankFolder" or "event.folder".
class ManagedObjectPath
{
public:
    // Walks the path from the origin: each name is an entity of the origin's model (its
    // singleton instance) or else a to-one relationship of the current object. Returns the
    // object reached (null when the walk ends without one) and the last relationship used.
    static QPair<ManagedObject*, ManagedRelationship*> resolve(
        ManagedObject* origin, const QByteArray& dottedPath, bool load);
};
