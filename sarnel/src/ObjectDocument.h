#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

class Entity;
class Model;

// An object file parsed as a document (whitespace between elements dropped), with the
// path it was read from. Source control edits such documents without loading the objects.
struct ObjectDocument
{
    QDomDocument dom;
    QString path;
};

// An object element's "property" and "relationship" children by their "name" (the later
// of two with one name wins).
struct ObjectChildren
{
    QMap<QString, QDomElement> properties;
    QMap<QString, QDomElement> relationships;
};

// Null when the file cannot be opened or is not well-formed XML.
std::unique_ptr<ObjectDocument> loadObjectDocument(const QString& path);
// Writes the whole document, indented by 4, in place of the file, which stays as it was when any step of the
// write fails; false with the error (the file and the system's reason) then.
bool saveObjectDocument(const ObjectDocument& document, const QString& path, QString* error = nullptr);

// The document's "object" elements by id, in id order (a repeated id: the later element).
QMap<QUuid, QDomElement> objectElements(const QDomDocument& dom);
QSet<QUuid> objectIdsInDocument(const ObjectDocument& document);
ObjectChildren splitObjectChildren(const QDomElement& object);
// The ids of the "destination" children of a relationship element, in order, repeats kept.
QList<QUuid> destinationIds(const QDomElement& relationship);
// The text of a property element's first child (its first value); empty without one.
QString valueText(const QDomElement& property);
// Puts the mapped children in the entity's property order, then its relationship order,
// in front of every other child.
void orderObjectChildren(QDomElement& object, const ObjectChildren& children, const Entity& entity);

// The ids and every object their cascade relationships reach, read from the document's file
// with the model.
QSet<QUuid> cascadeClosure(const ObjectDocument& document, const QSet<QUuid>& ids, Model* model);
// Removes the objects, their cascade closure and every destination naming one of them;
// true when anything was removed.
bool removeObjectsFromDocument(ObjectDocument& document, const QSet<QUuid>& ids, Model* model);
