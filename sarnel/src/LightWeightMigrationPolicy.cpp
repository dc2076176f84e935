/*
 * Carries the values and links of a source object over to its counterpart in the destination
 * model, by equal names except where the configuration maps one name to another. configure() fills
 * the mapping tables, which the migration steps then read for every object. Properties and
 * relationships have a step each; property mappings with a dotted target wait for
 * completeMigration, because they are reached through the destination's own relationships.
 * Required relationships that stay empty can get generated objects. Names that do not resolve are
 * passed over without an error.
 */
#include "LightWeightMigrationPolicy.h"

#include "DataTypeConversion.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "Model.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QHash>
#include <QUuid>
#include <QXmlStreamReader>

namespace {

// Schemas with a generation cycle would otherwise recurse without end.
constexpr int kMaxGenerationDepth = 32;

// A missing attribute reads as empty and so as false; "TRUE" counts as true.
bool isTrue(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name)).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The property a "from" names: a dotted path ends in the property of the object reached.
ManagedProperty* sourceProperty(ManagedObject* source, const QByteArray& from)
{
    // For "a.b.c" the object is reached through "a.b" and the property is "c". A name without a
    // dot, or with its only dot in front, is looked up on the source as it stands.
    const int dot = from.lastIndexOf('.');
    if (dot <= 0)
        return source->property(from);
    ManagedObject* reached = LightWeightMigrationPolicy::resolveObject(source, from.left(dot));
    return reached ? reached->property(from.mid(dot + 1)) : nullptr;
}

} // namespace

LightWeightMigrationPolicy::LightWeightMigrationPolicy() = default;

LightWeightMigrationPolicy::~LightWeightMigrationPolicy() = default;

// Follows one to-one relationship per part of the path. An unknown name, a to-many relationship or
// an empty link on the way gives null.
ManagedObject* LightWeightMigrationPolicy::resolveObject(ManagedObject* origin, const QByteArray& path)
{
    ManagedObject* current = origin;
    for (const QByteArray& name : path.split('.')) {
        ManagedRelationship* relationship = current ? current->relationship(name) : nullptr;
        if (!relationship || !relationship->isToOne())
            return nullptr;
        const QList<ManagedObjectPtr>& destinations = relationship->storedDestinations();
        current = destinations.isEmpty() ? nullptr : destinations.first().data();
    }
    return current;
}

ManagedRelationship* LightWeightMigrationPolicy::resolveRelationship(ManagedObject* origin, const QByteArray& path)
{
    // Only the part before the last dot has to consist of to-one links; the relationship named
    // last may be of any kind.
    const int dot = path.lastIndexOf('.');
    if (dot < 0)
        return origin->relationship(path);
    ManagedObject* owner = resolveObject(origin, path.left(dot));
    return owner ? owner->relationship(path.mid(dot + 1)) : nullptr;
}

// Unlike resolveObject, this takes the first destination of a to-many relationship too. A null
// object gives null, so calls can be nested without a check between them.
ManagedObject* LightWeightMigrationPolicy::firstDestination(const ManagedObject* object, const QByteArray& relationship)
{
    const ManagedRelationship* found = object ? object->relationship(relationship) : nullptr;
    if (!found || found->storedDestinations().isEmpty())
        return nullptr;
    return found->storedDestinations().first().data();
}

bool LightWeightMigrationPolicy::isOfType(const ManagedObject* object, const QString& entityName)
{
    return object && object->entity() && object->entity()->isOfType(entityName, true);
}

// A null object or an unknown property is ignored, so callers need not test whether the
// destination still has the property.
void LightWeightMigrationPolicy::setMigratedValue(ManagedObject* object, const QByteArray& property, const QVariant& value)
{
    if (ManagedProperty* found = object ? object->property(property) : nullptr)
        found->applyValue(value);
}

// Initialized without an entity, which is how mappedDestinations recognises an object that has no
// counterpart and passes it through.
ManagedObject* LightWeightMigrationPolicy::placeholderFor(const QUuid& id)
{
    auto* placeholder = new ManagedObjectPlaceholder;
    placeholder->initialize(nullptr, id, 0);
    return placeholder;
}

// Gives the source's entity name only if the destination model has an entity of that name, else an
// empty string.
QString LightWeightMigrationPolicy::destinationEntityName(ManagedObject* source, MigrationContext& context)
{
    const QString name = source->entity() ? source->entity()->name() : QString();
    return context.destinationModel() && context.destinationModel()->entity(name) ? name : QString();
}

void LightWeightMigrationPolicy::configure(QXmlStreamReader& xml)
{
    // Expects the reader on the policy's start element; the flag is read before the loop moves on
    // from it.
    mGenerateNonEmbeddedRelationships = isTrue(xml.attributes(), "generateNonEmbeddedRelationships");
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // The end of the policy, or of a transparent wrapper, ends the configuration.
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QByteArray from = attributes.value(QLatin1String("from")).toString().toLatin1();
        const QByteArray to = attributes.value(QLatin1String("to")).toString().toLatin1();
        // A nested policy element is only a wrapper: the loop goes on into it and reads its
        // mappings like direct children.
        if (xml.name() == QLatin1String("lightWeightMigrationPolicy"))
            continue;
        if (xml.name() == QLatin1String("propertyMapping"))
            addPropertyMapping(from, to);
        else if (xml.name() == QLatin1String("relationshipMapping"))
            addRelationshipMapping(from, to);
        // Consumes the mapping up to and including its end tag. Otherwise that end tag would reach
        // the return above and stop the configuration after the first mapping. Unknown elements
        // are passed over in the same way.
        xml.skipCurrentElement();
    }
}

void LightWeightMigrationPolicy::addPropertyMapping(const QByteArray& from, const QByteArray& to)
{
    // The form of the target decides when a mapping is applied: plain names in migrateProperties,
    // dotted ones in completeMigration.
    if (to.contains('.'))
        mPathPropertyMappings.insert(from, to);
    else
        mDirectPropertyMappings.insert(from, to);
}

void LightWeightMigrationPolicy::addRelationshipMapping(const QByteArray& from, const QByteArray& to)
{
    // Mappings with the same target share one entry that lists their sources in the order of the
    // configuration. For a to x, b to y and c to x the entries are x with a and c, then y with b.
    const auto found = mMappingIndexByTo.constFind(to);
    if (found != mMappingIndexByTo.cend()) {
        mRelationshipMappings[found.value()].froms.append(from);
        return;
    }
    // The size before the append is the index of the new entry, so the index must be stored first.
    mMappingIndexByTo.insert(to, mRelationshipMappings.size());
    mRelationshipMappings.append({ to, { from } });
}

// The one place where a value is adapted, and the hook for derived policies: mapped, same-named
// and dotted properties all pass through it. The value is converted only if the data types differ.
QVariant LightWeightMigrationPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext&)
{
    const QVariant value = source.value();
    const int sourceType = source.description()->dataType;
    const int destinationType = destination.description()->dataType;
    return sourceType == destinationType ? value : convertToDataType(destinationType, value);
}

void LightWeightMigrationPolicy::migrateProperties(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping*, MigrationContext& context)
{
    // Explicit mappings come first; the loop below then handles the source properties that no
    // mapping names.
    for (auto it = mDirectPropertyMappings.cbegin(); it != mDirectPropertyMappings.cend(); ++it) {
        ManagedProperty* from = sourceProperty(source, it.key());
        ManagedProperty* to = destination->property(it.value());
        if (from && to)
            to->applyValue(migratePropertyValue(*from, *to, context));
    }
    for (ManagedProperty* property : source->properties()) {
        const QByteArray& name = property->description()->name;
        // A mapped source is not copied under its own name as well: with "gain" mapped to
        // "volume", a "gain" in the destination gets nothing from here.
        if (mDirectPropertyMappings.contains(name) || mPathPropertyMappings.contains(name))
            continue;
        if (ManagedProperty* to = destination->property(name))
            to->applyValue(migratePropertyValue(*property, *to, context));
    }
}

void LightWeightMigrationPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping*, MigrationContext& context)
{
    // Each relationship of the destination's entity from its mapping or its own name, then the
    // dotted mappings; no list is built per object, as every object of a file comes through here.
    QList<QByteArray> ownName;
    for (const RelationshipDescription* description : destination->entity()->relationships()) {
        // A mapping replaces the lookup by name. A relationship with the same name in the source
        // is then used only if the mapping lists it.
        const auto mapped = mMappingIndexByTo.constFind(description->name);
        if (mapped != mMappingIndexByTo.cend()) {
            const RelationshipMapping& entry = mRelationshipMappings.at(mapped.value());
            migrateRelationship(source, destination, entry.to, entry.froms, context);
        } else {
            // The list has one element, which is overwritten for each further relationship instead
            // of making a new list.
            if (ownName.isEmpty())
                ownName.append(description->name);
            else
                ownName.first() = description->name;
            migrateRelationship(source, destination, description->name, ownName, context);
        }
    }
    // Dotted targets lie on objects reached from the destination, so the loop over its own
    // relationships does not find them.
    for (const RelationshipMapping& entry : qAsConst(mRelationshipMappings)) {
        if (entry.to.contains('.'))
            migrateRelationship(source, destination, entry.to, entry.froms, context);
    }
}

void LightWeightMigrationPolicy::migrateRelationship(ManagedObject* source, ManagedObject* destination,
    const QByteArray& toPath, const QList<QByteArray>& fromPaths, MigrationContext& context)
{
    ManagedRelationship* to = resolveRelationship(destination, toPath);
    if (!to)
        return;
    // Every source is added to the same target, so several old relationships can be merged into
    // one.
    for (const QByteArray& from : fromPaths) {
        if (ManagedRelationship* relationship = resolveRelationship(source, from))
            transferDestinations(*relationship, *to, context);
    }
    const RelationshipDescription* description = to->description();
    // Tested only after all sources were transferred, so an object is generated just where nothing
    // arrived. Embedded destinations need no further condition, others need the flag from the
    // configuration.
    if (description->autoGenerateEntity && to->storedDestinations().isEmpty()
        && (description->encodingMethod == EncodingMethod::Embed || mGenerateNonEmbeddedRelationships))
        generateRequiredDestination(*to, context);
}

QList<ManagedObject*> LightWeightMigrationPolicy::mappedDestinations(
    ManagedRelationship& source, ManagedRelationship& destination, MigrationContext& context)
{
    QList<ManagedObject*> result;
    const RelationshipDescription* description = destination.description();
    for (const ManagedObjectPtr& held : source.storedDestinations()) {
        ManagedObject* object = held.data();
        // One source object may have several counterparts or none, and the destination type
        // narrows them down.
        const QList<ManagedObject*> mapped = context.destinationObjectsForSource(object, description->destinationType);
        // An object without an entity, such as a placeholder, is kept as it is in a relationship
        // stored by reference. Any other object without a counterpart drops out of the result.
        if (mapped.isEmpty() && description->encodingMethod == EncodingMethod::Reference && !object->entity())
            result.append(object);
        else
            result.append(mapped);
    }
    return result;
}

void LightWeightMigrationPolicy::transferDestinations(
    ManagedRelationship& source, ManagedRelationship& destination, MigrationContext& context)
{
    const QByteArray inverseName = destination.description()->inverseName;
    for (ManagedObject* object : mappedDestinations(source, destination, context)) {
        // The ordered side transfers its own list, in its own order.
        const ManagedRelationship* inverse = inverseName.isEmpty() ? nullptr : object->relationship(inverseName);
        // With no inverse, or with one that is unordered or not persistent, the link is made from
        // this side.
        if (inverse && inverse->kind() == ManagedRelationship::OrderedToMany
            && inverse->description()->storageType == StorageType::Persistent)
            continue;
        destination.addDestinationWithoutUndo(object);
    }
}

void LightWeightMigrationPolicy::completeMigration(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping*, MigrationContext& context)
{
    // Each source property is looked up once, then written to every target mapped from it. The
    // conversion follows each target's own type.
    for (const QByteArray& from : mPathPropertyMappings.uniqueKeys()) {
        ManagedProperty* property = source->property(from);
        if (!property)
            continue;
        for (const QByteArray& to : mPathPropertyMappings.values(from)) {
            // There is a dot in every target here, as addPropertyMapping puts only dotted ones
            // into this table.
            const int dot = to.lastIndexOf('.');
            ManagedObject* reached = resolveObject(destination, to.left(dot));
            ManagedProperty* target = reached ? reached->property(to.mid(dot + 1)) : nullptr;
            if (target)
                target->applyValue(migratePropertyValue(*property, *target, context));
        }
    }
}

void LightWeightMigrationPolicy::generateRequiredDestination(ManagedRelationship& relationship, MigrationContext& context)
{
    generateRequiredDestination(relationship, context, 0);
}

void LightWeightMigrationPolicy::generateRequiredDestination(
    ManagedRelationship& relationship, MigrationContext& context, int depth)
{
    const RelationshipDescription* description = relationship.description();
    // A filled to-one relationship is left alone, while a to-many one gets a further object with
    // each call. The depth counts from 0, so a cyclic schema ends after a chain of 32 generated
    // objects.
    if ((relationship.isToOne() && !relationship.storedDestinations().isEmpty()) || !description->autoGenerateEntity
        || depth >= kMaxGenerationDepth)
        return;
    ManagedObject* generated
        = context.createDestinationObject(description->autoGenerateEntity->name(), QUuid::createUuid());
    if (!generated)
        return;
    bool linked = false;
    // The new object may have required relationships of its own, which are filled recursively
    // before the function returns.
    for (ManagedRelationship* own : generated->relationships()) {
        const RelationshipDescription* ownDescription = own->description();
        if (!ownDescription->autoGenerateEntity)
            continue;
        // The two relationships name each other as inverse, so this one leads back to the owner.
        // If A requires a B and B requires an A, the new B is linked to the present A here, and no
        // second A is generated for it.
        if (ownDescription->inverseName == description->name && description->inverseName == ownDescription->name) {
            relationship.addDestinationWithoutUndo(generated);
            linked = true;
        } else {
            generateRequiredDestination(*own, context, depth + 1);
        }
    }
    // Without such a way back the object is linked at the end, after its own requirements were
    // met.
    if (!linked)
        relationship.addDestinationWithoutUndo(generated);
}

// Copies by name and without type conversion, and leaves out properties the destination does not
// have.
void LightWeightMigrationPolicy::copyAllProperties(ManagedObject* source, ManagedObject* destination)
{
    for (const ManagedProperty* property : source->properties()) {
        ManagedProperty* target = destination->property(property->description()->name);
        // For an unset property the default of the source's description is written out, so a
        // different default in the destination does not change the value.
        if (target)
            target->applyValue(property->isSet() ? property->storedValue() : property->description()->defaultValue);
    }
}
