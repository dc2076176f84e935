#pragma once

#include <QDomElement>
#include <QList>
#include <QString>
#include <QUuid>

class Model;
class ModelManager;
class RelationshipDescription;

// Three-way merge of the versions of one object file: the remote version is the basis, what
// the local version changed against the base is applied to it, and the result is written
// over the local file. False, with the local file untouched, when a version cannot be read
// or the local header names no known model. `manager` null: the process-wide one.
bool mergeObjectFiles(const QString& localPath, const QString& basePath, const QString& remotePath,
    const ModelManager* manager = nullptr);

// Merges one object present in all three versions into the remote element; false (nothing
// changed) when their classes differ or the class is unknown.
bool mergeObjectElement(
    const QDomElement& localObject, const QDomElement& baseObject, QDomElement& remoteObject, Model& model);
// Merges one relationship's destinations into the remote element (any of the three may be null).
void mergeRelationshipElement(const RelationshipDescription& description, const QDomElement& localRelationship,
    const QDomElement& baseRelationship, QDomElement& remoteRelationship);
// Whether the ids of the reference list that the other list holds stand there in the same order.
bool isRelativeOrderKept(const QList<QUuid>& referenceIds, const QList<QUuid>& otherIds);
