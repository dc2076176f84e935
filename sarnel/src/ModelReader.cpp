/*
 * Turns the XML of a model file into a Model filled with entities, properties and relationships.
 * read() finds the "model" element, readDocument() walks the elements after it, and an include is
 * handled by a nested reader that fills the same model. Names of super entities are collected
 * while reading and linked at the end of each document, because an entity may stand before its
 * super entity. Inherited descriptions are not filled in here; Model::finalize() adds them.
 */
#include "ModelReader.h"

#include "Entity.h"
#include "Model.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaEnumerations.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtDebug>

namespace {

// An attribute as text: null when absent, empty (not null) when written empty.
QString attributeText(const QXmlStreamAttributes& attributes, const QString& name)
{
    if (!attributes.hasAttribute(name))
        return QString();
    const QString text = attributes.value(name).toString();
    // Callers use null to tell a missing attribute from an empty one, so a null string made from
    // an empty value is replaced by an empty, non-null one.
    return text.isNull() ? QString("") : text;
}

PropertyDescription* readProperty(const QXmlStreamAttributes& attributes)
{
    auto* property = new PropertyDescription;
    property->name = attributes.value(QLatin1String("name")).toLatin1();
    property->dataType
        = schemaEnumFromText(attributes.value(QLatin1String("dataType")).toString(), DataType::Invalid);
    property->storageType = schemaEnumFromText(
        attributes.value(QLatin1String("storageType")).toString(), StorageType::Persistent);
    property->propertyType
        = schemaEnumFromText(attributes.value(QLatin1String("propertyType")).toString(), PropertyType::Value);
    const QString defaultText = attributeText(attributes, QStringLiteral("defaultValue"));
    // An attribute written empty counts as no default, just like a missing one.
    if (!defaultText.isEmpty())
        property->defaultValue = defaultText;
    property->isSearchable = schemaTruth(attributes.value(QLatin1String("isSearchable")).toString());
    return property;
}

RelationshipDescription* readRelationship(const QXmlStreamAttributes& attributes, bool isOverride)
{
    auto text = [&attributes](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
    auto* relationship = new RelationshipDescription;
    relationship->isOverride = isOverride;
    relationship->name = text("name").toLatin1();
    relationship->inverseName = text("inverseName").toLatin1();
    relationship->destinationType = attributeText(attributes, QStringLiteral("destinationType"));
    // Invalid is the fallback for the enumerations of a relationship, while a property's storage
    // type falls back to Persistent and its kind to Value.
    relationship->cardinality = schemaEnumFromText(text("cardinality"), Cardinality::Invalid);
    relationship->ordering = schemaEnumFromText(text("ordering"), Ordering::Invalid);
    relationship->encodingMethod = schemaEnumFromText(text("encodingMethod"), EncodingMethod::Invalid);
    relationship->nullifyBehavior = schemaEnumFromText(text("nullifyBehavior"), NullifyBehavior::Invalid);
    relationship->copyBehavior = schemaEnumFromText(text("copyBehavior"), CopyBehavior::Invalid);
    relationship->storageType = schemaEnumFromText(text("storageType"), StorageType::Invalid);
    relationship->loadingMethod = schemaEnumFromText(text("loadingMethod"), LoadingMethod::Invalid);
    relationship->autoGenerate = attributeText(attributes, QStringLiteral("autoGenerate"));
    const QString required = attributeText(attributes, QStringLiteral("isRequired"));
    // Without the attribute, isRequired keeps the value the description was constructed with; an
    // attribute written empty does replace it.
    if (!required.isNull())
        relationship->isRequired = required;
    relationship->typeOrdering = text("typeOrdering");
    return relationship;
}

EntityDescription readEntityDescription(const QXmlStreamAttributes& attributes)
{
    auto text = [&attributes](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
    EntityDescription description;
    description.name = text("name");
    description.classMetaObject = ModelManager::managedObjectMetaObject(description.name);
    // An entity without a registered class of its own uses the generic one.
    // ModelManager::registerManagedObjectMetaObject() puts the specific class in if it is
    // registered later.
    if (!description.classMetaObject)
        description.classMetaObject = ModelManager::managedObjectMetaObject(QStringLiteral("ManagedObject"));
    description.isAbstract = schemaTruth(text("isAbstract"));
    description.isGlobal = schemaTruth(text("isGlobal"));
    const QString singleton = text("isSingleton");
    description.isSingleton = schemaTruth(singleton);
    // Only a singleton can be non-optional: with the attribute missing, optional is true; with
    // "true" it is false; the text "optional" makes it true in either case.
    description.optional = !description.isSingleton || singleton == QLatin1String("optional");
    // Kept as text for now; Model::finalize() turns an empty text or "false" into false and "true"
    // into true.
    description.isLazyLoadSupported = text("isLazyLoadSupported");
    const QString filePath = attributeText(attributes, QStringLiteral("filePath"));
    if (!filePath.isNull())
        description.filePath = filePath;
    // Undo is on by default: only the exact text "false" turns it off.
    description.isUndoSupported = text("isUndoSupported") != QLatin1String("false");
    return description;
}

} // namespace

ModelReader::ModelReader(Model* model, bool isInclude)
    : mModel(model)
    , mIsInclude(isInclude)
{
}

Model* ModelReader::read(QIODevice* device)
{
    QXmlStreamReader xml(device);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("model"))
            break;
    }
    // The loop also ends when the input runs out or is malformed, so the position is checked again
    // before a model is created.
    if (xml.atEnd() || xml.name() != QLatin1String("model"))
        return nullptr;

    auto* model = new Model(xml.attributes().value(QLatin1String("name")).toString());
    ModelReader reader(model, false);
    // The root entity does not exist yet, so its name waits in the reader until readEntity() meets
    // it.
    reader.mRootEntityName = xml.attributes().value(QLatin1String("rootEntity")).toString();
    reader.readDocument(xml);
    return model;
}

Model* ModelReader::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return read(&file);
}

// Only "entity" and "include" are acted on; other start elements, such as an included file's
// outermost one, are passed through to reach what they contain. After an XML error the entities
// read so far stay in the model and are still linked.
void ModelReader::readDocument(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("entity"))
            readEntity(xml);
        else if (xml.name() == QLatin1String("include"))
            readInclude(xml.attributes().value(QLatin1String("path")).toString());
    }
    if (xml.hasError())
        qWarning("Model %s: %s at line %lld", qPrintable(mModel->name()), qPrintable(xml.errorString()),
            xml.lineNumber());
    // A nested reader links at the end of its own file, so a super entity named there must be in
    // that file or already read before the include.
    linkSuperEntities();
}

void ModelReader::readEntity(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    auto* entity = new Entity(readEntityDescription(attributes), mModel);

    const QString superText = attributes.value(QLatin1String("superEntity")).toString();
    QStringList superNames;
    // "A, B" gives the names A and B. Splitting an empty text gives one empty part, which is
    // dropped, so the entity falls back to ManagedObject as its super entity.
    for (const QString& part : superText.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            superNames.append(trimmed);
    }
    if (superNames.isEmpty())
        superNames.append(QStringLiteral("ManagedObject"));
    for (const QString& superName : qAsConst(superNames)) {
        // The separate list keeps the order of first mention, which the hash would lose. That
        // order holds for the whole document: if an earlier entity named B, an entity with "A, B"
        // is linked to B first.
        if (!mPendingSuperLinks.contains(superName))
            mPendingSuperOrder.append(superName);
        mPendingSuperLinks[superName].append(entity->name());
    }

    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("property"))
            entity->appendProperty(readProperty(xml.attributes()));
        else if (name == QLatin1String("relationship"))
            entity->appendRelationship(readRelationship(xml.attributes(), false));
        else if (name == QLatin1String("relationship-override"))
            entity->appendRelationship(readRelationship(xml.attributes(), true));
        // Moves to the end of the child, known or not. Without it, the loop would go down into the
        // child's own elements instead of staying with the entity's direct children.
        xml.skipCurrentElement();
    }

    mModel->addEntity(entity);
    // Only the outer file can set the root entity; an entity of that name in an included file is
    // not taken.
    if (!mIsInclude && entity->name() == mRootEntityName)
        mModel->setRootEntity(entity);
}

void ModelReader::readInclude(const QString& path)
{
    QFile file(path);
    // An include that cannot be opened is skipped without a message, and reading goes on with the
    // next element.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    ModelReader nested(mModel, true);
    nested.readDocument(xml);
}

void ModelReader::linkSuperEntities()
{
    for (const QString& superName : qAsConst(mPendingSuperOrder)) {
        Entity* super = mModel->entity(superName);
        for (const QString& entityName : mPendingSuperLinks.value(superName)) {
            Entity* entity = mModel->entity(entityName);
            if (!super) {
                // Reported once for each entity that names the missing super entity; those
                // entities stay in the model without that link.
                qWarning("Model %s: entity %s names the unknown super entity %s.", qPrintable(mModel->name()),
                    qPrintable(entityName), qPrintable(superName));
                continue;
            }
            if (entity)
                entity->addSuperEntity(super);
        }
    }
    mPendingSuperLinks.clear();
    mPendingSuperOrder.clear();
}
