#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QString>
#include <QVariant>

class EditCommand;
class ManagedObject;
class ManagedObjectChangeBatch;
class ManagedObjectDataSet;
class RelationshipDescription;
struct QMetaObject;

// One relationship of one managed object: its destinations in order, each retained.
// Edits go through commands that keep the inverse relationship in step.
class ManagedRelationship
{
public:
    enum Kind
    {
        ToOne = 0,
        UnorderedToMany = 1,
        OrderedToMany = 2
    };

    ManagedRelationship() = default;
    virtual ~ManagedRelationship();

    void bind(const RelationshipDescription* description, ManagedObject* owner);

    virtual const RelationshipDescription* description() const { return mDescription; }
    ManagedObject* owner() const { return mOwner; }
    int kind() const { return mKind; }
    bool isToOne() const { return mKind == ToOne; }
    QByteArray name() const;
    // The data set of the owner.
    ManagedObjectDataSet* dataSet() const;

    // The full destination list (a copy); with `load`, lazy-loaded first.
    QList<ManagedObject*> destinations(bool load) const;
    // The stored list as it is, without loading.
    const QList<ManagedObjectPtr>& storedDestinations() const { return mDestinations; }
    void loadDestinations() const;
    // Destinations that have an entity; for an owner in the graph, only those in the graph
    // (unless the relationship is PreCached).
    QList<ManagedObject*> liveDestinations() const;
    // The first of liveDestinations() that is of the given class, or null; builds no list.
    ManagedObject* firstLiveDestination(const QMetaObject& type) const;
    bool hasDestinations() const;
    bool contains(ManagedObject* object) const;
    int indexOf(ManagedObject* object) const;
    ManagedRelationship* inverseRelationship(ManagedObject* destination) const;
    // A connected destination owns the owner through a cascade relationship.
    bool connectsOwnerToGraph() const;
    QVariant requiredCondition() const;

    // Why adding `object` (to a to-one, in the place of its destination; null empties it) or removing it
    // would break the model, or empty: a destination of another class, a cycle (the builders below make no
    // command for those), or an object of the project left without a required link. The model's own classes
    // take objects out of the graph by such unlinking, so the builders allow the last; an edit from outside
    // the model (a script) asks first and is refused with the reason.
    QString addRefusal(ManagedObject* object) const;
    QString removeRefusal(ManagedObject* object) const;
    // Why moving `object`, a destination, to another place of the ordered list would break the model (a bound
    // plug-in's parameters are in its library's order), or empty; both sides are asked.
    QString moveRefusal(ManagedObject* object) const;

    // Command builders; each returns a new command owned by the caller, or null for a no-op.
    EditCommand* addDestinationCommand(ManagedObject* object);
    EditCommand* insertDestinationCommand(int index, ManagedObject* object);
    EditCommand* moveDestinationCommand(int from, int to);
    EditCommand* removeDestinationCommand(ManagedObject* object);
    EditCommand* removeAllDestinationsCommand();
    // Runs the add command at once, without the undo manager.
    void addDestinationWithoutUndo(ManagedObject* object);

    // List changes used by the commands and the change batch. Each records its events in
    // the batch (when given) before it changes the list, and what it did to the list after.
    void insertBothSides(
        ManagedObjectChangeBatch* batch, int position, ManagedObject* destination, int inversePosition);
    void removeBothSides(ManagedObjectChangeBatch* batch, ManagedObject* destination);
    void moveDestination(ManagedObjectChangeBatch* batch, int to, ManagedObject* destination);
    // Replaces the stored list, without undo and without events.
    void setStoredDestinations(const QList<ManagedObjectPtr>& destinations) { mDestinations = destinations; }
    // Puts `destination` at `index` of the stored list, without undo and without events: in the
    // place of the one there with `replacing`, else inserted before it.
    void placeStoredDestination(int index, const ManagedObjectPtr& destination, bool replacing);

private:
    const RelationshipDescription* mDescription = nullptr;
    ManagedObject* mOwner = nullptr;
    int mKind = ToOne;
    QList<ManagedObjectPtr> mDestinations;
};
