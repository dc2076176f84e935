#include "ManagedObjectBuilder.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "RelationshipDescription.h"

#include <algorithm>
#include <vector>

ManagedObjectBuilder::ManagedObjectBuilder(ManagedObjectDataSetRegistry* registry, QObject* parent)
    : QObject(parent)
    , mRegistry(registry)
{
}

ManagedObjectBuilder::~ManagedObjectBuilder() = default;

void ManagedObjectBuilder::linkInverse(ManagedRelationship* relationship, ManagedObject* destination)
{
    ManagedRelationship* inverse = relationship->inverseRelationship(destination);
    if (!inverse)
        return;
    ManagedObject* owner = relationship->owner();
    QList<ManagedObjectPtr> list = inverse->storedDestinations();
    if (inverse->isToOne()) {
        if (list.size() == 1 && list.first().data() == owner)
            return;
        inverse->setStoredDestinations({ ManagedObjectPtr(owner) });
        return;
    }
    // The position of every id in the list, kept while this build runs: big folders get
    // thousands of inverse links.
    auto cached = mInverseIndexes.find(inverse);
    if (cached == mInverseIndexes.end()) {
        QHash<QUuid, int> positions;
        positions.reserve(list.size());
        for (int i = 0; i < list.size(); ++i) {
            if (!positions.contains(list.at(i)->id()))
                positions.insert(list.at(i)->id(), i);
        }
        cached = mInverseIndexes.insert(inverse, positions);
    }
    const auto at = cached->constFind(owner->id());
    if (at != cached->cend() && list.at(*at).data() == owner)
        return;
    // Dropping the relationship's share of the list lets it grow in place.
    inverse->setStoredDestinations({});
    if (at != cached->cend()) {
        // A placeholder of the owner listed there (an order read from a file) is replaced in place.
        list[*at] = ManagedObjectPtr(owner);
    } else {
        cached->insert(owner->id(), list.size());
        list.append(ManagedObjectPtr(owner));
    }
    inverse->setStoredDestinations(list);
}

bool ManagedObjectBuilder::linkRelationship(ManagedRelationship* relationship)
{
    const QList<ManagedObjectPtr> stored = relationship->storedDestinations();
    bool hasPlaceholder = false;
    for (const ManagedObjectPtr& destination : stored) {
        if (!destination->entity()) {
            hasPlaceholder = true;
            break;
        }
    }
    if (!hasPlaceholder)
        return true;

    mInverseIndexes.remove(relationship);
    bool complete = true;
    const bool persistent = relationship->description()->storageType != StorageType::Transient;
    QSet<ManagedObject*> present;
    for (const ManagedObjectPtr& destination : stored) {
        if (destination->entity())
            present.insert(destination.data());
    }
    QList<ManagedObjectPtr> list;
    list.reserve(stored.size());
    QList<ManagedObject*> linked;
    for (const ManagedObjectPtr& destination : stored) {
        if (destination->entity()) {
            list.append(destination);
            continue;
        }
        auto* placeholder = static_cast<ManagedObjectPlaceholder*>(destination.data());
        ManagedObject* object = placeholder->resolvedObject();
        if (object) {
            if (!present.contains(object)) {
                present.insert(object);
                list.append(ManagedObjectPtr(object));
                linked.append(object);
            }
            continue;
        }
        if (!persistent)
            continue;
        complete = false;
        list.append(destination);
        // An object of a file read only as a skeleton so far is linked once its file is read.
        if (mRegistry && mRegistry->fileMapperForId(placeholder->id())) {
            mRegistry->addPendingLink(placeholder->id(), relationship);
            continue;
        }
        QString message = QStringLiteral("Could not find object with ID %1 in decoded objects.")
                              .arg(placeholder->id().toString());
        const ManagedObjectFileMapper* mapper
            = mRegistry ? mRegistry->fileMapperForId(relationship->owner()->id()) : nullptr;
        if (mapper)
            message += QStringLiteral(" It is referenced from %1.").arg(mapper->currentLocation());
        qWarning("%s", qPrintable(message));
    }
    if (relationship->isToOne() && list.size() > 1)
        list = { list.last() };
    relationship->setStoredDestinations(list);
    for (ManagedObject* object : qAsConst(linked))
        linkInverse(relationship, object);
    return complete;
}

void ManagedObjectBuilder::buildObjects(const QList<ManagedObject*>& objects, bool pushToUndo)
{
    Q_UNUSED(pushToUndo)
    mInverseIndexes.clear();
    const int total = objects.size();
    for (ManagedObject* object : objects) {
        for (ManagedRelationship* relationship : object->relationships()) {
            if (!linkRelationship(relationship))
                mTouched.insert(relationship);
        }
        emit progressMade(1, total);
    }
}

void ManagedObjectBuilder::sortRelationships(const QList<ManagedObject*>& objects)
{
    for (ManagedObject* object : objects) {
        for (ManagedRelationship* relationship : object->relationships()) {
            const RelationshipDescription* description = relationship->description();
            if (relationship->kind() != ManagedRelationship::OrderedToMany
                || description->typeOrderingEntities.isEmpty())
                continue;
            const QList<Entity*>& order = description->typeOrderingEntities;
            auto rank = [&order](const ManagedObject* o) {
                for (int i = 0; i < order.size(); ++i) {
                    if (o->entity() && o->entity()->isOfType(order.at(i)->name(), true))
                        return i;
                }
                return int(order.size());
            };
            const QList<ManagedObjectPtr> list = relationship->storedDestinations();
            struct Keyed
            {
                int rank;
                QString name;
                ManagedObjectPtr object;
            };
            std::vector<Keyed> keyed;
            keyed.reserve(size_t(list.size()));
            for (const ManagedObjectPtr& object : list)
                keyed.push_back({ rank(object.data()), object->stringPropertyValue("name"), object });
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                if (a.rank != b.rank)
                    return a.rank < b.rank;
                return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
            });
            QList<ManagedObjectPtr> sorted;
            sorted.reserve(list.size());
            for (const Keyed& entry : keyed)
                sorted.append(entry.object);
            relationship->setStoredDestinations(sorted);
        }
    }
    mInverseIndexes.clear();
}

void ManagedObjectBuilder::prepareReload(
    const QList<ManagedObject*>& objects, ManagedObjectDataSetRegistry* registry)
{
    for (ManagedObject* object : objects) {
        mReloaded.append(ManagedObjectPtr(object));
        for (ManagedProperty* property : object->properties()) {
            if (property->isSet())
                property->applyValue(QVariant());
        }
        object->setState(ManagedObject::Removed);
        if (registry && registry->placeholderProvider().hasPlaceholder(object->id()))
            registry->placeholderProvider().placeholderFor(object->id())->setResolvedObject(nullptr);
    }
}

void ManagedObjectBuilder::finishReload()
{
    const QSet<ManagedRelationship*> touched = mTouched;
    mTouched.clear();
    for (ManagedRelationship* relationship : touched)
        linkRelationship(relationship);
    mReloaded.clear();
}
