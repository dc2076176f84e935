#include "AssetTreeModel.h"

#include "Asset.h"
#include "AssetPaths.h"
#include "Log.h"
#include "MasterAssetFolder.h"
#include "ModelHelpers.h"
#include "PaintedIcon.h"
#include "SelectionTint.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

QStringList pathParts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool lessByName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

AssetTreeModel::RenameHandler& renameHandler()
{
    static AssetTreeModel::RenameHandler sHandler;
    return sHandler;
}

AssetTreeModel::AssetItemFactory& itemFactory()
{
    static AssetTreeModel::AssetItemFactory sFactory;
    return sFactory;
}

QIcon rowIcon(bool folder)
{
    return styleIcon(folder ? QStringLiteral("Browser.Icon.Folder") : QStringLiteral("Browser.Icon.MissingAudioFile"));
}

// A row for a path no project asset covers: an unimported file or folder on disk, or a folder
// kept because rows below it exist.
class AssetPathItem : public TreeItem
{
public:
    AssetPathItem(const QString& name, const QString& path, bool folder)
        : TreeItem(typeId())
        , mName(name)
        , mPath(path)
        , mFolder(folder)
    {
    }
    static int typeId()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    QVariant data(int, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return mName;
        case Qt::DecorationRole:
            return rowIcon(mFolder);
        case DetailTextRole:
        case SearchTextRole:
            return mPath;
        case FilterFlagsRole:
            return mFolder ? 0 : AssetTreeModel::UnimportedSearchFlag;
        case BadgeRole:
            return badgeIcon(QObject::tr("New!"), styleColor(QStringLiteral("Validation.ErrorColor")), 0, 1);
        default:
            return QVariant();
        }
    }
    bool setData(const QVariant&, int, int) override { return false; }
    Qt::ItemFlags flags() const override
    {
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | (mFolder ? Qt::ItemIsDropEnabled : Qt::ItemIsDragEnabled);
    }

private:
    QString mName;
    QString mPath;
    bool mFolder;
};

// A project asset's row while no factory is installed: its name and path, renamed through the
// installed rename handler.
class PlainAssetItem : public TreeItem
{
public:
    PlainAssetItem(Asset* asset, const QString& name, bool folder)
        : TreeItem(typeId())
        , mAsset(asset)
        , mName(name)
        , mFolder(folder)
    {
    }
    static int typeId()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    QVariant data(int, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return mName;
        case ObjectRole:
            return mAsset ? QVariant::fromValue<QObject*>(mAsset.data()) : QVariant();
        case DetailTextRole:
        case SearchTextRole:
            return mAsset ? mAsset->assetPath() : QString();
        case Qt::DecorationRole:
            return rowIcon(mFolder);
        case FilterFlagsRole:
            return 0;
        default:
            return QVariant();
        }
    }
    bool setData(const QVariant& value, int, int role) override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !mAsset)
            return false;
        if (!renameHandler()) {
            writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Assets cannot be renamed here."));
            return false;
        }
        renameHandler()(mAsset.data(), value.toString());
        return true;
    }
    Qt::ItemFlags flags() const override
    {
        // A project asset can be renamed and dragged; a folder also takes drops.
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
        if (renameHandler())
            flags |= Qt::ItemIsEditable;
        if (mFolder)
            flags |= Qt::ItemIsDropEnabled;
        return flags;
    }

private:
    QPointer<Asset> mAsset;
    QString mName;
    bool mFolder;
};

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
    : TreeModel(owner)
    , mOwner(owner)
{
}

AssetTreeModel::~AssetTreeModel() = default;

void AssetTreeModel::setRenameHandler(RenameHandler handler)
{
    renameHandler() = std::move(handler);
}

void AssetTreeModel::setAssetItemFactory(AssetItemFactory factory)
{
    itemFactory() = std::move(factory);
}

void AssetTreeModel::rebuild()
{
    TreeModel::rebuild();
    mKeys.clear();
}

const AssetTreeModel::RowKey& AssetTreeModel::keyOf(const Node* node) const
{
    static const RowKey none;
    const auto it = mKeys.constFind(node->item);
    return it == mKeys.constEnd() ? none : it.value();
}

Asset* AssetTreeModel::assetOf(const Node* node) const
{
    if (!node || !node->item)
        return nullptr;
    return qobject_cast<Asset*>(node->item->data(0, ObjectRole).value<QObject*>());
}

int AssetTreeModel::firstFileRow(const Node* parent) const
{
    const auto at = std::partition_point(parent->children.begin(), parent->children.end(),
                                         [this](const Node* child) { return keyOf(child).folder; });
    return int(at - parent->children.begin());
}

AssetTreeModel::Node* AssetTreeModel::findChild(const Node* parent, const QString& name, bool folder) const
{
    const int split = firstFileRow(parent);
    const auto first = parent->children.begin() + (folder ? 0 : split);
    const auto last = folder ? parent->children.begin() + split : parent->children.end();
    auto at = std::lower_bound(first, last, name,
        [this](const Node* child, const QString& key) { return lessByName(keyOf(child).name, key); });
    if (at == last || QString::compare(keyOf(*at).name, name, Qt::CaseInsensitive) != 0)
        return nullptr;
    // The row of that very name first, among those that differ from it only in letter case.
    for (auto same = at; same != last && QString::compare(keyOf(*same).name, name, Qt::CaseInsensitive) == 0; ++same) {
        if (keyOf(*same).name == name)
            return *same;
    }
    // Another spelling is the row of the name unless the disk holds both as two files (a case-sensitive disk
    // with "Beep.wav" and "beep.wav"): a project made on a disk that ignores case keeps finding its files.
    return namesTwoFiles(parent, keyOf(*at).name, name, folder) ? nullptr : *at;
}

bool AssetTreeModel::namesTwoFiles(const Node* parent, const QString& shown, const QString& name, bool folder) const
{
    const QDir assets = mOwner ? mOwner->assetsFolder() : QDir();
    if (!mOwner || assets.path().isEmpty())
        return false;
    struct stat first;
    struct stat second;
    const QByteArray a = QFile::encodeName(assets.absoluteFilePath(pathOf(parent, shown, folder)));
    const QByteArray b = QFile::encodeName(assets.absoluteFilePath(pathOf(parent, name, folder)));
    return ::stat(a.constData(), &first) == 0 && ::stat(b.constData(), &second) == 0
        && (first.st_dev != second.st_dev || first.st_ino != second.st_ino);
}

AssetTreeModel::Node* AssetTreeModel::find(const QString& path) const
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty())
        return nullptr;
    Node* node = rootNode();
    for (int i = 0; i < parts.size() && node; ++i) {
        Node* next = findChild(node, parts.at(i), true);
        if (!next && i == parts.size() - 1)
            next = findChild(node, parts.at(i), false);
        node = next;
    }
    return node;
}

QString AssetTreeModel::pathOf(const Node* parent, const QString& name, bool folder) const
{
    QStringList parts { name };
    for (const Node* at = parent; at && at != rootNode(); at = at->parent)
        parts.prepend(keyOf(at).name);
    QString path = parts.join(QLatin1Char('/'));
    if (folder)
        path += QLatin1Char('/');
    return path;
}

QModelIndex AssetTreeModel::indexForPath(const QString& path) const
{
    Node* node = find(path);
    return node ? indexForNode(node) : QModelIndex();
}

Asset* AssetTreeModel::assetForPath(const QString& path) const
{
    return assetOf(find(path));
}

Asset* AssetTreeModel::assetForIndex(const QModelIndex& index) const
{
    return index.isValid() ? assetOf(nodeForIndex(index)) : static_cast<Asset*>(mOwner);
}

bool AssetTreeModel::containsPath(const QString& path) const
{
    return find(path) != nullptr;
}

TreeItem* AssetTreeModel::createItem(Node* parent, const QString& name, bool folder, Asset* asset) const
{
    if (!asset)
        return new AssetPathItem(name, pathOf(parent, name, folder), folder);
    if (itemFactory()) {
        if (TreeItem* item = itemFactory()(asset))
            return item;
    }
    return new PlainAssetItem(asset, name, folder);
}

AssetTreeModel::Node* AssetTreeModel::insertNode(Node* parent, const QString& name, bool folder, Asset* asset)
{
    // After the rows of equal name in its group.
    const int split = firstFileRow(parent);
    const auto first = parent->children.begin() + (folder ? 0 : split);
    const auto last = folder ? parent->children.begin() + split : parent->children.end();
    const auto at = std::upper_bound(first, last, name,
        [this](const QString& key, const Node* child) { return lessByName(key, keyOf(child).name); });
    const int row = int(at - parent->children.begin());
    TreeItem* item = createItem(parent, name, folder, asset);
    mKeys.insert(item, RowKey { name, folder });
    if (!insertItems(row, { item }, indexForNode(parent))) {
        mKeys.remove(item);
        delete item;
        return nullptr;
    }
    if (asset)
        connect(asset, &Asset::dataChanged, this, &AssetTreeModel::assetDataChanged, Qt::UniqueConnection);
    return parent->children[size_t(row)];
}

void AssetTreeModel::replaceItem(Node* node, Asset* asset)
{
    const RowKey key = keyOf(node);
    const TreeItem* old = node->item;
    TreeItem* item = createItem(node->parent, key.name, key.folder, asset);
    mKeys.insert(item, key);
    setItemAdapter(indexForNode(node), item);
    mKeys.remove(old);
    if (asset)
        connect(asset, &Asset::dataChanged, this, &AssetTreeModel::assetDataChanged, Qt::UniqueConnection);
}

void AssetTreeModel::removeNode(Node* node)
{
    Node* parent = node->parent;
    // The items of the rows below go with the row.
    QList<const Node*> gone { node };
    for (int i = 0; i < gone.size(); ++i) {
        for (const Node* child : gone.at(i)->children)
            gone.append(child);
    }
    QList<const TreeItem*> items;
    for (const Node* at : gone)
        items.append(at->item);
    removeRows(node->row(), 1, indexForNode(parent));
    for (const TreeItem* item : items)
        mKeys.remove(item);
}

void AssetTreeModel::recreateAssetItems()
{
    QList<Node*> queue(rootNode()->children.begin(), rootNode()->children.end());
    for (int i = 0; i < queue.size(); ++i) {
        Node* node = queue.at(i);
        if (Asset* asset = assetOf(node))
            replaceItem(node, asset);
        queue.append(QList<Node*>(node->children.begin(), node->children.end()));
    }
}

void AssetTreeModel::addOrReplacePath(const QString& path, Asset* asset)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty())
        return;
    const bool folder = isDirectoryPath(path);
    Node* node = rootNode();
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const bool wantsFolder = last ? folder : true;
        Node* next = findChild(node, parts.at(i), wantsFolder);
        if (!next) {
            // A placeholder folder row is made for each missing parent.
            next = insertNode(node, parts.at(i), wantsFolder, last ? asset : nullptr);
            if (!next)
                return;
            if (last)
                return;
        }
        node = next;
    }
    if (assetOf(node) != asset)
        replaceItem(node, asset);
}

void AssetTreeModel::removePath(const QString& path)
{
    Node* node = find(path);
    if (!node)
        return;
    if (!node->children.empty()) {
        if (assetOf(node))
            replaceItem(node, nullptr);
        return;
    }
    Node* parent = node->parent;
    removeNode(node);
    // Placeholder folders emptied by the removal go as well, up the tree.
    while (parent != rootNode() && parent->children.empty() && !assetOf(parent)) {
        Node* above = parent->parent;
        removeNode(parent);
        parent = above;
    }
}

void AssetTreeModel::assetDataChanged()
{
    auto* asset = qobject_cast<Asset*>(sender());
    Node* node = asset ? find(asset->assetPath()) : nullptr;
    if (node && assetOf(node) == asset) {
        const QModelIndex changed = indexForNode(node);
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
    for (Node* child : start->children)
        queue.enqueue(child);
    while (!queue.isEmpty()) {
        Node* node = queue.dequeue();
        if (Asset* asset = assetOf(node))
            order.append(asset);
        for (Node* child : node->children)
            queue.enqueue(child);
    }
    std::reverse(order.begin(), order.end());
    return order;
}

QStringList AssetTreeModel::childFileNames(const QString& folderPath) const
{
    QStringList names;
    const Node* folder = folderPath.isEmpty() ? rootNode() : find(folderPath);
    if (!folder)
        return names;
    for (const Node* child : folder->children) {
        if (!keyOf(child).folder)
            names.append(keyOf(child).name);
    }
    return names;
}

QList<Asset*> AssetTreeModel::childFileAssets(const QString& folderPath) const
{
    QList<Asset*> assets;
    const Node* folder = folderPath.isEmpty() ? rootNode() : find(folderPath);
    if (!folder)
        return assets;
    for (const Node* child : folder->children) {
        Asset* asset = assetOf(child);
        if (!keyOf(child).folder && asset)
            assets.append(asset);
    }
    return assets;
}

int AssetTreeModel::totalRowCount() const
{
    int count = 0;
    QQueue<const Node*> queue;
    queue.enqueue(rootNode());
    while (!queue.isEmpty()) {
        const Node* node = queue.dequeue();
        for (const Node* child : node->children) {
            ++count;
            queue.enqueue(child);
        }
    }
    return count;
}

Qt::ItemFlags AssetTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? TreeModel::flags(index) : Qt::ItemIsDropEnabled;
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
        const Node* node = nodeForIndex(index);
        if (!node)
            continue;
        if (Asset* asset = assetOf(node))
            urls.append(QUrl::fromLocalFile(asset->assetPath()));
        else if (!keyOf(node).folder)
            urls.append(QUrl::fromLocalFile(folder.absoluteFilePath(pathOf(node->parent, keyOf(node).name, false))));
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
           && (!parent.isValid() || (nodeForIndex(parent) && keyOf(nodeForIndex(parent)).folder));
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
