#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class Entity;
class Model;

// Operations on object files that are not loaded into a project.

// Writes a new model name into the file's header line, keeping a self-closing root
// self-closing; false (file unchanged) when the second line is not the root start tag, and when the write
// fails, with the error (the file and the system's reason).
bool stampSerializationModel(const QString& path, const QString& modelName, QString* error = nullptr);
// The id in a file name of the form name{id}.extension; null when there is none.
QUuid idFromObjectFileName(const QString& path);
// The id of the file's name, else of its first object element; null when neither is found.
QUuid objectIdOfFile(const QString& path);
// Whether the file's first object element is of the entity.
bool rootObjectIsOfEntity(const QString& path, const Entity& entity);

// Removes the objects, their cascade closure and every destination naming one of them from
// each file; a file is written only when something was removed. True when every file was
// read and every needed write succeeded. `model` null: the current schema model.
bool removeObjectsFromFiles(const QStringList& paths, const QSet<QUuid>& ids, Model* model = nullptr);
// Adds the ids missing from the relationship of every object of the entity in the file
// (creating the relationship element when absent) and writes the file back.
bool addRelationshipDestinations(
    const QString& path, const Entity& entity, const QString& relationshipName, const QList<QUuid>& ids);
// The ids the file's destinations name that are not objects of the file.
QSet<QUuid> externalReferencesOfFile(const QString& path);
QSet<QUuid> objectIdsInFile(const QString& path);
// The text of the property's first value in the object of that id; invalid when none.
QVariant readPropertyFromObjectFile(const QString& path, const QUuid& objectId, const QString& propertyName);
