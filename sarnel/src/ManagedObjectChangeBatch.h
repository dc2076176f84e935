#pragma once

#include "ManagedObjectAddressSet.h"
#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

class ManagedObject;
class ManagedRelationship;
class ManagedRelationshipChangeEvent;

// The result of checking one required relationship.
struct RequirementCheck
{
    bool satisfied = true;
    // The to-one destination that is not in the graph and keeps the requirement from holding.
    ManagedObject* blocker = nullptr;
};

// Collects one graph change and commits it once: recomputes graph membership of the
// touched objects and of everything that requires them, runs the entered/left hooks and
// delivers the relationship events.
class ManagedObjectChangeBatch
{
public:
    ManagedObjectChangeBatch();
    ~ManagedObjectChangeBatch();
    ManagedObjectChangeBatch(const ManagedObjectChangeBatch&) = delete;
    ManagedObjectChangeBatch& operator=(const ManagedObjectChangeBatch&) = delete;

    // Ignores objects that are Loaded, have no entity or are already pending.
    void addObject(ManagedObject* object);
    // Takes ownership of the event; call before the relationship's list changes.
    void recordChange(ManagedRelationshipChangeEvent* event);
    // What a recorded change did to the relationship's list, told after the list changed:
    // the batch keeps the edits, not a copy of the list, and rebuilds the list as it was
    // before the batch only where it needs it (objects leaving the graph).
    void recordInserted(ManagedRelationship* relationship, int index, ManagedObject* destination);
    void recordRemoved(ManagedRelationship* relationship, int index, ManagedObject* destination);
    void recordMoved(ManagedRelationship* relationship, int from, int to, ManagedObject* destination);
    void commit();
    // Commits one object that holds no links and is outside the graph, as a fresh object is,
    // without the lists and tables of a general commit: nothing can require it and there are no
    // link events, so only its own required relationships decide whether it enters. False, with
    // nothing done, for any other object or on a batch that holds changes already.
    bool commitUnlinked(ManagedObject* object);

    RequirementCheck checkRequirement(ManagedRelationship* relationship) const;
    bool computeInGraph(ManagedObject* object) const;

    static bool isRelationshipRequired(ManagedRelationship* relationship);

private:
    bool memberOfGraph(ManagedObject* object) const;
    bool isPending(ManagedObject* object) const;
    void evaluate();
    void queueDependents(ManagedObject* object);
    void applyInGraph(bool value);
    void swapSnapshots();
    QList<ManagedObjectPtr> listBeforeBatch(ManagedRelationship* relationship) const;
    void announceEntered(const QList<ManagedObject*>& changed);
    void announceLeft(const QList<ManagedObject*>& changed);

    QList<ManagedObject*> mPending;
    // Pending objects as a set, once there are kScannedPending of them.
    static constexpr int kScannedPending = 16;
    ManagedObjectAddressSet mPendingSet;
    QList<ManagedRelationshipChangeEvent*> mChanges;
    QList<ManagedObject*> mRebound;
    // The objects whose place in the graph the commit changes, by the way they go: an object is a
    // member when it is in the graph and not leaving, or outside and entering. Flat sets: a delete or
    // undo of thousands of events asks them for every destination of every object it looks at.
    ManagedObjectAddressSet mEntering;
    ManagedObjectAddressSet mLeaving;
    struct ListEdit
    {
        enum Kind
        {
            Inserted,
            Removed,
            Moved
        } kind;
        // Where the destination is after the edit (Inserted, Moved) or was (Removed).
        int index;
        // Where a moved destination was.
        int from;
        ManagedObjectPtr destination;
    };
    void recordEdit(ManagedRelationship* relationship, ListEdit edit);
    // Every relationship with a recorded change, with the edits of its list in order. A copy of
    // the list per batch made edits of a relationship with thousands of destinations, one batch
    // per edit, cost the square of their number.
    QHash<ManagedRelationship*, QVector<ListEdit>> mEdits;
    // The lists as they were before the batch, built by the first swap.
    QHash<ManagedRelationship*, QList<ManagedObjectPtr>> mSnapshots;
    // The order of the first changes, so that swaps run in a fixed order.
    QList<ManagedRelationship*> mSnapshotOrder;
};
