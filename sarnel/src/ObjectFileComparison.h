#pragma once

#include "ManagedObjectChange.h"
#include "ManagedObjectPtr.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

class Model;

// Holds the decoded objects of a comparison and breaks their links when the last holder
// goes (linked objects hold each other).
class DecodedObjects
{
public:
    DecodedObjects() = default;
    DecodedObjects(const DecodedObjects&) = delete;
    DecodedObjects& operator=(const DecodedObjects&) = delete;
    ~DecodedObjects();
    QList<ManagedObjectPtr> objects;
};

// What changed between two versions of one object file, object by object. The decoded
// objects are plain, invalidated objects of no data set, shared by the copies of the value.
struct ObjectFileComparison
{
    QSet<QUuid> added;
    QSet<QUuid> removed;
    QMap<QUuid, ManagedObjectChange> changes;
    // Filled by the callers, not by the comparison.
    QSet<QString> names;
    ManagedObjectPtr oldRoot;
    ManagedObjectPtr newRoot;
    QList<ManagedObjectPtr> oldObjects;
    QList<ManagedObjectPtr> newObjects;
    bool oldExists = false;
    bool newExists = false;
    std::shared_ptr<DecodedObjects> decoded;
};

// The decoded objects of a file in file order, linked among themselves (references to other
// files stay placeholders), and the file's ids.
struct ObjectFileObjects
{
    QList<ManagedObjectPtr> objects;
    QSet<QUuid> ids;
};
ObjectFileObjects readObjectFileForComparison(const QString& path, Model* model);

// An empty old path stands for a file that had no old version.
ObjectFileComparison compareObjectFiles(const QString& oldPath, const QString& newPath, Model* model);
