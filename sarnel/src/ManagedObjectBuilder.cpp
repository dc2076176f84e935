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

namespace {

int indexOfId(const QList<ManagedObjectPtr>& list, const QUuid& id)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->id() == id)
            return i;
    }
    return -1;
}

// Adds the owner to the inverse end of a link; a placeholder of the owner already
// listed there is replaced in place, so an order read from a file is kept.
void linkInverse(ManagedRelationship* relationship, ManagedObject* destination)
{
    ManagedRelationship* inverse = relationship->inverseRelationship(destination);
    if (!inverse)
        return;
    ManagedObject* owner = relationship->owner();
    QList<ManagedObjectPtr> list = inverse->storedDestinations();
    const int at = indexOfId(list, owner->id());
    if (at >= 0) {
        if (list.at(at).data() == owner)
            return;
        list[at] = ManagedObjectPtr(owner);
    } else if (inverse->isToOne()) {
        list = { ManagedObjectPtr(owner) };
    } else {
        list.append(ManagedObjectPtr(owner));
    }
    inverse->setStoredDestinations(list);
}

} // namespace

ManagedObjectBuilder::ManagedObjectBuilder(ManagedObjectDataSetRegistry* registry, QObject* parent)
    : QObject(parent)
    , mRegistry(registry)
{
}

ManagedObjectBuilder::~ManagedObjectBuilder() = default;

bool ManagedObjectBuilder::linkRelationship(ManagedRelationship* relationship)
{
    const QList<ManagedObjectPtr>& stored = relationship->storedDestinations();
    bool hasPlaceholder = false;
    for (const ManagedObjectPtr& destination : stored) {
        if (!destination->entity()) {
            hasPlaceholder = true;
            break;
        }
    }
    if (!hasPlaceholder)
        return true;

    bool complete = true;
    const bool persistent = relationship->description()->storageType != StorageType::Transient;
    QList<ManagedObjectPtr> list;
    QList<ManagedObject*> linked;
    for (const ManagedObjectPtr& destination : stored) {
        if (destination->entity()) {
            list.append(destination);
            continue;
        }
        auto* placeholder = static_cast<ManagedObjectPlaceholder*>(destination.data());
        ManagedObject* object = placeholder->resolvedObject();
        if (object) {
            if (indexOfId(list, object->id()) < 0 && !stored.contains(ManagedObjectPtr(object))) {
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
            QList<ManagedObjectPtr> list = relationship->storedDestinations();
            std::stable_sort(
                list.begin(), list.end(), [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
                    const int ra = rank(a.data());
                    const int rb = rank(b.data());
                    if (ra != rb)
                        return ra < rb;
                    return a->stringPropertyValue("name").compare(
                               b->stringPropertyValue("name"), Qt::CaseInsensitive)
                        < 0;
                });
            relationship->setStoredDestinations(list);
        }
    }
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
