#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class Asset;
class MasterAssetFolder;

// The tree of the assets folder as the asset browser shows it: one row per imported asset and
// one placeholder row per file or folder found on disk that no asset covers. Names compare
// without letter case.
class AssetTreeModel : public QObject
{
    Q_OBJECT
public:
    explicit AssetTreeModel(MasterAssetFolder* owner);
    ~AssetTreeModel() override;

    // Empties the tree.
    void rebuild();
    // The asset the row of the path shows; null for a placeholder row or no row.
    Asset* assetForPath(const QString& path) const;
    bool containsPath(const QString& path) const;
    // The row of the path (and any missing parent folders) now shows the asset, or is a
    // placeholder for null.
    void addOrReplacePath(const QString& path, Asset* asset);
    // Removes the row; a folder row with children stays as a placeholder.
    void removePath(const QString& path);
    // The assets below the path, deepest rows first (reverse breadth-first order).
    QList<Asset*> assetsBelow(const QString& path) const;
    // The file rows directly under the folder path ("" for the root), in row order.
    QStringList childFileNames(const QString& folderPath) const;
    QList<Asset*> childFileAssets(const QString& folderPath) const;
    int rowCount() const;

signals:
    void rowsChanged();

private:
    struct Node;
    Node* find(const QString& path) const;

    MasterAssetFolder* mOwner;
    std::unique_ptr<Node> mRoot;
};
