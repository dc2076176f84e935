/*
 * Turns a drop on the asset tree into at most two commands: an import of the absolute paths, then
 * one move of the dropped assets together with those the import brought in. The installed handler
 * builds a job for each drop and runs it at once; without a target in a master asset folder, or
 * without a model, nothing happens.
 */
#include "AssetDropJob.h"

#include "AssetCommands.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioBin/ModelHelpers.h"
#include "ManagedObjectFactory.h"
#include "Workspace.h"

#include <QDir>

AssetDropJob::AssetDropJob(const QStringList& paths, Asset* target, AssetTreeModel* model)
    : mPaths(paths)
    , mTarget(target)
    , mModel(model)
{
}

void AssetDropJob::run()
{
    MasterAssetFolder* master = mTarget ? mTarget->masterAssetFolder() : nullptr;
    if (!master || !mModel)
        return;
    QStringList outside;
    QList<Asset*> toMove;
    for (const QString& path : mPaths) {
        if (QDir::isAbsolutePath(path)) {
            outside << path;
        } else if (Asset* asset = mModel->assetForPath(path)) {
            toMove << asset;
        }
    }
    ManagedObjectPtr workspace = singletonInstance<Workspace>(ManagedObjectFactory(master->model()));
    auto* owner = qobject_cast<Workspace*>(workspace.data());
    // The master asset folder stands for the top level, which the import takes as an empty path.
    const QString folder = mTarget == master ? QString() : mTarget->assetPath();
    if (!outside.isEmpty()) {
        ImportAudioFilesCommand import(owner, outside, folder);
        import.execute();
        for (const QString& path : outside) {
            // An asset dropped both by asset path and by absolute path is moved once.
            if (Asset* found = master->findAsset(path, false); found && !toMove.contains(found))
                toMove << found;
        }
    }
    RearrangeAssetsCommand move(owner);
    move.setAssets(toMove);
    move.setDestination(mTarget);
    if (move.canExecute())
        move.execute();
}

void AssetDropJob::install()
{
    AssetTreeModel::setDropHandler([](const QStringList& paths, Asset* target, AssetTreeModel* model) {
        AssetDropJob(paths, target, model).run();
    });
}
