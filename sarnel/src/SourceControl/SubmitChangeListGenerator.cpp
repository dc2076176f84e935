/*
 * Builds the submit list from the file states in the provider's cache. The analyzer compares the
 * changed files with cached copies of their head revisions and relates them through file
 * references, relationship changes and shared root ids. The generator makes one item per changed
 * path, turns those relations into dependencies, replaces placeholders by usable objects and
 * writes the descriptions. These passes depend on their order, as each looks up what an earlier
 * one has stored. Finally the items and their objects move to the GUI thread, after which the
 * generating thread must leave them alone.
 */
#include "SubmitChangeListGenerator.h"

#include "EditCommand.h"
#include "Entity.h"
#include "FileSystem.h"
#include "Framework/PathUtilities.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "ManagedObjectXmlWriter.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SourceControl/ChangeDescription.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SubmitItem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

using Stat = SourceControlFileStat;

bool isChangeAction(int action)
{
    // The range test relies on the order of the enumerators: one inserted between Add and
    // MovedFrom counts as a change at once, while MoveEdit lies outside and is named separately.
    return (action >= Stat::Add && action <= Stat::MovedFrom) || action == Stat::MoveEdit;
}

bool isOfType(const ManagedObject* object, const char* type)
{
    // A null object, or one without an entity, is of no type, so callers may pass the object of an
    // item that has none.
    return object && object->entity() && object->entity()->isOfType(QLatin1String(type), true);
}

QSet<QUuid> idsOf(const QList<ManagedObjectPtr>& objects)
{
    QSet<QUuid> ids;
    for (const ManagedObjectPtr& object : objects)
        ids.insert(object->id());
    return ids;
}

QSet<QUuid> oldIdsOf(const ObjectFileComparison& diff)
{
    // When the old objects are not listed but there is an old root, the removed ids serve as the
    // old ones. Without either, the file had no objects before and the set is empty.
    if (!diff.oldObjects.isEmpty())
        return idsOf(diff.oldObjects);
    return diff.oldRoot ? diff.removed : QSet<QUuid>();
}

ManagedObject* rootOf(const ObjectFileComparison& diff)
{
    return diff.oldRoot ? diff.oldRoot.data() : diff.newRoot.data();
}

QDir projectFolderOf(SourceControlDataSet* dataSet)
{
    ManagedObjectDataSet* objects = dataSet ? dataSet->objectDataSet() : nullptr;
    return objects ? objects->fileSystem()->sourceDirectory() : QDir();
}

} // namespace

FileChangeAnalyzer::FileChangeAnalyzer(SourceControlDataSet* dataSet)
    : mDataSet(dataSet)
{
}

QString FileChangeAnalyzer::headRevisionCopyPath(const SourceControlFileStat& stat) const
{
    // For the target of a move the copy carries the name of the file it came from. With New.xml
    // moved from Old.xml at head revision 7, the path ends in "Old.xml#7". A MovedFrom entry is
    // that source itself and keeps its own name.
    const QString local = stat.movedFile.isEmpty() || stat.action == Stat::MovedFrom ? stat.clientFile : stat.movedFile;
    return mDataSet->cacheDirectory().absoluteFilePath(
        QStringLiteral("%1#%2").arg(QFileInfo(local).fileName()).arg(stat.headRevision));
}

bool FileChangeAnalyzer::isProjectMigrated() const
{
    SourceControlProvider* provider = mDataSet->currentSourceControlProvider();
    if (!provider)
        return false;
    const Stat stat = provider->cachedFileStat(mDataSet->projectFilePath());
    // An untouched or newly added project file leaves nothing to compare, so it does not count as
    // migrated.
    if (stat.action == Stat::None || stat.action == Stat::Add || !isChangeAction(stat.action))
        return false;
    return readObjectFileHeader(headRevisionCopyPath(stat)) != ModelManager::instance()->currentModelName();
}

bool FileChangeAnalyzer::isAssetOrBuildPath(const QString& path) const
{
    const QString assets = mDataSet->assetsDirectory().absolutePath();
    const QString build = projectFolderOf(mDataSet).absoluteFilePath(QStringLiteral("Build"));
    return path.startsWith(assets) || path.startsWith(build);
}

ObjectFileComparison FileChangeAnalyzer::diffFile(const SourceControlFileStat& stat) const
{
    // Assets and built files hold no objects to compare; the empty result makes createItem choose
    // the item by its path.
    if (isAssetOrBuildPath(stat.clientFile))
        return {};
    Model* model = mDataSet->objectDataSet()->model();
    if (!mMigrated) {
        const QString copy = headRevisionCopyPath(stat);
        // A missing copy is passed as an empty old path, which leaves the comparison with the
        // local file alone.
        return compareObjectFiles(QFileInfo::exists(copy) ? copy : QString(), stat.clientFile, model);
    }
    // The head revision of a migrated project follows another model, so the local file is read
    // without an old side. A file deleted locally then has nothing on either side.
    return QFileInfo::exists(stat.clientFile) ? compareObjectFiles(QString(), stat.clientFile, model)
                                              : ObjectFileComparison();
}

void FileChangeAnalyzer::analyze()
{
    // Must come first, since diffFile() chooses its way of comparing by this flag.
    mMigrated = isProjectMigrated();
    SourceControlProvider* provider = mDataSet->currentSourceControlProvider();
    if (!provider)
        return;
    for (const QString& folder : mDataSet->sourceControlPaths()) {
        for (const Stat& stat : provider->cachedFileStatsUnder(folder)) {
            if (!isChangeAction(stat.action))
                continue;
            // The same file can turn up below more than one source-control path. It keeps its
            // first place in the order, while the comparison is replaced by the later one.
            if (!mDiffs.contains(stat.clientFile))
                mOrder.append(stat.clientFile);
            mDiffs.insert(stat.clientFile, diffFile(stat));
        }
    }
    // Linking waits until every comparison is stored, because a file may relate to one that comes
    // later in the order.
    for (const QString& path : qAsConst(mOrder)) {
        linkFileReferences(path);
        linkRelationshipChanges(path);
    }
    pairMovedFiles();
}

void FileChangeAnalyzer::linkFileReferences(const QString& path)
{
    const QDir assets = mDataSet->assetsDirectory();
    for (const ManagedObjectChange& change : mDiffs.value(path).changes) {
        if (!change.entity)
            continue;
        for (auto it = change.propertyChanges.cbegin(); it != change.propertyChanges.cend(); ++it) {
            const PropertyDescription* property = change.entity->propertyDescription(it.key().toUtf8());
            if (!property || property->propertyType != PropertyType::FileReference)
                continue;
            // When the pair's second value is empty, the first one is followed instead, so a
            // cleared reference still leads to the file it named.
            QString file = it->second.toString();
            if (file.isEmpty())
                file = it->first.toString();
            // The keys of mDiffs are full paths. With assets in /p/Assets, "sfx/hit.wav" becomes
            // "/p/Assets/sfx/hit.wav" before the lookup.
            if (QDir::isRelativePath(file) && change.entity->isOfType(QStringLiteral("AudioFile"), true))
                file = QDir::cleanPath(assets.absoluteFilePath(file));
            const auto found = mDiffs.constFind(file);
            // Just changed files without an old side are linked; a reference to a file that
            // existed before creates no relation.
            if (found != mDiffs.cend() && !found->oldExists)
                mRelated[path].insert(file);
        }
    }
}

void FileChangeAnalyzer::linkRelationshipChanges(const QString& path)
{
    // Dereferenced without a check, so the path must come from mOrder, whose entries all have a
    // comparison.
    const ObjectFileComparison& diff = mDiffs.find(path).value();
    const QSet<QUuid> oldIds = oldIdsOf(diff);
    const QSet<QUuid> newIds = idsOf(diff.newObjects);
    for (const ManagedObjectChange& change : diff.changes) {
        for (const QUuid& id : addedDestinationIds(change)) {
            // A destination already among this file's old objects did not arrive from another
            // file.
            if (oldIds.contains(id))
                continue;
            for (const QString& other : qAsConst(mOrder)) {
                const ObjectFileComparison& candidate = mDiffs.find(other).value();
                // The old root is tested too, so a file whose object is gone from its new side is
                // still found.
                if (other != path
                    && (idsOf(candidate.newObjects).contains(id) || (candidate.oldRoot && candidate.oldRoot->id() == id)))
                    mRelated[path].insert(other);
            }
        }
        for (const QUuid& id : removedDestinationIds(change)) {
            // An object that this file still holds was merely unlinked, so no other file is
            // involved.
            if (newIds.contains(id))
                continue;
            for (const QString& other : qAsConst(mOrder)) {
                if (other != path && idsOf(mDiffs.find(other)->newObjects).contains(id))
                    mRelated[path].insert(other);
            }
        }
    }
}

void FileChangeAnalyzer::pairMovedFiles()
{
    // Two changed files with the same root id are taken as the two ends of a move. The later one
    // is related to the first, not the reverse: with A, B and C sharing a root, both B and C point
    // to A.
    QHash<QUuid, QString> firstFileOfRoot;
    for (const QString& path : qAsConst(mOrder)) {
        const ManagedObject* root = rootOf(mDiffs.find(path).value());
        if (!root)
            continue;
        const auto earlier = firstFileOfRoot.constFind(root->id());
        if (earlier != firstFileOfRoot.cend())
            mRelated[path].insert(*earlier);
        else
            firstFileOfRoot.insert(root->id(), path);
    }
}

SubmitChangeListGenerator::SubmitChangeListGenerator(SourceControlDataSet* dataSet)
    : mDataSet(dataSet)
{
}

SubmitItem* SubmitChangeListGenerator::createItem(const ObjectFileComparison& diff, const QString& path) const
{
    SourceControlProvider* provider = mDataSet->currentSourceControlProvider();
    const Stat stat = provider ? provider->cachedFileStat(path) : Stat();
    // The new root is preferred; a deleted file falls back to its old one. With neither, the item
    // is described by its path, and the first matching test below sets its category.
    ManagedObject* object = diff.newRoot ? diff.newRoot.data() : diff.oldRoot.data();
    if (object)
        return new ManagedObjectSubmitItem(object, diff.oldObjects + diff.newObjects, path, stat);
    auto* item = new SubmitItem(QFileInfo(path).fileName(), QIcon(), path, stat);
    const QDir build(projectFolderOf(mDataSet).absoluteFilePath(QStringLiteral("Build")));
    if (isPathInsideDirectory(path, mDataSet->assetsDirectory())) {
        item->setIcon(QIcon(QStringLiteral("Browser.Icon.AudioFile")));
        item->setCategoryName(submitCategoryName(4));
    } else if (isPathInsideDirectory(path, build)) {
        item->setDisplayName(build.relativeFilePath(path));
        item->setIcon(QIcon(QStringLiteral("Browser.Icon.Bank")));
        item->setCategoryName(submitCategoryName(7));
    } else if (path.endsWith(QLatin1String(".kavro"))) {
        item->setCategoryName(submitCategoryName(6));
    } else {
        item->setCategoryName(submitCategoryName(8));
    }
    return item;
}

void SubmitChangeListGenerator::linkDependencies(ManagedObjectSubmitItem* item, const FileChangeAnalyzer& analyzer)
{
    ManagedObject* object = item->managedObject();
    const QSet<QString> related = analyzer.relatedPaths(item->key());
    for (const QString& path : related) {
        SubmitItem* other = mByPath.value(path);
        if (!other || other == item)
            continue;
        auto* otherObject = qobject_cast<ManagedObjectSubmitItem*>(other);
        if (!otherObject) {
            // The other file has no object of its own, for example an asset. The two depend on
            // each other, so neither is treated alone.
            item->addDependent(other);
            other->addDependent(item);
        } else if (otherObject->managedObject() && object && otherObject->managedObject()->id() == object->id()) {
            // Both items carry the same object, as the two ends of a move do. They are tied in
            // both directions, and this item also gets a revert dependency on the other.
            item->addDependent(other);
            other->addDependent(item);
            item->addRevertDependency(other);
        } else if (other->fileStat().action == Stat::Add) {
            item->addDependent(other);
        } else if (other->fileStat().action == Stat::Delete) {
            // The direction is the reverse of that for an added file: here the deleted file's item
            // gets this one as its dependent.
            other->addDependent(item);
            item->addRevertDependency(other);
        } else {
            item->addDependent(other);
            if (isOfType(object, "MixerInput") && !item->isShown())
                other->addDependent(item);
        }
    }
    if (isOfType(object, "Event")) {
        const int action = item->fileStat().action;
        const QList<ManagedObject*> inputs = object->relationshipDestinations("mixerInput");
        // A moved event takes its mixer input along, provided there is exactly one and its file
        // changed as well. The match is by id, so it does not matter which instance the
        // relationship holds.
        if ((action == Stat::MovedTo || action == Stat::MoveEdit) && inputs.size() == 1) {
            if (SubmitItem* input = mByObjectId.value(inputs.first()->id())) {
                item->addDependent(input);
                item->addRevertDependency(input);
            }
        }
    } else if (isOfType(object, "AudioFile")) {
        for (const QString& path : related) {
            if (SubmitItem* other = mByPath.value(path))
                other->setShown(false);
        }
        const QString asset = object->stringPropertyValue("assetPath");
        if (!asset.isEmpty()) {
            // The audio file's item speaks for its asset. This lookup by path also hides an asset
            // whose reference did not change and which the relations above therefore missed.
            if (SubmitItem* other = mByPath.value(QDir::cleanPath(mDataSet->assetsDirectory().absoluteFilePath(asset))))
                other->setShown(false);
        }
    } else if (isOfType(object, "SnapshotList")) {
        for (const QString& path : related) {
            SubmitItem* other = mByPath.value(path);
            if (!other || other == item)
                continue;
            other->addCoSubmitted(item);
            item->addFollowed(other);
        }
        item->setFollowsOthers(false);
    } else if (isOfType(object, "MasterTagFolder")) {
        item->setFollowsOthers(false);
    }
}

void SubmitChangeListGenerator::resolvePlaceholder(ManagedObject* object, const QByteArray& relationshipName)
{
    ManagedRelationship* relationship = object->relationship(relationshipName);
    if (!relationship)
        return;
    // Just the first destination is examined, so this suits relationships that lead to a single
    // object.
    auto* placeholder = qobject_cast<ManagedObjectPlaceholder*>(relationship->destinations(true).value(0));
    if (!placeholder)
        return;
    // Read before the placeholder leaves the relationship; the lookups below work with the id
    // alone.
    const QUuid id = placeholder->id();
    // Detached objects: the edits are applied at once and never reach the undo history.
    if (EditCommand* remove = relationship->removeDestinationCommand(placeholder)) {
        remove->redo();
        delete remove;
    }
    // An object that is itself being submitted comes first, so the relationship shows its
    // submitted state rather than the one in the open project.
    if (ManagedObjectSubmitItem* item = mByObjectId.value(id)) {
        relationship->addDestinationWithoutUndo(item->managedObject());
        return;
    }
    Entity* destinationEntity = relationship->description() ? relationship->description()->destinationEntity : nullptr;
    ManagedObject* live = destinationEntity ? destinationEntity->instanceWithId(id, true) : nullptr;
    if (!live || !live->entity()) {
        // The placeholder has already been removed at this point, so the relationship stays
        // without it.
        qWarning("%s",
            qPrintable(QStringLiteral("Unable to locate the destination (%1) for source (%2) relationship %3")
                           .arg(id.toString(), object->id().toString(), QString::fromLatin1(relationshipName))));
        return;
    }
    // The reference creates an empty entry on first use, and the assignment below fills it.
    // Relationships leading to the same id therefore share one proxy. It takes over the id and the
    // name of the live object, which itself stays out of the detached objects.
    ManagedObjectPtr& proxy = mProxies[id];
    if (!proxy) {
        proxy = ManagedObjectPtr(live->entity()->createGenericInstance(id));
        if (ManagedProperty* name = proxy->property("name"))
            name->applyValue(live->stringPropertyValue("name"));
    }
    relationship->addDestinationWithoutUndo(proxy.data());
}

void SubmitChangeListGenerator::resolvePlaceholders(ManagedObjectSubmitItem* item)
{
    ManagedObject* object = item->managedObject();
    if (!object)
        return;
    if (isOfType(object, "WorkspaceItem"))
        resolvePlaceholder(object, "folder");
    if (isOfType(object, "MixerBus"))
        resolvePlaceholder(object, "output");
    if (isOfType(object, "MixerInput"))
        resolvePlaceholder(object, "event");
}

void SubmitChangeListGenerator::generate()
{
    FileChangeAnalyzer analyzer(mDataSet);
    analyzer.analyze();
    for (const QString& path : analyzer.changedPaths()) {
        SubmitItem* item = createItem(analyzer.diff(path), path);
        // A migrated project has no usable old side for its comparisons, so every item is marked
        // fixed.
        if (analyzer.migrated())
            item->setFixed(true);
        mItems.append(item);
        mByPath.insert(path, item);
        auto* objectItem = qobject_cast<ManagedObjectSubmitItem*>(item);
        // The source of a move is left out, so that the id leads to the item where the object
        // lives now and not to the one it left.
        if (objectItem && objectItem->managedObject() && item->fileStat().action != Stat::MovedFrom)
            mByObjectId.insert(objectItem->managedObject()->id(), objectItem);
    }
    // A separate pass, because the dependencies look up other items by path and by id and need
    // both maps complete.
    for (SubmitItem* item : qAsConst(mItems)) {
        if (auto* objectItem = qobject_cast<ManagedObjectSubmitItem*>(item))
            linkDependencies(objectItem, analyzer);
    }
    // Has to follow the linking pass, which may hide items; hidden ones are skipped here.
    for (SubmitItem* item : qAsConst(mItems)) {
        auto* objectItem = qobject_cast<ManagedObjectSubmitItem*>(item);
        if (objectItem && objectItem->isShown())
            resolvePlaceholders(objectItem);
    }
    QThread* gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    for (SubmitItem* item : qAsConst(mItems)) {
        const ObjectFileComparison& diff = analyzer.diff(item->key());
        // The comparison shares its root objects with the item, so the description is written
        // after their placeholders have been replaced.
        item->setDescription(describeChanges(diff));
        auto* objectItem = qobject_cast<ManagedObjectSubmitItem*>(item);
        // The comparison belongs to the local analyzer and ends with it, so the decoded objects
        // are handed to the item, which outlives this call.
        if (objectItem)
            objectItem->holdDecodedObjects(diff.decoded);
        // An object can be moved only from the thread it lives in, so the generating thread has to
        // do this itself, after its last change to the objects.
        if (gui && objectItem)
            objectItem->moveObjectsToThread(gui);
        if (gui)
            item->moveToThread(gui);
    }
    if (gui) {
        // The proxies are not among the objects given to an item's constructor, so they are moved
        // on their own.
        for (const ManagedObjectPtr& proxy : qAsConst(mProxies))
            proxy->moveToThread(gui);
    }
}
