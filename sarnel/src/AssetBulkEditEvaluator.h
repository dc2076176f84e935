#pragma once

#include "BulkEditEvaluator.h"

// The bulk-edit evaluator of asset views: besides the selected assets themselves, an
// encoding setting of the current asset is equivalent to the same platform's setting of
// every other selected asset.
class AssetBulkEditEvaluator : public BulkEditEvaluator
{
    Q_OBJECT
public:
    using BulkEditEvaluator::BulkEditEvaluator;

protected:
    BulkEditResultPointer createResult(ManagedObject* object) override;
    RootObserverNode* createObserverTree(ManagedObject* object) override;

private slots:
    void updateBuildSettingResultsForCurrentAsset();
};
