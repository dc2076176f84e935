#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class Asset;
class MasterAssetFolder;

// The tree of the assets folder as the asset browser shows it: one row per imported asset and
// one placeholder row per file or folder found on disk that no asset covers. Under every folder
// the folder rows come first, then the file rows, each sorted by name without letter case; the
// invalid index stands for the master asset folder.
class AssetTreeModel : public QAbstractItemModel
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
    // The icon, badges and search flags of a project asset's row (the roles asked); installed
    // by the application, which knows what the browser shows of an asset.
    using AssetRowData = std::function<QVariant(const Asset* asset, int role)>;
    static void setAssetRowData(AssetRowData rowData);

    explicit AssetTreeModel(MasterAssetFolder* owner);
    ~AssetTreeModel() override;

    // Empties the tree.
    void rebuild();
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

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Renames the asset of the row (display or edit role); placeholder rows refuse.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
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
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    Node* find(const QString& path) const;
    Node* insertNode(Node* parent, const QString& name, bool folder);
    void removeNode(Node* node);
    void showAsset(Node* node, Asset* asset);
    QString pathOf(const Node* node) const;

    MasterAssetFolder* mOwner;
    std::unique_ptr<Node> mRoot;
};

// The local file paths of URLs, in order; an absolute path loses one trailing "/".
QStringList localFilePathsFromUrls(const QList<QUrl>& urls);
