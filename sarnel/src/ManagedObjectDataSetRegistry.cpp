/*
 * Keeps track of which file mapper holds which object id, and loads project files through those
 * mappers. A load lists the files, makes their mappers, decodes them, leaves out files with stray
 * singletons or cycles, then links and finishes the objects. Files still held as skeletons are
 * read in full when loadObjects or loadReferringObjects asks for them, with the same placeholders,
 * model checks and finishing step. reloadFiles sends changed files through the preload path again.
 * What goes wrong on the way is collected as texts that callers fetch afterwards.
 */
#include "ManagedObjectDataSetRegistry.h"

#include "ContentFile.h"
#include "ContentFolder.h"
#include "Entity.h"
#include "Exception.h"
#include "FileSystem.h"
#include "LoadObjectsOperation.h"
#include "LoadScope.h"
#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectMapperLoader.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "ModelCheck.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "RestorePoint.h"
#include "ScopedLoadTimer.h"
#include "UnitOfWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The id of the object a file is named for: from the file name, else from the first
// object element of the file.
QUuid objectIdOfFile(const QString& path)
{
    // A braced group of 36 hex digits and hyphens in the file name is taken as the id, so a file
    // named that way is identified without being opened. The expression is static and so is built
    // once.
    static const QRegularExpression sBraced(QStringLiteral("\\{[0-9a-fA-F-]{36}\\}"));
    const QRegularExpressionMatch match = sBraced.match(QFileInfo(path).fileName());
    if (match.hasMatch())
        return QUuid::fromString(match.capturedRef(0));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QUuid();
    QXmlStreamReader reader(&file);
    // Steps into an "objects" element and skips other elements whole until it meets an "object". A
    // file that cannot be opened or has no such element gives a null id, which mapperForFile takes
    // as the sign to search by path instead.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("objects"))
            continue;
        if (reader.name() == QLatin1String("object"))
            return QUuid::fromString(reader.attributes().value(QLatin1String("id")));
        reader.skipCurrentElement();
    }
    return QUuid();
}

// The chains whose links must form trees, or for VCAs a hierarchy without loops: the browsers' folders, the
// mixer's routing and the VCAs' control. A cycle of them has no root: walks up it never end, the buses of a routing
// cycle feed each other and the VCAs of a control loop scale each other. The model check finds them (either side of
// a pair, as a damaged file may give either); the files of such a cycle are left out, named so.
struct TreeChain
{
    const char* chain;
    // Used for a cycle of two or more objects, while selfText is for one object linked to itself.
    // %1 takes the path of the file. The texts are marked for translation here under the
    // registry's context and translated by tr in withoutCycles.
    const char* cycleText;
    const char* selfText;
};
const TreeChain kTreeChains[] = {
    { "folder", QT_TRANSLATE_NOOP("ManagedObjectDataSetRegistry", "%1 (one of the folders of a cycle, each inside the next)"),
        QT_TRANSLATE_NOOP("ManagedObjectDataSetRegistry", "%1 (an item that is its own folder)") },
    { "output",
        QT_TRANSLATE_NOOP("ManagedObjectDataSetRegistry", "%1 (one of the buses of a routing cycle, each routed into the next)"),
        QT_TRANSLATE_NOOP("ManagedObjectDataSetRegistry", "%1 (a bus routed into itself)") },
    { "masters",
        QT_TRANSLATE_NOOP("ManagedObjectDataSetRegistry", "%1 (one of the VCAs of a control loop, each controlled by the next)"),
        QT_TRANSLATE_NOOP("ManagedObjectDataSetRegistry", "%1 (a VCA that controls itself)") },
};

} // namespace

ManagedObjectDataSetRegistry::ManagedObjectDataSetRegistry(ManagedObjectDataSet* dataSet)
    : mDataSet(dataSet)
{
}

// The member set is emptied before the mappers are deleted, so code that runs during their
// deletion finds an empty set and not pointers to mappers already gone.
ManagedObjectDataSetRegistry::~ManagedObjectDataSetRegistry()
{
    const QSet<ManagedObjectFileMapper*> mappers = mFileMappers;
    mFileMappers.clear();
    qDeleteAll(mappers);
}

// A stored folder wins; without one the source directory of the data set's file system is given.
// With neither the result is empty. mapperForFile resolves relative paths against it.
QString ManagedObjectDataSetRegistry::projectFolder() const
{
    if (mProjectFolder.isEmpty() && mDataSet && mDataSet->fileSystem())
        return mDataSet->fileSystem()->sourceDirectory().absolutePath();
    return mProjectFolder;
}

void ManagedObjectDataSetRegistry::recoverInterruptedSave()
{
    if (!mDataSet || !mDataSet->fileSystem())
        return;
    QString error;
    bool rolledBack = false;
    // A restore that fails stops the load here, before a single object file is read.
    if (!RestorePoint::recoverInterruptedSave(mDataSet->fileSystem()->sourceDirectory(), error, &rolledBack))
        throw Exception(error);
    // Once set, the flag stays set: a second call that finds nothing to recover does not clear it.
    mRolledBackInterruptedSave = mRolledBackInterruptedSave || rolledBack;
}

void ManagedObjectDataSetRegistry::load()
{
    // A save that was interrupted left its restore point: put its files back first.
    recoverInterruptedSave();
    LoadScope scope(this);
    ManagedObjectBuilder builder(this);
    QList<ContentFile> files;
    if (mDataSet && mDataSet->fileSystem()) {
        // Type 0 is the model's object folders and type 1 the ".user" folder, as registered in the
        // data set's initialize.
        files = mDataSet->fileSystem()->contentFiles(0);
        files += mDataSet->fileSystem()->contentFiles(1);
        // Recorded before decoding starts, so listedFiles also names files that then fail to load.
        QSet<QString> listed;
        for (const ContentFile& file : qAsConst(files))
            listed.insert(file.savedPath());
        {
            QMutexLocker lock(&mMutex);
            mListedFiles = listed;
        }
        // A folder where an object file should be (a bad merge, a partial checkout) holds no
        // object: the objects of that file are missing from the project.
        QStringList folders;
        // A folder that cannot be listed hides every file it holds: the project is as incomplete.
        for (uint type : { 0u, 1u })
            folders += mDataSet->fileSystem()->unreadableContentFolders(type);
        for (uint type : { 0u, 1u }) {
            for (const ContentFolder& folder : mDataSet->fileSystem()->contentFolders(type, false)) {
                for (const QString& path : folder.foldersNamedAsFiles())
                    folders.append(tr("%1 (a folder where an object file should be)").arg(QDir::toNativeSeparators(path)));
            }
        }
        noteUnloadedFiles(folders);
    }
    preload(createMappers(files), &builder);
}

// Equal texts are kept once. Ten references from one file to the same missing id give one entry,
// while references to it from two files give two, as the file is part of the text.
void ManagedObjectDataSetRegistry::noteMissingObject(const QUuid& id, const QString& referencingFile)
{
    const QString text = referencingFile.isEmpty()
        ? tr("the object %1, which is referred to but is in no object file of the project").arg(id.toString())
        : tr("%1 (refers to the object %2, which is in no object file of the project)")
              .arg(QDir::toNativeSeparators(referencingFile), id.toString());
    QMutexLocker lock(&mMutex);
    if (!mMissingObjects.contains(text))
        mMissingObjects.append(text);
}

QStringList ManagedObjectDataSetRegistry::missingObjects() const
{
    QMutexLocker lock(&mMutex);
    return mMissingObjects;
}

void ManagedObjectDataSetRegistry::noteValueFinding(const QString& text)
{
    QMutexLocker lock(&mMutex);
    if (!mValueFindings.contains(text))
        mValueFindings.append(text);
}

void ManagedObjectDataSetRegistry::noteUnconvertedValue(const QString& text)
{
    QMutexLocker lock(&mMutex);
    if (!mUnconvertedValues.contains(text))
        mUnconvertedValues.append(text);
}

QStringList ManagedObjectDataSetRegistry::unconvertedValues() const
{
    QMutexLocker lock(&mMutex);
    return mUnconvertedValues;
}

QStringList ManagedObjectDataSetRegistry::valueFindings() const
{
    QMutexLocker lock(&mMutex);
    return mValueFindings;
}

// Lines already held are passed over, as a reload can check the same objects again and find the
// same problem.
void ManagedObjectDataSetRegistry::noteModelProblems(const QStringList& lines)
{
    QMutexLocker lock(&mMutex);
    for (const QString& line : lines) {
        if (!mModelProblems.contains(line))
            mModelProblems.append(line);
    }
}

QStringList ManagedObjectDataSetRegistry::modelProblems() const
{
    QMutexLocker lock(&mMutex);
    return mModelProblems;
}

QStringList ManagedObjectDataSetRegistry::withoutModelProblems(const QList<ManagedObjectPtr>& loaded)
{
    QList<ManagedObject*> objects;
    objects.reserve(loaded.size());
    for (const ManagedObjectPtr& object : loaded)
        objects.append(object.data());
    return withoutModelProblems(objects);
}

// Takes links that break the model's rules out of the objects and returns one list of texts on
// what was found; the objects themselves are not returned. The texts are also recorded in the
// registry, so a caller that wants just the effect can ignore the result.
QStringList ManagedObjectDataSetRegistry::withoutModelProblems(const QList<ManagedObject*>& objects)
{
    // An object is named by the location of its file, or by its id when no mapper is registered
    // for it.
    const auto fileOf = [this](const ManagedObject* object) {
        const ManagedObjectFileMapper* mapper = fileMapperForId(object->id());
        return mapper ? mapper->currentLocation() : object->id().toString();
    };
    // Links of the wrong class first: the cycles are looked for among the links that stay.
    const QStringList lines = model_check::removeWrongKinds(objects, fileOf) + model_check::removeCycles(objects, fileOf);
    noteModelProblems(lines);
    return lines;
}

// Reuses the mapper already known for a file, which is how a reload fills the existing mapper
// again, and makes a new one otherwise. The result follows the order of the files and takes a path
// once: paths a, b, a give two entries.
QList<ManagedObjectFileMapper*> ManagedObjectDataSetRegistry::createMappers(const QList<ContentFile>& files)
{
    ScopedLoadTimer timer(QStringLiteral("Create mappers"));
    QList<ManagedObjectFileMapper*> result;
    QSet<QString> seen;
    for (const ContentFile& file : files) {
        const QString path = file.savedPath();
        if (seen.contains(path))
            continue;
        seen.insert(path);
        ManagedObjectFileMapper* mapper = mapperForFile(path);
        if (!mapper)
            mapper = new ManagedObjectFileMapper(this, file);
        result.append(mapper);
    }
    return result;
}

// Finds the mapper by the id in the file's name or content, and by path when there is no id to be
// had. This can open and read the file, so it costs more than a lookup by id. A relative path is
// taken from the project folder.
ManagedObjectFileMapper* ManagedObjectDataSetRegistry::mapperForFile(const QString& path) const
{
    QMutexLocker lock(&mMutex);
    const QString absolute
        = QDir::isRelativePath(path) ? QDir::cleanPath(QDir(projectFolder()).absoluteFilePath(path)) : path;
    const QUuid id = objectIdOfFile(absolute);
    // An id settles the answer: when it is not registered the result is null, and the search by
    // path is not tried.
    if (!id.isNull())
        return mIdToMapper.value(id);
    // A file whose name carries no id and that is gone from disk (or holds no object any
    // more) is still known by the path it was read from.
    const QString cleaned = QDir::cleanPath(absolute);
    for (ManagedObjectFileMapper* mapper : mFileMappers) {
        if (QDir::cleanPath(mapper->filePath()) == cleaned)
            return mapper;
    }
    return nullptr;
}

// Loads the mappers' files up to finished objects. The order matters: preloadMappers gives the
// decoded objects, the builder links them, ordered relationships are sorted once the links exist,
// and finalizeLoading then works out what is connected to the project root. Throws when no root
// project object is there at the end.
void ManagedObjectDataSetRegistry::preload(
    const QList<ManagedObjectFileMapper*>& mappers, ManagedObjectBuilder* builder)
{
    ScopedLoadTimer timer(QStringLiteral("Total preload"));
    // UniqueConnection keeps a builder that is passed in again from reporting its progress twice.
    connect(builder, &ManagedObjectBuilder::progressMade, this, &ManagedObjectDataSetRegistry::progressMade,
        Qt::UniqueConnection);
    Model* model = mDataSet ? mDataSet->model() : nullptr;
    QList<QUuid> globals;
    if (model) {
        // Instances of global entities get a resolved placeholder for the time of the load, so
        // that references from the files can find them. An instance that had a placeholder before
        // is not put in globals, so the loop at the end takes away just the ones added here.
        for (Entity* entity : model->entities()) {
            if (!entity->isGlobal())
                continue;
            for (ManagedObject* instance : entity->instances(false)) {
                if (!mPlaceholders.hasPlaceholder(instance->id())) {
                    mPlaceholders.placeholderFor(instance->id())->setResolvedObject(instance);
                    globals.append(instance->id());
                }
            }
        }
    }

    const QList<ManagedObjectPtr> loaded = preloadMappers(mappers);
    QList<ManagedObject*> objects;
    objects.reserve(loaded.size());
    for (const ManagedObjectPtr& object : loaded)
        objects.append(object.data());
    {
        ScopedLoadTimer phase(QStringLiteral("Hookup relationships"));
        builder->buildObjects(objects, false);
    }
    {
        ScopedLoadTimer phase(QStringLiteral("Sort relationships"));
        builder->sortTransientOrderedRelationships(objects);
    }
    finalizeLoading(objects);

    // Tested last, because the file of the root object may have been left out on the way, by a
    // failed decode or as part of a cycle. A data set without a model ends here as well.
    if (!model || !model->rootEntity() || !model->rootEntity()->singletonInstance())
        throw Exception(tr("The project could not be loaded as it contains no root project object."));
    for (const QUuid& id : qAsConst(globals))
        mPlaceholders.takePlaceholder(id);
}

// Decodes the files and returns the objects that may stay in the project, not yet linked by the
// builder. Files that fail to decode, hold stray singletons or close a cycle lose their mappers on
// the way, so the caller must not go on using the list of mappers it passed in.
QList<ManagedObjectPtr> ManagedObjectDataSetRegistry::preloadMappers(
    const QList<ManagedObjectFileMapper*>& mappers)
{
    ScopedLoadTimer timer(QStringLiteral("Preload mappers"));
    ManagedObjectMapperLoader loader(
        &mPlaceholders, mDataSet ? mDataSet->model() : nullptr, mappers, FileLoadingMode::LazyLoad);
    connect(
        &loader, &ManagedObjectMapperLoader::progressMade, this, &ManagedObjectDataSetRegistry::progressMade);
    // When files are handed back, a document kept from an earlier full read is used again if it
    // still matches the file at its current location. Mappers without such a document are not in
    // the table, and their files are read.
    if (mHandingBack) {
        ManagedObjectReadDocuments current;
        for (ManagedObjectFileMapper* mapper : mappers) {
            const auto kept = mReadDocuments.constFind(mapper);
            if (kept != mReadDocuments.cend() && kept->isCurrentAt(mapper->currentLocation()))
                current.insert(mapper, *kept);
        }
        loader.decodeFrom(current);
    }
    // The loader fills a local table, so the lock need not be held while files are decoded.
    ManagedObjectReadDocuments skeletons;
    {
        QMutexLocker lock(&mMutex);
        if (mKeepingSkeletonDocuments)
            loader.keepSkeletonDocumentsIn(&skeletons);
    }
    loader.decodeObjects();
    if (!skeletons.isEmpty()) {
        QMutexLocker lock(&mMutex);
        // The flag is tested a second time because keepSkeletonDocuments(false) may have been
        // called during decoding; merging then would fill the table it has just emptied.
        if (mKeepingSkeletonDocuments) {
            for (auto it = skeletons.cbegin(); it != skeletons.cend(); ++it)
                mSkeletonDocuments.insert(it.key(), it.value());
        }
    }
    // dropMapper deletes the mapper, so the pointers in this set are not to be followed after the
    // loop. The texts to report come from the loader.
    const QSet<ManagedObjectFileMapper*> failed = loader.failedMappers();
    for (ManagedObjectFileMapper* mapper : failed)
        dropMapper(mapper);
    noteUnloadedFiles(loader.failedFiles());
    // The cycle search gets the list with stray singletons already taken out. The mappers list may
    // by now hold pointers to deleted mappers; withoutCycles compares those pointers with live
    // ones and does not follow them.
    const QList<ManagedObjectPtr> kept = withoutCycles(withoutStraySingletons(loader.loadedObjects()), mappers);
    // The result is not needed: the bad links are gone from the objects and the texts are recorded
    // inside.
    withoutModelProblems(kept);
    return kept;
}

QList<ManagedObjectPtr> ManagedObjectDataSetRegistry::withoutStraySingletons(const QList<ManagedObjectPtr>& loaded)
{
    // A file holding a second root of a singleton class (an event file whose class was changed to
    // Workspace) would make the project hold two: when one of them is in the class's own file, the
    // others are left out as damaged files. Without one there (an older project, read before its files
    // move) nothing is left out.
    QHash<Entity*, QList<ManagedObjectFileMapper*>> roots;
    for (const ManagedObjectPtr& object : loaded) {
        Entity* entity = object->entity();
        if (!entity || !entity->isSingleton())
            continue;
        ManagedObjectFileMapper* mapper = fileMapperForId(object->id());
        // Counts an object just when it is the root of its file. A singleton stored inside another
        // object's file does not make that file a candidate for leaving out.
        if (mapper && mapper->rootObject() == object.data())
            roots[entity].append(mapper);
    }
    QList<ManagedObjectFileMapper*> stray;
    QStringList texts;
    for (auto it = roots.cbegin(); it != roots.cend(); ++it) {
        const QString ownFile = QDir::cleanPath(it.key()->filePath().toString());
        // A class is passed over when it has a single root, or when its file path is empty or
        // holds a brace or question mark, since such a path is not compared with those of real
        // files.
        if (it.value().size() < 2 || ownFile.isEmpty() || ownFile.contains(QLatin1Char('{'))
            || ownFile.contains(QLatin1Char('?')))
            continue;
        // Both sides go through cleanPath, so "./A//b.xml" and "A/b.xml" count as the same file.
        const auto inOwnFile = [&](const ManagedObjectFileMapper* mapper) {
            return QDir::cleanPath(mapper->contentFile().savedRelativePath()) == ownFile;
        };
        if (std::none_of(it.value().cbegin(), it.value().cend(), inOwnFile))
            continue;
        // With roots of one class in three files, one of them the class's own, the other two are
        // left out and named in the texts.
        for (ManagedObjectFileMapper* mapper : it.value()) {
            if (inOwnFile(mapper))
                continue;
            stray.append(mapper);
            texts.append(tr("%1 (holds the project's %2 object, whose file is %3)")
                             .arg(QDir::toNativeSeparators(mapper->filePath()), it.key()->name(),
                                 QDir::toNativeSeparators(ownFile)));
        }
    }
    if (stray.isEmpty())
        return loaded;
    return dropLoaded(loaded, stray, texts);
}

// Takes whole files out of a load: their objects leave the result, their placeholders no longer
// resolve, and their mappers are deleted. The objects must be gathered first, as they are asked
// for from the mappers that dropMapper deletes. The texts are those shown for the files left out.
QList<ManagedObjectPtr> ManagedObjectDataSetRegistry::dropLoaded(const QList<ManagedObjectPtr>& loaded,
    const QList<ManagedObjectFileMapper*>& mappers, const QStringList& texts)
{
    QSet<ManagedObject*> dropped;
    for (ManagedObjectFileMapper* mapper : mappers) {
        for (ManagedObject* object : mapper->objects()) {
            dropped.insert(object);
            // What refers to the objects of a file left out finds them missing, as for a damaged file.
            if (mPlaceholders.hasPlaceholder(object->id()))
                mPlaceholders.placeholderFor(object->id())->setResolvedObject(nullptr);
        }
    }
    QList<ManagedObjectPtr> kept;
    kept.reserve(loaded.size());
    for (const ManagedObjectPtr& object : loaded) {
        if (!dropped.contains(object.data()))
            kept.append(object);
    }
    for (ManagedObjectFileMapper* mapper : mappers)
        dropMapper(mapper);
    noteUnloadedFiles(texts);
    return kept;
}

QList<ManagedObjectPtr> ManagedObjectDataSetRegistry::withoutCycles(
    const QList<ManagedObjectPtr>& loaded, const QList<ManagedObjectFileMapper*>& mappers)
{
    // The files just read that close a cycle are left out like files that did not decode; one
    // of them at least is among those read, as the project had no cycle before.
    const QSet<ManagedObjectFileMapper*> read(mappers.cbegin(), mappers.cend());
    QList<ManagedObjectFileMapper*> cyclic;
    QStringList texts;
    QList<ManagedObject*> objects;
    objects.reserve(loaded.size());
    for (const ManagedObjectPtr& object : loaded)
        objects.append(object.data());
    // Two folders that lie inside each other come back as one cycle of size 2 and take cycleText,
    // with one text for the file of each. A folder inside itself is a cycle of size 1 and takes
    // selfText.
    for (const TreeChain& tree : kTreeChains) {
        for (const QList<ManagedObject*>& cycle : model_check::chainCycles(objects, QByteArray(tree.chain))) {
            const char* text = cycle.size() == 1 ? tree.selfText : tree.cycleText;
            for (ManagedObject* object : cycle) {
                ManagedObjectFileMapper* mapper = fileMapperForId(object->id());
                // Files that were not part of this read are left alone even when they belong to
                // the cycle. A file already chosen is not named again, so one caught by two chains
                // keeps the text of the first.
                if (!mapper || !read.contains(mapper) || cyclic.contains(mapper))
                    continue;
                cyclic.append(mapper);
                texts.append(tr(text).arg(QDir::toNativeSeparators(mapper->currentLocation())));
            }
        }
    }
    if (cyclic.isEmpty())
        return loaded;
    return dropLoaded(loaded, cyclic, texts);
}

QSet<QString> ManagedObjectDataSetRegistry::listedFiles() const
{
    QMutexLocker lock(&mMutex);
    return mListedFiles;
}

// Asks the file system anew, unlike listedFiles, which gives the list taken by the last load.
// Without a file system the set is empty.
QSet<QString> ManagedObjectDataSetRegistry::objectFilesOnDisk() const
{
    QSet<QString> paths;
    const FileSystem* files = mDataSet ? mDataSet->fileSystem() : nullptr;
    if (!files)
        return paths;
    for (uint type : { 0u, 1u }) {
        for (const ContentFile& file : files->contentFilesOnDisk(type, {}))
            paths.insert(file.savedPath());
    }
    return paths;
}

QStringList ManagedObjectDataSetRegistry::unloadedFiles() const
{
    QMutexLocker lock(&mMutex);
    return mUnloadedFiles;
}

// Full reads run on the thread that needs the objects, a bank build's among them.
void ManagedObjectDataSetRegistry::noteUnloadedFiles(const QStringList& paths)
{
    QMutexLocker lock(&mMutex);
    mUnloadedFiles += paths;
}

// Forgets a mapper and deletes it, so the caller's pointer is dead afterwards. The tables are
// cleared before the delete, because a lookup by id or path would otherwise hand out the dead
// pointer.
void ManagedObjectDataSetRegistry::dropMapper(ManagedObjectFileMapper* mapper)
{
    {
        QMutexLocker lock(&mMutex);
        if (ManagedObject* root = mapper->rootObject()) {
            // The id may have been registered for another mapper in the meantime; that entry must
            // stay.
            if (mIdToMapper.value(root->id()) == mapper)
                mIdToMapper.remove(root->id());
        }
        mFileMappers.remove(mapper);
        mSkeletonDocuments.remove(mapper);
    }
    mReadDocuments.remove(mapper);
    mapper->unload();
    // Ids the failed file registered point nowhere now.
    mIdToMapper.removeValue(mapper);
    delete mapper;
}

// The project root is brought up to date first and even when it is not in the list. Objects
// without an entity are passed over. linkPending calls this as well, as links made late can change
// what is connected.
void ManagedObjectDataSetRegistry::updateConnections(const QList<ManagedObject*>& objects)
{
    Model* model = mDataSet ? mDataSet->model() : nullptr;
    if (model && model->rootEntity()) {
        if (ManagedObject* root = model->rootEntity()->singletonInstance())
            root->updateConnectedToGraph();
    }
    for (ManagedObject* object : objects) {
        if (object->entity())
            object->updateConnectedToGraph();
    }
}

void ManagedObjectDataSetRegistry::finalizeLoading(const QList<ManagedObject*>& objects)
{
    ScopedLoadTimer timer(QStringLiteral("Finalize loading"));
    updateConnections(objects);
    const int total = objects.size();
    for (ManagedObject* object : objects) {
        // Objects that came fully loaded become Inserted. Skeletons keep NotLoaded, the state by
        // which readObjectFiles later recognises files still to be read.
        if (object->state() == ManagedObject::Loaded)
            object->setState(ManagedObject::Inserted);
        emit progressMade(1, total);
    }
    // Skeletons stay due until their file is read.
    for (ManagedObject* object : objects)
        object->requestLoadHook(true);
}

// Closes one level of nested loads, and just the outermost goes on to the hooks: with mLoads at 2,
// the first call brings it to 1 and returns. If a hook itself loads objects, the end of that load
// arrives here while mRunningLoadHooks is set and returns, so runs of hooks do not nest.
void ManagedObjectDataSetRegistry::endLoad(bool failed)
{
    if (--mLoads > 0 || mRunningLoadHooks || mPendingLoadHooks.isEmpty())
        return;
    // After a failed load the waiting hooks are thrown away, so that they neither run on objects
    // left half built nor wait for the next load.
    if (failed) {
        mPendingLoadHooks.clear();
        return;
    }
    mRunningLoadHooks = true;
    ManagedObject::runLoadHooks(mPendingLoadHooks, mDataSet ? mDataSet->unitOfWork() : nullptr);
    mRunningLoadHooks = false;
}

QSet<ManagedObjectFileMapper*> ManagedObjectDataSetRegistry::fileMappers() const
{
    return mFileMappers;
}

void ManagedObjectDataSetRegistry::addFileMapper(
    ManagedObjectFileMapper* fileMapper, const QList<QUuid>& objectIds)
{
    QMutexLocker lock(&mMutex);
    mFileMappers.insert(fileMapper);
    for (const QUuid& id : objectIds)
        mIdToMapper.insert(id, fileMapper);
}

ManagedObjectFileMapper* ManagedObjectDataSetRegistry::fileMapperForId(const QUuid& id) const
{
    QMutexLocker lock(&mMutex);
    return mIdToMapper.value(id);
}

ManagedObjectFileMapper* ManagedObjectDataSetRegistry::fileMapperForObject(const ManagedObject* object) const
{
    return object ? fileMapperForId(object->id()) : nullptr;
}

// Finds the mapper that stores the object and makes one when needed, so a call can change the
// registry. An object without a file path of its own belongs in the file of the object that embeds
// it and is added to that mapper with its tree. Null means that no such parent with a mapper was
// found, or that the object has no entity.
ManagedObjectFileMapper* ManagedObjectDataSetRegistry::mapperForObject(ManagedObject* object)
{
    if (!object || !object->entity())
        return nullptr;
    QMutexLocker lock(&mMutex);
    if (ManagedObjectFileMapper* mapper = mIdToMapper.value(object->id()))
        return mapper;
    if (object->filePath().isEmpty()) {
        for (ManagedRelationship* relationship : object->relationships()) {
            if (!relationship->isToOne())
                continue;
            const QList<ManagedObject*> destinations = relationship->destinations(true);
            ManagedObject* destination = destinations.value(0);
            if (!destination || !destination->entity())
                continue;
            ManagedRelationship* inverse = relationship->inverseRelationship(destination);
            // The parent is recognised from its side: its inverse relationship must use the Embed
            // encoding. A to-one link to an object that merely refers back does not qualify.
            if (!inverse || inverse->description()->encodingMethod != EncodingMethod::Embed)
                continue;
            if (ManagedObjectFileMapper* mapper = mIdToMapper.value(destination->id())) {
                mapper->addObjectTree(object);
                return mapper;
            }
        }
        return nullptr;
    }
    // An object with a file path becomes the start of a new file mapper.
    auto* mapper = new ManagedObjectFileMapper(this, object);
    mFileMappers.insert(mapper);
    return mapper;
}

void ManagedObjectDataSetRegistry::setMapperForId(const QUuid& id, ManagedObjectFileMapper* mapper)
{
    QMutexLocker lock(&mMutex);
    mIdToMapper.insert(id, mapper);
    mFileMappers.insert(mapper);
}

// Brings the id table, the placeholder and the set of mappers in step under one lock. Resolving
// the placeholder is what lets references to the id reach the object; setMapperForId leaves the
// placeholder as it is.
void ManagedObjectDataSetRegistry::registerObject(ManagedObject* object, ManagedObjectFileMapper* mapper)
{
    QMutexLocker lock(&mMutex);
    mIdToMapper.insert(object->id(), mapper);
    mPlaceholders.placeholderFor(object->id())->setResolvedObject(object);
    mFileMappers.insert(mapper);
}

// The mapper stays in mFileMappers, as its file may hold other objects.
void ManagedObjectDataSetRegistry::unregisterId(const QUuid& id)
{
    mIdToMapper.remove(id);
    mPlaceholders.takePlaceholder(id);
}

// The reference table is rewritten by a save's worker thread while the interface thread may read it (a
// lazy load run from an event during the save): every access holds the registry's lock, and readers
// iterate copies taken under it.
QSet<ManagedObjectFileMapper*> ManagedObjectDataSetRegistry::referencingMappersOf(const QUuid& id) const
{
    QMutexLocker lock(&mMutex);
    return mReferencingMappers.value(id);
}

void ManagedObjectDataSetRegistry::addReference(const QUuid& id, ManagedObjectFileMapper* mapper)
{
    QMutexLocker lock(&mMutex);
    mReferencingMappers.update(id, [mapper](QSet<ManagedObjectFileMapper*>& mappers) { mappers.insert(mapper); });
}

void ManagedObjectDataSetRegistry::removeReference(const QUuid& id, ManagedObjectFileMapper* mapper)
{
    QMutexLocker lock(&mMutex);
    mReferencingMappers.update(id, [mapper](QSet<ManagedObjectFileMapper*>& mappers) { mappers.remove(mapper); });
}

// The table as it stands, without the correction for uncommitted files that mappersReferencing
// makes.
QSet<ManagedObjectFileMapper*> ManagedObjectDataSetRegistry::storedReferencingMappers(const QUuid& id) const
{
    return referencingMappersOf(id);
}

// Starts from the reference table and corrects it for files with uncommitted changes, whose
// present references may differ from those recorded. Such a mapper is added when it refers to the
// target's file and taken out when it does not. The test is by file, so a changed file that refers
// to another object in the same target file is counted too. An id without a mapper gives an empty
// set.
QSet<ManagedObjectFileMapper*> ManagedObjectDataSetRegistry::mappersReferencing(const QUuid& id) const
{
    ManagedObjectFileMapper* target = fileMapperForId(id);
    if (!target)
        return {};
    QSet<ManagedObjectFileMapper*> result = referencingMappersOf(id);
    UnitOfWork* unit = mDataSet ? mDataSet->unitOfWork() : nullptr;
    if (unit) {
        for (ManagedObjectFileMapper* mapper : unit->objectFilesToCommit(UnitOfWork::Uncommitted)) {
            if (mapper->referencedFiles().contains(target))
                result.insert(mapper);
            else
                result.remove(mapper);
        }
    }
    return result;
}

void ManagedObjectDataSetRegistry::updateManagedObjectFileMapper(ManagedObject* object, const QString& path)
{
    if (ManagedObjectFileMapper* mapper = mapperForFile(path))
        mapper->addObjectTree(object);
}

// Returns the list it was given once the files have been dealt with, whether or not one had to be
// read. An empty list means that nothing was asked for or that loading was refused, because lazy
// loading is off or a paint is running.
QList<ManagedObject*> ManagedObjectDataSetRegistry::loadObjects(const QList<ManagedObject*>& objects)
{
    if (!isLazyLoadingEnabled() || objects.isEmpty())
        return {};
    // A load changes objects and sends signals, which must not happen in the middle of a paint.
    // The request is logged and the objects stay as they are.
    if (isPainting()) {
        qWarning("A paint asked to load %d project objects, first %s: not loaded", int(objects.size()),
            qPrintable(objects.first()->id().toString()));
        return {};
    }
    emit lazyLoadInProgress(true);
    {
        // The braces end the scope before the closing signal is sent, so whatever the scope does
        // at its end is over when listeners hear of it.
        LoadScope scope(this);
        readObjectFiles(objects);
    }
    emit lazyLoadInProgress(false);
    return objects;
}

// Works out which files must be read in full, decodes them in one go, and links and finishes their
// objects. The files of the objects asked for are followed through their references, so that a
// skeleton they refer to is read along with them.
void ManagedObjectDataSetRegistry::readObjectFiles(const QList<ManagedObject*>& objects)
{
    QList<ManagedObjectFileMapper*> toRead;
    {
        QMutexLocker lock(&mMutex);
        QList<ManagedObjectFileMapper*> work;
        QSet<ManagedObjectFileMapper*> inWork;
        for (ManagedObject* object : objects) {
            ManagedObjectFileMapper* mapper = mIdToMapper.value(object->id());
            if (mapper && !inWork.contains(mapper)) {
                work.append(mapper);
                inWork.insert(mapper);
            }
        }
        // The list grows while it is walked, which is why it goes by index. If A refers to B, and
        // B to A and C, and none is read yet, work becomes A, B, C; inWork keeps A from coming in
        // twice. A file read already is passed over and its references are not followed from here.
        for (int i = 0; i < work.size(); ++i) {
            ManagedObjectFileMapper* mapper = work.at(i);
            const ManagedObject* root = mapper->rootObject();
            if (!root || root->state() != ManagedObject::NotLoaded)
                continue;
            toRead.append(mapper);
            for (ManagedObjectFileMapper* referenced : mapper->referencedFiles()) {
                if (!inWork.contains(referenced)) {
                    work.append(referenced);
                    inWork.insert(referenced);
                }
            }
        }
    }
    if (toRead.isEmpty())
        return;
    ManagedObjectMapperLoader loader(
        &mPlaceholders, mDataSet ? mDataSet->model() : nullptr, toRead, FileLoadingMode::FullLoad);
    connect(
        &loader, &ManagedObjectMapperLoader::progressMade, this, &ManagedObjectDataSetRegistry::progressMade);
    // Documents are gathered while at least one caller of keepReadDocuments wants them, for
    // handBackFiles to use. With no such caller, leftovers from earlier reads are let go here.
    if (mKeepingReadDocuments.loadAcquire() > 0)
        loader.keepDocumentsIn(&mReadDocuments);
    else
        mReadDocuments.clear();
    QMutexLocker skeletonsLock(&mMutex);
    if (!mSkeletonDocuments.isEmpty()) {
        // Each kept document serves one full read; a file changed since is read again.
        ManagedObjectReadDocuments current;
        for (ManagedObjectFileMapper* mapper : qAsConst(toRead)) {
            const ManagedObjectReadDocument kept = mSkeletonDocuments.take(mapper);
            if (kept.isCurrentAt(mapper->currentLocation()))
                current.insert(mapper, kept);
        }
        loader.decodeFrom(current);
    }
    // Released before decoding, so that other threads can use the tables while the files are read.
    skeletonsLock.unlock();
    loader.decodeObjects();
    noteUnloadedFiles(loader.failedFiles());
    // This list holds the objects until the method ends; built has plain pointers to the same
    // objects for the builder.
    const QList<ManagedObjectPtr> loaded = loader.loadedObjects();
    QList<ManagedObject*> built;
    for (const ManagedObjectPtr& object : loaded)
        built.append(object.data());
    // Before any link is made: a cycle read from a file is never walked.
    withoutModelProblems(built);
    ManagedObjectBuilder builder(this);
    connect(&builder, &ManagedObjectBuilder::progressMade, this, &ManagedObjectDataSetRegistry::progressMade);
    builder.buildObjects(built, false);
    // Comes after the objects' own links are made and before they are finished, so that
    // connections are worked out with the links that had been waiting for them.
    linkPending(built, builder);
    finalizeLoading(built);
}

// An id with a mapper has its file loaded through the root object, and the answer is what the
// placeholder resolves to afterwards, which may be null. Other ids are looked up through the
// model's ManagedObject entity; without a model the result is null.
ManagedObject* ManagedObjectDataSetRegistry::loadObjectWithId(const QUuid& id)
{
    if (ManagedObjectFileMapper* mapper = fileMapperForId(id)) {
        if (ManagedObject* root = mapper->rootObject()) {
            LoadObjectsOperation operation(root);
            operation.execute();
        }
        return mPlaceholders.placeholderFor(id)->resolvedObject();
    }
    Model* model = mDataSet ? mDataSet->model() : nullptr;
    Entity* base = model ? model->entity(QStringLiteral("ManagedObject")) : nullptr;
    return base ? base->instanceWithId(id, true) : nullptr;
}

// Asks the mappers recorded as referring to the owner and stops at the first that holds a
// reference for this relationship. It starts no load, unlike loadReferringObjects.
bool ManagedObjectDataSetRegistry::hasReferringObjects(ManagedRelationship* relationship) const
{
    const ManagedObject* owner = relationship->owner();
    for (ManagedObjectFileMapper* mapper : referencingMappersOf(owner->id())) {
        if (mapper->holdsReferencesFor(relationship))
            return true;
    }
    return false;
}

void ManagedObjectDataSetRegistry::loadReferringObjects(ManagedRelationship* relationship)
{
    // loadObjects tests this too; testing it here saves the walk through the referring mappers.
    if (!isLazyLoadingEnabled())
        return;
    QList<ManagedObject*> roots;
    for (ManagedObjectFileMapper* mapper : referencingMappersOf(relationship->owner()->id())) {
        // A file read already has nothing to load (readObjectFiles passes over it): asked for on
        // every read of a relationship, the test of its references cost each edit of an object
        // that many files refer to a walk of those files.
        ManagedObject* root = mapper->rootObject();
        if (root && root->state() == ManagedObject::NotLoaded && mapper->holdsReferencesFor(relationship))
            roots.append(root);
    }
    if (!roots.isEmpty())
        loadObjects(roots);
}

// Finds the files that must be read again because they refer to the given ones, directly or
// through others. Just classes that support lazy loading take part, and roots in the state
// Inserted or Removed; a skeleton has no loaded content to renew. If B refers to A and C to B,
// giving A returns B and C. The given files are not in the result.
QStringList ManagedObjectDataSetRegistry::dependentLazyFiles(const QStringList& paths) const
{
    QList<ManagedObjectFileMapper*> queue;
    QSet<ManagedObjectFileMapper*> given;
    for (const QString& path : paths) {
        ManagedObjectFileMapper* mapper = mapperForFile(path);
        const ManagedObject* root = mapper ? mapper->rootObject() : nullptr;
        if (root && root->entity() && root->entity()->isLazyLoadSupported().toBool()
            && !given.contains(mapper)) {
            given.insert(mapper);
            queue.append(mapper);
        }
    }
    QSet<ManagedObjectFileMapper*> visited;
    QStringList result;
    while (!queue.isEmpty()) {
        ManagedObjectFileMapper* d = queue.takeFirst();
        visited.insert(d);
        for (const QUuid& id : d->objectIds()) {
            for (ManagedObjectFileMapper* q : referencingMappersOf(id)) {
                // A file is marked as visited when it is taken from the queue, not when it is put
                // in. One that refers to two objects of d can thus be listed twice, and
                // createMappers drops the repeat in reloadFiles.
                if (visited.contains(q) || given.contains(q))
                    continue;
                const ManagedObject* root = q->rootObject();
                if (root && root->entity() && root->entity()->isLazyLoadSupported().toBool()
                    && (root->state() == ManagedObject::Inserted
                        || root->state() == ManagedObject::Removed)) {
                    result.append(q->filePath());
                    queue.append(q);
                }
            }
        }
    }
    return result;
}

// Reads the given files again, together with the lazy files that depend on them. Files gone from
// disk lose their mappers first, then the old objects of the remaining ones are detached, and
// preload builds them anew. Throws when the project ends up without its root object.
void ManagedObjectDataSetRegistry::reloadFiles(const QSet<QString>& paths)
{
    // A reload reports its progress as any load does, and its end, which ends what the windows
    // show of it.
    emit lazyLoadInProgress(true);
    // Declared before the scope and so run after the scope's end, on an exception too. The windows
    // then hear of the end last, as in loadObjects.
    const auto ended = qScopeGuard([this] { emit lazyLoadInProgress(false); });
    LoadScope scope(this);
    Model* model = mDataSet ? mDataSet->model() : nullptr;
    // Fetched before mappers are dropped: once its mapper is deleted, there is no telling that a
    // removed file was the root's.
    const ManagedObject* projectRoot
        = model && model->rootEntity() ? model->rootEntity()->singletonInstance() : nullptr;
    bool rootFileRemoved = false;
    QStringList list;
    for (const QString& path : paths) {
        ManagedObjectFileMapper* mapper = mapperForFile(path);
        // A path without a mapper is a file new to the registry and simply goes on the list to be
        // read.
        if (!mapper) {
            list.append(path);
            continue;
        }
        // A mapper whose content file has no file system is looked for under its plain path.
        const QString location
            = mapper->contentFile().fileSystem() ? mapper->currentLocation() : mapper->filePath();
        if (QFileInfo::exists(location)) {
            list.append(path);
        } else {
            rootFileRemoved = rootFileRemoved || (projectRoot && mapper->rootObject() == projectRoot);
            dropMapper(mapper);
        }
    }
    // The root object outlives the removal of its file: the project is left without one
    // unless the files read below bring it back.
    const auto checkRoot = [&] {
        const ManagedObject* root
            = model && model->rootEntity() ? model->rootEntity()->singletonInstance() : nullptr;
        if (rootFileRemoved && (!root || !fileMapperForId(root->id())))
            throw Exception(tr("The project could not be loaded as it contains no root project object."));
    };
    list += dependentLazyFiles(list);
    // The paths come from a QSet, whose order can differ between runs; sorting makes the order of
    // reading repeatable.
    std::sort(list.begin(), list.end());
    QList<ContentFile> files;
    FileSystem* fileSystem = mDataSet ? mDataSet->fileSystem() : nullptr;
    for (const QString& path : qAsConst(list)) {
        if (fileSystem)
            files.append(fileSystem->contentFile(path));
    }
    // Happens when the given files were all removed. There is nothing to read, but the root object
    // must still be checked.
    if (files.isEmpty()) {
        checkRoot();
        return;
    }
    const QList<ManagedObjectFileMapper*> mappers = createMappers(files);
    // The objects held before the reload are collected while the mappers still have them. A mapper
    // just made has none read yet.
    QList<ManagedObject*> members;
    for (ManagedObjectFileMapper* mapper : mappers)
        members += mapper->memberObjects();
    // One builder sees the reload through: it detaches the old objects, links the new ones inside
    // preload, and clears resolved placeholders once the links no longer need them.
    ManagedObjectBuilder builder(this);
    builder.detachObjects(members, this);
    preload(mappers, &builder);
    builder.removeResolvedPlaceholders();
    checkRoot();
}

// Calls are counted, so a call with true needs a matching one with false. With two callers,
// documents go on being kept until both have finished. The count is atomic, as readObjectFiles
// reads it without the lock.
void ManagedObjectDataSetRegistry::keepReadDocuments(bool keep)
{
    if (keep)
        mKeepingReadDocuments.ref();
    else
        mKeepingReadDocuments.deref();
}

// Counted like keepReadDocuments. When the last caller leaves, the log is emptied, and positions
// taken from readLogSize before then no longer mean anything.
void ManagedObjectDataSetRegistry::keepReadLog(bool keep)
{
    QMutexLocker lock(&mMutex);
    mKeepingReadLog += keep ? 1 : -1;
    if (mKeepingReadLog == 0)
        mReadLog.clear();
}

int ManagedObjectDataSetRegistry::readLogSize() const
{
    QMutexLocker lock(&mMutex);
    return mReadLog.size();
}

// Gives the entries added since position and moves position to the end. With position 3 and a log
// of 5, entries 3 and 4 are returned and position becomes 5. A position beyond the log, as after
// it was emptied, is brought back to its end and gives nothing.
QList<ManagedObjectFileMapper*> ManagedObjectDataSetRegistry::filesReadInFullSince(int& position) const
{
    QMutexLocker lock(&mMutex);
    const int from = qBound(0, position, mReadLog.size());
    position = mReadLog.size();
    return mReadLog.mid(from);
}

void ManagedObjectDataSetRegistry::noteReadInFull(ManagedObjectFileMapper* mapper)
{
    QMutexLocker lock(&mMutex);
    if (mKeepingReadLog > 0)
        mReadLog.append(mapper);
}

// A plain switch and not a count: the last call decides for everyone. The documents are swapped
// into a local declared outside the locked block, so they are freed after the lock is released.
void ManagedObjectDataSetRegistry::keepSkeletonDocuments(bool keep)
{
    ManagedObjectReadDocuments dropped;
    {
        QMutexLocker lock(&mMutex);
        mKeepingSkeletonDocuments = keep;
        if (!keep)
            dropped.swap(mSkeletonDocuments);
    }
}

// Reloads files using the documents kept from their full reads where these are still current. The
// flag set here is what preloadMappers looks at. The local object clears flag and documents when
// the method is left, by return or by exception.
void ManagedObjectDataSetRegistry::handBackFiles(const QSet<QString>& paths)
{
    // The documents go whatever becomes of the reload.
    struct Done
    {
        ManagedObjectDataSetRegistry* registry;
        ~Done()
        {
            registry->mHandingBack = false;
            registry->mReadDocuments.clear();
        }
    } done{ this };
    mHandingBack = true;
    reloadFiles(paths);
}

// Notes that a relationship waits for an object that is not there yet. The owner is held and the
// relationship is noted by its index, not by pointer. The same owner and index are entered once
// per id, so the link is not made twice when linkPending takes the entry.
void ManagedObjectDataSetRegistry::addPendingLink(const QUuid& id, ManagedRelationship* relationship)
{
    const int index = relationship->description()->index;
    QList<QPair<ManagedObjectPtr, int>>& links = mPendingLinks[id];
    for (const auto& link : qAsConst(links)) {
        if (link.first.data() == relationship->owner() && link.second == index)
            return;
    }
    links.append(qMakePair(ManagedObjectPtr(relationship->owner()), index));
}

void ManagedObjectDataSetRegistry::linkPending(
    const QList<ManagedObject*>& loaded, ManagedObjectBuilder& builder)
{
    QList<ManagedObject*> relinked;
    for (ManagedObject* object : loaded) {
        // take removes the entry, so the waiting links of an id are handled once.
        const QList<QPair<ManagedObjectPtr, int>> links = mPendingLinks.take(object->id());
        for (const auto& link : links) {
            ManagedObject* owner = link.first.data();
            // The index is checked against the owner's relationships as they are now: with 4 of
            // them, index 3 is linked and index 4 is passed over.
            if (link.second < owner->relationships().size()) {
                builder.linkRelationship(owner->relationships().at(link.second));
                relinked.append(owner);
            }
        }
    }
    updateConnections(relinked);
}

// Keeps the registry's set of modified files and the unit of work's list of uncommitted files in
// step. Without a unit of work just the set changes.
void ManagedObjectDataSetRegistry::setFileModified(ManagedObjectFileMapper* fileMapper, bool modified)
{
    if (modified)
        mModifiedFiles.insert(fileMapper);
    else
        mModifiedFiles.remove(fileMapper);
    if (UnitOfWork* unit = mDataSet ? mDataSet->unitOfWork() : nullptr)
        unit->setFileUncommitted(fileMapper, modified);
}
