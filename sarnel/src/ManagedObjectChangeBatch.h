#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QSet>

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
    void announceEntered(const QList<ManagedObject*>& changed);
    void announceLeft(const QList<ManagedObject*>& changed);

    QList<ManagedObject*> mPending;
    // Pending objects as a set, once there are kScannedPending of them.
    static constexpr int kScannedPending = 16;
    QSet<ManagedObject*> mPendingSet;
    QList<ManagedRelationshipChangeEvent*> mChanges;
    QList<ManagedObject*> mRebound;
    QHash<ManagedObject*, bool> mComputedInGraph;
    QHash<ManagedRelationship*, QList<ManagedObjectPtr>> mSnapshots;
    // Snapshot order, so that swaps run in a fixed order.
    QList<ManagedRelationship*> mSnapshotOrder;
};
