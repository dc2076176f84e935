#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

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

    // One name of a path, kept in both forms the walk looks it up by.
    struct Segment
    {
        QByteArray name;
        QString entityName;
    };
    using Segments = QVector<Segment>;
    static Segments split(const QByteArray& dottedPath);
    // As above, for a path split once and walked often.
    static QPair<ManagedObject*, ManagedRelationship*> resolve(
        ManagedObject* origin, const Segments& path, bool load);
};
