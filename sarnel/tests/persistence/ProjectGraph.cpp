/*
 * Builds object graphs for the persistence tests and takes comparable snapshots of them. A minimal
 * project is a completed workspace set as root; the full project starts from it, creates an
 * instance of each storable entity that has none, links the new objects under owners the schema
 * allows, and gives their properties values that differ from the defaults. Snapshots reduce
 * objects to names, values and ids, so a project can be compared with itself after a save and an
 * open. The minimal project must exist before event folders are added, because they hang below its
 * master folder.
 */
#include "ProjectGraph.h"

#include "DataTypeConversion.h"
#include "ManagedObjectBuilder.h"
#include "Model/PropertyValueCheck.h"
#include "ObjectGraphBatch.h"
#include "PropertyEnumeration.h"
#include "UndoManager.h"

#include <algorithm>
#include <cmath>

namespace persistence_test {

namespace {

// Walks the keys from position seed, wrapping round, until a value differs from the default. With
// keys worth 0, 1, 2, a default of 1 and seed 1, it tries 1, rejects it and returns 2. An
// enumeration with no keys, or with no value but the default, gives an invalid variant.
QVariant enumerationValue(const QMetaEnum& enumeration, const QVariant& fallback, int seed)
{
    const int count = enumeration.keyCount();
    for (int i = 0; i < count; ++i) {
        int value = enumeration.value((seed + i) % count);
        // For flags the next key is added, so that combined values are tried as well.
        if (enumeration.isFlag())
            value |= enumeration.value((seed + i + 1) % count);
        if (!fallback.isValid() || value != fallback.toInt())
            return value;
    }
    return QVariant();
}

} // namespace

QVariant nonDefaultValue(const Entity& entity, const PropertyDescription* description, int seed)
{
    const QVariant fallback = description->defaultValue;
    const QMetaEnum enumeration = propertyEnumeration(entity, *description);
    // Asked before the data type, since an enumeration limits which numbers are meaningful and the
    // plain integers below would ignore that.
    if (enumeration.isValid())
        return enumerationValue(enumeration, fallback, seed);
    QVariant value;
    switch (description->dataType) {
    case DataType::String:
    case DataType::Variant:
        // The characters <, &, > and the quotes force the writer to escape the text.
        value = QStringLiteral("text %1 <&> \"%2\"").arg(seed).arg(QString::fromLatin1(description->name));
        break;
    case DataType::Float:
        // Runs from 0.1 to 5.0 in steps of 0.1; most of these have no exact binary form, so lost
        // digits would show.
        value = float(0.1f * float(seed % 50 + 1));
        break;
    case DataType::Double:
        value = 1.0 / double(seed % 7 + 3);
        break;
    case DataType::Bool:
        value = !fallback.toBool();
        break;
    case DataType::Int:
    case DataType::Enum:
    case DataType::Flags:
        value = int(seed % 5 + 1);
        break;
    case DataType::UInt:
        value = uint(seed % 5 + 1);
        break;
    case DataType::Color:
        value = QColor(QStringLiteral("#%1").arg(seed % 0xffffff + 1, 6, 16, QLatin1Char('0')));
        break;
    case DataType::Guid:
        value = QUuid::createUuid();
        break;
    case DataType::StringList:
        value = QStringList { QStringLiteral("first %1").arg(seed), QStringLiteral("second") };
        break;
    case DataType::ByteArray:
        // The bytes 01 and fe are not printable text, so they survive only if the array is
        // encoded.
        value = QByteArray::number(seed) + QByteArray("\x01\xfe", 2);
        break;
    default:
        return QVariant();
    }
    if (value == fallback) {
        // An integer that hits its default is moved by ten: with a default of 3 and seed 2 the
        // value 3 becomes 13.
        if (value.type() == QVariant::Int || value.type() == QVariant::UInt)
            value = value.toInt() + 10;
        else if (value.type() == QVariant::Bool)
            return QVariant();
    }
    return value;
}

QList<Entity*> storableEntities(const Model* model)
{
    QList<Entity*> result;
    for (Entity* entity : model->entities()) {
        const QString name = entity->name();
        if (entity->isAbstract() || entity->isGlobal() || name == QLatin1String("ManagedObject")
            || name == QLatin1String("ObsoleteObject"))
            continue;
        result.append(entity);
    }
    // Sorted by name so that callers which take the first match, or create objects in turn, do the
    // same on each run.
    std::sort(result.begin(), result.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
    return result;
}

namespace {

bool hasFile(const Entity* entity)
{
    // A path may be absent in three ways: a null variant, an empty string or the literal text
    // "null".
    return !entity->filePath().isNull() && !entity->filePath().toString().isEmpty()
        && entity->filePath().toString() != QLatin1String("null");
}

// The list is a copy taken at the time of the call. Callers ask again after a step that may create
// objects, or they would miss the new ones.
QList<ManagedObject*> liveInstances(Project& project)
{
    QList<ManagedObject*> result;
    for (Entity* entity : project.model->entities()) {
        for (ManagedObject* object : entity->instances(false))
            result.append(object);
    }
    // By class first: ids are new each run, and the owners an object is tried under must not follow them.
    std::sort(result.begin(), result.end(), [](ManagedObject* a, ManagedObject* b) {
        const QString& left = a->entity()->name();
        const QString& right = b->entity()->name();
        return left != right ? left < right : a->id() < b->id();
    });
    return result;
}

// Links `object` under an object of the graph: for an object with a file of its own an
// owning (cascade) relationship, else an embedding one that is stored in the project file.
bool attach(ManagedObject* object, const QList<ManagedObject*>& candidates)
{
    const bool ownFile = hasFile(object->entity());
    for (ManagedRelationship* relationship : object->relationships()) {
        const RelationshipDescription* description = relationship->description();
        if (!description->destinationEntity)
            continue;
        for (ManagedObject* owner : candidates) {
            // Pending objects are among the candidates too, so an owner must already be connected
            // to the graph; otherwise two unplaced objects could be linked to each other and stay
            // cut off from the root.
            if (owner == object || !owner->entity() || !owner->isConnectedToGraph()
                || !owner->entity()->isOfType(description->destinationEntity->name(), true))
                continue;
            ManagedRelationship* inverse = owner->relationship(description->inverseName);
            if (!inverse)
                continue;
            const RelationshipDescription* inverseDescription = inverse->description();
            // The type is checked in both directions: the owner must fit this relationship and the
            // object must fit the inverse one.
            if (!object->entity()->isOfType(inverseDescription->destinationEntity->name(), true))
                continue;
            if (inverseDescription->nullifyBehavior != NullifyBehavior::Cascade)
                continue;
            // An object with a file of its own is never embedded in another file.
            if (ownFile == (inverseDescription->encodingMethod == EncodingMethod::Embed))
                continue;
            // A to-one place that is taken is left alone, since adding here would push out the
            // object that holds it.
            if (inverse->isToOne() && !inverse->storedDestinations().isEmpty())
                continue;
            inverse->addDestinationWithoutUndo(object);
            return true;
        }
    }
    return false;
}

} // namespace

ManagedObject* buildMinimalProject(Project& project)
{
    ManagedObject* workspace = project.create(QStringLiteral("Workspace"));
    ObjectGraphBatch batch(workspace);
    // Completes the workspace before it becomes the root, so the data set is handed a graph that
    // already has its required objects.
    batch.complete();
    project.dataSet->setRootObject(workspace);
    return workspace;
}

QList<ManagedObject*> addEventFolders(Project& project, int count)
{
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    QList<ManagedObject*> folders;
    for (int i = 0; i < count; ++i) {
        ManagedObject* folder = project.create(QStringLiteral("EventFolder"));
        // Five digits with leading zeros make the order by name equal to the order of creation for
        // up to 100000 folders.
        folder->property("name")->applyValue(QStringLiteral("Folder %1").arg(i, 5, 10, QLatin1Char('0')));
        master->relationship("items")->addDestinationWithoutUndo(folder);
        folders.append(folder);
    }
    return folders;
}

// Returns the entity names of the objects that found no owner; an empty list means all were
// placed. An empty set in only stands for every entity, and a filled one limits which are added to
// the minimal project.
QStringList buildFullProject(Project& project, const QSet<QString>& only)
{
    buildMinimalProject(project);
    QList<Entity*> todo;
    for (Entity* entity : storableEntities(project.model.get())) {
        if (entity->instances(false).isEmpty() && (only.isEmpty() || only.contains(entity->name())))
            todo.append(entity);
    }
    QList<ManagedObjectPtr> pending;
    for (Entity* entity : qAsConst(todo)) {
        ManagedObject* object = project.create(entity->name());
        if (object)
            pending.append(ManagedObjectPtr(object));
    }
    bool progress = true;
    // An object may have to wait until its owner is placed, so passes repeat while at least one
    // object was linked. Each further pass therefore starts with fewer pending objects, and the
    // loop ends even if some never fit.
    while (progress && !pending.isEmpty()) {
        progress = false;
        const QList<ManagedObject*> candidates = liveInstances(project);
        for (int i = 0; i < pending.size(); ++i) {
            if (attach(pending.at(i).data(), candidates)) {
                // The index steps back with the removal, so the entry that moves into the gap is
                // not skipped.
                pending.removeAt(i--);
                progress = true;
            }
        }
    }
    QStringList unplaced;
    for (const ManagedObjectPtr& object : qAsConst(pending))
        unplaced.append(object->entity()->name());

    // Fill what the schema requires of the new objects, then give every property a value.
    ObjectGraphBatch completion(liveInstances(project));
    completion.complete();
    int seed = 1;
    // Instances are listed again here because the completion may have created more. The seed grows
    // with each property, whether or not it gets a value, so neighbouring properties receive
    // different ones.
    for (ManagedObject* object : liveInstances(project)) {
        for (ManagedProperty* property : object->properties()) {
            const QVariant value = nonDefaultValue(*object->entity(), property->description(), seed++);
            if (value.isValid())
                property->applyValue(value);
        }
    }
    // A value outside its descriptor's range opens as the range's end, so only values inside come back
    // as they were saved. A range may follow other values of its object: settled in a few passes.
    for (int pass = 0; pass < 3; ++pass) {
        for (ManagedObject* object : liveInstances(project)) {
            for (ManagedProperty* property : object->properties()) {
                const PropertyValueRange range = propertyRange(*object, property->description()->name);
                const double value = property->value().toDouble();
                if (!range.bounded || (value >= range.minimum && value <= range.maximum))
                    continue;
                // Picks a point off the middle: a range of -96 to 12 gives -96 + 0.375 * 108 =
                // -55.5. Without a finite upper end it takes the minimum plus one.
                const double inside = std::isfinite(range.maximum)
                    ? range.minimum + 0.375 * (range.maximum - range.minimum)
                    : range.minimum + 1.0;
                property->applyValue(convertToDataType(property->description()->dataType, inside));
            }
        }
    }
    ManagedObjectBuilder builder;
    // Done last, once the property values no longer change.
    builder.sortTransientOrderedRelationships(liveInstances(project));
    return unplaced;
}

ObjectSnapshot snapshotObject(ManagedObject* object, bool persistentOnly)
{
    ObjectSnapshot snapshot;
    snapshot.entity = object->entity()->name();
    for (const ManagedProperty* property : object->properties()) {
        if (persistentOnly && property->description()->storageType == StorageType::Transient)
            continue;
        snapshot.properties.insert(property->description()->name, property->value());
    }
    for (const ManagedRelationship* relationship : object->relationships()) {
        const RelationshipDescription* description = relationship->description();
        if (persistentOnly && description->storageType == StorageType::Transient)
            continue;
        QList<QUuid> ids;
        for (const ManagedObjectPtr& destination : relationship->storedDestinations())
            ids.append(destination->id());
        // Only stored orders survive a save: the owner's side of an ordered stored relationship.
        const bool ordered = relationship->kind() == ManagedRelationship::OrderedToMany
            && description->encodingMethod != EncodingMethod::None;
        // Where the order is not stored, the ids go into a set, so a different order after
        // reopening does not count as a difference. To-one relationships land there too, with at
        // most one id.
        if (ordered)
            snapshot.orderedRelationships.insert(description->name, ids);
        else
            snapshot.unorderedRelationships.insert(description->name, QSet<QUuid>(ids.begin(), ids.end()));
    }
    return snapshot;
}

// Goes through the file mappers, so an object that belongs to no file is absent from the result.
// The file path is recorded with each object, and an object that moves to another file shows up as
// changed.
QMap<QUuid, ObjectSnapshot> snapshotProject(Project& project, bool persistentOnly)
{
    QMap<QUuid, ObjectSnapshot> result;
    for (ManagedObjectFileMapper* mapper : project.registry()->fileMappers()) {
        for (ManagedObject* object : mapper->memberObjects()) {
            if (object->entity()) {
                ObjectSnapshot snapshot = snapshotObject(object, persistentOnly);
                snapshot.file = mapper->filePath();
                result.insert(object->id(), snapshot);
            }
        }
    }
    return result;
}

} // namespace persistence_test
