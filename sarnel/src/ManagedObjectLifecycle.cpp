// Lifecycle of managed objects: states, cascade deletion, nullification, the
// connected-to-graph flag and the files an object owns.
#include "ManagedObject.h"

#include "Entity.h"
#include "LoadObjectsOperation.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedObjectChangeEvent.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectLifecycleCommand.h"
#include "ManagedObjectTracker.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "RelationshipDescription.h"
#include "ReloadObjectsOperation.h"
#include "RestorePoint.h"
#include "UndoManager.h"
#include "UnitOfWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QVarLengthArray>

// The new state is stored before the change batch goes out, so whoever the batch reaches sees it
// already. Setting the current state again does nothing: no batch and no tracker update.
void ManagedObject::setState(State state)
{
    if (mState == state)
        return;
    mState = state;
    ManagedObjectChangeBatch batch;
    if (!batch.commitUnlinked(this)) {
        batch.addObject(this);
        batch.commit();
    }
    ManagedObjectTracker::instanceFor(model())->updateStatus(this);
}

void ManagedObject::deleteObject()
{
    deleteCascade(this, true);
}

// Collects the object and what it reaches through cascading relationships, breadth first, and cuts
// the other links to objects that survive. If A cascades to B and B merely refers to C, the result
// is A, B and the link from B to C is removed. Only the undoable form also sets the Removed state;
// otherwise the caller has to finish the job with the returned list.
QList<ManagedObjectPtr> ManagedObject::deleteCascade(ManagedObject* object, bool undoable)
{
    QList<ManagedObjectPtr> result { object };
    QSet<ManagedObject*> inResult { object };
    Model* model = object->model();
    // The list grows while it is walked, so it is indexed and its size is read again each time.
    // The set lets each object in once, which ends the walk when cascades form a cycle.
    for (int i = 0; i < result.size(); ++i) {
        ManagedObject* current = result.at(i).data();
        for (ManagedRelationship* relationship : current->relationships()) {
            // A copy, because the removals below can change the relationship's own list.
            const QList<ManagedObject*> destinations = relationship->destinations(true);
            for (ManagedObject* destination : destinations) {
                // Links to an object already collected stay in place. One met before its
                // destination was collected has been cut like any other.
                if (inResult.contains(destination))
                    continue;
                // A skeleton has only its pre-cached relationships filled, so it is loaded before
                // its links are cut or, once collected, walked.
                destination->ensureLoaded();
                if (relationship->description()->nullifyBehavior == NullifyBehavior::Cascade) {
                    result.append(destination);
                    inResult.insert(destination);
                    continue;
                }
                EditCommand* remove = relationship->removeDestinationCommand(destination);
                if (!remove)
                    continue;
                // Pushing hands the command to the undo manager. Without undo it is run once and
                // freed here.
                if (undoable) {
                    UndoManager::instance()->push(model, remove);
                } else {
                    remove->redo();
                    delete remove;
                }
            }
        }
    }
    // Whether a command can be undone is decided for the command as a whole, so objects with and
    // without undo support go into separate ones. An object without an entity counts as supported.
    // The state changes are pushed after the link removals.
    if (undoable) {
        QList<ManagedObjectPtr> supported;
        QList<ManagedObjectPtr> unsupported;
        for (const ManagedObjectPtr& removed : qAsConst(result)) {
            if (!removed->entity() || removed->entity()->isUndoSupported())
                supported.append(removed);
            else
                unsupported.append(removed);
        }
        if (!supported.isEmpty())
            UndoManager::instance()->push(
                model, new ManagedObjectLifecycleCommand(supported, Removed, Inserted, true));
        if (!unsupported.isEmpty())
            UndoManager::instance()->push(
                model, new ManagedObjectLifecycleCommand(unsupported, Removed, Inserted, false));
    }
    return result;
}

// Holds a reference of its own until the end, since removing the links may give up the last other
// one.
void ManagedObject::nullify(ManagedObject* object)
{
    const ManagedObjectPtr keep(object);
    // Every link goes, on both sides, one change batch per destination from the last. The
    // removal commands are not used: they skip links to removed objects without undo support,
    // which would keep such objects alive for good.
    const QVector<ManagedRelationship*> relationships = object->relationships();
    for (ManagedRelationship* relationship : relationships) {
        const QList<ManagedObject*> destinations = relationship->destinations(true);
        for (int i = destinations.size() - 1; i >= 0; --i) {
            ManagedObjectChangeBatch batch;
            relationship->removeBothSides(&batch, destinations.at(i));
            batch.commit();
        }
    }
    // The flag is cleared first so that the global reference is given back only once, even if this
    // runs again for the same object.
    if (object->mHoldsGlobalReference) {
        object->mHoldsGlobalReference = false;
        object->release();
    }
}

// Takes an object and its cascade out of the graph without undo and without changing their states.
// The whole set is collected before the first link goes, because nullify empties the relationships
// the cascade is found through. The list keeps the objects alive while they are unlinked one after
// another.
void ManagedObject::detachFromGraph(ManagedObject* object)
{
    const QList<ManagedObjectPtr> removed = deleteCascade(object, false);
    for (const ManagedObjectPtr& each : removed)
        nullify(each.data());
}

void ManagedObject::reloadFromFile(ManagedObject* object)
{
    ReloadObjectsOperation operation(object);
    operation.execute();
}

// An object of the model's root entity is connected by itself; another needs one relationship that
// connects it. Without a model only the relationships count.
bool ManagedObject::computeConnectedToGraph() const
{
    const Model* m = model();
    if (m && mEntity == m->rootEntity())
        return true;
    for (const ManagedRelationship* relationship : mRelationships) {
        if (relationship->connectsOwnerToGraph())
            return true;
    }
    return false;
}

// The link to the next listener is stored in the listener itself, so it can be in one object's
// list at a time. A null listener, or one already added here or elsewhere, is ignored.
void ManagedObject::addGraphListener(ManagedObjectGraphListener* listener)
{
    if (!listener || listener->mGraphSource)
        return;
    listener->mGraphSource = this;
    listener->mNextGraphListener = nullptr;
    // Walks the addresses of the links rather than the listeners, so an empty list needs no case
    // of its own and the new one lands at the end, in the order of adding.
    ManagedObjectGraphListener** end = &mGraphListeners;
    while (*end)
        end = &(*end)->mNextGraphListener;
    *end = listener;
}

// Does nothing for a listener of another object. Afterwards the listener can be added again, here
// or elsewhere. A listener has to be removed before it is destroyed, since its base class does not
// unlink itself.
void ManagedObject::removeGraphListener(ManagedObjectGraphListener* listener)
{
    if (!listener || listener->mGraphSource != this)
        return;
    // `at` is the address of the link that leads to the listener, be it the head or a neighbour's.
    // Removing the second of three makes the first point to the third.
    for (ManagedObjectGraphListener** at = &mGraphListeners; *at; at = &(*at)->mNextGraphListener) {
        if (*at == listener) {
            *at = listener->mNextGraphListener;
            break;
        }
    }
    listener->mGraphSource = nullptr;
    listener->mNextGraphListener = nullptr;
}

// Compares addresses only and does not read from `listener`, so it may be asked about one that was
// removed and destroyed in the meantime.
bool ManagedObject::isGraphListener(const ManagedObjectGraphListener* listener) const
{
    for (const ManagedObjectGraphListener* at = mGraphListeners; at; at = at->mNextGraphListener) {
        if (at == listener)
            return true;
    }
    return false;
}

void ManagedObject::updateConnectedToGraph()
{
    updateConnectedToGraph(computeConnectedToGraph());
}

// Sets the flag and carries the change down the cascading relationships. The flag is stored before
// the walk, which ends it in cycles: if A cascades to B and B back to A, the second call on A
// finds the flag set and returns. The destinations are finished, with their listeners and signals,
// before this object's own are told.
void ManagedObject::updateConnectedToGraph(bool connected)
{
    if (connected == mConnectedToGraph)
        return;
    mConnectedToGraph = connected;
    // Stays true once the object has been connected, also after it is disconnected.
    mWasConnectedToGraph = mWasConnectedToGraph || connected;
    reportChangeToUnitOfWork();
    for (ManagedRelationship* relationship : qAsConst(mRelationships)) {
        if (relationship->description()->nullifyBehavior != NullifyBehavior::Cascade)
            continue;
        // Most cascading relationships are empty: only a filled one needs the copy that
        // keeps the walk safe from handlers changing the list.
        relationship->loadDestinations();
        if (relationship->storedDestinations().isEmpty())
            continue;
        for (ManagedObject* destination : relationship->destinations(false)) {
            // Being connected passes down directly. Being disconnected does not: the destination
            // may have another owner, so it works out its own flag. If two connected owners
            // cascade to it and one drops out, the other can still keep it connected.
            if (connected)
                destination->updateConnectedToGraph(true);
            else if (destination->isConnectedToGraph())
                destination->updateConnectedToGraph();
        }
    }
    ManagedObjectTracker::instanceFor(model())->updateStatus(this);
    if (mGraphListeners) {
        // The few listeners of an object, as they were when the change began: a listener's
        // handler may remove another or add one.
        QVarLengthArray<ManagedObjectGraphListener*, 8> listeners;
        for (ManagedObjectGraphListener* listener = mGraphListeners; listener; listener = listener->mNextGraphListener)
            listeners.append(listener);
        for (ManagedObjectGraphListener* listener : listeners) {
            if (isGraphListener(listener))
                listener->connectedToGraphChanged();
        }
    }
    emit isConnectedToGraphChanged();
    if (connected)
        requestLoadHook(false);
}

// Instances of another kind than 1 report nothing. The unit of work hears of the change before the
// data set's signal, which is sent even when there is no unit of work.
void ManagedObject::reportChangeToUnitOfWork()
{
    if (mInstanceKind != 1)
        return;
    ManagedObjectDataSet* set = dataSet();
    if (set && set->unitOfWork())
        set->unitOfWork()->objectChanged(this);
    if (set)
        emit set->objectChanged(this);
}

// Updates the connected flag where the change can affect it, then reports the change for saving. A
// link gained can only connect the object and a link lost can only disconnect it, so each branch
// first checks the present flag.
void ManagedObject::handleRelationshipChange(ManagedObjectChangeEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == ManagedRelationshipChangeEvent::destinationAddedType()) {
        auto* change = static_cast<ManagedRelationshipChangeEvent*>(event);
        if (!mConnectedToGraph && change->relationship()->connectsOwnerToGraph())
            updateConnectedToGraph(true);
    } else if (type == ManagedRelationshipChangeEvent::destinationRemovedType()) {
        auto* change = static_cast<ManagedRelationshipChangeEvent*>(event);
        ManagedObject* destination = change->destination();
        if (mConnectedToGraph && destination && destination->entity()) {
            // Only losing an owner matters, that is, a destination whose side of the link cascades
            // to this object. When a child loses the parent that cascades to it, the flag is
            // computed again; when the parent loses the child, the parent's flag is left alone.
            const ManagedRelationship* inverse = change->relationship()->inverseRelationship(destination);
            if (inverse && inverse->description()->nullifyBehavior == NullifyBehavior::Cascade)
                updateConnectedToGraph();
        }
    }
    if (event->isPersistent()) {
        reportChangeToUnitOfWork();
    } else if (mInstanceKind == 1) {
        // Per-user data: the object's per-user file is written with the next save.
        ManagedObjectDataSet* set = dataSet();
        if (set && set->unitOfWork())
            set->unitOfWork()->transientObjectChanged(this);
    }
}

// Deletes nothing for an object that is still connected or not loaded, and reports success for it.
// The first path that cannot be removed ends the run with false; those before it are gone by then.
bool ManagedObject::removeOwnedFiles(QString* errorMessage)
{
    if (mConnectedToGraph || mState == NotLoaded)
        return true;
    for (const QString& path : ownedFilePaths()) {
        // A path that does not exist counts as removed. One that cannot be removed as a file is
        // tried as a directory, which works only if it is empty.
        if (!QFileInfo::exists(path) || QFile::remove(path))
            continue;
        if (QDir().rmdir(path))
            continue;
        if (errorMessage)
            *errorMessage = QCoreApplication::translate(
                "ManagedObject", "Error removing to %1. Make sure you have write permission to the file.")
                                .arg(path);
        return false;
    }
    return true;
}

// An object without a file mapper has nothing to save and succeeds. The first file that cannot be
// added ends it with false, while the ones before it stay in the restore point.
bool ManagedObject::addFilesToRestorePoint(RestorePoint* restorePoint)
{
    const ManagedObjectDataSetRegistry* registry = dataSetRegistry();
    const ManagedObjectFileMapper* mapper = registry ? registry->fileMapperForId(mId) : nullptr;
    if (!mapper)
        return true;
    QSet<QString> added;
    for (const QString& path : mapper->allFilePaths()) {
        // Folded case makes the two lists comparable: a data file listed as "A.xml" is not added
        // again if the first list had "a.xml".
        added.insert(path.toCaseFolded());
        if (!restorePoint->addFile(path))
            return false;
    }
    for (const QString& path : mapper->dataFilePaths()) {
        if (added.contains(path.toCaseFolded()))
            continue;
        if (!restorePoint->addFile(path))
            return false;
    }
    return true;
}
