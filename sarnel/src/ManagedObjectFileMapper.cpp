/*
 * Ties one project file to the object tree stored in it: decode() turns a parsed document into
 * member objects and lookup tables, and stage() and commit() write the tree back in two steps.
 * While the file is unmodified, questions about its content are answered from tables taken at the
 * last read or save; once it is modified, the live objects are walked instead. The change counter
 * decides between the two. After a commit, finishSave() rebuilds the tables of a live file and
 * clears the counter, which lets the tables answer again.
 */
#include "ManagedObjectFileMapper.h"

#include "Entity.h"
#include "FileSystem.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapperException.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectMapperLoader.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "ObsoleteObject.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "RestorePoint.h"

#include "FileOperator.h"

#include <QBuffer>
#include <QHash>
#include <QCoreApplication>
#include <QFileDevice>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>

namespace {

// A function-local static is built at first use, so it exists before the first constructor enters
// itself in it. It has no lock, so mappers must be made, destroyed and asked about on one thread.
QSet<const ManagedObjectFileMapper*>& liveMappers()
{
    static QSet<const ManagedObjectFileMapper*> sMappers;
    return sMappers;
}

// Embedded destinations belong to the same file, as addObjectTree() follows them, and transient
// references are left out of the links between files.
bool isStoredReference(const RelationshipDescription* description)
{
    return description->encodingMethod == EncodingMethod::Reference
        && description->storageType != StorageType::Transient;
}

QString translate(const char* text)
{
    return QCoreApplication::translate("ManagedObjectFileMapper", text);
}

// Sorting by root id gives the same list from run to run, which the hash order of a QSet does not.
// A mapper without a root is compared under the null id.
QList<ManagedObjectFileMapper*> orderedByRootId(const QSet<ManagedObjectFileMapper*>& mappers)
{
    QList<ManagedObjectFileMapper*> list = mappers.values();
    std::sort(
        list.begin(), list.end(), [](const ManagedObjectFileMapper* a, const ManagedObjectFileMapper* b) {
            const QUuid ia = a->rootObject() ? a->rootObject()->id() : QUuid();
            const QUuid ib = b->rootObject() ? b->rootObject()->id() : QUuid();
            return ia < ib;
        });
    return list;
}

// Writes a made document into the opened staged copy and closes it; the error names the saved file and the
// system's reason.
bool writeDocument(const QSharedPointer<QIODevice>& device, const QByteArray& bytes, const QString& savedPath,
    QString& error)
{
    // A file device takes the checked write, which closes it too. Another kind of device is
    // written directly, and a count short of the full size is a failure; its reason is fetched
    // before close(), which clears the error string.
    auto* file = qobject_cast<QFileDevice*>(device.data());
    QString reason;
    bool written = false;
    if (file) {
        written = writeAllAndClose(*file, bytes, reason);
    } else {
        written = device->write(bytes) == bytes.size();
        reason = device->errorString();
        device->close();
    }
    if (!written)
        error = translate("Failed to write \"%1\": %2").arg(QDir::toNativeSeparators(savedPath), reason);
    return written;
}

// Set once at start-up, before any file is read, and only read afterwards.
ManagedObjectFileMapper::LoadedObjectsCheck loadedObjectsCheck = nullptr;

} // namespace

// A file found on disk has no root yet; decode() supplies it through addObjectTree(). mFoundOnDisk
// lets isUnplaced() tell such a file from one made for a new object.
ManagedObjectFileMapper::ManagedObjectFileMapper(
    ManagedObjectDataSetRegistry* registry, const ContentFile& file)
    : mRegistry(registry)
    , mFile(file)
    , mFoundOnDisk(true)
{
    liveMappers().insert(this);
}

// The tree goes in before the file is looked up, because patternPath() takes its answer from the
// root. The sticky count then keeps the new file modified until the counter is reset, whatever
// smaller changes are counted in between.
ManagedObjectFileMapper::ManagedObjectFileMapper(ManagedObjectDataSetRegistry* registry, ManagedObject* root)
    : mRegistry(registry)
{
    liveMappers().insert(this);
    addObjectTree(root);
    if (FileSystem* files = fileSystem())
        mFile = files->contentFile(patternPath());
    countModification(kStickyModified);
}

// The given path wins over the root's own filePath(). Just the root is set here: its tree is not
// registered, and the file does not start out as modified.
ManagedObjectFileMapper::ManagedObjectFileMapper(
    ManagedObjectDataSetRegistry* registry, ManagedObject* root, const QString& relativePath)
    : mRegistry(registry)
    , mFixedPath(relativePath)
{
    liveMappers().insert(this);
    setRoot(root);
    if (FileSystem* files = fileSystem())
        mFile = files->contentFile(relativePath);
}

// Withdraws the modified flag and the references that replaceStoredTables() announced, so that the
// registry does not keep this mapper through them. Ids are not unregistered here; unload() does
// that.
ManagedObjectFileMapper::~ManagedObjectFileMapper()
{
    liveMappers().remove(this);
    if (mRegistry) {
        mRegistry->setFileModified(this, false);
        for (auto it = mReferences.cbegin(); it != mReferences.cend(); ++it)
            mRegistry->removeReference(it.key(), this);
    }
}

// The pointer is looked up and not dereferenced, so a mapper that may be destroyed by now can be
// asked about.
bool ManagedObjectFileMapper::isAlive(const ManagedObjectFileMapper* mapper)
{
    return mapper && liveMappers().contains(mapper);
}

// Null without a registry or a data set, so callers test the result before they look up a file.
FileSystem* ManagedObjectFileMapper::fileSystem() const
{
    ManagedObjectDataSet* dataSet = mRegistry ? mRegistry->dataSet() : nullptr;
    return dataSet ? dataSet->fileSystem() : nullptr;
}

// The per-user file is looked up along with the root, because its path follows from the root's.
// contentFile() is given a path relative to the source directory, hence the conversion.
void ManagedObjectFileMapper::setRoot(ManagedObject* root)
{
    mRoot = root;
    if (!mRoot)
        return;
    const QString relative = userFilePath();
    if (FileSystem* files = fileSystem(); files && !relative.isEmpty())
        mUserFile = files->contentFile(files->sourceDirectory().relativeFilePath(relative));
}

// Where the file belongs now, which can differ from where it was last saved. A fixed path comes
// first, then the root's own path; an obsolete root, or one that gives no path, keeps the saved
// path, so a save leaves such a file in its place.
QString ManagedObjectFileMapper::patternPath() const
{
    if (!mFixedPath.isEmpty())
        return mFixedPath;
    if (!mRoot || qobject_cast<ObsoleteObject*>(mRoot.data()))
        return mFile.savedRelativePath();
    const QString path = mRoot->filePath();
    return path.isEmpty() ? mFile.savedRelativePath() : path;
}

// Follows the saved relative path and not the pattern, so a root renamed since the last save still
// gives the old name here. With the project folder "/p" and the saved path "Mixers/A.xml" the
// result is "/p/Mixers/A.xml". Without a file system the pattern path stands in.
QString ManagedObjectFileMapper::filePath() const
{
    const QString folder = mRegistry ? mRegistry->projectFolder() : QString();
    if (!mFile.fileSystem() || folder.isEmpty())
        return mFile.fileSystem() ? mFile.savedPath() : absoluteFilePath();
    return QDir::cleanPath(QDir(folder).absoluteFilePath(mFile.savedRelativePath()));
}

QString ManagedObjectFileMapper::absoluteFilePath() const
{
    const QString folder = mRegistry ? mRegistry->projectFolder() : QString();
    const QString pattern = patternPath();
    return folder.isEmpty() ? pattern : QDir::cleanPath(QDir(folder).absoluteFilePath(pattern));
}

// Unlike filePath(), this can name the staged copy, which makes it the place to read from and to
// name in messages.
QString ManagedObjectFileMapper::currentLocation() const
{
    if (mFile.fileSystem())
        return mFile.currentPath();
    return absoluteFilePath();
}

// With the project folder "/p", the pattern "Mixers/Main.xml" gives
// "/p/.user/Mixers/Main.user.xml". A pattern already below the user folder, such as
// ".user/View.xml", gives "/p/.user/View.user.xml", without a second ".user" level.
QString ManagedObjectFileMapper::userFilePath() const
{
    const QString pattern = patternPath();
    if (pattern.isEmpty())
        return QString();
    const QString projectFolder = mRegistry ? mRegistry->projectFolder() : QString();
    // With an absolute project folder the path follows from these two alone; it is asked for
    // several times per read of the file.
    if (!mUserFilePath.isNull() && pattern == mUserFilePathPattern && projectFolder == mUserFilePathFolder)
        return mUserFilePath;

    const QFileInfo info(pattern);
    const QString name = info.fileName();
    // The last dot counts: "Main.v2.xml" has the base "Main.v2", and a name without a dot is kept
    // whole.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    // QFileInfo gives "." as the path of a bare file name; it is dropped so that the user file's
    // name stays bare too.
    const QString folderPart = info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/');
    const QString userName = folderPart + base + QStringLiteral(".user.xml");

    const QString userFolder = QDir::cleanPath(QDir(projectFolder).absoluteFilePath(QStringLiteral(".user")));
    const QString absolute
        = projectFolder.isEmpty() ? pattern : QDir::cleanPath(QDir(projectFolder).absoluteFilePath(pattern));
    // Folding case and slashes recognises the user folder however the path spells it. The slash
    // appended for the comparison keeps a sibling folder such as ".users" from matching.
    const QString folded = QString(absolute).replace(QLatin1Char('\\'), QLatin1Char('/')).toCaseFolded();
    const QString path = folded.startsWith(userFolder.toCaseFolded() + QLatin1Char('/'))
        ? QDir::cleanPath(QDir(projectFolder).absoluteFilePath(userName))
        : QDir::cleanPath(QDir(userFolder).absoluteFilePath(userName));
    // A relative project folder resolves against the working directory, which may change between
    // calls, so its result is not kept.
    if (QDir::isAbsolutePath(projectFolder)) {
        mUserFilePath = path;
        mUserFilePathPattern = pattern;
        mUserFilePathFolder = projectFolder;
    }
    return path;
}

QStringList ManagedObjectFileMapper::allFilePaths() const
{
    QStringList paths { filePath() };
    if (mRoot)
        paths += mRoot->ownedFilePaths();
    // A null and an empty string compare equal in Qt, so this drops both kinds of missing path.
    paths.removeAll(QString());
    return paths;
}

QStringList ManagedObjectFileMapper::dataFilePaths() const
{
    QStringList paths { filePath() };
    if (mRoot)
        paths += mRoot->dataFilePaths();
    paths.removeAll(QString());
    return paths;
}

QString ManagedObjectFileMapper::typeWords(const QString& entityName)
{
    // A word starts at a capital after a small letter or digit, and at the last capital of a run that
    // a small letter follows: "MixerVCA" reads "Mixer VCA", not "Mixer V C A". Split once per type and
    // thread: a load's sort and a rename's place ask it of every object of a folder.
    static const QRegularExpression sWordStart(QStringLiteral("(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])"));
    thread_local QHash<QString, QString> sWordsOfType;
    auto words = sWordsOfType.find(entityName);
    if (words == sWordsOfType.end())
        words = sWordsOfType.insert(entityName, QString(entityName).replace(sWordStart, QStringLiteral(" ")));
    return *words;
}

// An object of the type "MixerVCA" named "Main" reads "Mixer VCA Main"; trimmed() removes the
// joining space when the name is empty.
QString ManagedObjectFileMapper::typeDisplayName() const
{
    if (!mRoot || !mRoot->entity())
        return QString();
    return (typeWords(mRoot->entity()->name()) + QLatin1Char(' ') + mRoot->stringPropertyValue("name")).trimmed();
}

// The list holds no references: its pointers stay good while mObjects, or another holder, keeps
// the objects.
QList<ManagedObject*> ManagedObjectFileMapper::memberObjects() const
{
    QList<ManagedObject*> result;
    result.reserve(mObjects.size());
    for (const ManagedObjectPtr& object : mObjects)
        result.append(object.data());
    return result;
}

// Inserted but not in the graph is what makes an object invalid here. isInGraph() is a separate
// test from isConnectedToGraph(), which decides whether an object still belongs to the file.
QList<ManagedObject*> ManagedObjectFileMapper::invalidObjects() const
{
    QList<ManagedObject*> result;
    for (const ManagedObjectPtr& object : mObjects) {
        if (object->state() == ManagedObject::Inserted && !object->isInGraph())
            result.append(object.data());
    }
    return result;
}

// Unlike invalidObjects(), this starts from the objects that a save would write and leaves out
// those whose ids the stored tables list, so an object that was already invalid when it was read
// is not reported as new.
QList<ManagedObject*> ManagedObjectFileMapper::newInvalidObjects() const
{
    QList<ManagedObject*> result;
    // A file the save removes writes nothing; one the tree cannot place is written as it came.
    if (!mRoot || !mRoot->isConnectedToGraph() || isUnplaced())
        return result;
    // The root of a file read or written before (it is on disk) is the file's own, whether or not the tables
    // list it.
    for (ManagedObject* object : ManagedObjectXmlWriter::objectsWritten(mRoot.data(), ProjectFileFilter())) {
        if (object->entity() && object->state() == ManagedObject::Inserted && !object->isInGraph()
            && !mIds.contains(object->id()) && !(object == mRoot.data() && isOnDisk()))
            result.append(object);
    }
    return result;
}

// A removed root counts as live, so that its pending change still shows in isModified(). With a
// root in some other state the file is unmodified, whatever the counter says.
bool ManagedObjectFileMapper::isLive() const
{
    return mRoot && (mRoot->state() == ManagedObject::Inserted || mRoot->state() == ManagedObject::Removed);
}

bool ManagedObjectFileMapper::isModified() const
{
    return mCount != 0 && isLive();
}

// A sticky count means that the file must be written whatever is edited, so by itself it is not
// taken as an edit.
bool ManagedObjectFileMapper::isEditedSinceRead() const
{
    return isModified() && mCount != kStickyModified;
}

// For such a root commit() takes the file away. A root that is not loaded is left out, because its
// missing connection says nothing about a deletion, and so is an unplaced one.
bool ManagedObjectFileMapper::isRemovedRoot() const
{
    return mRoot && !mRoot->isConnectedToGraph() && mRoot->state() != ManagedObject::NotLoaded && !isUnplaced();
}

// The root was read from disk and has at no time been connected to the graph. Without this
// distinction the file would pass for a removed one, and a save would take away a file that nobody
// deleted.
bool ManagedObjectFileMapper::isUnplaced() const
{
    return mFoundOnDisk && isLive() && !mRoot->isConnectedToGraph() && !mRoot->wasConnectedToGraph();
}

// Looks at the saved place, so a staged copy alone does not count as being on disk.
bool ManagedObjectFileMapper::isOnDisk() const
{
    return QFileInfo(filePath()).isFile();
}

namespace {

// The file's size and time of last change in nanoseconds; a size of -1 when it is not there.
std::pair<qint64, qint64> diskState(const QString& path)
{
    struct stat status;
    // Directories and other special files count as absent, as does an empty path.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return { -1, 0 };
    // Nanoseconds tell apart two writes within one second that leave the size the same. A time of
    // 5 seconds and 20 nanoseconds becomes 5000000020; the conversion to qint64 comes before the
    // multiplication so that the product has 64 bits.
    return { qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec };
}

} // namespace

// Uses the saved place, as changedOnDisk() does, so that both look at the same file even when the
// bytes read came from a staged copy.
void ManagedObjectFileMapper::recordDiskState()
{
    const auto [size, modified] = diskState(filePath());
    mDiskSize = size;
    mDiskModified = modified;
}

bool ManagedObjectFileMapper::changedOnDisk() const
{
    // diskState() gives -1 or a real size, so -2 cannot come from recordDiskState(); while it
    // stands there is nothing to compare with and no change is reported. A recorded -1 does take
    // part: a file that was absent and has since appeared counts as changed.
    if (mDiskSize == -2)
        return false;
    return diskState(filePath()) != std::make_pair(mDiskSize, mDiskModified);
}

namespace {

// The objects in memory that the file holds. A new root leaves the member list while it is
// not yet connected to the graph and is not listed again once it is; it still belongs.
QList<ManagedObject*> liveObjects(
    const QList<ManagedObjectPtr>& members, const QSet<ManagedObject*>& memberSet, ManagedObject* root)
{
    QList<ManagedObject*> objects;
    objects.reserve(members.size() + 1);
    if (root && !memberSet.contains(root) && root->isConnectedToGraph())
        objects.append(root);
    for (const ManagedObjectPtr& object : members)
        objects.append(object.data());
    return objects;
}

} // namespace

// The tables are a snapshot from the last read or save, and edits make them stale, so a modified
// file is answered from its live objects. objectEntities() and searchableValues() choose in the
// same way.
QSet<QUuid> ManagedObjectFileMapper::objectIds() const
{
    if (!isModified())
        return mIds;
    QSet<QUuid> ids;
    for (const ManagedObject* object : liveObjects(mObjects, mObjectSet, mRoot.data()))
        ids.insert(object->id());
    return ids;
}

QSet<Entity*> ManagedObjectFileMapper::objectEntities() const
{
    if (!isModified())
        return mEntities;
    QSet<Entity*> entities;
    for (const ManagedObject* object : liveObjects(mObjects, mObjectSet, mRoot.data()))
        entities.insert(object->entity());
    return entities;
}

QSet<QVariant> ManagedObjectFileMapper::searchableValues(const PropertyDescription* description) const
{
    if (!description || !description->isSearchable)
        return {};
    if (!isModified())
        return mSearchableValues.value(description);
    QSet<QVariant> values;
    for (const ManagedObject* object : liveObjects(mObjects, mObjectSet, mRoot.data())) {
        // The index alone is not enough, since another class can have a different property at the
        // same index. The description found there must be the very one asked for.
        const Entity* entity = object->entity();
        if (entity && description->index < entity->properties().size()
            && entity->properties().at(description->index) == description)
            values.insert(object->properties().at(description->index)->value());
    }
    return values;
}

QList<ManagedObjectFileMapper*> ManagedObjectFileMapper::referencedFiles() const
{
    QList<ManagedObjectFileMapper*> result;
    if (!mRegistry)
        return result;
    // Several references can lead to the same file, so the mappers are gathered in a set.
    // References within this file are passed over.
    if (isModified()) {
        QSet<ManagedObjectFileMapper*> found;
        for (const ManagedObjectPtr& object : mObjects) {
            for (const ManagedRelationship* relationship : object->relationships()) {
                if (!isStoredReference(relationship->description()))
                    continue;
                for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
                    ManagedObjectFileMapper* other = mRegistry->fileMapperForId(destination->id());
                    if (other && other != this)
                        found.insert(other);
                }
            }
        }
        return orderedByRootId(found);
    }
    // The keys of mReferences are the ids that this file refers to. They are sorted because hash
    // order varies, and an id that the registry places in no file is skipped.
    QList<QUuid> ids = mReferences.keys();
    std::sort(ids.begin(), ids.end());
    for (const QUuid& id : qAsConst(ids)) {
        if (ManagedObjectFileMapper* other = mRegistry->fileMapperForId(id))
            result.append(other);
    }
    return result;
}

// The registry knows the stored references by the id they point to, so it is asked about each id
// of this file in turn.
QList<ManagedObjectFileMapper*> ManagedObjectFileMapper::referencingFiles() const
{
    QSet<ManagedObjectFileMapper*> found;
    if (mRegistry) {
        for (const QUuid& id : objectIds())
            found += mRegistry->storedReferencingMappers(id);
    }
    // The set holds non-const pointers, hence the cast; the mapper is just compared, not changed.
    found.remove(const_cast<ManagedObjectFileMapper*>(this));
    return orderedByRootId(found);
}

// Looks from the far side of the relationship: does an object of this file refer to the owner
// through a reference whose inverse is that relationship? For the relationship "sends" of object
// A, a match is an object here that refers to A with the inverse name "sends".
bool ManagedObjectFileMapper::holdsReferencesFor(const ManagedRelationship* relationship) const
{
    const ManagedObject* target = relationship->owner();
    const QByteArray name = relationship->name();
    if (isModified()) {
        for (const ManagedObjectPtr& object : mObjects) {
            for (const ManagedRelationship* own : object->relationships()) {
                const RelationshipDescription* description = own->description();
                if (description->encodingMethod != EncodingMethod::Reference
                    || description->inverseName != name)
                    continue;
                for (const ManagedObjectPtr& destination : own->storedDestinations()) {
                    // Equal ids count as well as equal pointers, so the answer does not depend on
                    // both sides holding the same object in memory.
                    if (destination.data() == target || destination->id() == target->id())
                        return true;
                }
            }
        }
        return false;
    }
    const auto it = mReferences.constFind(target->id());
    if (it == mReferences.cend())
        return false;
    // The table leads from the target's id to the inverse name to the referring ids. A referring
    // id counts while the registry can still place it in a file.
    const QList<QUuid> referring = it->values(name);
    for (const QUuid& id : referring) {
        if (mRegistry && mRegistry->fileMapperForId(id))
            return true;
    }
    return false;
}

// Walks the embedded relationships breadth first and gathers the objects stored inside this file;
// references to objects elsewhere are not followed. The first tree given to a mapper without a
// root provides the root.
void ManagedObjectFileMapper::addObjectTree(ManagedObject* object)
{
    if (!object)
        return;
    if (!mRoot)
        setRoot(object);
    // The list grows during the walk, so the loop goes by index and not by iterator. An object
    // already queued is not queued again, which ends the walk even if embedded objects led back to
    // one another.
    QList<ManagedObject*> queue { object };
    for (int i = 0; i < queue.size(); ++i) {
        ManagedObject* q = queue.at(i);
        // The set and the list must change together: the set answers membership quickly, and the
        // list keeps the order.
        if (!mObjectSet.contains(q)) {
            mObjectSet.insert(q);
            mObjects.append(ManagedObjectPtr(q));
        }
        if (mRegistry)
            mRegistry->registerObject(q, this);
        for (const ManagedRelationship* relationship : q->relationships()) {
            if (relationship->description()->encodingMethod != EncodingMethod::Embed)
                continue;
            for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
                if (destination->entity() && destination->isRegistered()
                    && !queue.contains(destination.data()))
                    queue.append(destination.data());
            }
        }
    }
}

// Keeps the membership in step with the object's state: a loaded object joins, and an inserted or
// removed one that has lost its connection to the graph leaves. Members of an unplaced file stay,
// because there a missing connection does not mean a deletion.
void ManagedObjectFileMapper::updateMembership(ManagedObject* object)
{
    if (!object)
        return;
    const ManagedObject::State state = object->state();
    if (state == ManagedObject::Loaded) {
        if (!mObjectSet.contains(object)) {
            mObjectSet.insert(object);
            mObjects.append(ManagedObjectPtr(object));
        }
        return;
    }
    if ((state == ManagedObject::Inserted || state == ManagedObject::Removed) && !object->isConnectedToGraph()
        && mObjectSet.contains(object) && !isUnplaced()) {
        // Taking the object out of mObjects may drop the last reference to it, and its id is still
        // needed below.
        const ManagedObjectPtr keep(object);
        mObjectSet.remove(object);
        for (int i = 0; i < mObjects.size(); ++i) {
            if (mObjects.at(i).data() == object) {
                mObjects.removeAt(i);
                break;
            }
        }
        // The root's id stays registered, so that the file can still be found by it while its
        // removal waits for a save.
        if (object != mRoot.data() && mRegistry)
            mRegistry->unregisterId(object->id());
    }
}

// Works on a copy of the list, which keeps the objects alive and the loop steady should nullify()
// lead to changes in mObjects. Emptying the tables at the end also withdraws this file's
// references from the registry.
void ManagedObjectFileMapper::unload()
{
    const QList<ManagedObjectPtr> objects = mObjects;
    for (const ManagedObjectPtr& object : objects) {
        if (mRegistry)
            mRegistry->unregisterId(object->id());
        ManagedObject::nullify(object.data());
    }
    mObjects.clear();
    mObjectSet.clear();
    replaceStoredTables({}, {}, {}, {});
}

void ManagedObjectFileMapper::replaceStoredTables(const QSet<QUuid>& ids, const QSet<Entity*>& entities,
    const SearchableValueIndex& values, const ExternalReferenceIndex& references)
{
    if (mRegistry) {
        // Old references are withdrawn before the new ones are announced; in the other order an id
        // present in both tables would end up removed. mReferences is assigned after both loops
        // because the first one still needs its old content, and the destructor relies on it
        // matching what was announced.
        for (auto it = mReferences.cbegin(); it != mReferences.cend(); ++it)
            mRegistry->removeReference(it.key(), this);
        for (auto it = references.cbegin(); it != references.cend(); ++it)
            mRegistry->addReference(it.key(), this);
    }
    mIds = ids;
    mEntities = entities;
    mSearchableValues = values;
    mReferences = references;
}

void ManagedObjectFileMapper::setLoadedObjectsCheck(LoadedObjectsCheck check)
{
    loadedObjectsCheck = check;
}

// The checks of the document throw before a member or table of the mapper is changed, so a
// rejected file leaves the mapper as it was. Only then are the objects built, registered and the
// tables swapped. The result holds the file's objects and, after a full read, those that the
// per-user file adds.
QList<ManagedObjectPtr> ManagedObjectFileMapper::decode(ManagedObjectPlaceholderProvider* placeholders,
    const ManagedObjectDecoder& document, FileLoadingMode mode, const ManagedObjectDecoder* userDocument)
{
    const QString path = document.path().isEmpty() ? currentLocation() : document.path();
    // Damage is named against the file that holds it, before any of its objects is made: an object
    // without a GUID would be filed under the null id, one of an unknown class leaves the file without
    // its root.
    if (!document.readError.isEmpty())
        throw ManagedObjectFileMapperException(
            translate("The file %1 cannot be read: %2.").arg(path, document.readError), path);
    if (!document.unknownRootClass.isNull())
        throw ManagedObjectFileMapperException(
            translate("The file %1 is either corrupted or not an Zevo Sarnel file: its object is of the class "
                      "\"%2\", which is not a class of Zevo Sarnel.")
                .arg(path, document.unknownRootClass),
            path);
    // An empty file and a text that did not parse get messages of their own; the general message
    // is left for the remaining ways to end up without records.
    if (document.records.isEmpty()) {
        if (QFileInfo(path).exists() && QFileInfo(path).size() == 0)
            throw ManagedObjectFileMapperException(translate("The file %1 is empty.").arg(path), path);
        if (document.parseErrorLine > 0)
            throw ManagedObjectFileMapperException(
                translate("The file %1 is either corrupted or not an Zevo Sarnel file: line %2: %3.")
                    .arg(path)
                    .arg(document.parseErrorLine)
                    .arg(document.parseError),
                path);
        throw ManagedObjectFileMapperException(
            translate("The file %1 is either corrupted or not an Zevo Sarnel file.").arg(path), path);
    }
    // Text that reads as no number does not stop the load; the registry just gets a note of it.
    if (mRegistry) {
        for (const QString& line : document.unconvertedValues)
            mRegistry->noteUnconvertedValue(line);
    }
    if (!document.invalidId.isNull())
        throw ManagedObjectFileMapperException(
            translate("The file %1 holds an object whose id \"%2\" is not a GUID.").arg(path, document.invalidId), path);
    // Two objects under one id (a block copied within the file): keeping either would lose the other
    // at the next save.
    if (!document.duplicateId.isNull())
        throw ManagedObjectFileMapperException(
            translate("The file %1 holds two objects with the id %2: %3 and %4.")
                .arg(path, document.duplicateId.toString(), document.duplicateFirst, document.duplicateSecond),
            path);
    // One id must lead to one file, since the registry finds files by id. Ids already registered
    // to this mapper pass, which lets the same file be decoded again, for instance in full after a
    // lazy read.
    if (mRegistry) {
        for (const QUuid& id : document.definedIds) {
            ManagedObjectFileMapper* other = mRegistry->fileMapperForId(id);
            if (other && other != this)
                throw ManagedObjectFileMapperException(
                    translate("The file %1 contains objects with IDs that have already been loaded from %2. "
                              "You may "
                              "need to delete one of these files to continue loading.")
                        .arg(path, other->currentLocation()),
                    path);
        }
    }

    // There is at least one record here, as an empty list has thrown above.
    const DecodedObjectRecord& first = document.records.first();
    // A lazy read needs both the request for it and a class that supports it: LazyLoad on a class
    // without that support still gives full = true.
    const bool full = !(first.entity->isLazyLoadSupported().toBool() && mode == FileLoadingMode::LazyLoad);
    Model* model = mRegistry && mRegistry->dataSet() ? mRegistry->dataSet()->model() : nullptr;
    const ManagedObjectFileReader reader(model, placeholders, 0);
    ManagedObjectBuildResult built = reader.buildFromDocument(document, full);

    // replaceStoredTables() overwrites mIds further down, so the old ids are kept to find those
    // that are gone. If the last read gave A and B and this one gives A and C, B is unregistered.
    const QSet<QUuid> oldIds = mIds;
    mObjects.clear();
    mObjectSet.clear();
    for (const ManagedObjectPtr& object : qAsConst(built.objects))
        addObjectTree(object.data());
    // The check and the note of a full read come after addObjectTree(), when the members and the
    // root are in place.
    if (full && loadedObjectsCheck)
        loadedObjectsCheck(*this, built.objects);
    if (full && mRegistry)
        mRegistry->noteReadInFull(this);
    if (mRegistry) {
        for (const QUuid& id : oldIds) {
            if (!built.ids.contains(id))
                mRegistry->unregisterId(id);
        }
    }
    // Building the objects of a file read from disk is no edit of it; a file that must be
    // written whatever is edited (the upgrade of an older project left it staged) stays so.
    const bool mustBeWritten = mCount == kStickyModified;
    // The reset moves mGeneration on as well, even when the sticky mark is put back right after
    // it.
    resetChangeCounter();
    if (mustBeWritten)
        mCount = kStickyModified;
    if (mRegistry)
        mRegistry->setFileModified(this, mustBeWritten);
    replaceStoredTables(built.ids, built.entities, built.searchableValues, built.references);
    // addObjectTree() registers the objects that were built and reached. After a lazy read the ids
    // are mapped to this file directly as well, so that looking one up leads here before its
    // object is loaded.
    if (mode == FileLoadingMode::LazyLoad && mRegistry) {
        for (const QUuid& id : qAsConst(built.ids))
            mRegistry->setMapperForId(id, this);
    }

    recordDiskState();
    QList<ManagedObjectPtr> result = built.objects;
    // Per-user values are read with a full load alone. An object whose id the project file also
    // holds is in the result already, so it is not added twice.
    if (full) {
        for (const ManagedObjectPtr& object : readUserFile(placeholders, userDocument)) {
            if (!built.ids.contains(object->id()))
                result.append(object);
        }
    }
    return result;
}

QString ManagedObjectFileMapper::userFileLocation() const
{
    return mUserFile.fileSystem() ? mUserFile.currentPath() : userFilePath();
}

// A per-user document decoded beforehand spares reading the file here. An absent file gives an
// empty list and no error, since a project file need not have one.
QList<ManagedObjectPtr> ManagedObjectFileMapper::readUserFile(
    ManagedObjectPlaceholderProvider* placeholders, const ManagedObjectDecoder* userDocument)
{
    Model* model = mRegistry && mRegistry->dataSet() ? mRegistry->dataSet()->model() : nullptr;
    const ManagedObjectFileReader reader(model, placeholders, ManagedObjectFileReader::UserMode);
    if (userDocument)
        return reader.buildFromDocument(*userDocument, true).objects;
    const std::unique_ptr<ManagedObjectDecoder> read = ManagedObjectDecoder::readIfPresent(userFileLocation(), model);
    return read ? reader.buildFromDocument(*read, true).objects : QList<ManagedObjectPtr>();
}

// A failed stage() ends the save before commit(), so the saved file is not replaced.
bool ManagedObjectFileMapper::save(QString& error)
{
    return stage(error) && commit(error);
}

// A removed root has nothing to write, as commit() takes its file away. A live root is written
// when it has changed or when its file is missing from the disk; otherwise there is nothing to
// stage.
bool ManagedObjectFileMapper::stage(QString& error)
{
    const bool removed = isRemovedRoot();
    if (removed && !isOnDisk())
        return true;
    if (isLive() && !removed && (mCount != 0 || !isOnDisk()))
        return writeFile(error);
    return true;
}

// Moves the staged copy to where the file belongs, or, for a removed root, moves the file to an
// empty path, which takes it away. The mark that writeFile() leaves when the saved bytes already
// match is used up here, so it spares one move and the next commit decides anew.
bool ManagedObjectFileMapper::commit(QString& error)
{
    mReplacedAtLastCommit = false;
    const bool removed = isRemovedRoot();
    if (removed && !isOnDisk())
        return true;
    const bool current = mSavedFileCurrent && !removed;
    mSavedFileCurrent = false;
    // The save clears the staging folder once every file is in place: the staged copy is moved there.
    if (!current && !mFile.moveTo(removed ? QString() : patternPath(), error, ContentFile::StagedCopy::MovedIntoPlace))
        return false;
    // Set after the move has succeeded, so it stays false when the commit failed, removed the file
    // or found it current.
    mReplacedAtLastCommit = !current && !removed;
    // Runs even when the file itself was current, because other files of the root may still wait
    // to be moved.
    if (mRoot) {
        QString hookError;
        if (!mRoot->moveFilesIntoPlace(&hookError)) {
            error = hookError;
            return false;
        }
    }
    return true;
}

bool ManagedObjectFileMapper::writeFile(QString& error)
{
    // Held until the function returns, so that walking the tree does not set off a lazy load in
    // the middle of the document.
    const ManagedObjectDataSetRegistry::LazyLoadingSuspension noLazyLoading(mRegistry);
    if (!mFile.fileSystem()) {
        if (FileSystem* files = fileSystem())
            mFile = files->contentFile(patternPath());
    }
    // Cleared first, so that a write that fails does not leave an earlier mark by which commit()
    // would skip the move.
    mSavedFileCurrent = false;
    // The document is made in memory and written out whole, so that every byte's write is checked: a
    // full disk must fail the save, not leave a short or empty file for the commit to put in place.
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    const ProjectFileFilter filter;
    ManagedObjectXmlWriter writer;
    const Model* model = mRoot ? mRoot->model() : nullptr;
    writer.writeHeader(&document, model ? model->name() : QString(), &filter);
    writer.writeObject(mRoot.data());
    // A failing hook does not cut the document short: it is still finished and written, and the
    // hook's result is joined to the outcome at the end, so the stage fails all the same.
    const bool hook = mRoot ? mRoot->writeData(&error) : true;
    writer.finish();
    // A document that is not whole is not put in place of the file.
    if (!writer.error().isEmpty()) {
        error = translate("Error writing %1: %2").arg(currentLocation(), writer.error());
        return false;
    }
    // A file whose saved bytes are already what would be written, where it belongs, is not written
    // again: an object marked changed by a relationship seen from the other side, or an edit undone,
    // must not rewrite (and, under source control, check out) a file the designer did not change.
    if (mFile.fileSystem() && !mFile.differsFrom(patternPath()) && mFile.savedHolds(document.data())) {
        mSavedFileCurrent = true;
        return hook;
    }
    QString reason;
    const QSharedPointer<QIODevice> device = mFile.open(QIODevice::WriteOnly | QIODevice::Truncate, &reason);
    if (!device) {
        error = reason.isEmpty() ? translate("Error writing to %1. Make sure you have write permission to the file.")
                                       .arg(currentLocation())
                                 : translate("Error writing to %1: %2").arg(QDir::toNativeSeparators(mFile.savedPath()), reason);
        return false;
    }
    // The write stands before the hook's result, so that the device is written and closed whatever
    // the hook returned.
    return writeDocument(device, document.data(), mFile.savedPath(), error) && hook;
}

bool ManagedObjectFileMapper::writeUserFile(QString& error)
{
    return stageUserFile(error) && commitUserFile(error, true);
}

bool ManagedObjectFileMapper::stageUserFile(QString& error)
{
    if (!mRoot)
        return true;
    // The per-user file is looked up when the root is set, and at that moment there may have been
    // no path or file system for it, so the lookup is tried once more.
    if (!mUserFile.fileSystem())
        setRoot(mRoot.data());
    if (!mUserFile.fileSystem())
        return true;
    // A per-user file that cannot be opened is not written, and fails nothing: it holds only view state.
    const QSharedPointer<QIODevice> device = mUserFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device)
        return true;
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    // The same tree is walked as in writeFile(); the filter alone decides what goes into the
    // per-user file.
    const UserFileFilter filter;
    ManagedObjectXmlWriter writer;
    const Model* model = mRoot->model();
    writer.writeHeader(&document, model ? model->name() : QString(), &filter);
    writer.writeObject(mRoot.data());
    // The root is always written, even without transient values.
    writer.finish();
    if (!writer.error().isEmpty()) {
        error = translate("Error writing %1: %2").arg(QDir::toNativeSeparators(mUserFile.savedPath()), writer.error());
        return false;
    }
    return writeDocument(device, document.data(), mUserFile.savedPath(), error);
}

bool ManagedObjectFileMapper::commitUserFile(QString& error, bool tidyStaging)
{
    if (!mRoot || !mUserFile.fileSystem())
        return true;
    // The target is the path under which the per-user file was looked up, so this step does not
    // rename it.
    const bool moved
        = mUserFile.moveTo(mUserFile.savedRelativePath(), error, ContentFile::StagedCopy::MovedIntoPlace);
    // Committed, the staged copy has served: left behind, a clean exit would leave it in the project.
    if (moved && mUserFile.fileSystem()) {
        // With tidyStaging the file system clears the copy away. Without it the copy is deleted
        // directly, but just while the file counts as staged, since currentPath() could otherwise
        // name the saved file itself.
        if (tidyStaging)
            mUserFile.fileSystem()->removeStagedCopy(mUserFile);
        else if (mUserFile.isStaged())
            QFile::remove(mUserFile.currentPath());
    }
    // Setting the same root again looks the per-user file up anew, under the path that the root
    // has now.
    setRoot(mRoot.data());
    return moved;
}

// Derives from the objects in memory the tables that answer for an unmodified file, and drops
// members that have lost their connection to the graph.
void ManagedObjectFileMapper::rebuildTablesFromObjects()
{
    QSet<QUuid> ids;
    QSet<Entity*> entities;
    SearchableValueIndex values;
    ExternalReferenceIndex references;
    // A copy, because members are removed from mObjects inside the loop.
    const QList<ManagedObjectPtr> objects = mObjects;
    // The objects of a file the tree cannot place are none of them connected; all of them stay its own.
    const bool unplaced = isUnplaced();
    for (const ManagedObjectPtr& object : objects) {
        if (!object->isConnectedToGraph() && !unplaced) {
            // A disconnected root adds nothing to the tables, yet it is not dropped here and its
            // id stays registered.
            if (object.data() != mRoot.data()) {
                mObjectSet.remove(object.data());
                mObjects.removeOne(object);
                if (mRegistry)
                    mRegistry->unregisterId(object->id());
            }
            continue;
        }
        ids.insert(object->id());
        Entity* entity = object->entity();
        entities.insert(entity);
        if (!entity)
            continue;
        for (const PropertyDescription* description : entity->properties()) {
            if (description->isSearchable)
                values[description].insert(object->properties().at(description->index)->value());
        }
        for (const ManagedRelationship* relationship : object->relationships()) {
            if (!isStoredReference(relationship->description()))
                continue;
            for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
                ManagedObjectFileMapper* other
                    = mRegistry ? mRegistry->fileMapperForId(destination->id()) : nullptr;
                // References inside the file are left out. If object A here refers to B in another
                // file and the inverse is named "uses", references[B] gets the entry "uses" with
                // A, the form that holdsReferencesFor() looks up.
                if (other && other != this)
                    references[destination->id()].insert(
                        relationship->description()->inverseName, object->id());
            }
        }
    }
    replaceStoredTables(ids, entities, values, references);
}

// Belongs after a successful commit(): the file may have moved, so mFile is looked up again under
// the path it has now. A file whose root is not live keeps its tables.
void ManagedObjectFileMapper::finishSave()
{
    if (isLive())
        rebuildTablesFromObjects();
    resetChangeCounter();
    if (FileSystem* files = fileSystem())
        mFile = files->contentFile(patternPath());
}

// Paths are compared with their case folded, so "A.xml" and "a.xml" count as one file and are
// added once. The first failure ends the run, and nothing here takes back the files added before
// it.
bool ManagedObjectFileMapper::addFilesToRestorePoint(RestorePoint* restorePoint) const
{
    QSet<QString> added;
    for (const QString& path : allFilePaths()) {
        if (added.contains(path.toCaseFolded()))
            continue;
        added.insert(path.toCaseFolded());
        if (!restorePoint->addFile(path))
            return false;
    }
    return true;
}

// Below the sticky value the deltas add up and can cancel out: +1 and then -1 gives 0, and the
// file is unmodified again. Once sticky, the counter ignores further deltas, and
// resetChangeCounter() is the way out. The registry is told after each call, even when the count
// stayed the same.
void ManagedObjectFileMapper::countModification(int delta)
{
    if (mCount != kStickyModified) {
        if (delta == kStickyModified)
            mCount = kStickyModified;
        else
            mCount += delta;
    }
    if (mRegistry)
        mRegistry->setFileModified(this, mCount != 0);
}

// The new generation shows that counts taken before the reset no longer apply. The registry is not
// told here; decode() and settleUnchanged() do that themselves.
void ManagedObjectFileMapper::resetChangeCounter()
{
    mCount = 0;
    ++mGeneration;
}

// Declares the file unmodified without rebuilding its tables, so it suits a file whose content
// still matches them; after a save finishSave() is the one to use.
void ManagedObjectFileMapper::settleUnchanged()
{
    resetChangeCounter();
    if (mRegistry)
        mRegistry->setFileModified(this, false);
}
