/*
 * Gives an editor the equivalents of one target object and forwards the change signals of the
 * result behind them. A new target, another model or a newly created result for the target leads
 * to a fresh lookup; switching the model on or off only changes whether the list is shown.
 */
#include "BulkEditWatcher.h"

#include "BulkEditModel.h"

BulkEditWatcher::BulkEditWatcher(QObject* parent)
    : QObject(parent)
{
}

void BulkEditWatcher::setTarget(ManagedObject* object)
{
    if (object == mTarget)
        return;
    mTarget = object;
    recomputeResult();
}

void BulkEditWatcher::setBulkEditModel(BulkEditModel* model)
{
    if (model == mBulkEditModel)
        return;
    if (mBulkEditModel) {
        disconnect(mBulkEditModel, &BulkEditModel::isEnabledChanged, this, &BulkEditWatcher::setEnabled);
        disconnect(mBulkEditModel, &BulkEditModel::newResultAvailable, this,
            &BulkEditWatcher::checkIfResultNeedsRecomputing);
    }
    mBulkEditModel = model;
    if (model) {
        connect(model, &BulkEditModel::isEnabledChanged, this, &BulkEditWatcher::setEnabled);
        connect(
            model, &BulkEditModel::newResultAvailable, this, &BulkEditWatcher::checkIfResultNeedsRecomputing);
    }
    recomputeResult();
}

QList<ManagedObject*> BulkEditWatcher::equivalentObjects() const
{
    const BulkEditResultPointer result = mResult.toStrongRef();
    // The result is held weakly, so it may be gone by now; that reads as no equivalents.
    if (!result || !mEnabled)
        return {};
    return result->equivalentObjects();
}

void BulkEditWatcher::setEnabled(bool enabled)
{
    // The pair surrounds the assignment, so listeners see the old list on the first signal and the
    // new one on the second.
    emit equivalentObjectsChanging();
    mEnabled = enabled;
    emit equivalentObjectsChanged();
}

void BulkEditWatcher::checkIfResultNeedsRecomputing(BulkEditResult* result)
{
    // The null result has no object; testing the target first keeps it from matching a watcher
    // without one.
    if (!mTarget || !result || result->object() != mTarget)
        return;
    const BulkEditResultPointer held = mResult.toStrongRef();
    if (held && held.data() == result)
        return;
    recomputeResult();
}

void BulkEditWatcher::recomputeResult()
{
    // Cut off first, so that the old result can't signal through this watcher any more.
    if (const BulkEditResultPointer held = mResult.toStrongRef())
        disconnect(held.data(), nullptr, this, nullptr);
    // Comes before the result is cleared, so listeners can still read the old list.
    emit equivalentObjectsChanging();
    mResult.clear();
    if (mTarget && mBulkEditModel) {
        const BulkEditResultPointer result = mBulkEditModel->resultForObject(mTarget);
        mResult = result;
        mEnabled = mBulkEditModel->isEnabled();
        if (result) {
            connect(result.data(), &BulkEditResult::equivalentObjectsChanging, this,
                &BulkEditWatcher::equivalentObjectsChanging);
            connect(result.data(), &BulkEditResult::equivalentObjectsChanged, this,
                &BulkEditWatcher::equivalentObjectsChanged);
        }
    }
    // Emitted without a target or model too, so listeners learn that the list is now empty.
    emit equivalentObjectsChanged();
}
