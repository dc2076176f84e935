#pragma once

#include "ResourceXml.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// One entity as a model file declares it.
struct EntityDecl
{
    QString file;
    QStringList supers;
    bool isAbstract = false;
    std::map<QString, const XmlElement*> properties;
    // Relationships and overrides by name (a name is one or the other).
    std::map<QString, const XmlElement*> relationships;
};

// The entities of one schema model file with those of its includes, as the model reader
// sees them, read without the reader so that the files can be checked on their own.
struct SchemaDocument
{
    QString name;
    QString rootEntity;
    std::map<QString, EntityDecl> entities;
    // Every "entity" element read, includes too, in document order.
    std::vector<const XmlElement*> entityElements;
    QStringList includes;
    QStringList problems;

    const EntityDecl* entity(const QString& entityName) const;

    // The relationship's attributes as finalisation merges them: what the entity (or its
    // override) gives, the rest from its super entities. Empty when the name is unknown.
    QMap<QString, QString> relationship(const QString& entityName, const QString& relationshipName) const;
    // Own or inherited.
    bool hasProperty(const QString& entityName, const QString& propertyName) const;
    bool isOfType(const QString& entityName, const QString& typeName) const;
    // The entity and every entity that derives from it, at any depth.
    QStringList withDerived(const QString& entityName) const;
    // Follows a dotted path of relationships from an entity; the entity reached, or empty.
    QString followRelationships(QString entityName, const QStringList& names) const;
};

// Reads a model file of the model folder (by file name) once per process.
const SchemaDocument& schemaDocument(const QString& fileName);

// Reads an XML file and keeps it for the life of the process; null on failure.
const XmlElement* loadDocument(const QString& path, QString& error);
