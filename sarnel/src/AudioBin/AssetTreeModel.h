#pragma once

#include "Browser/TreeModel.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class Asset;
class MasterAssetFolder;

// The tree of the assets folder as the asset browser shows it: one row per imported asset and
// one placeholder row per file or folder found on disk that no asset covers. Under every folder
// the folder rows come first, then the file rows, each sorted by name without letter case; the
// invalid index stands for the master asset folder. Project assets' rows carry the item the
// installed factory makes (the browser's row for the asset); placeholder rows are path items.
class AssetTreeModel : public TreeModel
{
    Q_OBJECT
public:
    // Search flags of a row (the row role after the path): an unimported file.
    static constexpr int SearchFlagsRole = Qt::UserRole + 4;
    static constexpr int UnimportedSearchFlag = 16;

    // What dropping file paths (absolute: outside files; relative: asset paths) on a folder
    // does: installed by the application; without one drops are refused.
    using DropHandler = std::function<void(const QStringList& paths, Asset* target, AssetTreeModel* model)>;
    static void setDropHandler(DropHandler handler);
    // What renaming an asset's row to a new name does: installed by the application (an undoable
    // rename); without one asset rows cannot be edited.
    using RenameHandler = std::function<void(Asset* asset, const QString& name)>;
    static void setRenameHandler(RenameHandler handler);
    // The row item of a project asset; installed by the application, which knows what the
    // browser shows of an asset. Without one (or when it gives null) a plain row shows the name.
    using AssetItemFactory = std::function<TreeItem*(Asset* asset)>;
    static void setAssetItemFactory(AssetItemFactory factory);

    explicit AssetTreeModel(MasterAssetFolder* owner);
    ~AssetTreeModel() override;

    // Empties the tree.
    void rebuild();
    // Gives every project asset's row a new item from the factory installed now.
    void recreateAssetItems();
    // The row of the path; invalid for the empty path or no row. Parts before the last match
    // folder rows only; the last matches a folder before a file.
    QModelIndex indexForPath(const QString& path) const;
    // The asset the row of the path shows; null for a placeholder row or no row.
    Asset* assetForPath(const QString& path) const;
    // The asset of the row; the master asset folder for the invalid index.
    Asset* assetForIndex(const QModelIndex& index) const;
    bool containsPath(const QString& path) const;
    // The row of the path (and any missing parent folders) now shows the asset, or is a
    // placeholder for null.
    void addOrReplacePath(const QString& path, Asset* asset);
    // Removes the row; a folder row with children stays as a placeholder, and placeholder
    // folders left empty go too.
    void removePath(const QString& path);
    // The assets below the path, deepest rows first (reverse breadth-first order).
    QList<Asset*> assetsBelow(const QString& path) const;
    // The file rows directly under the folder path ("" for the root), in row order.
    QStringList childFileNames(const QString& folderPath) const;
    QList<Asset*> childFileAssets(const QString& folderPath) const;
    // Every row of the tree.
    int totalRowCount() const;

    // The space below the rows takes drops.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // File URLs of the rows: the absolute path of an unimported file, the asset path of an asset.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private slots:
    void assetDataChanged();

private:
    // What a row is sorted and found by: the name it was inserted under and whether it is a
    // folder. Kept apart from the items so that lookups hold while an asset is being renamed.
    struct RowKey
    {
        QString name;
        bool folder = false;
    };
    const RowKey& keyOf(const Node* node) const;
    Asset* assetOf(const Node* node) const;
    int firstFileRow(const Node* parent) const;
    Node* findChild(const Node* parent, const QString& name, bool folder) const;
    // Whether the two spellings of a name, which differ only in letter case, are two files on disk.
    bool namesTwoFiles(const Node* parent, const QString& shown, const QString& name, bool folder) const;
    Node* find(const QString& path) const;
    Node* insertNode(Node* parent, const QString& name, bool folder, Asset* asset);
    void removeNode(Node* node);
    void replaceItem(Node* node, Asset* asset);
    TreeItem* createItem(Node* parent, const QString& name, bool folder, Asset* asset) const;
    QString pathOf(const Node* parent, const QString& name, bool folder) const;

    MasterAssetFolder* mOwner;
    QHash<const TreeItem*, RowKey> mKeys;
};

// The local file paths of URLs, in order; an absolute path loses one trailing "/".
QStringList localFilePathsFromUrls(const QList<QUrl>& urls);
