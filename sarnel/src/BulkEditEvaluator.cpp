/*
 * Caches one result per object and keeps one observer tree per selected object. A change of the
 * current object drops the cache and refreshes at once; a change of the selection empties the
 * lists, drops the trees and refreshes when the compressor fires. The refresh feeds the other
 * selected objects to the current object's result, whose signals then reach whoever watches it.
 * With reverse lookup on, those signals also maintain a cached result for each equivalent object,
 * pointing back at the rest of the group.
 */
#include "BulkEditEvaluator.h"

#include "BulkEditModel.h"
#include "FixedListMatcher.h"
#include "ManagedObject.h"
#include "ManagedObjectSelectionModel.h"
#include "ManagedObjectValidityTracker.h"
#include "PassThroughMatcher.h"
#include "RootObserverNode.h"
#include "SignalCompressor.h"

BulkEditEvaluator::BulkEditEvaluator(BulkEditModel* model)
    : QObject(model)
    , mRefreshCompressor(new SignalCompressor)
{
    mRefreshCompressor->setInterval(0);
    // Registration happens while the subclass part isn't constructed yet, so addEvaluator must not
    // call the virtual methods; it only stores the pointer and connects a signal.
    if (model)
        model->addEvaluator(this);
    connect(ManagedObjectValidityTracker::instance(), &ManagedObjectValidityTracker::validationFailedFor,
        this, &BulkEditEvaluator::removeFromResults);
    connect(mRefreshCompressor, &SignalCompressor::triggered, this, &BulkEditEvaluator::refreshResult);
}

BulkEditEvaluator::~BulkEditEvaluator()
{
    // Entries may be null, which delete accepts. Trees are also children of this object, and
    // deleting a child takes it off its parent's list, so none is deleted twice.
    qDeleteAll(mObserverTrees);
    mObserverTrees.clear();
    // Created without a parent, so it is deleted by hand.
    delete mRefreshCompressor;
}

void BulkEditEvaluator::setSelectionModel(ManagedObjectSelectionModel* selectionModel)
{
    if (mSelectionModel)
        disconnect(mSelectionModel, nullptr, this, nullptr);
    // Nothing is recomputed here; the next signal of the new model does that.
    mSelectionModel = selectionModel;
    if (selectionModel) {
        // These connections are looked up by text at run time: renaming a slot or changing its
        // parameters still compiles but breaks the connection.
        connect(selectionModel, SIGNAL(currentChanged(ManagedObject*, ManagedObject*)), this,
            SLOT(switchCurrent(ManagedObject*, ManagedObject*)));
        connect(selectionModel, SIGNAL(selectionChanged()), this, SLOT(updateBulkEditResults()));
    }
}

BulkEditResultPointer BulkEditEvaluator::createResult(ManagedObject* object)
{
    if (mSelectionModel && object == mSelectionModel->effectiveCurrent())
        return BulkEditResultPointer(new BulkEditResult(new PassThroughMatcher, object));
    return BulkEditResult::nullResult();
}

BulkEditResultPointer BulkEditEvaluator::resultForObject(ManagedObject* object)
{
    if (!mSelectionModel || !object || !object->isConnectedToGraph())
        return BulkEditResult::nullResult();
    auto it = mResults.find(object);
    if (it == mResults.end()) {
        BulkEditResultPointer result = createResult(object);
        // Stored before the signal goes out, because a watcher answers the signal by asking for
        // this object again. It then finds the entry; otherwise each request would create another
        // result and signal again.
        mResults.insert(object, result);
        emit newResultAvailable(result.data());
        if (mReverseLookupEnabled && result) {
            clearReverseLookup(result.data());
            refreshReverseLookup(result.data());
            // The changing signal comes while the result still has its old list, so the old
            // reverse entries can be found and removed; the changed signal then builds the new
            // ones. The connection is unique because the shared null result can pass through here
            // for many objects.
            connect(result.data(), &BulkEditResult::equivalentObjectsChanging, this,
                &BulkEditEvaluator::clearReverseLookupResultFor, Qt::UniqueConnection);
            connect(result.data(), &BulkEditResult::equivalentObjectsChanged, this,
                &BulkEditEvaluator::refreshReverseLookupResultFor, Qt::UniqueConnection);
        }
        // The reverse lookup may have replaced the entry.
        return mResults.value(object, result);
    }
    return it.value();
}

void BulkEditEvaluator::deleteTree(ManagedObject* object)
{
    delete mObserverTrees.take(object);
}

void BulkEditEvaluator::refreshResult()
{
    if (!mSelectionModel)
        return;
    const QList<ManagedObject*> selection = mSelectionModel->effectiveSelection();
    ManagedObject* current = mSelectionModel->effectiveCurrent();
    // keys() returns a copy, so deleting entries inside the loop is fine.
    for (ManagedObject* object : mObserverTrees.keys()) {
        if (!selection.contains(object))
            deleteTree(object);
    }
    // Also ends the refresh when there is no current object, but only after the trees of
    // deselected objects are gone.
    if (!selection.contains(current))
        return;
    QList<ManagedObject*> input = selection;
    // With A, B and C selected and B current, the input is A and C.
    input.removeAll(current);
    for (ManagedObject* object : selection) {
        if (!mObserverTrees.contains(object)) {
            RootObserverNode* tree = createObserverTree(object);
            if (tree)
                tree->setParent(this);
            // A null tree is stored too, so that the object isn't asked for one again at each
            // refresh.
            mObserverTrees.insert(object, tree);
        }
    }
    if (current) {
        if (BulkEditResultPointer result = resultForObject(current))
            result->setInput(input);
    }
}

void BulkEditEvaluator::switchCurrent(ManagedObject* current, ManagedObject* oldCurrent)
{
    deleteTree(oldCurrent);
    deleteTree(current);
    // Emptying a result emits signals that can remove entries from mResults through the reverse
    // lookup, so the loop runs over a copy. The copy also keeps the results alive until their
    // watchers have been told.
    const QHash<ManagedObject*, BulkEditResultPointer> results = mResults;
    for (const BulkEditResultPointer& result : results) {
        if (result)
            result->setEquivalentObjects({});
    }
    mResults.clear();
    refreshResult();
}

void BulkEditEvaluator::updateBulkEditResults()
{
    // Copied for the same reason as in switchCurrent. Here the remaining entries stay cached, so
    // watchers keep their result and get the new list through it.
    const QHash<ManagedObject*, BulkEditResultPointer> results = mResults;
    for (const BulkEditResultPointer& result : results) {
        if (result)
            result->setEquivalentObjects({});
    }
    qDeleteAll(mObserverTrees);
    mObserverTrees.clear();
    mRefreshCompressor->trigger();
}

// Needs the list from before the change, so it has to run ahead of refreshReverseLookup.
void BulkEditEvaluator::clearReverseLookup(BulkEditResult* result)
{
    for (ManagedObject* object : result->equivalentObjects())
        mResults.remove(object);
}

void BulkEditEvaluator::refreshReverseLookup(BulkEditResult* result)
{
    const QList<ManagedObject*> equivalents = result->equivalentObjects();
    for (ManagedObject* object : equivalents) {
        // If A's result lists B and C, then B gets C and A, and C gets B and A.
        QList<ManagedObject*> list = equivalents;
        list.append(result->object());
        list.removeAll(object);
        BulkEditResultPointer reverse(new BulkEditResult(new FixedListMatcher(list), object));
        // The input is empty at this point; the call is needed because the matcher's answer is
        // taken over only when it is run.
        reverse->update();
        mResults.insert(object, reverse);
        emit newResultAvailable(reverse.data());
    }
}

void BulkEditEvaluator::clearReverseLookupResultFor()
{
    // sender() is set only while a signal is being delivered, so calling this slot directly does
    // nothing.
    if (auto* result = qobject_cast<BulkEditResult*>(sender()))
        clearReverseLookup(result);
}

void BulkEditEvaluator::refreshReverseLookupResultFor()
{
    if (auto* result = qobject_cast<BulkEditResult*>(sender()))
        refreshReverseLookup(result);
}

void BulkEditEvaluator::removeFromResults(ManagedObject* object)
{
    // Taken out of the cache first, so that a request made during the signals below doesn't find
    // it; the local pointer keeps it alive meanwhile.
    const BulkEditResultPointer result = mResults.take(object);
    // The null result is shared by all evaluators and must not be changed for one object.
    if (result && result != BulkEditResult::nullResult())
        result->setInputResult(BulkEditResultPointer());
}
