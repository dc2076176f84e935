/*
 * Builds a lookup of entities from a model file and its includes, then answers questions about
 * inheritance and relationships from it. schemaDocument loads the root file and caches the result,
 * while addEntities walks the tree and follows includes into the same SchemaDocument. The
 * declarations hold pointers into trees that loadDocument owns, so those trees must outlive every
 * schema. Load failures and duplicate names do not stop the reading; they are gathered in
 * `problems`.
 */
#include "SchemaDocument.h"

#include <memory>

const EntityDecl* SchemaDocument::entity(const QString& entityName) const
{
    const auto it = entities.find(entityName);
    return it == entities.end() ? nullptr : &it->second;
}

// Merges recursively, with the nearest value winning: if the entity sets destinationType to B and
// its super says A, the result keeps B and takes only the keys it lacks. Among several supers, the
// one listed first wins.
QMap<QString, QString> SchemaDocument::relationship(
    const QString& entityName, const QString& relationshipName) const
{
    const EntityDecl* decl = entity(entityName);
    if (!decl)
        return {};
    QMap<QString, QString> merged;
    const auto own = decl->relationships.find(relationshipName);
    if (own != decl->relationships.end())
        merged = own->second->attributes;
    for (const QString& super : decl->supers) {
        const QMap<QString, QString> inherited = relationship(super, relationshipName);
        for (auto it = inherited.begin(); it != inherited.end(); ++it)
            if (!merged.contains(it.key()))
                merged.insert(it.key(), it.value());
    }
    return merged;
}

bool SchemaDocument::hasProperty(const QString& entityName, const QString& propertyName) const
{
    const EntityDecl* decl = entity(entityName);
    if (!decl)
        return false;
    if (decl->properties.count(propertyName))
        return true;
    for (const QString& super : decl->supers)
        if (hasProperty(super, propertyName))
            return true;
    return false;
}

// A name counts as its own type even when no such entity is declared.
bool SchemaDocument::isOfType(const QString& entityName, const QString& typeName) const
{
    if (entityName == typeName)
        return true;
    const EntityDecl* decl = entity(entityName);
    if (!decl)
        return false;
    for (const QString& super : decl->supers)
        if (isOfType(super, typeName))
            return true;
    return false;
}

// Tests each declared entity, so the result is in the map's name order, not document order, and is
// empty for an undeclared name that nothing derives from.
QStringList SchemaDocument::withDerived(const QString& entityName) const
{
    QStringList out;
    for (const auto& entry : entities)
        if (isOfType(entry.first, entityName))
            out << entry.first;
    return out;
}

// An empty `names` returns the start entity unchecked. A step without a destinationType makes the
// name empty, which then ends in an empty result.
QString SchemaDocument::followRelationships(QString entityName, const QStringList& names) const
{
    for (const QString& name : names) {
        const QMap<QString, QString> description = relationship(entityName, name);
        if (description.isEmpty())
            return {};
        entityName = description.value("destinationType");
    }
    return entityName;
}

const XmlElement* loadDocument(const QString& path, QString& error)
{
    // Keeps the documents alive: schema documents point into them.
    static std::vector<std::unique_ptr<XmlElement>> documents;
    auto root = std::make_unique<XmlElement>();
    if (!readXmlFile(path, *root, error))
        return nullptr;
    // Only the owning pointer moves when the vector grows, so addresses already handed out stay
    // valid.
    documents.push_back(std::move(root));
    return documents.back().get();
}

namespace {

void addEntities(SchemaDocument& schema, const XmlElement& element, const QString& file)
{
    for (const XmlElement& child : element.children) {
        if (child.name == "include") {
            const QString path = child.attribute("path");
            schema.includes << path;
            QString error;
            const XmlElement* included = loadDocument(path, error);
            // Included entities join the same schema but record the included file's bare name, the
            // part after the last slash.
            if (included)
                addEntities(schema, *included, path.section('/', -1));
            else
                schema.problems << "include: " + error;
        } else if (child.name == "entity") {
            // Recorded before the duplicate check, so this list can be longer than `entities`.
            schema.entityElements.push_back(&child);
            const QString name = child.attribute("name");
            if (schema.entities.count(name)) {
                schema.problems << "entity " + name + " declared twice";
                // The first declaration stays; the members of the second are not read.
                continue;
            }
            EntityDecl& decl = schema.entities[name];
            decl.file = file;
            decl.isAbstract = child.attribute("isAbstract") == "true";
            // "A, B" splits into "A" and " B", and trimming gives the names A and B.
            for (const QString& super : child.attribute("superEntity").split(',', Qt::SkipEmptyParts))
                decl.supers << super.trimmed();
            for (const XmlElement& member : child.children) {
                const QString memberName = member.attribute("name");
                // Every member element other than "property" lands in the relationships table,
                // overrides included.
                auto& table = member.name == "property" ? decl.properties : decl.relationships;
                // emplace leaves an existing entry alone, so the first member of a name is kept.
                if (!table.emplace(memberName, &member).second)
                    schema.problems << name + "." + memberName + " declared twice";
            }
        } else {
            // Any other element is treated as a wrapper and searched for entities at any depth.
            addEntities(schema, child, file);
        }
    }
}

} // namespace

const SchemaDocument& schemaDocument(const QString& fileName)
{
    static std::map<QString, SchemaDocument> schemas;
    const auto it = schemas.find(fileName);
    if (it != schemas.end())
        return it->second;
    // The entry is created before loading, so a failed load is cached too: later calls return the
    // same schema with its error and do not retry. References to map entries stay valid as other
    // schemas are added.
    SchemaDocument& schema = schemas[fileName];
    QString error;
    const XmlElement* root = loadDocument(QString::fromLatin1(kModelFolder) + "/" + fileName, error);
    if (!root) {
        schema.problems << error;
        return schema;
    }
    schema.name = root->attribute("name");
    schema.rootEntity = root->attribute("rootEntity");
    addEntities(schema, *root, fileName);
    return schema;
}
