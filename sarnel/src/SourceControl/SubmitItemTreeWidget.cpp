/*
 * Shows submit items as a tree: category headers at the top level, with rows nested below them by
 * folder, bus or asset path. Adding an item gets its category row, looks for a row that already
 * stands for its object, and otherwise inserts one after creating the missing ancestors. The maps
 * from item to node, object to item and id to object are shared by placing, lookup and removal,
 * and have to stay in step with the model. Ancestor rows left without items remain until
 * removeEmptyRows is called. The delegate at the end paints headers, status pixmaps and lock tips.
 */
#include "SubmitItemTreeWidget.h"

#include "AppStyleProperties.h"
#include "AudioBin/Asset.h"
#include "AudioBin/MasterAssetFolder.h"
#include "Browser/TreeItem.h"
#include "Entity.h"
#include "Model.h"
#include "Framework/PaintedIcon.h"
#include "Model/Folder.h"
#include "Model/MasterBankFolder.h"
#include "Model/MasterEventFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "Model/SnapshotGroup.h"
#include "Model/TagFolder.h"
#include "Model/WorkspaceItem.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SubmitItem.h"
#include "Workspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVector>

#include <algorithm>

namespace {

// Yields the object a row stands for, so that rows can be matched by pointer instead of by a
// displayed name, which need not be unique.
constexpr int IdentityRole = Qt::UserRole + 1;

// The rows are chosen by the objects' entities, not their classes: a submit lists the objects decoded from the
// changed files, generic objects of the entity's name, as the change-list generator tests them.
bool isA(const QObject* object, const char* entityName)
{
    // The cast gives null for a null pointer, so callers may pass one and get false.
    const auto* managed = qobject_cast<const ManagedObject*>(object);
    return managed && managed->entity() && managed->entity()->isOfType(QLatin1String(entityName), true);
}

// The parameter type turns managed objects and submit items alike into QObject pointers, so
// identities compare as the same variant type and can be read back with value<QObject*>().
QVariant identityOf(QObject* object) { return QVariant::fromValue(object); }

QString snapshotListName() { return SubmitItemTreeWidget::tr("Project Snapshot List"); }

bool isMasterWorkspaceFolder(const ManagedObject* object)
{
    return isA(object, "MasterEventFolder") || isA(object, "MasterBankFolder")
        || isA(object, "MasterTagFolder");
}

bool isMasterBus(const ManagedObject* object) { return isA(object, "MixerMaster"); }

// The registered object with the object's id when that is another object than this one.
ManagedObject* liveCopyOf(ManagedObject* object)
{
    ManagedObject* live = object && object->entity() ? object->entity()->instanceWithId(object->id(), true) : nullptr;
    // Null when the object is itself the registered one, which spares indexForObjectOrLiveCopy a
    // second, identical search.
    return live != object ? live : nullptr;
}

bool isMasterAssetFolder(const ManagedObject* object) { return isA(object, "MasterAssetFolder"); }

// The asset's folder names and its own, leaf first; empty components are dropped so that a
// folder asset ("Dialogue/") is named by its last real component.
QStringList assetPathComponents(const ManagedObject* object)
{
    if (isMasterAssetFolder(object))
        return {};
    // "Dialogue/Ambience/" becomes "Ambience", "Dialogue". The leaf comes first as in folderPath
    // and busPath, because all three feed the same indexForPath lookup.
    QStringList parts = object->stringPropertyValue("assetPath").split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    return parts;
}

} // namespace

// A category's row: its name as a header. Selectable, so that choosing the header acts on every
// item of the category.
class CategoryTreeItem : public TreeItem
{
public:
    explicit CategoryTreeItem(const QString& name)
        : TreeItem(typeId())
        , mName(name)
    {
    }
    static int typeId()
    {
        // Drawn once, on first use, and shared by all rows of the class. Code elsewhere compares
        // this id before it casts a TreeItem down, so each row class needs an id of its own.
        static const int id = TreeModel::nextItemId();
        return id;
    }
    const QString& name() const { return mName; }
    QVariant data(int column, int role) const override
    {
        return column == 0 && role == Qt::DisplayRole ? QVariant(mName) : QVariant();
    }
    bool setData(const QVariant&, int, int) override { return false; }
    Qt::ItemFlags flags() const override { return Qt::ItemIsSelectable | Qt::ItemIsEnabled; }

private:
    QString mName;
};

namespace {

// A row that only carries structure: a named folder of asset paths, or an object without an
// item of its own and without a browser row.
class StructureTreeItem : public TreeItem
{
public:
    // The form for asset folders, which are known by name alone and have no object; their identity
    // is therefore a null pointer and matches no real object.
    StructureTreeItem(const QString& name, const QIcon& icon)
        : TreeItem(typeId())
        , mName(name)
        , mIcon(icon)
    {
    }
    explicit StructureTreeItem(ManagedObject* object)
        : TreeItem(typeId())
        , mObject(object)
    {
    }
    static int typeId()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    QVariant data(int column, int role) const override
    {
        if (column != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            // A given name wins. Rows made from an object leave it empty and read the name from
            // the object at each call, so a renamed object shows its new name.
            if (!mName.isEmpty())
                return mName;
            if (isA(mObject, "SnapshotList"))
                return snapshotListName();
            return mObject ? mObject->propertyValue<QVariant>("name") : QVariant();
        case Qt::DecorationRole:
            if (!mIcon.isNull())
                return mIcon;
            return mObject ? QVariant(styleIcon(QStringLiteral("Browser.Icon.%1").arg(mObject->entity()->name())))
                           : QVariant();
        case IdentityRole:
            return identityOf(mObject);
        default:
            return {};
        }
    }
    bool setData(const QVariant&, int, int) override { return false; }

private:
    QString mName;
    QIcon mIcon;
    ManagedObject* mObject = nullptr;
};

} // namespace

SubmitItemTreeItem::SubmitItemTreeItem(SubmitItem* item)
    : TreeItem(typeId())
    , mItem(item)
{
}

int SubmitItemTreeItem::typeId()
{
    static const int id = TreeModel::nextItemId();
    return id;
}

QVariant SubmitItemTreeItem::data(int column, int role) const
{
    if (column != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return mItem->displayName();
    case Qt::DecorationRole:
        return mItem->icon();
    case IdentityRole:
        // The object, not the item, is the identity where there is one. A structure row for the
        // same object answers alike, so ordering and lookup work whichever kind of row stands
        // there.
        if (ManagedObject* object = managedObjectOf(mItem))
            return identityOf(object);
        return identityOf(mItem);
    default:
        return {};
    }
}

Qt::ItemFlags SubmitItemTreeItem::flags() const { return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled; }

SubmitItemTreeWidget::SubmitItemTreeWidget(SourceControlDataSet* dataSet, TreeModel::Controller* controller,
    QStyledItemDelegate* rowDelegate, QWidget* parent)
    : QWidget(parent)
    , mDataSet(dataSet)
    , mLayout(new QVBoxLayout(this))
    , mTree(new QTreeView(this))
    , mModel(new TreeModel(this))
{
    mModel->setController(controller);
    // Runs while the nodes still exist. Whatever removes rows, the items and categories below them
    // are dropped from the maps here; otherwise mRowOfItem would keep pointers to deleted nodes.
    connect(mModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex& parent, int first, int last) {
        TreeModelNode* node = mModel->nodeForIndex(parent);
        for (int row = first; node && row <= last && row < int(node->children.size()); ++row)
            forgetRowsBelow(node->children[std::size_t(row)]);
    });
    connect(mModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { mRowOfItem.clear(); });
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(0);
    mTree->setStyleSheet(appStyleString(QStringLiteral("SimpleBrowserWidget.TreeView.StyleSheet")));
    mTree->setHeaderHidden(true);
    mTree->setObjectName(QStringLiteral("TreeView"));
    mTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTree->setDragEnabled(true);
    mTree->setDropIndicatorShown(true);
    mTree->setAllColumnsShowFocus(true);
    mTree->setAutoExpandDelay(500);
    if (rowDelegate) {
        // A view does not take ownership of its delegate, so the widget becomes its parent and
        // deletes it.
        rowDelegate->setParent(this);
        mTree->setItemDelegate(rowDelegate);
    }
    mTree->setIconSize(QSize(34, 22));
    mTree->setModel(mModel);
    mLayout->addWidget(mTree, 1);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
}

QModelIndex SubmitItemTreeWidget::categoryIndex(const QString& name) const
{
    const CategoryTreeItem* row = mCategoryRows.value(name);
    return row ? mModel->indexForNode(row->node()) : QModelIndex();
}

QModelIndex SubmitItemTreeWidget::categoryRow(const QString& name)
{
    if (!mCategoryRows.contains(name)) {
        auto* row = new CategoryTreeItem(name);
        // Recorded before the row is inserted and ordered, because orderCategoryRows finds rows
        // through this map. The index is fetched again at the end, since ordering may have moved
        // the row.
        mCategoryRows.insert(name, row);
        mModel->insertItems(mModel->rowCount(), { row });
        orderCategoryRows();
    }
    return categoryIndex(name);
}

void SubmitItemTreeWidget::orderCategoryRows()
{
    // Counts the categories present so far, so absent ones leave no gap. With the rows category 3,
    // category 0, the first step moves category 0 from row 1 to row 0; category 3 is then found at
    // row 1, its position. Indexes are looked up afresh on each turn because a move changes them.
    int position = 0;
    for (int category = 0; category < 9; ++category) {
        const QModelIndex row = categoryIndex(submitCategoryName(category));
        if (!row.isValid())
            continue;
        if (row.row() != position)
            mModel->moveItem(row.row(), position);
        ++position;
    }
}

QModelIndex SubmitItemTreeWidget::childWithIdentity(const QModelIndex& parent, const QVariant& identity) const
{
    // Searches direct children only; a match deeper down is not found.
    for (int row = 0; row < mModel->rowCount(parent); ++row) {
        const QModelIndex child = mModel->index(row, 0, parent);
        if (child.data(IdentityRole) == identity)
            return child;
    }
    return {};
}

// An object whose own link to its parent is missing (a copy taken from an older revision, say)
// is placed under the folder or group that lists an object with its id, shown by the placed
// object with that id where there is one.
ManagedObject* SubmitItemTreeWidget::parentById(ManagedObject* object, const QString& entityName, const QByteArray& relationship) const
{
    Model* model = object->entity() ? object->entity()->model() : nullptr;
    Entity* parents = model ? model->entity(entityName) : nullptr;
    if (!parents)
        return nullptr;
    // Walks the instances of the entity and their destinations, which is why folderParent and
    // busParent try the object's own link first.
    for (ManagedObject* parent : parents->instances(true)) {
        for (ManagedObject* child : parent->relationshipDestinations(relationship)) {
            // Compared by id, since the listed child may be a different object than the copy being
            // placed.
            if (child && child->id() == object->id()) {
                ManagedObject* placed = mObjectOfId.value(parent->id());
                return placed ? placed : parent;
            }
        }
    }
    return nullptr;
}

TreeItem* SubmitItemTreeWidget::browserRow(ManagedObject* object) const
{
    return mDataSet && object ? mDataSet->createBrowserRow(object) : nullptr;
}

int SubmitItemTreeWidget::browserRowTypeId() const { return mDataSet ? mDataSet->browserRowTypeId() : -1; }

ManagedObject* SubmitItemTreeWidget::placedObjectWithId(ManagedObject* object) const
{
    return object ? mObjectOfId.value(object->id()) : nullptr;
}

ManagedObject* SubmitItemTreeWidget::folderParent(ManagedObject* object) const
{
    if (ManagedObject* parent = object->relationshipDestinations(QByteArrayLiteral("folder")).value(0))
        return parent;
    // A null result is handled differently by the two users of such parents: placeWorkspaceItem
    // then hangs the row directly below the category, while placeBus inserts no row.
    return parentById(object, QStringLiteral("Folder"), QByteArrayLiteral("items"));
}

ManagedObject* SubmitItemTreeWidget::busParent(ManagedObject* object) const
{
    if (ManagedObject* parent = object->relationshipDestinations(QByteArrayLiteral("output")).value(0))
        return parent;
    return parentById(object, QStringLiteral("MixerGroup"), QByteArrayLiteral("input"));
}

QVariantList SubmitItemTreeWidget::folderPath(ManagedObject* object) const
{
    QVariantList path;
    // The master folder ends the walk and is left out, because the category row stands for it. An
    // event "Intro" in "Music" gives "Intro", "Music". The snapshot list contributes its displayed
    // title, since the path is matched against the display role.
    for (ManagedObject* at = object; at && !isMasterWorkspaceFolder(at); at = folderParent(at))
        path.append(isA(at, "SnapshotList") ? QVariant(snapshotListName()) : at->propertyValue<QVariant>("name"));
    return path;
}

QVariantList SubmitItemTreeWidget::busPath(ManagedObject* object) const
{
    QVariantList path;
    for (ManagedObject* at = object; at && !isMasterBus(at); at = busParent(at)) {
        if (isA(at, "MixerInput")) {
            const QList<ManagedObject*> events = at->relationshipDestinations(QByteArrayLiteral("event"));
            if (!events.isEmpty()) {
                // The input is one component of the bus path, named by the whole path of its
                // event. folderPath yields "Intro", "Music"; prepending turns that round, and the
                // join gives "Music/Intro", the text nameAfterEvent puts on such an item.
                QStringList names;
                for (const QVariant& name : folderPath(events.first()))
                    names.prepend(name.toString());
                path.append(names.join(QLatin1Char('/')));
            } else if (SubmitItem* item = mItemOfObject.value(at)) {
                path.append(item->displayName());
            }
        } else {
            path.append(at->propertyValue<QVariant>("name"));
        }
    }
    return path;
}

QModelIndex SubmitItemTreeWidget::indexForObject(ManagedObject* object, const QModelIndex& category) const
{
    if (!object)
        return {};
    // The master tag folder is kept out of this branch: unlike the master event and bank folders
    // it does not stand on the category row but has a row of its own, found by identity at the
    // end.
    if (isA(object, "WorkspaceItem") && !(isA(object, "TagFolder") && isMasterWorkspaceFolder(object))) {
        if (isMasterWorkspaceFolder(object))
            return category;
        return mModel->indexForPath(folderPath(object), Qt::DisplayRole, category, Qt::MatchExactly);
    }
    if (isA(object, "MixerBus")) {
        if (isMasterBus(object))
            return category;
        return mModel->indexForPath(busPath(object), Qt::DisplayRole, category, Qt::MatchExactly);
    }
    if (isA(object, "Asset")) {
        if (isMasterAssetFolder(object))
            return category;
        QVariantList path;
        for (const QString& part : assetPathComponents(object))
            path.append(part);
        return mModel->indexForPath(path, Qt::DisplayRole, category, Qt::MatchExactly);
    }
    // Objects that placeAtTop inserts are direct children of the category, so no path is needed to
    // find them.
    return childWithIdentity(category, identityOf(object));
}

QModelIndex SubmitItemTreeWidget::indexForObjectOrLiveCopy(ManagedObject* object, const QModelIndex& category) const
{
    const QModelIndex found = indexForObject(object, category);
    if (found.isValid())
        return found;
    // A detached copy may carry other names or links than the registered object, and a row created
    // for the registered one is then found through that object alone.
    ManagedObject* live = liveCopyOf(object);
    return live ? indexForObject(live, category) : QModelIndex();
}

void SubmitItemTreeWidget::recordRow(SubmitItem* item, const QModelIndex& row)
{
    // An invalid row leaves no entry. addSubmitItem takes an entry to mean that the item already
    // has its place, so one without a node would block a later attempt.
    if (TreeModelNode* node = row.isValid() ? mModel->nodeForIndex(row) : nullptr)
        mRowOfItem.insert(item, node);
}

void SubmitItemTreeWidget::forgetRowsBelow(TreeModelNode* node)
{
    // Children first, then the node itself, so one call covers the whole subtree that is about to
    // go.
    for (TreeModelNode* child : node->children)
        forgetRowsBelow(child);
    const TreeItem* content = node->item;
    if (content && content->typeId() == SubmitItemTreeItem::typeId()) {
        SubmitItem* item = static_cast<const SubmitItemTreeItem*>(content)->item();
        // The entry is dropped only if it still points at this node; an item recorded on another
        // row in the meantime keeps its entry.
        if (mRowOfItem.value(item) == node)
            mRowOfItem.remove(item);
    } else if (content && content->typeId() == CategoryTreeItem::typeId()) {
        const QString name = static_cast<const CategoryTreeItem*>(content)->name();
        if (mCategoryRows.value(name) == content)
            mCategoryRows.remove(name);
        // Items of master objects are recorded on the category's node without a row of their own,
        // so they can be found only by searching the map's values.
        for (auto at = mRowOfItem.begin(); at != mRowOfItem.end();)
            at = at.value() == node ? mRowOfItem.erase(at) : std::next(at);
    }
}

void SubmitItemTreeWidget::setItemOfObject(ManagedObject* object, SubmitItem* item)
{
    mItemOfObject.insert(object, item);
    mObjectOfId.insert(object->id(), object);
}

void SubmitItemTreeWidget::removeItemOfObject(ManagedObject* object)
{
    mItemOfObject.remove(object);
    // Another copy with the same id may have taken over the entry since; that one must stay.
    if (mObjectOfId.value(object->id()) == object)
        mObjectOfId.remove(object->id());
}

void SubmitItemTreeWidget::addSubmitItem(SubmitItem* item)
{
    // Adding an item twice is harmless, and hidden items get no row.
    if (!item || mRowOfItem.contains(item) || !item->isShown())
        return;
    const QModelIndex category = categoryRow(item->categoryName());
    ManagedObject* object = managedObjectOf(item);
    if (!object) {
        if (!childWithIdentity(category, identityOf(item)).isValid()) {
            mModel->insertItems(0, { new SubmitItemTreeItem(item) }, category);
            recordRow(item, mModel->index(0, 0, category));
        }
    } else {
        // Has to come before any lookup or placing: busPath, insertObjectRow, placeAtTop and
        // placeAsset read the item back from this map.
        setItemOfObject(object, item);
        const QModelIndex found = indexForObjectOrLiveCopy(object, category);
        if (found.isValid()) {
            const TreeItem* row = mModel->objectForIndex(found);
            // The row was made earlier as an ancestor of some other item. Changing its content
            // instead of inserting a second row keeps the children below it. A category row keeps
            // its header content, and the item is merely recorded on it.
            if (found != category && row && row->typeId() != SubmitItemTreeItem::typeId())
                mModel->setItemAdapter(found, new SubmitItemTreeItem(item));
            recordRow(item, found);
        } else if ((isA(object, "TagFolder") && isMasterWorkspaceFolder(object)) || isA(object, "Workspace")
            || isA(object, "MixerVCA") || isA(object, "Mixer")) {
            // The mixer itself ("Mixing Desk") has no place among the buses: it heads them.
            placeAtTop(object, category);
        } else if (isA(object, "WorkspaceItem") && !isMasterWorkspaceFolder(object)) {
            placeWorkspaceItem(object, category);
        } else if (isA(object, "MixerBus")) {
            placeBus(object, category);
        } else if (isA(object, "Asset")) {
            placeAsset(object, category);
        }
    }
    // Opens the row and its ancestors up to the category. If no row was placed the index is
    // invalid and nothing happens.
    for (QModelIndex at = indexOf(item); at.isValid(); at = at.parent())
        mTree->expand(at);
}

void SubmitItemTreeWidget::placeAtTop(ManagedObject* object, const QModelIndex& parent)
{
    SubmitItem* item = mItemOfObject.value(object);
    mModel->insertItems(0, { new SubmitItemTreeItem(item) }, parent);
    recordRow(item, mModel->index(0, 0, parent));
}

// Inserts the object's row among the parent row's children where its place in the parent
// object's order puts it, and records it when the object has an item.
QModelIndex SubmitItemTreeWidget::insertObjectRow(ManagedObject* object, const QModelIndex& parent, ManagedObject* parentObject,
    const QByteArray& orderRelationship, bool snapshotListAsStructure)
{
    SubmitItem* item = mItemOfObject.value(object);
    TreeItem* content = nullptr;
    // The object's own item comes first. Without one the row is just an ancestor: a browser row
    // where one can be made, else a structure row. For workspace items the snapshot list goes
    // straight to a structure row, which supplies its translated title.
    if (item)
        content = new SubmitItemTreeItem(item);
    else if (snapshotListAsStructure && isA(object, "SnapshotList"))
        content = new StructureTreeItem(object);
    else if (!(content = browserRow(object)))
        content = new StructureTreeItem(object);
    // This call may move sibling rows, so it has to run before the insertion it computes the
    // position for. Without a parent object there is no order to follow, and the row goes to the
    // top.
    const int position
        = parentObject ? orderedPosition(parent, object, parentObject->relationshipDestinations(orderRelationship)) : 0;
    mModel->insertItems(position, { content }, parent);
    const QModelIndex row = mModel->index(position, 0, parent);
    if (item)
        recordRow(item, row);
    return row;
}

// Where a new row for the object goes so that the rows of the order's objects come first, in
// that order, and the others follow in the order they have. When the rows are not so ordered
// yet, they are moved into that order first.
int SubmitItemTreeWidget::orderedPosition(const QModelIndex& parent, ManagedObject* object, const QList<ManagedObject*>& order)
{
    QHash<QObject*, int> rankOf;
    rankOf.reserve(order.size());
    for (int rank = 0; rank < order.size(); ++rank)
        rankOf.insert(order[rank], rank);
    const int count = mModel->rowCount(parent);
    QVector<int> ranks(count, -1);
    int ranked = 0;
    bool ordered = true;
    for (int row = 0; row < count; ++row) {
        // Rows whose object is not in the order, such as those with a null identity, get -1.
        ranks[row] = rankOf.value(mModel->index(row, 0, parent).data(IdentityRole).value<QObject*>(), -1);
        if (ranks[row] < 0)
            continue;
        // Two conditions hold for an ordered list: no unranked row stands before a ranked one (row
        // equals the count of ranked rows so far), and ranks rise. Ranks 0, -1, 2 fail at row 2,
        // because only one ranked row came before it.
        ordered = ordered && row == ranked && (row == 0 || ranks[row - 1] < ranks[row]);
        ++ranked;
    }
    // Given the order A, B, C, D and the rows C, A, X, this moves A to row 0, finds no B, and
    // leaves C at row 1, giving A, C, X. A new B then has one lower rank before it and goes to row
    // 1.
    if (!ordered) {
        int position = 0;
        for (ManagedObject* destination : order) {
            const QModelIndex row = childWithIdentity(parent, identityOf(destination));
            if (!row.isValid())
                continue;
            if (row.row() != position)
                mModel->moveItem(row.row(), position, parent);
            ++position;
        }
    }
    const int mine = rankOf.value(object, -1);
    // An object outside the order goes directly behind the ranked rows, ahead of the other
    // unranked ones.
    if (mine < 0)
        return ranked;
    // The ranked rows now form a prefix in order: the object goes after those ranked before it.
    return int(std::count_if(ranks.cbegin(), ranks.cend(), [mine](int rank) { return rank >= 0 && rank < mine; }));
}

QModelIndex SubmitItemTreeWidget::placeWorkspaceItem(ManagedObject* object, const QModelIndex& category)
{
    // Reached through a tag folder whose master has no row yet. Unless the master is itself being
    // submitted, its children hang directly below the category.
    if (isMasterWorkspaceFolder(object) && !mItemOfObject.contains(object))
        return category;
    ManagedObject* parent = folderParent(object);
    QModelIndex parentRow = parent ? indexForObjectOrLiveCopy(parent, category) : category;
    // Missing ancestors are placed from the top down: for "Intro" in "Music" the call for "Music"
    // finds the category as its parent and inserts the folder, and its returned row then takes
    // "Intro".
    if (!parentRow.isValid())
        parentRow = placeWorkspaceItem(parent, category);
    if (!parentRow.isValid())
        return {};
    return insertObjectRow(object, parentRow, parent, QByteArrayLiteral("items"), true);
}

QModelIndex SubmitItemTreeWidget::placeBus(ManagedObject* object, const QModelIndex& category)
{
    if (isMasterBus(object))
        return category;
    ManagedObject* parent = busParent(object);
    QModelIndex parentRow = parent ? indexForObjectOrLiveCopy(parent, category) : QModelIndex();
    // Recurses up the output chain until a bus has a row or the master bus yields the category. A
    // chain that ends without reaching either gives an invalid row, and nothing is inserted.
    if (!parentRow.isValid() && parent)
        parentRow = placeBus(parent, category);
    if (!parentRow.isValid())
        return {};
    return insertObjectRow(object, parentRow, parent, QByteArrayLiteral("input"), false);
}

void SubmitItemTreeWidget::placeAsset(ManagedObject* object, const QModelIndex& category)
{
    if (isMasterAssetFolder(object))
        return;
    QStringList folders = assetPathComponents(object);
    if (folders.isEmpty())
        return;
    // Drops the asset's own name, leaving its folders. For "Dialogue/Ambience/wind.wav" these are
    // "Ambience", "Dialogue", and the reverse iteration below goes from "Dialogue" down to
    // "Ambience".
    folders.removeFirst();
    QModelIndex current = category;
    for (auto name = folders.crbegin(); name != folders.crend(); ++name) {
        // Looks up one name at a time below the row reached so far, so existing folders are shared
        // between assets and only the missing tail is created. New rows go last; no object order
        // applies here.
        QModelIndex next = mModel->indexForPath({ *name }, Qt::DisplayRole, current, Qt::MatchExactly);
        if (!next.isValid()) {
            const int row = mModel->rowCount(current);
            mModel->insertItems(row, { new StructureTreeItem(*name, styleIcon(QStringLiteral("Browser.Icon.Folder"))) }, current);
            next = mModel->index(row, 0, current);
        }
        current = next;
    }
    SubmitItem* item = mItemOfObject.value(object);
    const int row = mModel->rowCount(current);
    mModel->insertItems(row, { new SubmitItemTreeItem(item) }, current);
    // Recorded where inserted: a display name other than the file's own would not be found
    // again by path, and the row could then never be removed.
    recordRow(item, mModel->index(row, 0, current));
}

void SubmitItemTreeWidget::removeSubmitItem(SubmitItem* item)
{
    if (!mRowOfItem.contains(item))
        return;
    // Read before the entry is erased, because indexOf depends on it. It is the fallback when the
    // lookup by path or identity below finds nothing.
    const QModelIndex recorded = indexOf(item);
    mRowOfItem.remove(item);
    const QModelIndex category = categoryIndex(item->categoryName());
    QModelIndex row;
    ManagedObject* object = managedObjectOf(item);
    if (object) {
        removeItemOfObject(object);
        if (!category.isValid())
            return;
        row = indexForObject(object, category);
    } else {
        // Found by identity in every category, not in one alone.
        row = category.isValid() ? childWithIdentity(category, identityOf(item)) : QModelIndex();
    }
    if (!row.isValid())
        row = recorded;
    const TreeItem* content = mModel->objectForIndex(row);
    // The item of a master event folder, for example, stands on the category row. Forgetting it is
    // enough; the header must stay for the other rows of the category.
    if (!row.isValid() || !content || content->typeId() == CategoryTreeItem::typeId())
        return;
    // The live object decides: the item's own may be a detached copy of it.
    ManagedObject* live = object && object->entity() ? object->entity()->instanceWithId(object->id(), true) : nullptr;
    // Rows of these kinds may have other items below them, so the row is turned back into a
    // browser row and its children survive. The metaObject comparison admits exactly MixerGroup
    // and not classes derived from it. If no browser row can be made, the row is removed instead.
    if (live && content->typeId() == SubmitItemTreeItem::typeId()
        && (isA(live, "Folder") || (live->metaObject() == &MixerGroup::staticMetaObject) || isA(live, "Asset"))) {
        if (TreeItem* browserItem = browserRow(live)) {
            mModel->setItemAdapter(row, browserItem);
            return;
        }
    }
    // Takes any rows below along with it; the handler on rowsAboutToBeRemoved clears their
    // entries.
    mModel->removeRows(row.row(), 1, row.parent());
}

void SubmitItemTreeWidget::pruneEmptyRows(const QModelIndex& parent)
{
    for (int row = 0; row < mModel->rowCount(parent);) {
        const QModelIndex child = mModel->index(row, 0, parent);
        // Children are pruned before the row itself is judged, so a chain of nested folders that
        // holds no item disappears in a single pass.
        pruneEmptyRows(child);
        const TreeItem* content = mModel->objectForIndex(child);
        const bool structure = content
            && (content->typeId() == browserRowTypeId() || content->typeId() == StructureTreeItem::typeId());
        // After a removal the next row slides into this position, so the counter advances only
        // when the row stays. Rows of submit items are kept even without children.
        if (structure && mModel->rowCount(child) == 0)
            mModel->removeRows(row, 1, parent);
        else
            ++row;
    }
}

void SubmitItemTreeWidget::removeEmptyRows()
{
    // Pruning comes first, since a category that held nothing but empty folders counts as empty
    // only afterwards.
    for (int category = 0; category < 9; ++category) {
        const QModelIndex row = categoryIndex(submitCategoryName(category));
        if (row.isValid())
            pruneEmptyRows(row);
    }
    for (int category = 8; category >= 0; --category) {
        const QString name = submitCategoryName(category);
        const QModelIndex row = categoryIndex(name);
        if (!row.isValid() || mModel->rowCount(row) > 0)
            continue;
        // An item standing on the category row itself (a master object's) keeps the row.
        const TreeModelNode* node = mModel->nodeForIndex(row);
        bool holdsItem = false;
        for (auto at = mRowOfItem.cbegin(); at != mRowOfItem.cend(); ++at)
            holdsItem = holdsItem || at.value() == node;
        if (holdsItem)
            continue;
        mCategoryRows.remove(name);
        mModel->removeRows(row.row(), 1);
        orderCategoryRows();
    }
    orderCategoryRows();
}

SubmitItem* SubmitItemTreeWidget::submitItemAt(const QModelIndex& index)
{
    // The model is taken from the index, so the delegate can call this without a widget. An
    // invalid index, or one of another model class, gives null.
    const auto* model = qobject_cast<const TreeModel*>(index.model());
    const TreeItem* row = model ? model->objectForIndex(index) : nullptr;
    if (!row || row->typeId() != SubmitItemTreeItem::typeId())
        return nullptr;
    return static_cast<const SubmitItemTreeItem*>(row)->item();
}

QModelIndex SubmitItemTreeWidget::indexOf(SubmitItem* item) const
{
    // The node is stored rather than an index, because insertions and moves change row numbers
    // while the node stays the same.
    const TreeModelNode* node = mRowOfItem.value(item);
    return node ? mModel->indexForNode(node) : QModelIndex();
}

QList<SubmitItem*> SubmitItemTreeWidget::selectedSubmitItems() const
{
    QList<SubmitItem*> items;
    QList<QModelIndex> pending;
    for (const QModelIndex& index : mTree->selectionModel()->selectedRows()) {
        // A row below another selected row is skipped here, since the walk from that ancestor
        // reaches it anyway.
        bool nested = false;
        for (QModelIndex up = index.parent(); up.isValid() && !nested; up = up.parent())
            nested = mTree->selectionModel()->isSelected(up);
        if (!nested)
            pending.append(index);
    }
    // Goes through the selected rows and everything below them, level by level, so choosing a
    // folder or a category header returns all items inside it.
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeFirst();
        SubmitItem* item = itemAt(index);
        if (item && !items.contains(item))
            items.append(item);
        // A master object's item stands on its category row.
        if (!index.parent().isValid()) {
            const TreeModelNode* node = mModel->nodeForIndex(index);
            for (auto at = mRowOfItem.cbegin(); at != mRowOfItem.cend(); ++at) {
                if (at.value() == node && !items.contains(at.key()))
                    items.append(at.key());
            }
        }
        for (int row = 0; row < mModel->rowCount(index); ++row)
            pending.append(mModel->index(row, 0, index));
    }
    return items;
}

void SubmitItemStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TreeModel*>(index.model());
    const TreeItem* row = model ? model->objectForIndex(index) : nullptr;
    if (row && row->typeId() == CategoryTreeItem::typeId()) {
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->save();
        painter->setPen(QColor(175, 175, 175, 255));
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, name);
        // The rule fills the space right of the name. In a row starting at 0 and 200 wide, with a
        // name 80 wide, it runs from 86 to 194 at half the row's height.
        const int textEnd = option.rect.left() + option.fontMetrics.horizontalAdvance(name);
        const int y = option.rect.top() + option.rect.height() / 2;
        painter->setOpacity(0.25);
        painter->drawLine(textEnd + 6, y, option.rect.left() + option.rect.width() - 6, y);
        painter->setOpacity(1);
        painter->restore();
        return;
    }
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem copy = option;
    initStyleOption(&copy, index);
    // The first pass draws the item without text and icon over the full width, so that the
    // selection background also lies behind the status pixmap.
    copy.text.clear();
    copy.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, option.widget);
    QStyleOptionViewItem narrowed = option;
    const QPixmap status = statusPixmap(index);
    if (!status.isNull()) {
        // Keeps text and icon clear of the pixmap. In a row starting at 0 and 200 wide, a pixmap
        // 24 wide leaves 168 for the text and is itself drawn from 168, with 8 free at the right
        // edge.
        narrowed.rect.setWidth(narrowed.rect.width() - status.width() - 8);
        const int right = option.rect.left() + option.rect.width();
        painter->drawPixmap(QPoint(right - status.width() - 8, option.rect.top() + (option.rect.height() - status.height()) / 2), status);
    }
    QStyledItemDelegate::paint(painter, narrowed, index);
}

QRect SubmitItemStyledItemDelegate::lockTipRect(const QRect& row)
{
    // Centres a 24 by 15 area vertically and uses the same margin at the right. A row 200 wide and
    // 23 high gives a margin of 4, so the area starts at x 172, 4 below the row's top.
    const int margin = (row.height() - 15) / 2;
    return QRect(row.left() + row.width() - margin - 24, row.top() + margin, 24, 15);
}

bool SubmitItemStyledItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip) {
        if (const SubmitItem* item = SubmitItemTreeWidget::submitItemAt(index)) {
            QString text;
            // The first user found holding a lock is named; further ones are not listed.
            for (const auto& other : item->fileStat().otherUserStats) {
                if (other.otherLocked) {
                    text = tr("Locked by %1").arg(other.otherUser);
                    break;
                }
            }
            if (!text.isEmpty()) {
                QToolTip::showText(event->globalPos(), text, QApplication::widgetAt(event->globalPos()), lockTipRect(option.rect));
                return true;
            }
        }
    }
    // Rows without an item or a lock, and other kinds of help events, get the standard handling.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
