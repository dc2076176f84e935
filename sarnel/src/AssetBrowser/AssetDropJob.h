#pragma once

#include <QPointer>
#include <QStringList>

class Asset;
class AssetTreeModel;

// What a drop of files on the asset tree does: outside files (absolute paths) are imported into
// the target folder, assets (relative asset paths) are moved there, and so are the assets the
// import found or made.
class AssetDropJob
{
public:
    AssetDropJob(const QStringList& paths, Asset* target, AssetTreeModel* model);
    void run();

    // Makes every asset tree run this job for its drops.
    static void install();

private:
    QStringList mPaths;
    QPointer<Asset> mTarget;
    QPointer<AssetTreeModel> mModel;
};
