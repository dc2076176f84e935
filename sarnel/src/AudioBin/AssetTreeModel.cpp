#include "AssetTreeModel.h"

#include "Asset.h"
#include "AssetPaths.h"
#include "Log.h"
#include "MasterAssetFolder.h"
#include "ModelHelpers.h"
#include "PaintedIcon.h"
#include "SelectionTint.h"

#include <QDir>
#include <QHash>
#include <QMimeData>
#include <QQueue>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

struct AssetTreeModel::Node
{
    QString name;
    bool isFolder = false;
    QPointer<Asset> asset;
    Node* parent = nullptr;
    // Folder rows first, then file rows, each group sorted by name without letter case.
    std::vector<std::unique_ptr<Node>> children;
    int folderCount = 0;
    // By case-folded name; a folder and a file may share a name.
    QHash<QString, Node*> folders;
    QHash<QString, Node*> files;

    Node* folder(const QString& childName) const { return folders.value(childName.toCaseFolded()); }
    Node* file(const QString& childName) const { return files.value(childName.toCaseFolded()); }

    static bool lessByName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

    // Where a new row of the name goes: after the rows of equal name in its group.
    int insertionRow(const QString& childName, bool folder) const
    {
        const auto first = children.begin() + (folder ? 0 : folderCount);
        const auto last = folder ? children.begin() + folderCount : children.end();
        const auto at = std::upper_bound(first, last, childName,
            [](const QString& key, const std::unique_ptr<Node>& n) { return lessByName(key, n->name); });
        return int(at - children.begin());
    }

    int rowOf(const Node* child) const
    {
        const auto first = children.begin() + (child->isFolder ? 0 : folderCount);
        const auto last = child->isFolder ? children.begin() + folderCount : children.end();
        auto at = std::lower_bound(first, last, child->name,
            [](const std::unique_ptr<Node>& n, const QString& key) { return lessByName(n->name, key); });
        while (at != last && at->get() != child)
            ++at;
        return at == last ? -1 : int(at - children.begin());
    }
};

namespace {

QStringList pathParts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QStringList localFilePathsFromUrls(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        QString path = url.toLocalFile();
        if (QDir::isAbsolutePath(path) && path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        paths.append(path);
    }
    return paths;
}

AssetTreeModel::AssetTreeModel(MasterAssetFolder* owner)
    : QAbstractItemModel(owner)
    , mOwner(owner)
    , mRoot(std::make_unique<Node>())
{
    mRoot->isFolder = true;
}

AssetTreeModel::~AssetTreeModel() = default;

void AssetTreeModel::rebuild()
{
    beginResetModel();
    mRoot = std::make_unique<Node>();
    mRoot->isFolder = true;
    endResetModel();
}

AssetTreeModel::Node* AssetTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : mRoot.get();
}

QModelIndex AssetTreeModel::indexOf(const Node* node) const
{
    if (!node || node == mRoot.get() || !node->parent)
        return QModelIndex();
    return createIndex(node->parent->rowOf(node), 0, const_cast<Node*>(node));
}

AssetTreeModel::Node* AssetTreeModel::find(const QString& path) const
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty())
        return nullptr;
    Node* node = mRoot.get();
    for (int i = 0; i < parts.size() && node; ++i) {
        Node* next = node->folder(parts.at(i));
        if (!next && i == parts.size() - 1)
            next = node->file(parts.at(i));
        node = next;
    }
    return node;
}

QString AssetTreeModel::pathOf(const Node* node) const
{
    QStringList parts;
    for (const Node* at = node; at && at != mRoot.get(); at = at->parent)
        parts.prepend(at->name);
    QString path = parts.join(QLatin1Char('/'));
    if (node->isFolder && !path.isEmpty())
        path += QLatin1Char('/');
    return path;
}

QModelIndex AssetTreeModel::indexForPath(const QString& path) const
{
    return indexOf(find(path));
}

Asset* AssetTreeModel::assetForPath(const QString& path) const
{
    Node* node = find(path);
    return node ? node->asset.data() : nullptr;
}

Asset* AssetTreeModel::assetForIndex(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->asset.data() : static_cast<Asset*>(mOwner);
}

bool AssetTreeModel::containsPath(const QString& path) const
{
    return find(path) != nullptr;
}

AssetTreeModel::Node* AssetTreeModel::insertNode(Node* parent, const QString& name, bool folder)
{
    const int row = parent->insertionRow(name, folder);
    beginInsertRows(indexOf(parent), row, row);
    auto node = std::make_unique<Node>();
    node->name = name;
    node->isFolder = folder;
    node->parent = parent;
    Node* raw = node.get();
    parent->children.insert(parent->children.begin() + row, std::move(node));
    if (folder) {
        ++parent->folderCount;
        parent->folders.insert(name.toCaseFolded(), raw);
    } else {
        parent->files.insert(name.toCaseFolded(), raw);
    }
    endInsertRows();
    return raw;
}

void AssetTreeModel::removeNode(Node* node)
{
    Node* parent = node->parent;
    const int row = parent->rowOf(node);
    beginRemoveRows(indexOf(parent), row, row);
    if (node->asset)
        disconnect(node->asset, nullptr, this, nullptr);
    if (node->isFolder) {
        --parent->folderCount;
        parent->folders.remove(node->name.toCaseFolded());
    } else {
        parent->files.remove(node->name.toCaseFolded());
    }
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
}

void AssetTreeModel::showAsset(Node* node, Asset* asset)
{
    if (node->asset == asset)
        return;
    if (node->asset)
        disconnect(node->asset, nullptr, this, nullptr);
    node->asset = asset;
    if (asset)
        connect(asset, &Asset::dataChanged, this, &AssetTreeModel::assetDataChanged, Qt::UniqueConnection);
}

void AssetTreeModel::addOrReplacePath(const QString& path, Asset* asset)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty())
        return;
    const bool folder = isDirectoryPath(path);
    Node* node = mRoot.get();
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const bool wantsFolder = last ? folder : true;
        Node* next = wantsFolder ? node->folder(parts.at(i)) : node->file(parts.at(i));
        // A placeholder folder row is made for each missing parent.
        if (!next)
            next = insertNode(node, parts.at(i), wantsFolder);
        node = next;
    }
    if (node->asset != asset) {
        showAsset(node, asset);
        const QModelIndex changed = indexOf(node);
        emit dataChanged(changed, changed);
    }
}

void AssetTreeModel::removePath(const QString& path)
{
    Node* node = find(path);
    if (!node)
        return;
    if (!node->children.empty()) {
        showAsset(node, nullptr);
        const QModelIndex changed = indexOf(node);
        emit dataChanged(changed, changed);
        return;
    }
    Node* parent = node->parent;
    removeNode(node);
    // Placeholder folders emptied by the removal go as well, up the tree.
    while (parent != mRoot.get() && parent->children.empty() && !parent->asset) {
        Node* above = parent->parent;
        removeNode(parent);
        parent = above;
    }
}

void AssetTreeModel::assetDataChanged()
{
    auto* asset = qobject_cast<Asset*>(sender());
    Node* node = asset ? find(asset->assetPath()) : nullptr;
    if (node && node->asset == asset) {
        const QModelIndex changed = indexOf(node);
        emit dataChanged(changed, changed);
    }
}

QList<Asset*> AssetTreeModel::assetsBelow(const QString& path) const
{
    QList<Asset*> order;
    Node* start = find(path);
    if (!start)
        return order;
    QQueue<Node*> queue;
    for (const auto& child : start->children)
        queue.enqueue(child.get());
    while (!queue.isEmpty()) {
        Node* node = queue.dequeue();
        if (node->asset)
            order.append(node->asset.data());
        for (const auto& child : node->children)
            queue.enqueue(child.get());
    }
    std::reverse(order.begin(), order.end());
    return order;
}

QStringList AssetTreeModel::childFileNames(const QString& folderPath) const
{
    QStringList names;
    const Node* folder = folderPath.isEmpty() ? mRoot.get() : find(folderPath);
    if (!folder)
        return names;
    for (const auto& child : folder->children) {
        if (!child->isFolder)
            names.append(child->name);
    }
    return names;
}

QList<Asset*> AssetTreeModel::childFileAssets(const QString& folderPath) const
{
    QList<Asset*> assets;
    const Node* folder = folderPath.isEmpty() ? mRoot.get() : find(folderPath);
    if (!folder)
        return assets;
    for (const auto& child : folder->children) {
        if (!child->isFolder && child->asset)
            assets.append(child->asset.data());
    }
    return assets;
}

int AssetTreeModel::totalRowCount() const
{
    int count = 0;
    QQueue<const Node*> queue;
    queue.enqueue(mRoot.get());
    while (!queue.isEmpty()) {
        const Node* node = queue.dequeue();
        for (const auto& child : node->children) {
            ++count;
            queue.enqueue(child.get());
        }
    }
    return count;
}

QModelIndex AssetTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return QModelIndex();
    return createIndex(row, column, node->children[size_t(row)].get());
}

QModelIndex AssetTreeModel::parent(const QModelIndex& child) const
{
    return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int AssetTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int AssetTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

namespace {

AssetTreeModel::RenameHandler& renameHandler()
{
    static AssetTreeModel::RenameHandler sHandler;
    return sHandler;
}

AssetTreeModel::AssetRowData& assetRowData()
{
    static AssetTreeModel::AssetRowData sRowData;
    return sRowData;
}

} // namespace

void AssetTreeModel::setRenameHandler(RenameHandler handler)
{
    renameHandler() = std::move(handler);
}

void AssetTreeModel::setAssetRowData(AssetRowData rowData)
{
    assetRowData() = std::move(rowData);
}

QVariant AssetTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name;
    case ObjectRole:
        return node->asset ? QVariant::fromValue<QObject*>(node->asset.data()) : QVariant();
    case PathRole:
    case SearchTextRole:
        return node->asset ? node->asset->assetPath() : pathOf(node);
    case Qt::DecorationRole:
        if (node->asset && assetRowData())
            return assetRowData()(node->asset.data(), role);
        return styleIcon(node->isFolder ? QStringLiteral("Browser.Icon.Folder")
                                        : QStringLiteral("Browser.Icon.MissingAudioFile"));
    case SearchFlagsRole:
        if (node->asset)
            return assetRowData() ? assetRowData()(node->asset.data(), role) : QVariant(0);
        return !node->isFolder ? UnimportedSearchFlag : 0;
    case BadgeRole:
        if (node->asset)
            return assetRowData() ? assetRowData()(node->asset.data(), role) : QVariant();
        return badgeIcon(tr("New!"), styleColor(QStringLiteral("Validation.ErrorColor")), 0, 1);
    default:
        return QVariant();
    }
}

Qt::ItemFlags AssetTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Node* node = nodeOf(index);
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!node->asset)
        return base | (node->isFolder ? Qt::ItemIsDropEnabled : Qt::ItemIsDragEnabled);
    // A project asset can be renamed and dragged; a folder also takes drops.
    Qt::ItemFlags flags = base | Qt::ItemIsDragEnabled;
    if (renameHandler())
        flags |= Qt::ItemIsEditable;
    if (node->isFolder)
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

bool AssetTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    Asset* asset = nodeOf(index)->asset.data();
    if (!asset)
        return false;
    if (!renameHandler()) {
        writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Assets cannot be renamed here."));
        return false;
    }
    renameHandler()(asset, value.toString());
    return true;
}

QStringList AssetTreeModel::mimeTypes() const
{
    return { QStringLiteral("text/uri-list") };
}

QMimeData* AssetTreeModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    const QDir folder = mOwner ? mOwner->assetsFolder() : QDir();
    for (const QModelIndex& index : removeNestedIndexes(indexes)) {
        if (!index.isValid() || index.model() != this)
            continue;
        const Node* node = nodeOf(index);
        if (node->asset)
            urls.append(QUrl::fromLocalFile(node->asset->assetPath()));
        else if (!node->isFolder)
            urls.append(QUrl::fromLocalFile(folder.absoluteFilePath(pathOf(node))));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions AssetTreeModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

namespace {
AssetTreeModel::DropHandler& dropHandler()
{
    static AssetTreeModel::DropHandler sHandler;
    return sHandler;
}
} // namespace

void AssetTreeModel::setDropHandler(DropHandler handler)
{
    dropHandler() = std::move(handler);
}

bool AssetTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int column,
                                     const QModelIndex& parent) const
{
    // Files go into folders (or the top level) only.
    return dropHandler() && data && data->hasUrls() && action != Qt::IgnoreAction && column < 1
           && (!parent.isValid() || nodeOf(parent)->isFolder);
}

bool AssetTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int column,
                                  const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction || column >= 1 || !data || !data->hasUrls())
        return true;
    if (!dropHandler()) {
        writeLog(LogCategoryGeneral, LogLevelWarning,
                 QStringLiteral("Dropped files cannot be imported or moved into the assets folder here."));
        return false;
    }
    // The job runs once the drop has returned.
    const QStringList paths = localFilePathsFromUrls(data->urls());
    QPointer<Asset> target = assetForIndex(parent);
    QTimer::singleShot(0, this, [this, paths, target] {
        if (target)
            dropHandler()(paths, target, this);
    });
    return true;
}
