#pragma once

#include "ManagedObjectAddressSet.h"

#include <QObject>
#include <QSet>

class ManagedObject;
class Model;

// Every live managed object of one schema model, the registered ones outside the graph
// and, among those, the inserted ones the user has to deal with.
class ManagedObjectTracker : public QObject
{
    Q_OBJECT
public:
    // The model's tracker, created when missing; a null model is a valid key.
    static ManagedObjectTracker* instanceFor(Model* model);
    // A copy of the model's inserted objects outside the graph.
    static QSet<ManagedObject*> trackedObjects(Model* model);
    // Leak report of the model's tracker (ends the program when objects are alive), then
    // removes the tracker.
    static void finish(Model* model);

    void track(ManagedObject* object);
    // Room for `count` more objects, for a reader about to create many at once: the set does
    // not grow (and rehash) step by step. It keeps the room after the objects go.
    void reserve(int count);
    void untrack(ManagedObject* object);
    void updateStatus(ManagedObject* object);

    Model* model() const { return mModel; }
    const ManagedObjectAddressSet& objects() const { return mObjects; }
    const ManagedObjectAddressSet& outsideGraph() const { return mOutsideGraph; }
    const ManagedObjectAddressSet& issues() const { return mIssues; }

signals:
    void statusChanged();

private:
    explicit ManagedObjectTracker(Model* model);
    void writeLeakReport() const;

    Model* mModel;
    // Flat: every object of the model passes through it, most of them generic ones made in bulk.
    ManagedObjectAddressSet mObjects;
    // Flat as well: every change of an object's place in the graph asks it, and a delete or undo of
    // thousands of events holds their objects here.
    ManagedObjectAddressSet mOutsideGraph;
    // Flat too: every object that leaves the graph is taken out of it.
    ManagedObjectAddressSet mIssues;
};
