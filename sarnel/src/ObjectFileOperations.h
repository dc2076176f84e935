#pragma once

#include <QString>
#include <QUuid>

class Entity;

// Operations on object files that are not loaded into a project.

// Writes a new model name into the file's header line, keeping a self-closing root
// self-closing; false (file unchanged) when the second line is not the root start tag.
bool stampSerializationModel(const QString& path, const QString& modelName);
// The id in a file name of the form name{id}.extension; null when there is none.
QUuid idFromObjectFileName(const QString& path);
// The id of the file's name, else of its first object element; null when neither is found.
QUuid objectIdOfFile(const QString& path);
// Whether the file's first object element is of the entity.
bool rootObjectIsOfEntity(const QString& path, const Entity& entity);
