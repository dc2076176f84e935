#pragma once

#include "QtTestPrinters.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <ostream>
#include <vector>

// An XML document read whole into a tree, for checking the embedded model files.
struct XmlElement
{
    QString name;
    QMap<QString, QString> attributes;
    std::vector<XmlElement> children;

    QString attribute(const QString& key) const { return attributes.value(key); }
    bool hasAttribute(const QString& key) const { return attributes.contains(key); }
    // Direct children of that name, in document order.
    std::vector<const XmlElement*> childrenNamed(const QString& childName) const;
    // Every element of that name below this one, in document order.
    void collect(const QString& elementName, std::vector<const XmlElement*>& out) const;
};

// Reads a file (a resource path or a file path). On failure returns false and puts the
// reason, with line and column, in `error`.
bool readXmlFile(const QString& path, XmlElement& root, QString& error);

// Registers the embedded migration and legacy model files once.
void ensureMigrationResources();

// The folder that the model manager reads.
extern const char* const kModelFolder;

// Entities, properties, relationships and relationship overrides counted in a model.
struct Totals
{
    int entities = 0, properties = 0, relationships = 0, overrides = 0;
    bool operator==(const Totals& o) const
    {
        return entities == o.entities && properties == o.properties && relationships == o.relationships
            && overrides == o.overrides;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Totals& t)
{
    return out << t.entities << " entities, " << t.properties << " properties, " << t.relationships
               << " relationships, " << t.overrides << " overrides";
}

