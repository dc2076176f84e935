/*
 * Loads an object file into a DOM, looks up and edits its object elements, and writes the result
 * back as a whole. The lookups return elements that share their nodes with the DOM, so reordering
 * or removing through them changes the document itself. Removal first widens the requested ids
 * along cascading relationships, for which it builds a temporary object graph from the file, and
 * then drops the objects and the references to them.
 */
#include "ObjectDocument.h"

#include "DurableFile.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Copies the node list into a plain list, because a DOM node list is live: removing an element
// while walking it would shift the rest and skip some.
QList<QDomElement> elementsNamed(const QDomDocument& dom, const QString& name)
{
    QList<QDomElement> result;
    const QDomNodeList nodes = dom.elementsByTagName(name);
    result.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i)
        result.append(nodes.at(i).toElement());
    return result;
}

// Empties the relationships of all listed objects, so that none still refers to another when the
// lists go away.
void releaseAll(const QList<ManagedObjectPtr>& objects)
{
    for (const ManagedObjectPtr& object : objects) {
        for (ManagedRelationship* relationship : object->relationships())
            relationship->setStoredDestinations({});
    }
}

} // namespace

std::unique_ptr<ObjectDocument> loadObjectDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto document = std::make_unique<ObjectDocument>();
    document->path = path;
    if (!document->dom.setContent(&file, false))
        return nullptr;
    return document;
}

bool saveObjectDocument(const ObjectDocument& document, const QString& path, QString* error)
{
    QByteArray bytes;
    {
        // The inner scope destroys the stream, which flushes its buffer into the bytes before they
        // are written to disk.
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec(QTextCodec::codecForName("UTF-8"));
        // An encoding named in the document's XML declaration takes precedence; otherwise the
        // output is UTF-8.
        document.dom.save(stream, 4, QDomNode::EncodingFromDocument);
    }
    QString failure;
    if (DurableFile::writeWhole(path, bytes, failure))
        return true;
    if (error)
        *error = failure;
    return false;
}

QMap<QUuid, QDomElement> objectElements(const QDomDocument& dom)
{
    QMap<QUuid, QDomElement> result;
    // When an id occurs twice the later element wins, and ids that cannot be parsed all share the
    // null id.
    for (const QDomElement& element : elementsNamed(dom, QStringLiteral("object")))
        result.insert(QUuid(element.attribute(QStringLiteral("id"))), element);
    return result;
}

QSet<QUuid> objectIdsInDocument(const ObjectDocument& document)
{
    QSet<QUuid> result;
    for (const QDomElement& element : elementsNamed(document.dom, QStringLiteral("object")))
        result.insert(QUuid(element.attribute(QStringLiteral("id"))));
    return result;
}

ObjectChildren splitObjectChildren(const QDomElement& object)
{
    ObjectChildren children;
    for (QDomElement child = object.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("property"))
            children.properties.insert(child.attribute(QStringLiteral("name")), child);
        else if (child.tagName() == QLatin1String("relationship"))
            children.relationships.insert(child.attribute(QStringLiteral("name")), child);
    }
    return children;
}

QList<QUuid> destinationIds(const QDomElement& relationship)
{
    QList<QUuid> ids;
    for (QDomElement child = relationship.firstChildElement(QStringLiteral("destination")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("destination")))
        ids.append(QUuid(child.text()));
    return ids;
}

QString valueText(const QDomElement& property)
{
    // The text is taken from the first child element, not from the property: bare text directly
    // inside the property gives an empty string.
    const QDomNode first = property.firstChild();
    return first.isNull() ? QString() : first.toElement().text();
}

void orderObjectChildren(QDomElement& object, const ObjectChildren& children, const Entity& entity)
{
    QDomElement anchor;
    auto place = [&](const QDomElement& element) {
        // Inserting an element that is already a child moves it. The first goes to the front and
        // the others follow the anchor, so children b, x, a with an entity order of a, b become a,
        // b, x.
        if (anchor.isNull())
            object.insertBefore(element, object.firstChild());
        else
            object.insertAfter(element, anchor);
        anchor = element;
    };
    for (const PropertyDescription* description : entity.properties()) {
        const auto it = children.properties.constFind(QString::fromLatin1(description->name));
        if (it != children.properties.constEnd())
            place(*it);
    }
    for (const RelationshipDescription* description : entity.relationships()) {
        const auto it = children.relationships.constFind(QString::fromLatin1(description->name));
        if (it != children.relationships.constEnd())
            place(*it);
    }
}

QSet<QUuid> cascadeClosure(const ObjectDocument& document, const QSet<QUuid>& ids, Model* model)
{
    // Without a model no relationship can be followed, and the requested ids are returned as they
    // are.
    QSet<QUuid> result = ids;
    if (!model)
        return result;
    ManagedObjectPlaceholderProvider provider;
    const ManagedObjectFileReader reader(model, &provider, ManagedObjectFileReader::GenericMode);
    // The graph comes from the file at the document's path, not from the DOM, so the cascade
    // follows the links stored there.
    const ManagedObjectBuildResult built = reader.readFile(document.path);
    QList<ManagedObject*> work;
    for (const ManagedObjectPtr& object : built.objects)
        work.append(object.data());
    ManagedObjectBuilder builder;
    builder.buildObjects(work, false);

    QSet<ManagedObject*> expanded;
    QList<ManagedObjectPtr> kept = built.objects;
    // The list grows while it is walked. With work B, A and only A requested, B is skipped at
    // first; A then adds B's id and appends B again, so B is expanded on its second turn. The
    // expanded set ends cycles.
    for (int i = 0; i < work.size(); ++i) {
        ManagedObject* object = work.at(i);
        if (!result.contains(object->id()) || expanded.contains(object))
            continue;
        expanded.insert(object);
        for (ManagedRelationship* relationship : object->relationships()) {
            if (relationship->description()->nullifyBehavior != NullifyBehavior::Cascade)
                continue;
            for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
                result.insert(destination->id());
                work.append(destination.data());
                // Destinations are listed beside the objects read, so that their relationships are
                // emptied at the end too.
                kept.append(destination);
            }
        }
    }
    releaseAll(kept);
    return result;
}

bool removeObjectsFromDocument(ObjectDocument& document, const QSet<QUuid>& ids, Model* model)
{
    if (ids.isEmpty())
        return false;
    const QSet<QUuid> removed = cascadeClosure(document, ids, model);
    bool changed = false;
    const QDomElement root = document.dom.documentElement();
    for (const QDomElement& object : elementsNamed(document.dom, QStringLiteral("object"))) {
        // Only direct children of the root are removed; an object element nested deeper stays.
        if (!removed.contains(QUuid(object.attribute(QStringLiteral("id")))) || object.parentNode() != root)
            continue;
        document.dom.documentElement().removeChild(object);
        changed = true;
    }
    // This search runs after the removal, so it finds only references held by remaining objects. A
    // relationship that loses its last destination stays as an empty element.
    for (const QDomElement& destination : elementsNamed(document.dom, QStringLiteral("destination"))) {
        if (removed.contains(QUuid(destination.text()))) {
            destination.parentNode().removeChild(destination);
            changed = true;
        }
    }
    return changed;
}
