#include "AssetTreeModel.h"

#include "Asset.h"
#include "AssetPaths.h"
#include "MasterAssetFolder.h"

#include <QHash>
#include <QQueue>

#include <algorithm>
#include <vector>

struct AssetTreeModel::Node
{
    QString name;
    bool isFolder = false;
    QPointer<Asset> asset;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    QHash<QString, Node*> byName; // case-folded name

    Node* child(const QString& childName) const { return byName.value(childName.toCaseFolded()); }

    Node* addChild(const QString& childName, bool folder)
    {
        auto node = std::make_unique<Node>();
        node->name = childName;
        node->isFolder = folder;
        node->parent = this;
        Node* raw = node.get();
        // Rows sort by name without letter case, folders and files alike.
        auto at = std::lower_bound(children.begin(), children.end(), childName,
            [](const std::unique_ptr<Node>& n, const QString& key) {
                return QString::compare(n->name, key, Qt::CaseInsensitive) < 0;
            });
        children.insert(at, std::move(node));
        byName.insert(childName.toCaseFolded(), raw);
        return raw;
    }

    void removeChild(Node* node)
    {
        byName.remove(node->name.toCaseFolded());
        children.erase(std::find_if(children.begin(), children.end(),
            [node](const std::unique_ptr<Node>& n) { return n.get() == node; }));
    }
};

namespace {

QStringList pathParts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

AssetTreeModel::AssetTreeModel(MasterAssetFolder* owner)
    : QObject(owner)
    , mOwner(owner)
    , mRoot(std::make_unique<Node>())
{
    mRoot->isFolder = true;
}

AssetTreeModel::~AssetTreeModel() = default;

void AssetTreeModel::rebuild()
{
    mRoot = std::make_unique<Node>();
    mRoot->isFolder = true;
    emit rowsChanged();
}

AssetTreeModel::Node* AssetTreeModel::find(const QString& path) const
{
    Node* node = mRoot.get();
    for (const QString& part : pathParts(path)) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node == mRoot.get() ? nullptr : node;
}

Asset* AssetTreeModel::assetForPath(const QString& path) const
{
    Node* node = find(path);
    return node ? node->asset.data() : nullptr;
}

bool AssetTreeModel::containsPath(const QString& path) const
{
    return find(path) != nullptr;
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
        Node* next = node->child(parts.at(i));
        if (!next)
            next = node->addChild(parts.at(i), last ? folder : true);
        node = next;
    }
    node->asset = asset;
    emit rowsChanged();
}

void AssetTreeModel::removePath(const QString& path)
{
    Node* node = find(path);
    if (!node)
        return;
    if (!node->children.empty())
        node->asset = nullptr;
    else
        node->parent->removeChild(node);
    emit rowsChanged();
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

int AssetTreeModel::rowCount() const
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
