/*
 * Extends bulk editing from the selected assets to their encoding settings. A setting's result is
 * chained to the result of the current asset, and changes to an observed asset's settings trigger
 * an update of those results. When the current object is not an encodable asset, results come from
 * the base class and the update does nothing.
 */
#include "AssetBulkEditEvaluator.h"

#include "AudioBin/Asset.h"
#include "Model/EncodingSetting.h"
#include "PlatformEncodingSettingMatcher.h"
#include "RelationshipObserverNode.h"
#include "RelationshipPathMatcher.h"
#include "RootObserverNode.h"

#include <QSet>

namespace {

EncodableAsset* currentAsset(ManagedObjectSelectionModel* selection)
{
    return selection ? qobject_cast<EncodableAsset*>(selection->effectiveCurrent()) : nullptr;
}

} // namespace

BulkEditResultPointer AssetBulkEditEvaluator::createResult(ManagedObject* object)
{
    EncodableAsset* asset = currentAsset(selectionModel());
    auto* setting = qobject_cast<EncodingSetting*>(object);
    if (!asset || !setting)
        return BulkEditEvaluator::createResult(object);
    // The asset's result is the input, and the matcher follows encodingSettings from each asset in
    // it to the settings that match this one.
    auto* matcher = new RelationshipPathMatcher(
        "encodingSettings", new PlatformEncodingSettingMatcher(setting), RelationshipPathMatcher::All);
    BulkEditResultPointer result(new BulkEditResult(matcher, setting));
    result->setInputResult(resultForObject(asset));
    return result;
}

RootObserverNode* AssetBulkEditEvaluator::createObserverTree(ManagedObject* object)
{
    auto* root = new RootObserverNode(object, this);
    if (qobject_cast<EncodableAsset*>(object)) {
        auto* settings = new RelationshipObserverNode(object, "encodingSettings");
        settings->setParent(root);
        root->addChild(settings);
        connect(settings, &ObserverNode::targetChanged, this,
            &AssetBulkEditEvaluator::updateBuildSettingResultsForCurrentAsset);
    }
    return root;
}

void AssetBulkEditEvaluator::updateBuildSettingResultsForCurrentAsset()
{
    EncodableAsset* asset = currentAsset(selectionModel());
    if (!asset)
        return;
    // Whichever asset changed, it is the current asset's settings whose results are updated. The
    // set updates each one once, even if the relationship lists it twice.
    const QList<ManagedObject*> settings = asset->relationshipDestinations("encodingSettings");
    const QSet<ManagedObject*> unique(settings.begin(), settings.end());
    for (ManagedObject* setting : unique)
        resultForObject(setting)->update();
}
