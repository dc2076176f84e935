/*
 * Answers questions about object files and edits them on disk without building their objects.
 * Cheap lookups stream the XML up to the first object element or use the file name alone, while
 * the other reads and the edits of objects load the whole document. Each edit loads, changes and
 * saves a file on its own, so nothing is shared between calls.
 */
#include "ObjectFileOperations.h"

#include "DurableFile.h"
#include "Entity.h"
#include "ModelManager.h"
#include "ObjectDocument.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The first "object" start element of a file; false when the file has none or cannot be read.
bool readFirstObjectElement(const QString& path, QXmlStreamAttributes& attributes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    // Reading stops at the first object, so later content is not checked. A parse error also
    // counts as the end and leads to false.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("object")) {
            attributes = xml.attributes();
            return true;
        }
    }
    return false;
}

} // namespace

// Works on text lines, not on a parsed document: the second line must start with the root tag and
// is replaced as a whole, so attributes it had are gone. The rewritten text has no final line end.
// The error is set only when writing fails; an unreadable file or another layout returns false and
// leaves it alone.
bool stampSerializationModel(const QString& path, const QString& modelName, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // A final line end leaves an empty last entry that is no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2 || !lines.at(1).startsWith(QLatin1String("<objects")))
        return false;
    // A root without children is closed on this same line, so that form must be kept or the file
    // would lack its end tag.
    const bool selfClosing = lines.at(1).trimmed().endsWith(QLatin1String("/>"));
    // Escaping keeps a quote or ampersand in the model name from breaking the attribute.
    QString line = QStringLiteral("<objects serializationModel=\"%1\"").arg(modelName.toHtmlEscaped());
    line += selfClosing ? QStringLiteral("/>") : QStringLiteral(">");
    lines[1] = line;
    QString failure;
    if (DurableFile::writeWhole(path, lines.join(QLatin1Char('\n')).toUtf8(), failure))
        return true;
    if (error)
        *error = failure;
    return false;
}

// The greedy first group makes the last braced id that is directly followed by a dot and an
// extension count. The pattern lets through letters that are not hexadecimal; the conversion then
// yields a null id, the same as no match.
QUuid idFromObjectFileName(const QString& path)
{
    static const QRegularExpression sPattern(
        QStringLiteral("^(?<name>.*)(?<id>\\{[A-Za-z0-9_]{8}-[A-Za-z0-9_]{4}-[A-Za-z0-9_]{4}-[A-Za-z0-9_]{4}-[A-Za-z0-9_]{12}\\})\\..+$"));
    const QRegularExpressionMatch match = sPattern.match(path);
    return match.hasMatch() ? QUuid(match.captured(QStringLiteral("id"))) : QUuid();
}

QUuid objectIdOfFile(const QString& path)
{
    // The name is tried first, which spares opening the file; the content decides only when the
    // name holds no usable id.
    const QUuid fromName = idFromObjectFileName(path);
    if (!fromName.isNull())
        return fromName;
    QXmlStreamAttributes attributes;
    if (!readFirstObjectElement(path, attributes))
        return QUuid();
    return QUuid(attributes.value(QLatin1String("id")).toString());
}

bool rootObjectIsOfEntity(const QString& path, const Entity& entity)
{
    QXmlStreamAttributes attributes;
    return readFirstObjectElement(path, attributes)
        && attributes.value(QLatin1String("class")) == entity.name();
}

// A null model means the current one. A file that fails does not stop the rest, and files already
// saved stay changed, so false means that at least one file was not handled.
bool removeObjectsFromFiles(const QStringList& paths, const QSet<QUuid>& ids, Model* model)
{
    if (ids.isEmpty() || paths.isEmpty())
        return true;
    if (!model)
        model = ModelManager::instance()->currentModel();
    bool result = true;
    for (const QString& path : paths) {
        std::unique_ptr<ObjectDocument> document = loadObjectDocument(path);
        if (!document) {
            result = false;
            continue;
        }
        // A file in which nothing was removed is not written at all.
        if (removeObjectsFromDocument(*document, ids, model) && !saveObjectDocument(*document, path))
            result = false;
    }
    return result;
}

// Applies to every object of the entity's class in the file, not only the first. An empty path or
// relationship name is a successful no-op.
bool addRelationshipDestinations(
    const QString& path, const Entity& entity, const QString& relationshipName, const QList<QUuid>& ids)
{
    if (path.isEmpty() || relationshipName.isEmpty())
        return true;
    std::unique_ptr<ObjectDocument> document = loadObjectDocument(path);
    if (!document)
        return false;
    QDomDocument& dom = document->dom;
    auto appendIds = [&dom](QDomElement& relationship, const QList<QUuid>& missing) {
        for (const QUuid& id : missing) {
            QDomElement destination = dom.createElement(QStringLiteral("destination"));
            destination.appendChild(dom.createTextNode(id.toString()));
            relationship.appendChild(destination);
        }
    };
    const QDomNodeList objects = dom.elementsByTagName(QStringLiteral("object"));
    for (int i = 0; i < objects.size(); ++i) {
        QDomElement object = objects.at(i).toElement();
        if (object.attribute(QStringLiteral("class")) != entity.name())
            continue;
        const ObjectChildren children = splitObjectChildren(object);
        bool found = false;
        for (QDomElement child = object.firstChildElement(QStringLiteral("relationship")); !child.isNull();
             child = child.nextSiblingElement(QStringLiteral("relationship"))) {
            if (child.attribute(QStringLiteral("name")) != relationshipName)
                continue;
            found = true;
            const QList<QUuid> present = destinationIds(child);
            QList<QUuid> missing;
            for (const QUuid& id : ids) {
                // Keeps ids from being doubled: with A present and A, B, B requested, only B is
                // added, once.
                if (!present.contains(id) && !missing.contains(id))
                    missing.append(id);
            }
            appendIds(child, missing);
        }
        // The object has no such relationship yet, so one is created with the ids as given.
        if (!found) {
            QDomElement relationship = dom.createElement(QStringLiteral("relationship"));
            relationship.setAttribute(QStringLiteral("name"), relationshipName);
            object.appendChild(relationship);
            appendIds(relationship, ids);
        }
        orderObjectChildren(object, children, entity);
    }
    return saveObjectDocument(*document, path);
}

// Collects destinations that name no object of the same file. A file that cannot be loaded gives
// an empty set, just like one without such references.
QSet<QUuid> externalReferencesOfFile(const QString& path)
{
    QSet<QUuid> result;
    std::unique_ptr<ObjectDocument> document = loadObjectDocument(path);
    if (!document)
        return result;
    const QSet<QUuid> own = objectIdsInDocument(*document);
    const QDomNodeList destinations = document->dom.elementsByTagName(QStringLiteral("destination"));
    for (int i = 0; i < destinations.size(); ++i) {
        const QUuid id(destinations.at(i).toElement().text());
        if (!own.contains(id))
            result.insert(id);
    }
    return result;
}

QSet<QUuid> objectIdsInFile(const QString& path)
{
    std::unique_ptr<ObjectDocument> document = loadObjectDocument(path);
    // An unreadable file and one without objects both give an empty set.
    return document ? objectIdsInDocument(*document) : QSet<QUuid>();
}

// An invalid variant means that the id is null, the file cannot be loaded, or the object or
// property is not there. A property that exists without a value gives a valid variant with an
// empty string, so callers can tell the two apart.
QVariant readPropertyFromObjectFile(const QString& path, const QUuid& objectId, const QString& propertyName)
{
    // An id attribute that is missing or malformed also converts to a null id, so a null argument
    // would match such an object.
    if (objectId.isNull())
        return QVariant();
    std::unique_ptr<ObjectDocument> document = loadObjectDocument(path);
    if (!document)
        return QVariant();
    const QDomNodeList objects = document->dom.elementsByTagName(QStringLiteral("object"));
    for (int i = 0; i < objects.size(); ++i) {
        const QDomElement object = objects.at(i).toElement();
        if (QUuid(object.attribute(QStringLiteral("id"))) != objectId)
            continue;
        for (QDomNode child = object.firstChild(); !child.isNull(); child = child.nextSibling()) {
            // Nodes that are not elements, such as comments, convert to a null element with an
            // empty tag name and fail the test below.
            const QDomElement property = child.toElement();
            if (property.tagName() == QLatin1String("property")
                && property.attribute(QStringLiteral("name")) == propertyName)
                return QVariant(valueText(property));
        }
    }
    return QVariant();
}
