/*
 * Asks the evaluators in the order they registered, which decides between several answers, and
 * passes their new-result signals on to watchers.
 */
#include "BulkEditModel.h"

#include "BulkEditEvaluator.h"

BulkEditModel::BulkEditModel(QObject* parent)
    : QObject(parent)
{
}

BulkEditResultPointer BulkEditModel::resultForObject(ManagedObject* object) const
{
    const BulkEditResultPointer none = BulkEditResult::nullResult();
    if (!mEnabled)
        return none;
    for (BulkEditEvaluator* evaluator : mEvaluators) {
        BulkEditResultPointer result = evaluator->resultForObject(object);
        // Compares pointers, not contents: a result with an empty list is still an answer and ends
        // the search.
        if (result && result != none)
            return result;
    }
    return none;
}

void BulkEditModel::addEvaluator(BulkEditEvaluator* evaluator)
{
    mEvaluators.append(evaluator);
    connect(evaluator, &BulkEditEvaluator::newResultAvailable, this, &BulkEditModel::newResultAvailable);
}

void BulkEditModel::setEnabled(bool enabled)
{
    mEnabled = enabled;
    emit isEnabledChanged(enabled);
}
