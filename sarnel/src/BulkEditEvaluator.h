#pragma once

#include "BulkEditResult.h"
#include "ManagedObjectSelectionModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class BulkEditModel;
class RootObserverNode;
class SignalCompressor;

// Follows a selection model and computes, per object, the objects equivalent to it in
// the other selected objects. Subclasses decide what is equivalent for their editor.
class BulkEditEvaluator : public QObject
{
    Q_OBJECT
public:
    // Registers with the model, which becomes the QObject parent.
    explicit BulkEditEvaluator(BulkEditModel* model);
    ~BulkEditEvaluator() override;

    ManagedObjectSelectionModel* selectionModel() const { return mSelectionModel; }
    void setSelectionModel(ManagedObjectSelectionModel* selectionModel);
    bool isReverseLookupEnabled() const { return mReverseLookupEnabled; }
    void setReverseLookupEnabled(bool enabled) { mReverseLookupEnabled = enabled; }

    // The cached result of the object, created on first request; the null result for no
    // object, an object outside the graph, or while no selection model is set.
    BulkEditResultPointer resultForObject(ManagedObject* object);

protected:
    // The current object's result lists the other selected objects; other objects get
    // the null result.
    virtual BulkEditResultPointer createResult(ManagedObject* object);
    // The tree over the parts of a selected object whose changes need a new computation;
    // the evaluator owns it. May be null.
    virtual RootObserverNode* createObserverTree(ManagedObject* object) = 0;

    const QHash<ManagedObject*, BulkEditResultPointer>& results() const { return mResults; }
    const QHash<ManagedObject*, RootObserverNode*>& observerTrees() const { return mObserverTrees; }

signals:
    void newResultAvailable(BulkEditResult* result);

private slots:
    void switchCurrent(ManagedObject* current, ManagedObject* oldCurrent);
    void updateBulkEditResults();
    void refreshResult();
    void refreshReverseLookupResultFor();
    void clearReverseLookupResultFor();
    void removeFromResults(ManagedObject* object);

private:
    void clearReverseLookup(BulkEditResult* result);
    void refreshReverseLookup(BulkEditResult* result);
    void deleteTree(ManagedObject* object);

    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    bool mReverseLookupEnabled = false;
    QHash<ManagedObject*, BulkEditResultPointer> mResults;
    QHash<ManagedObject*, RootObserverNode*> mObserverTrees;
    SignalCompressor* mRefreshCompressor;
};
