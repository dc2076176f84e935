#include "ManagedObjectBuilder.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectPlaceholder.h"
#include "ModelCheck.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipCommand.h"
#include "RelationshipDescription.h"
#include "EditCommand.h"
#include "Framework/TextUtilities.h"
#include "UndoManager.h"

#include <QCollator>
#include <QDir>
#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

void runNow(EditCommand* command)
{
    if (command) {
        command->redo();
        delete command;
    }
}

// A removal that a reload's detaching makes: what a remove command built, run and dropped at
// once does, without the command, since nothing can undo it. Like the command, it leaves a
// removed object of an entity without undo where it is and commits its own change batch. It
// counts no change of any file: the objects are taken out only to be read again from their
// files, and those that point at them get them back in the same places.
class Removal
{
public:
    Removal(ManagedRelationship* relationship, ManagedObject* destination)
        : mRelationship(relationship)
        , mOwner(relationship->owner())
        , mDestination(destination)
    {
    }

    void run()
    {
        if (!ManagedRelationshipCommand::isApplicableBetween(mOwner.data(), mDestination.data()))
            return;
        ManagedObjectChangeBatch batch;
        mRelationship->removeBothSides(&batch, mDestination.data());
        batch.commit();
    }

private:
    ManagedRelationship* mRelationship;
    ManagedObjectPtr mOwner;
    ManagedObjectPtr mDestination;
};

// Every destination, the last first, each as its own removal; all are set up before the first runs.
void removeAllDestinations(ManagedRelationship* relationship)
{
    const QList<ManagedObject*> current = relationship->destinations(true);
    std::vector<Removal> removals;
    removals.reserve(size_t(current.size()));
    for (int i = current.size() - 1; i >= 0; --i) {
        if (current.at(i) && relationship->contains(current.at(i)))
            removals.emplace_back(relationship, current.at(i));
    }
    for (Removal& removal : removals)
        removal.run();
}

QString unresolvedMessage(const QUuid& id)
{
    return QStringLiteral("Could not find object with ID %1 in decoded objects.").arg(id.toString());
}

} // namespace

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
    // The position of every id in the list, kept while this build runs once a list got a few links
    // of it: big folders get thousands of inverse links in one build. A long list that gets only a
    // few (a bus's inputs, for a group of events read again) is searched instead, as indexing it
    // for every group would cost its length each time.
    constexpr int SearchedLinks = 8;
    int at = -1;
    auto cached = mInverseIndexes.find(inverse);
    if (cached == mInverseIndexes.end() && ++mInverseSearches[inverse] > SearchedLinks) {
        QHash<QUuid, int> positions;
        positions.reserve(list.size());
        for (int i = 0; i < list.size(); ++i) {
            if (!positions.contains(list.at(i)->id()))
                positions.insert(list.at(i)->id(), i);
        }
        cached = mInverseIndexes.insert(inverse, positions);
    }
    if (cached != mInverseIndexes.end()) {
        at = cached->value(owner->id(), -1);
    } else {
        const QUuid id = owner->id();
        for (int i = 0; i < list.size() && at < 0; ++i) {
            if (list.at(i)->id() == id)
                at = i;
        }
    }
    if (at >= 0 && list.at(at).data() == owner)
        return;
    // Dropping the relationship's share of the list lets it grow in place.
    inverse->setStoredDestinations({});
    if (at >= 0) {
        // A placeholder of the owner listed there (an order read from a file) is replaced in place.
        list[at] = ManagedObjectPtr(owner);
    } else {
        if (cached != mInverseIndexes.end())
            cached->insert(owner->id(), list.size());
        list.append(ManagedObjectPtr(owner));
    }
    inverse->setStoredDestinations(list);
}

bool ManagedObjectBuilder::isOfDestinationClass(ManagedRelationship* relationship, ManagedObject* object) const
{
    const RelationshipDescription* description = relationship->description();
    if (!description->destinationEntity || !object->entity()
        || model_check::isA(object->entity(), description->destinationEntity))
        return true;
    // A link to an object of another class (a merge, a hand edit) is left out, named with its file.
    if (mRegistry) {
        const ManagedObjectFileMapper* mapper = mRegistry->fileMapperForId(relationship->owner()->id());
        const QString file = mapper ? QDir::toNativeSeparators(mapper->currentLocation()) : QString();
        mRegistry->noteModelProblems({ model_check::wrongKindText(file, relationship->owner(), relationship->name(),
            object, description->destinationEntity->name()) });
    }
    return false;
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
    mInverseSearches.remove(relationship);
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
        if (object && !isOfDestinationClass(relationship, object))
            continue;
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
        if (mPartialDecode)
            continue;
        QString message = unresolvedMessage(placeholder->id());
        const ManagedObjectFileMapper* mapper
            = mRegistry ? mRegistry->fileMapperForId(relationship->owner()->id()) : nullptr;
        if (mapper)
            message += QStringLiteral(" It is referenced from %1.").arg(mapper->currentLocation());
        qWarning("%s", qPrintable(message));
        if (mRegistry)
            mRegistry->noteMissingObject(placeholder->id(), mapper ? mapper->currentLocation() : QString());
    }
    if (relationship->isToOne() && list.size() > 1)
        list = { list.last() };
    relationship->setStoredDestinations(list);
    for (ManagedObject* object : qAsConst(linked))
        linkInverse(relationship, object);
    return complete;
}


void ManagedObjectBuilder::linkWithCommands(ManagedRelationship* relationship)
{
    const bool persistent = relationship->description()->storageType != StorageType::Transient;
    const QList<ManagedObject*> snapshot = relationship->destinations(true);
    int position = 0;
    for (ManagedObject* destination : snapshot) {
        if (destination->entity()) {
            ++position;
            continue;
        }
        auto* placeholder = static_cast<ManagedObjectPlaceholder*>(destination);
        ManagedObject* object = placeholder->resolvedObject();
        if (object) {
            runNow(relationship->removeDestinationCommand(placeholder));
            if (!relationship->contains(object)) {
                EditCommand* command = relationship->kind() == ManagedRelationship::OrderedToMany
                    ? relationship->insertDestinationCommand(position, object)
                    : relationship->addDestinationCommand(object);
                if (command)
                    UndoManager::instance()->push(relationship->owner()->model(), command);
            }
            ++position;
        } else if (!persistent) {
            runNow(relationship->removeDestinationCommand(placeholder));
        } else {
            if (!mPartialDecode)
                qWarning("%s", qPrintable(unresolvedMessage(placeholder->id())));
            ++position;
        }
    }
}

void ManagedObjectBuilder::buildObjects(const QList<ManagedObject*>& objects, bool undoable)
{
    mInverseIndexes.clear();
    mInverseSearches.clear();
    QList<ManagedObject*> all = objects;
    for (const ManagedObjectPtr& affected : qAsConst(mAffectedObjects))
        all.append(affected.data());
    const int total = objects.size();
    for (int i = 0; i < all.size(); ++i) {
        for (ManagedRelationship* relationship : all.at(i)->relationships()) {
            if (undoable)
                linkWithCommands(relationship);
            else if (!linkRelationship(relationship))
                mTouched.insert(relationship);
        }
        if (i < total)
            emit progressMade(1, total);
    }
}

namespace {

// A destination's place in a transient ordered list: the rank of its type, then the display text of
// its file in the user's language.
struct LoadOrderKey
{
    int rank;
    QString display;
};

// The load order's keys of one relationship's destinations. What depends on a type alone (its rank among
// the relationship's ordering types, the words of its name) is found once per type: a load's sort and a
// rename's place ask it of every object of a folder.
class LoadOrderKeys
{
public:
    explicit LoadOrderKeys(const RelationshipDescription* description)
        : mOrder(description->typeOrderingEntities)
    {
    }

    LoadOrderKey of(const ManagedObject* object)
    {
        // The display text of the object's file: the words of its root's type, then the root's name.
        static const QByteArray name("name");
        const ManagedObjectFileMapper* mapper = object->fileMapper();
        const ManagedObject* root = mapper ? mapper->rootObject() : nullptr;
        QString display;
        if (root && root->entity()) {
            const QString& words = typeOf(root->entity()).words;
            const QString own = root->stringPropertyValue(name);
            display.reserve(words.size() + 1 + own.size());
            display.append(words).append(QLatin1Char(' ')).append(own);
            display = std::move(display).trimmed();
        }
        return { object->entity() ? typeOf(object->entity()).rank : -1, display };
    }

private:
    struct Type
    {
        int rank;
        QString words;
    };

    const Type& typeOf(const Entity* entity)
    {
        auto found = mTypes.find(entity);
        if (found == mTypes.end()) {
            int rank = -1;
            for (int i = 0; i < mOrder.size() && rank < 0; ++i) {
                if (mOrder.at(i) && entity->isOfType(mOrder.at(i)->name(), true))
                    rank = i;
            }
            found = mTypes.insert(entity, { rank, ManagedObjectFileMapper::typeWords(entity->name()) });
        }
        return *found;
    }

    const QList<Entity*>& mOrder;
    QHash<const Entity*, Type> mTypes;
};

bool sortsOnLoad(const ManagedRelationship* relationship)
{
    return relationship && relationship->kind() == ManagedRelationship::OrderedToMany
        && relationship->description()->storageType == StorageType::Transient;
}

} // namespace

void ManagedObjectBuilder::sortTransientOrderedRelationships(const QList<ManagedObject*>& objects)
{
    const int total = objects.size();
    const QCollator collator = nameCollator();
    for (ManagedObject* object : objects) {
        for (ManagedRelationship* relationship : object->relationships()) {
            if (!sortsOnLoad(relationship))
                continue;
            const QList<ManagedObject*> list = relationship->destinations(true);
            if (list.size() < 2)
                continue;
            struct Keyed
            {
                int rank;
                // The display text's collation key, made once: comparing two keys costs a fraction of
                // collating two texts, which a sort does about n log n times.
                QCollatorSortKey display;
                ManagedObject* object;
            };
            // Walking the list backwards makes equal keys end up reversed, as the insertions
            // of the original sort left them.
            std::vector<Keyed> keyed;
            keyed.reserve(size_t(list.size()));
            LoadOrderKeys keys(relationship->description());
            for (auto it = list.crbegin(); it != list.crend(); ++it) {
                const LoadOrderKey key = keys.of(*it);
                // Of the case-folded text: the collator's keys keep the case that its comparison leaves
                // aside, in the C locale at least.
                keyed.push_back({ key.rank, collator.sortKey(key.display.toCaseFolded()), *it });
            }
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                return a.rank != b.rank ? a.rank < b.rank : a.display.compare(b.display) < 0;
            });
            bool unchanged = true;
            for (size_t i = 0; i < keyed.size() && unchanged; ++i)
                unchanged = keyed[i].object == list.at(int(i));
            if (unchanged)
                continue;
            QList<ManagedObjectPtr> sorted;
            sorted.reserve(list.size());
            for (const Keyed& entry : keyed)
                sorted.append(ManagedObjectPtr(entry.object));
            relationship->setStoredDestinations(sorted);
        }
        emit progressMade(1, total);
    }
    mInverseIndexes.clear();
    mInverseSearches.clear();
}

int ManagedObjectBuilder::loadedOrderPlace(ManagedRelationship* relationship, ManagedObject* destination)
{
    if (!sortsOnLoad(relationship) || !destination)
        return -1;
    const QCollator collator = nameCollator();
    const RelationshipDescription* description = relationship->description();
    const auto less = [&collator](const LoadOrderKey& a, const LoadOrderKey& b) {
        return a.rank != b.rank ? a.rank < b.rank : collator.compare(a.display, b.display) < 0;
    };
    LoadOrderKeys keys(description);
    const LoadOrderKey own = keys.of(destination);
    int place = 0;
    int others = 0;
    std::optional<LoadOrderKey> previous;
    for (ManagedObject* other : relationship->destinations(true)) {
        if (other == destination)
            continue;
        const LoadOrderKey key = keys.of(other);
        if (previous && less(key, *previous))
            return -1;
        previous = key;
        ++others;
        // After the others that do not sort after it.
        if (!less(own, key))
            place = others;
    }
    return place;
}

void ManagedObjectBuilder::replaceWithPlaceholder(ManagedRelationship* relationship, ManagedObject* object)
{
    const int index = relationship->indexOf(object);
    if (index < 0)
        return;
    const int listed = relationship->storedDestinations().size();
    Removal(relationship, object).run();
    ManagedObjectDataSetRegistry* registry = object->dataSetRegistry();
    if (!registry)
        registry = mRegistry;
    if (!registry)
        return;
    // The placeholder takes the object's place in the list, changed where it is: a copy of the
    // list for each object detached would cost the square of a long list (a bus's inputs).
    // A removal that did not apply left the object where it was.
    relationship->placeStoredDestination(index,
        ManagedObjectPtr(registry->placeholderProvider().placeholderFor(object->id())),
        relationship->storedDestinations().size() == listed);
}

void ManagedObjectBuilder::detachObjects(const QList<ManagedObject*>& objects, ManagedObjectDataSetRegistry* registry)
{
    const QSet<ManagedObject*> detached(objects.begin(), objects.end());
    for (ManagedObject* object : objects) {
        for (ManagedRelationship* relationship : object->relationships()) {
            const RelationshipDescription* description = relationship->description();
            const QList<ManagedObject*> destinations = relationship->destinations(true);
            if (description->encodingMethod != EncodingMethod::None) {
                for (ManagedObject* destination : destinations) {
                    ManagedRelationship* inverse = relationship->inverseRelationship(destination);
                    if (destination->entity() && inverse && inverse->kind() == ManagedRelationship::OrderedToMany
                        && inverse->description()->storageType == StorageType::Transient) {
                        replaceWithPlaceholder(inverse, object);
                        if (!mPlaceholderRelationships.contains(inverse))
                            mPlaceholderRelationships.append(inverse);
                    }
                }
                removeAllDestinations(relationship);
            } else {
                for (ManagedObject* destination : destinations) {
                    if (detached.contains(destination))
                        continue;
                    if (ManagedRelationship* inverse = relationship->inverseRelationship(destination)) {
                        replaceWithPlaceholder(inverse, object);
                        mAffectedObjects.append(ManagedObjectPtr(destination));
                    }
                }
            }
        }
        for (ManagedProperty* property : object->properties()) {
            if (property->isSet())
                property->applyValue(QVariant());
        }
        object->setState(ManagedObject::Removed);
        if (registry && registry->placeholderProvider().hasPlaceholder(object->id()))
            registry->placeholderProvider().placeholderFor(object->id())->setResolvedObject(nullptr);
    }
}

void ManagedObjectBuilder::removeResolvedPlaceholders()
{
    for (ManagedRelationship* relationship : qAsConst(mPlaceholderRelationships)) {
        const QList<ManagedObject*> destinations = relationship->destinations(true);
        for (ManagedObject* destination : destinations) {
            if (destination->entity())
                continue;
            auto* placeholder = static_cast<ManagedObjectPlaceholder*>(destination);
            ManagedObject* object = placeholder->resolvedObject();
            if (object && relationship->contains(object))
                runNow(relationship->moveDestinationCommand(relationship->indexOf(object), relationship->indexOf(placeholder)));
            runNow(relationship->removeDestinationCommand(placeholder));
        }
    }
    mPlaceholderRelationships.clear();
    // Relationships left incomplete by a build of objects read meanwhile.
    const QSet<ManagedRelationship*> touched = mTouched;
    mTouched.clear();
    for (ManagedRelationship* relationship : touched)
        linkRelationship(relationship);
}
