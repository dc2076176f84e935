/*
 * Decodes the old and new version of an object file outside any data set, pairs their objects by
 * id and records one change per id. Reading runs first with placeholders for references, then a
 * builder links the objects of that one file. Every decoded object is handed to a shared holder,
 * whose destructor undoes the links once the last copy of the result is gone.
 */
#include "ObjectFileComparison.h"

#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedRelationship.h"

#include <QFileInfo>

namespace {

bool exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

DecodedObjects::~DecodedObjects()
{
    // The list is released only after this body, so each object is still held while the links are
    // emptied; objects that point at each other would otherwise keep each other alive.
    for (const ManagedObjectPtr& object : qAsConst(objects)) {
        for (ManagedRelationship* relationship : object->relationships())
            relationship->setStoredDestinations({});
    }
}

ObjectFileObjects readObjectFileForComparison(const QString& path, Model* model)
{
    ObjectFileObjects result;
    ManagedObjectPlaceholderProvider provider;
    const ManagedObjectFileReader reader(model, &provider, ManagedObjectFileReader::GenericMode);
    ManagedObjectBuildResult built = reader.readFile(path);
    QList<ManagedObject*> objects;
    for (const ManagedObjectPtr& object : qAsConst(built.objects)) {
        object->setState(ManagedObject::Inserted);
        object->setState(ManagedObject::Removed);
        objects.append(object.data());
    }
    // One file alone: its references to the objects of other files stay unresolved.
    ManagedObjectBuilder builder;
    builder.setPartialDecode(true);
    builder.buildObjects(objects, false);
    result.objects = built.objects;
    result.ids = built.ids;
    return result;
}

ObjectFileComparison compareObjectFiles(const QString& oldPath, const QString& newPath, Model* model)
{
    ObjectFileComparison comparison;
    comparison.decoded = std::make_shared<DecodedObjects>();
    QList<QPair<ManagedObjectPtr, ManagedObjectPtr>> pairs;
    if (exists(newPath)) {
        const ObjectFileObjects newer = readObjectFileForComparison(newPath, model);
        // Handed over before the old file is read: if that one decodes to nothing, the early
        // return still breaks the links of the new objects.
        comparison.decoded->objects.append(newer.objects);
        // A file that exists but yields no objects gives an empty comparison with both exists
        // flags false, not a list of removals.
        if (newer.objects.isEmpty())
            return {};
        QList<ManagedObjectPtr> unpaired = newer.objects;
        if (exists(oldPath)) {
            const ObjectFileObjects older = readObjectFileForComparison(oldPath, model);
            comparison.decoded->objects.append(older.objects);
            if (older.objects.isEmpty())
                return {};
            comparison.oldObjects = older.objects;
            comparison.oldExists = true;
            // Taking each match out of the list pairs a new object at most once and leaves the
            // additions. Old A, B against new B, C: A is removed, B pairs with B, C stays and is
            // added below.
            for (const ManagedObjectPtr& old : older.objects) {
                int match = -1;
                for (int i = 0; i < unpaired.size() && match < 0; ++i) {
                    if (unpaired.at(i)->id() == old->id())
                        match = i;
                }
                if (match >= 0) {
                    pairs.append({ old, unpaired.takeAt(match) });
                } else {
                    pairs.append({ old, ManagedObjectPtr() });
                    comparison.removed.insert(old->id());
                }
            }
        }
        comparison.newRoot = newer.objects.first();
        comparison.newObjects = newer.objects;
        comparison.newExists = true;
        for (const ManagedObjectPtr& object : qAsConst(unpaired)) {
            comparison.added.insert(object->id());
            pairs.append({ ManagedObjectPtr(), object });
        }
    } else if (exists(oldPath)) {
        const ObjectFileObjects older = readObjectFileForComparison(oldPath, model);
        comparison.decoded->objects.append(older.objects);
        if (older.objects.isEmpty())
            return {};
        comparison.oldRoot = older.objects.first();
        comparison.removed = older.ids;
        comparison.oldExists = true;
        for (const ManagedObjectPtr& object : older.objects)
            pairs.append({ object, ManagedObjectPtr() });
    } else {
        return {};
    }
    for (const auto& pair : qAsConst(pairs)) {
        ManagedObjectChange change;
        compareManagedObjects(change, pair.first.data(), pair.second.data());
        // Each pair has at least one side, so the new object is read only when there is no old
        // one.
        const QUuid id = pair.first.data() ? pair.first->id() : pair.second->id();
        comparison.changes.insert(id, change);
    }
    return comparison;
}
