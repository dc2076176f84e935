/*
 * Keeps one side of a two-way link between managed objects and builds the commands that edit it.
 * The builders check the link and return commands, in most cases a group that first unlinks what a
 * to-one side already holds and then inserts. When such a command runs, it calls back into
 * insertBothSides, removeBothSides or moveDestination, which change the stored lists and report to
 * the batch; the first two also change the inverse's list. bind has to run first, since loading,
 * inverse lookup and the builders all read the description and owner it sets.
 */
#include "ManagedRelationship.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedRelationshipChangeEvent.h"
#include "ManagedRelationshipCommand.h"
#include "ManagedRelationshipCommandGroup.h"
#include "ModelCheck.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>

ManagedRelationship::~ManagedRelationship() = default;

void ManagedRelationship::bind(const RelationshipDescription* description, ManagedObject* owner)
{
    mDescription = description;
    mOwner = owner;
    // Ordering is looked at for to-many only; a to-one stays ToOne whatever its description says
    // about order.
    if (description->cardinality == Cardinality::ToMany)
        mKind = description->ordering == Ordering::Ordered ? OrderedToMany : UnorderedToMany;
    else
        mKind = ToOne;
}

QByteArray ManagedRelationship::name() const
{
    return mDescription->name;
}

ManagedObjectDataSet* ManagedRelationship::dataSet() const
{
    return mOwner ? mOwner->dataSet() : nullptr;
}

QList<ManagedObject*> ManagedRelationship::destinations(bool load) const
{
    // Without loading, the copy can lack destinations that have not been read yet, so code that
    // must see the full list passes true.
    if (load)
        loadDestinations();
    QList<ManagedObject*> result;
    result.reserve(mDestinations.size());
    for (const ManagedObjectPtr& destination : mDestinations)
        result.append(destination.data());
    return result;
}

void ManagedRelationship::loadDestinations() const
{
    // In these two cases nothing is fetched, and the stored list is used as it stands.
    if (mOwner->instanceKind() == 0 || mDescription->loadingMethod == LoadingMethod::PreCached)
        return;
    // For an encoded side, reading the owner is enough to fill the list. With encoding None the
    // links are held by the objects that point here, so the registry has to load those.
    if (mDescription->encodingMethod != EncodingMethod::None) {
        mOwner->ensureLoaded();
    } else if (ManagedObjectDataSetRegistry* registry = mOwner->dataSetRegistry()) {
        registry->loadReferringObjects(const_cast<ManagedRelationship*>(this));
    }
}

QList<ManagedObject*> ManagedRelationship::liveDestinations() const
{
    // The graph filter applies only while the owner is itself in the graph. An owner outside it
    // still gets each stored destination that has an entity, so its links stay visible while it is
    // detached.
    const bool filterByGraph = mOwner->isInGraph() && mDescription->loadingMethod != LoadingMethod::PreCached;
    QList<ManagedObject*> result;
    result.reserve(mDestinations.size());
    for (const ManagedObjectPtr& destination : mDestinations) {
        if (!destination->entity())
            continue;
        if (filterByGraph && !destination->isInGraph())
            continue;
        result.append(destination.data());
    }
    return result;
}

ManagedObject* ManagedRelationship::firstLiveDestination(const QMetaObject& type) const
{
    // The filter must stay the same as in liveDestinations(), or the object found here could be
    // one that list leaves out.
    const bool filterByGraph = mOwner->isInGraph() && mDescription->loadingMethod != LoadingMethod::PreCached;
    for (const ManagedObjectPtr& destination : mDestinations) {
        if (!destination->entity())
            continue;
        if (filterByGraph && !destination->isInGraph())
            continue;
        // The cast also accepts subclasses of the given type.
        if (type.cast(destination.data()))
            return destination.data();
    }
    return nullptr;
}

bool ManagedRelationship::hasDestinations() const
{
    // An encoded side loads and then counts each stored destination, even one without an entity.
    // The other side avoids loading: a live destination already in memory settles the answer, and
    // only without one is the registry asked whether referring objects exist.
    if (mDescription->encodingMethod != EncodingMethod::None) {
        loadDestinations();
        return !mDestinations.isEmpty();
    }
    if (!liveDestinations().isEmpty())
        return true;
    const ManagedObjectDataSetRegistry* registry = mOwner->dataSetRegistry();
    return registry && registry->hasReferringObjects(const_cast<ManagedRelationship*>(this));
}

bool ManagedRelationship::contains(ManagedObject* object) const
{
    return indexOf(object) >= 0;
}

void ManagedRelationship::placeStoredDestination(int index, const ManagedObjectPtr& destination, bool replacing)
{
    // A replace outside the list becomes an insert, and the insert clamps its index: replacing at
    // 5 in a list of 3 appends at 3, and an insert at -1 goes to the front.
    if (replacing && index >= 0 && index < mDestinations.size())
        mDestinations[index] = destination;
    else
        mDestinations.insert(qBound(0, index, mDestinations.size()), destination);
}

int ManagedRelationship::indexOf(ManagedObject* object) const
{
    // Loads first, so contains() and the builders that rely on it don't miss an unread
    // destination. The result counts in the stored list, which can differ from the position in
    // liveDestinations().
    loadDestinations();
    for (int i = 0; i < mDestinations.size(); ++i) {
        if (mDestinations.at(i).data() == object)
            return i;
    }
    return -1;
}

ManagedRelationship* ManagedRelationship::inverseRelationship(ManagedObject* destination) const
{
    // Callers have to test for null: a destination without an entity has no inverse to look up.
    if (!destination || !destination->entity())
        return nullptr;
    return destination->relationship(mDescription->inverseName);
}

bool ManagedRelationship::connectsOwnerToGraph() const
{
    // Walks the stored list without loading it, so a destination that has not been read cannot
    // connect the owner. The cascade rule is taken from the inverse, because it is the
    // destination's side that owns.
    for (const ManagedObjectPtr& destination : mDestinations) {
        if (!destination->entity() || !destination->isConnectedToGraph())
            continue;
        const ManagedRelationship* inverse = inverseRelationship(destination.data());
        if (inverse && inverse->description()->nullifyBehavior == NullifyBehavior::Cascade)
            return true;
    }
    return false;
}

QVariant ManagedRelationship::requiredCondition() const
{
    return mDescription->isRequired;
}

QString ManagedRelationship::addRefusal(ManagedObject* object) const
{
    // An object already linked makes no new link, so there is nothing to refuse.
    if (object && contains(object))
        return QString();
    // The checks run in turn and the first reason found is returned. Null skips them, since
    // emptying a to-one links nothing, but it still reaches the requirement check below.
    if (object) {
        QString refusal = model_check::linkRefusal(this, object);
        if (refusal.isEmpty())
            refusal = model_check::unwrittenRefusal(this, object);
        if (refusal.isEmpty())
            refusal = model_check::secondHolderRefusal(this, object);
        // The other side's relationship of that name may pair with another (a snapshot's "mixer" is the
        // project mixer's "snapshots", not an event mixer's "event"): the link would replace what it names.
        if (refusal.isEmpty()) {
            const ManagedRelationship* inverse = inverseRelationship(object);
            const RelationshipDescription* other = inverse ? inverse->description() : nullptr;
            if (other && other->inverseName != name())
                refusal = QCoreApplication::translate("ManagedRelationship",
                    "The %1 cannot name the %2 in \"%3\": the %2's \"%4\" pairs with \"%5\" of the class %6, not with this one.")
                              .arg(model_check::objectText(mOwner), model_check::objectText(object),
                                  QString::fromLatin1(name()), QString::fromLatin1(other->name),
                                  QString::fromLatin1(other->inverseName),
                                  other->destinationEntity ? other->destinationEntity->name() : QString());
        }
        if (refusal.isEmpty() && mOwner)
            refusal = mOwner->editLinkRefusal(name(), object);
        // The object is asked as well, under the inverse's name and with this owner as the other
        // end, so either side can refuse the link.
        if (refusal.isEmpty()) {
            if (const ManagedRelationship* inverse = inverseRelationship(object))
                refusal = object->editLinkRefusal(inverse->name(), mOwner);
        }
        if (!refusal.isEmpty())
            return refusal;
    }
    // The links the add breaks and makes: a to-one's destination it replaces, and the owner the object leaves
    // where its side holds one.
    auto* self = const_cast<ManagedRelationship*>(this);
    QList<model_check::LinkEdit> edits;
    if (mKind == ToOne) {
        for (ManagedObject* current : destinations(true))
            edits.append({ self, current, false });
    }
    // The unlinks and the new link go into one list, so they are judged together. Adding C to B's
    // to-many while C's to-one inverse holds A gives two edits: C's inverse loses A, then B's
    // relationship gains C.
    if (object) {
        ManagedRelationship* inverse = inverseRelationship(object);
        if (inverse && inverse->isToOne()) {
            for (ManagedObject* previous : inverse->destinations(true))
                edits.append({ inverse, previous, false });
        }
        edits.append({ self, object, true });
    }
    return model_check::requirementRefusal(edits);
}

QString ManagedRelationship::removeRefusal(ManagedObject* object) const
{
    // Removing an object that is not linked changes nothing, so it is not refused.
    if (!object || !contains(object))
        return QString();
    return model_check::requirementRefusal({ { const_cast<ManagedRelationship*>(this), object, false } });
}

QString ManagedRelationship::moveRefusal(ManagedObject* object) const
{
    if (!object || !contains(object))
        return QString();
    // A move neither makes nor breaks a link, so the requirement check is not needed; only the two
    // sides' own refusals count.
    QString refusal = mOwner ? mOwner->editLinkRefusal(name(), object) : QString();
    if (refusal.isEmpty()) {
        if (const ManagedRelationship* inverse = inverseRelationship(object))
            refusal = object->editLinkRefusal(inverse->name(), mOwner);
    }
    return refusal;
}

EditCommand* ManagedRelationship::addDestinationCommand(ManagedObject* object)
{
    // Null passes this test on purpose: for a to-one it means empty the relationship, and for a
    // to-many it returns null further down.
    if (object && contains(object))
        return nullptr;
    if (object && !model_check::linkRefusal(this, object).isEmpty())
        return nullptr;
    if (mKind != ToOne) {
        if (!object)
            return nullptr;
        // Appends; an object whose inverse is to-one leaves its previous owner in the same step.
        return insertDestinationCommand(mDestinations.size(), object);
    }
    // insertBothSides does not push out an existing destination, so the removals join the group
    // ahead of the insert. Giving X to a to-one holding Y, where X's to-one inverse holds Z, takes
    // three commands: remove Y here, remove Z from X's side, insert X at 0.
    auto* group = new ManagedRelationshipCommandGroup;
    const QList<ManagedObject*> current = destinations(true);
    if (!current.isEmpty())
        new ManagedRelationshipRemoveCommand(this, current.first(), group);
    if (object) {
        ManagedRelationship* inverse = inverseRelationship(object);
        if (inverse && inverse->isToOne()) {
            const QList<ManagedObject*> inverseCurrent = inverse->destinations(true);
            if (!inverseCurrent.isEmpty())
                new ManagedRelationshipRemoveCommand(inverse, inverseCurrent.first(), group);
        }
        new ManagedRelationshipInsertCommand(this, 0, object, group);
    }
    // Reached with a null object and nothing to remove; the empty group is dropped so that the
    // caller sees a no-op.
    if (group->commandCount() == 0) {
        delete group;
        return nullptr;
    }
    return group;
}

EditCommand* ManagedRelationship::insertDestinationCommand(int index, ManagedObject* object)
{
    if (!object)
        return nullptr;
    // The list holds an object once, so inserting one that is already there turns into a move if
    // order counts: in [A, B, C], inserting C at 0 gives [C, A, B]. Without order there is nothing
    // to do.
    if (contains(object)) {
        if (mKind == OrderedToMany)
            return new ManagedRelationshipMoveCommand(this, index, object);
        return nullptr;
    }
    // No edit makes what the open refuses: a destination of another class, or a cycle.
    if (!model_check::linkRefusal(this, object).isEmpty())
        return nullptr;
    auto* group = new ManagedRelationshipCommandGroup;
    // Frees a to-one inverse first; otherwise the insert would append a second owner to a list
    // meant to hold one.
    ManagedRelationship* inverse = inverseRelationship(object);
    if (inverse && inverse->isToOne()) {
        const QList<ManagedObject*> inverseCurrent = inverse->destinations(true);
        if (!inverseCurrent.isEmpty())
            new ManagedRelationshipRemoveCommand(inverse, inverseCurrent.first(), group);
    }
    new ManagedRelationshipInsertCommand(this, index, object, group);
    return group;
}

EditCommand* ManagedRelationship::moveDestinationCommand(int from, int to)
{
    if (from == to)
        return nullptr;
    // Loading comes before the range check, because `from` counts in the full list. `to` is not
    // checked here, as moveDestination clamps it when the command runs.
    loadDestinations();
    if (from < 0 || from >= mDestinations.size())
        return nullptr;
    auto* group = new ManagedRelationshipCommandGroup;
    new ManagedRelationshipMoveCommand(this, to, mDestinations.at(from).data(), group);
    return group;
}

EditCommand* ManagedRelationship::removeDestinationCommand(ManagedObject* object)
{
    if (!object || !contains(object))
        return nullptr;
    auto* group = new ManagedRelationshipCommandGroup;
    new ManagedRelationshipRemoveCommand(this, object, group);
    return group;
}

EditCommand* ManagedRelationship::removeAllDestinationsCommand()
{
    const QList<ManagedObject*> current = destinations(true);
    if (current.isEmpty())
        return nullptr;
    auto* group = new EditCommandGroup;
    // Goes from last to first so that each remove finds its object at the original index: for [A,
    // B, C] they note 2, 1 and 0. Putting them back in the opposite order, A at 0, B at 1, C at 2,
    // then never needs an index beyond the end of the list.
    for (int i = current.size() - 1; i >= 0; --i) {
        if (EditCommand* remove = removeDestinationCommand(current.at(i)))
            group->addCommand(remove);
    }
    return group;
}

void ManagedRelationship::addDestinationWithoutUndo(ManagedObject* object)
{
    // The builder hands over ownership and no undo stack takes the command, so it is deleted once
    // it has run. A null command means there was nothing to add.
    if (EditCommand* command = addDestinationCommand(object)) {
        command->redo();
        delete command;
    }
}

void ManagedRelationship::insertBothSides(
    ManagedObjectChangeBatch* batch, int position, ManagedObject* destination, int inversePosition)
{
    // Neither duplicates nor a filled to-one are checked here; the builders have dealt with both
    // before a command gets this far.
    ManagedRelationship* inverse = inverseRelationship(destination);
    if (batch)
        batch->recordChange(new ManagedRelationshipChangeEvent(
            ManagedRelationshipChangeEvent::destinationAddedType(), this, destination));
    // The index is clamped before use, and the clamped value is the one recorded, so the batch
    // learns where the object really went.
    const int at = qBound(0, position, mDestinations.size());
    mDestinations.insert(at, ManagedObjectPtr(destination));
    if (batch)
        batch->recordInserted(this, at, destination);
    if (inverse) {
        if (batch)
            batch->recordChange(new ManagedRelationshipChangeEvent(
                ManagedRelationshipChangeEvent::destinationAddedType(), inverse, mOwner));
        const int size = inverse->mDestinations.size();
        // A negative position appends: with 3 entries in the inverse, -1 gives 3, and 7 is cut to
        // 3 as well.
        const int inverseAt = inversePosition < 0 ? size : qMin(inversePosition, size);
        inverse->mDestinations.insert(inverseAt, ManagedObjectPtr(mOwner));
        if (batch)
            batch->recordInserted(inverse, inverseAt, mOwner);
    }
}

namespace {
// The index the object had, or -1.
int removeFirst(QList<ManagedObjectPtr>& list, ManagedObject* object)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).data() == object) {
            list.removeAt(i);
            return i;
        }
    }
    return -1;
}
} // namespace

void ManagedRelationship::removeBothSides(ManagedObjectChangeBatch* batch, ManagedObject* destination)
{
    // Keeps the destination alive while it leaves both lists.
    const ManagedObjectPtr keep(destination);
    ManagedRelationship* inverse = inverseRelationship(destination);
    if (batch)
        batch->recordChange(new ManagedRelationshipChangeEvent(
            ManagedRelationshipChangeEvent::destinationRemovedType(), this, destination));
    const int at = removeFirst(mDestinations, destination);
    // An index of -1 means the list did not hold the object, so there is no list change to record.
    if (batch && at >= 0)
        batch->recordRemoved(this, at, destination);
    if (inverse) {
        if (batch)
            batch->recordChange(new ManagedRelationshipChangeEvent(
                ManagedRelationshipChangeEvent::destinationRemovedType(), inverse, mOwner));
        const int inverseAt = removeFirst(inverse->mDestinations, mOwner);
        if (batch && inverseAt >= 0)
            batch->recordRemoved(inverse, inverseAt, mOwner);
    }
}

void ManagedRelationship::moveDestination(ManagedObjectChangeBatch* batch, int to, ManagedObject* destination)
{
    // The event is made before the move and carries the index among the live destinations, while
    // `from` below counts in the stored list. In [X, A], where X has no entity, A is at 0 for the
    // event and at 1 for the move.
    if (batch)
        batch->recordChange(
            new ManagedRelationshipChangeEvent(ManagedRelationshipChangeEvent::destinationMovedType(), this,
                destination, liveDestinations().indexOf(destination)));
    const int from = indexOf(destination);
    if (from < 0 || mDestinations.isEmpty())
        return;
    // The upper bound is one less than for an insert, because the object already takes up a place:
    // in a list of 3, a move to 3 ends at 2.
    const int at = qBound(0, to, mDestinations.size() - 1);
    mDestinations.move(from, at);
    if (batch && at != from)
        batch->recordMoved(this, from, at, destination);
}
