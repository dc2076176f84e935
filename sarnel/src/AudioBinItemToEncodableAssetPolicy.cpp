/*
 * Migrates audio bin folders and files to encodable assets. prepare scans the project's files
 * before objects are migrated: it gathers folder paths, bank encodings, streamed files and the
 * events that use each file, then boils them down into mState. The per-object methods look their
 * results up there by id, and assetPathFromFilePath also notes the names it hands out. Encodings
 * travel from banks to assets: a file takes those of the banks that use it, settings shared by
 * siblings rise to their folder, and what a folder already passes down is dropped below it.
 * finalize empties mState.
 */
#include "AudioBinItemToEncodableAssetPolicy.h"

#include "Entity.h"
#include "Framework/PathUtilities.h"
#include "ManagedObject.h"
#include "ManagedObjectDecoder.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MigrationFileObjects.h"
#include "MigrationTask.h"
#include "PropertyDescription.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

using ScanState = AudioBinItemToEncodableAssetPolicy::ScanState;

// The slash belongs to the prefix because the folder path put in its place ends in one. For an
// item directly in the master folder that path is empty.
const QString kAudioBinPrefix = QStringLiteral("$(AUDIO_BIN_DIR)/");
const QString kExternalPrefix = QStringLiteral("$(EXTERNAL_AUDIO_DIR)/");

// Gives a null id when the relationship has no destination.
QUuid firstId(const ManagedObject* object, const QByteArray& relationship)
{
    const ManagedObject* first = LightWeightMigrationPolicy::firstDestination(object, relationship);
    return first ? first->id() : QUuid();
}

// Asset paths stay below the assets folder: a path that keeps a "." or ".." part, a drive letter
// or a leading "/" keeps only its file name.
QString confinedAssetPath(QString path)
{
    // Done first, so that the split and the checks below see a single kind of separator:
    // "..\Kick.wav" becomes "../Kick.wav" and is then cut to "Kick.wav".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QStringList parts = path.split(QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch() || parts.contains(QStringLiteral("."))
        || parts.contains(QStringLiteral("..")))
        return parts.last();
    return path;
}

// A null object or a missing property gives a null string.
QString text(const ManagedObject* object, const QByteArray& name)
{
    const ManagedProperty* property = object ? object->property(name) : nullptr;
    return property ? property->value().toString() : QString();
}

// The project's own tables, read file by file in the task's order.
struct ProjectTables
{
    // The container of each folder and file. completeFolderPaths takes folders out of it as their
    // paths are finished.
    QHash<QUuid, QUuid> parentOf;
    // Children and banks in the order the files were read, so that no result depends on hash order.
    QHash<QUuid, QList<QUuid>> childrenOf;
    QList<QUuid> banks;
    // An event has a key here only if it names at least one bank; passNestedAudioFilesUp relies on
    // that.
    QHash<QUuid, QSet<QUuid>> eventBanks;
    QHash<QUuid, QSet<QUuid>> eventAudioFiles;
    // Keyed by the nested event; the values are the events that play it.
    QHash<QUuid, QSet<QUuid>> parentEvents;
};

// What the scan reads of one decoded object: the scan reads every file of the project besides
// the step's own reading, so it takes the decoded records without building objects of them.
class Record
{
public:
    explicit Record(const DecodedObjectRecord& record)
        : mRecord(record)
    {
    }
    QUuid id() const { return mRecord.id; }
    const Entity* entity() const { return mRecord.entity; }
    bool isOfType(const QString& type) const
    {
        return mRecord.entity && mRecord.entity->isOfType(type, true);
    }
    // The stored value, else the schema's default.
    QVariant value(const QByteArray& property) const
    {
        // An entity without this property gives an invalid QVariant, which reads as false or as an
        // empty string.
        const int index = mRecord.entity ? mRecord.entity->propertyIndex(property) : -1;
        if (index < 0)
            return QVariant();
        if (mRecord.properties.contains(index))
            return mRecord.properties.value(index);
        return mRecord.entity->propertyDescription(property)->defaultValue;
    }
    QVector<QUuid> links(const QByteArray& relationship) const
    {
        const int index = mRecord.entity ? mRecord.entity->relationshipIndex(relationship) : -1;
        return index < 0 ? QVector<QUuid>() : mRecord.relationships.value(index);
    }
    // Null when there is no link, since value(0) falls back to a default QUuid.
    QUuid first(const QByteArray& relationship) const { return links(relationship).value(0); }

private:
    // Held by reference, so the decoded file must outlive this object.
    const DecodedObjectRecord& mRecord;
};

void readAudioBinItem(const QVector<DecodedObjectRecord>& records, ScanState& state, ProjectTables& tables)
{
    if (records.isEmpty())
        return;
    const Record item(records.first());
    if (item.isOfType(QStringLiteral("MasterAudioBinFolder"))) {
        // The master folder gets neither a path nor a parent, so asset paths start below it and
        // walks up the containers end at it.
        state.masterFolderId = item.id();
        return;
    }
    // Just the folder's own name for now, such as "Drums/"; completeFolderPaths puts the parents
    // in front.
    if (item.isOfType(QStringLiteral("AudioBinFolder")))
        state.folderPaths.insert(item.id(), item.value("name").toString() + QLatin1Char('/'));
    const QUuid container = item.first("container");
    tables.parentOf.insert(item.id(), container);
    QList<QUuid>& children = tables.childrenOf[container];
    if (!children.contains(item.id()))
        children.append(item.id());
}

void readEventFile(const QVector<DecodedObjectRecord>& records, ScanState& state, ProjectTables& tables)
{
    // Ids found below streaming tracks. The set grows as records are read, so a track has to come
    // before its multi sounds, and these before their sounds. If a streaming track links multi
    // sound M and M links sound S, the audio file of S is marked as streamed.
    QSet<QUuid> streamingModules;
    QUuid event;
    for (const DecodedObjectRecord& decoded : records) {
        const Record object(decoded);
        if (object.isOfType(QStringLiteral("Event"))) {
            // Sounds are filed under this id, so the event's record has to precede theirs.
            event = object.id();
            for (const QUuid& bank : object.links("banks"))
                tables.eventBanks[event].insert(bank);
        } else if (object.isOfType(QStringLiteral("GroupTrack")) && object.value("streaming").toBool()) {
            for (const QUuid& module : object.links("modules"))
                streamingModules.insert(module);
        } else if (object.isOfType(QStringLiteral("MultiSound")) && streamingModules.contains(object.id())) {
            for (const QUuid& sound : object.links("sounds"))
                streamingModules.insert(sound);
        } else if (object.isOfType(QStringLiteral("SingleSound"))) {
            const QUuid audioFile = object.first("audioFile");
            if (!audioFile.isNull()) {
                tables.eventAudioFiles[event].insert(audioFile);
                if (streamingModules.contains(object.id()))
                    state.streamingAssets.insert(audioFile);
            }
        } else if (object.entity() && object.entity()->name() == QLatin1String("EventSound")) {
            const QUuid nested = object.first("event");
            if (!nested.isNull())
                tables.parentEvents[nested].insert(event);
        }
    }
}

// Nested events without banks of their own count for the banks of every event above them.
void passNestedAudioFilesUp(ProjectTables& tables)
{
    for (auto it = tables.parentEvents.cbegin(); it != tables.parentEvents.cend(); ++it) {
        const QUuid nested = it.key();
        // An event with banks of its own is encoded by those, so its files are not passed up.
        if (tables.eventBanks.contains(nested))
            continue;
        // A copy, because eventAudioFiles may rehash below when a parent gets its first entry.
        const QSet<QUuid> files = tables.eventAudioFiles.value(nested);
        QList<QUuid> work = it.value().values();
        // Events may play each other in a cycle: each ancestor is visited once.
        QSet<QUuid> visited;
        while (!work.isEmpty()) {
            const QUuid parent = work.takeFirst();
            if (visited.contains(parent))
                continue;
            visited.insert(parent);
            tables.eventAudioFiles[parent] += files;
            work += tables.parentEvents.value(parent).values();
        }
    }
}

// Runs through each event's files and banks and merges the bank's table into the file's. A file
// reached through several banks keeps one encoding per key, chosen pairwise by
// preferredBuildEncoding. Events without banks add nothing here, which is why their files must
// have been passed up before.
void encodeAssetsAsTheirBanks(ScanState& state, const ProjectTables& tables)
{
    for (auto event = tables.eventAudioFiles.cbegin(); event != tables.eventAudioFiles.cend(); ++event) {
        for (const QUuid& audioFile : event.value()) {
            for (const QUuid& bank : tables.eventBanks.value(event.key())) {
                const BuildEncodingTable encodings = state.bankEncodings.value(bank);
                for (auto entry = encodings.cbegin(); entry != encodings.cend(); ++entry) {
                    // The entry is created inside the innermost loop, so a file whose banks have
                    // no encodings gets no table at all.
                    BuildEncodingTable& own = state.assetEncodings[audioFile];
                    own.insert(entry.key(),
                        preferredBuildEncoding(entry.value(), buildEncodingFor(own, entry.key()), entry.key()));
                }
            }
        }
    }
}

// Puts the names of all containers in front of each folder's own name, whatever order the folders
// come in. Taking a finished folder out of parentOf ends later walks at it, as its path is already
// whole. If "B/" lies in "A/" and is done first, it becomes "A/B/"; for "C/" inside it the walk
// prepends "A/B/", finds no further parent and gives "A/B/C/". Without the removal the walk would
// go on and prepend "A/" twice.
void completeFolderPaths(ScanState& state, ProjectTables& tables)
{
    // The loop runs over a copy because it writes to state.folderPaths.
    const QHash<QUuid, QString> own = state.folderPaths;
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        QString prefix;
        QUuid container = tables.parentOf.take(it.key());
        // Containers may name each other in a cycle: the walk stops at a container met before.
        QSet<QUuid> met;
        while (!container.isNull() && !met.contains(container)) {
            met.insert(container);
            prefix.prepend(state.folderPaths.value(container));
            container = tables.parentOf.value(container);
        }
        state.folderPaths.insert(it.key(), prefix + state.folderPaths.value(it.key()));
    }
}

// Shrinks the per-file tables in three stages: drop them all if the banks agree, lift shared
// settings to folders from the bottom up, then remove from the top down what is inherited anyway.
// The lifting must come first, since the last stage compares against the tables it leaves on the
// folders.
void reduceSettings(ScanState& state, const ProjectTables& tables)
{
    // Banks that all encode alike leave every asset to the platform defaults.
    const QList<QUuid>& banks = tables.banks;
    // Holds each bank that encodes like an earlier one in the list.
    QSet<QUuid> duplicates;
    for (int i = 0; i < banks.size(); ++i) {
        if (duplicates.contains(banks.at(i)))
            continue;
        for (int j = i + 1; j < banks.size(); ++j) {
            if (!duplicates.contains(banks.at(j))
                && sameBuildEncodings(state.bankEncodings.value(banks.at(j)), state.bankEncodings.value(banks.at(i))))
                duplicates.insert(banks.at(j));
        }
    }
    // With three equal banks the two later ones are duplicates, and 2 == 3 - 1. A single bank
    // passes as well, with 0 == 1 - 1. In both cases the master folder gets no table either.
    if (duplicates.size() == banks.size() - 1) {
        state.assetEncodings.clear();
        return;
    }
    // Settings common to a folder's children move to the folder, deeper folders first.
    QList<QUuid> folders = state.folderPaths.keys();
    // A folder's path is a prefix of the paths below it and sorts before them. Walking backwards
    // therefore meets "Music/Drums/" before "Music/", and a setting can rise several levels in one
    // pass.
    std::sort(folders.begin(), folders.end(),
        [&](const QUuid& a, const QUuid& b) { return state.folderPaths.value(a) < state.folderPaths.value(b); });
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        BuildEncodingTable common;
        bool first = true;
        bool disagree = false;
        const QList<QUuid> children = tables.childrenOf.value(*folder);
        for (const QUuid& child : children) {
            const auto table = state.assetEncodings.constFind(child);
            // Children without a table neither contribute nor prevent the merge.
            if (table == state.assetEncodings.cend())
                continue;
            if (first) {
                common = table.value();
                first = false;
                continue;
            }
            // Tables may cover different keys: {1: A} and {1: A, 2: B} merge to {1: A, 2: B},
            // whereas {1: A} and {1: C} disagree and leave the folder and its children unchanged.
            for (auto entry = table->cbegin(); entry != table->cend(); ++entry) {
                if (!common.contains(entry.key()))
                    common.insert(entry.key(), entry.value());
                else if (!sameBuildEncoding(common.value(entry.key()), entry.value())) {
                    disagree = true;
                    break;
                }
            }
            if (disagree)
                break;
        }
        if (disagree || common.isEmpty())
            continue;
        // This also clears subfolders that were given a table in an earlier round.
        for (const QUuid& child : children)
            state.assetEncodings.remove(child);
        state.assetEncodings.insert(*folder, common);
    }
    // The master folder is not among the folders handled above. It takes the master bank's table
    // and is the starting point for the comparison below.
    state.assetEncodings.insert(state.masterFolderId, state.bankEncodings.value(state.masterBankId));
    // What a folder passes down need not be repeated below it.
    QList<QUuid> queue { state.masterFolderId };
    while (!queue.isEmpty()) {
        const QUuid folder = queue.takeFirst();
        qDebug().noquote() << "Migrating asset folder" << state.folderPaths.value(folder);
        const BuildEncodingTable inherited = state.assetEncodings.value(folder);
        // A folder without a table is transparent: its children join this list and are compared
        // with the same inherited table. A folder that keeps a table of its own is queued instead
        // and becomes the base for its subtree.
        QList<QUuid> work = tables.childrenOf.value(folder);
        while (!work.isEmpty()) {
            const QUuid child = work.takeFirst();
            if (sameBuildEncodings(state.assetEncodings.value(child), inherited))
                state.assetEncodings.remove(child);
            if (state.folderPaths.contains(child)) {
                if (state.assetEncodings.contains(child))
                    queue.append(child);
                else
                    work += tables.childrenOf.value(child);
            }
        }
    }
}

} // namespace

AudioBinItemToEncodableAssetPolicy::AudioBinItemToEncodableAssetPolicy() = default;

void AudioBinItemToEncodableAssetPolicy::scanAudioProject(ScanState& state, MigrationContext& context)
{
    // The item and bank patterns accept two project layouts: readable names such as "Audio
    // Bin/Drums.binfolder", and files named by id inside a folder named after the type.
    static const QRegularExpression audioBinItem(QStringLiteral(
        "((Audio Bin/.*(\\.binfolder|\\.audiofile))|((AudioFile|AudioFolder)\\/\\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\}\\.xml))$"));
    static const QRegularExpression bankFile(
        QStringLiteral("((Banks/.*\\.bank)|(Bank/\\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\}\\.xml$))"));
    static const QRegularExpression eventFile(QStringLiteral("Event/\\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\}.xml$"));
    ProjectTables tables;
    for (const QString& path : qAsConst(context.task().files)) {
        // Each test excludes the earlier ones, so a path is handled as one kind of file at most.
        const bool item = audioBinItem.match(path).hasMatch();
        const bool bank = !item && bankFile.match(path).hasMatch();
        const bool event = !item && !bank && eventFile.match(path).hasMatch();
        const bool workspace = !item && !bank && !event && path.endsWith(QLatin1String("Workspace.xml"));
        if (!item && !bank && !event && !workspace)
            continue;
        if (item || event) {
            // The shared pointer keeps the decoded records alive while Record objects refer to
            // them.
            const std::shared_ptr<const ManagedObjectDecoder> decoded = context.decodedFile(path);
            if (item)
                readAudioBinItem(decoded->records, state, tables);
            else
                readEventFile(decoded->records, state, tables);
            continue;
        }
        // Bank and workspace files are built into objects, which readBuildSettingEncodings and the
        // property lookup work on.
        const MigrationFileObjects file(path, context.sourceModel());
        const QList<ManagedObject*>& objects = file.objects();
        if (bank) {
            if (objects.isEmpty())
                continue;
            const ManagedObject* first = objects.first();
            if (first->entity() && first->entity()->name() == QLatin1String("MasterBank"))
                state.masterBankId = first->id();
            state.bankEncodings.insert(first->id(), readBuildSettingEncodings(objects));
            // An id is listed once, because reduceSettings compares the length of this list with a
            // count of distinct banks.
            if (!tables.banks.contains(first->id()))
                tables.banks.append(first->id());
        } else {
            const auto manager = std::find_if(objects.cbegin(), objects.cend(),
                [](const ManagedObject* object) { return isOfType(object, QStringLiteral("AudioBinManager")); });
            if (manager != objects.cend())
                state.audioBaseDirectory = text(*manager, "audioBaseDirectory");
        }
    }
    // The order matters: nested files must reach their parent events before banks are applied to
    // them, and the folder paths must be whole before reduceSettings sorts by them.
    passNestedAudioFilesUp(tables);
    encodeAssetsAsTheirBanks(state, tables);
    completeFolderPaths(state, tables);
    reduceSettings(state, tables);
}

QString AudioBinItemToEncodableAssetPolicy::destinationEntityName(ManagedObject* source, MigrationContext& context)
{
    if (isOfType(source, QStringLiteral("MasterAudioBinFolder")))
        return QStringLiteral("MasterAssetFolder");
    if (isOfType(source, QStringLiteral("AudioBinFolder")))
        return QStringLiteral("EncodableAsset");
    return LightWeightMigrationPolicy::destinationEntityName(source, context);
}

void AudioBinItemToEncodableAssetPolicy::prepare(MigrationContext& context, const MigrationMapping& mapping)
{
    LightWeightMigrationPolicy::prepare(context, mapping);
    scanAudioProject(mState, context);
}

void AudioBinItemToEncodableAssetPolicy::migrateProperties(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateProperties(source, destination, mapping, context);
    // The set holds ids read from the source project, so the lookup depends on the destination
    // having its source's id. Both values are set after the base class has copied the properties,
    // so that the copy cannot replace them.
    if (isOfType(destination, QStringLiteral("AudioFile")))
        setMigratedValue(destination, "isStreaming", mState.streamingAssets.contains(destination->id()));
    else if (isOfType(destination, QStringLiteral("MasterAssetFolder")))
        setMigratedValue(destination, "assetDirectory", mState.audioBaseDirectory);
}

void AudioBinItemToEncodableAssetPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    // The master folder gets no link to itself, and a destination whose entity lacks this
    // relationship is passed over.
    if (!isOfType(destination, QStringLiteral("MasterAssetFolder"))) {
        if (ManagedRelationship* master = destination->relationship("masterAssetFolder"))
            master->addDestinationWithoutUndo(placeholderFor(mState.masterFolderId));
    }
    addAssetEncodingSettings(destination, context);
}

QString AudioBinItemToEncodableAssetPolicy::assetPathFromFilePath(
    const ManagedObject* item, const QString& stored, MigrationContext& context)
{
    // Absolute and external paths return early: they are neither made unique nor recorded as
    // moves. An absolute path inside the audio base directory becomes relative to it; outside it
    // only the file name remains.
    if (QDir::isAbsolutePath(stored)) {
        if (!mState.audioBaseDirectory.isEmpty() && isPathInsideDirectory(stored, QDir(mState.audioBaseDirectory)))
            return QDir(mState.audioBaseDirectory).relativeFilePath(stored);
        return QFileInfo(stored).fileName();
    }
    if (stored.startsWith(kExternalPrefix))
        return confinedAssetPath(QString(stored).remove(kExternalPrefix));
    // A stored path that names neither placeholder is still taken as an audio-bin path.
    static const QRegularExpression braceId(QStringLiteral("( \\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\})"));
    // In folder "Drums/", "$(AUDIO_BIN_DIR)/Kick {id}.wav" becomes "Drums/Kick.wav". The path is
    // confined last, so that parts brought in by folder names are checked too.
    QString path = confinedAssetPath(QString(stored)
                                         .replace(kAudioBinPrefix, mState.folderPaths.value(firstId(item, "container")))
                                         .remove(braceId));
    // Dropping the ids can make two files share a name. The comparison ignores case, so "kick.wav"
    // also collides with "Kick.wav".
    if (mState.usedAssetPaths.contains(path.toCaseFolded())) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // A dot in a folder name is no suffix: in "Take 1.5/Kick" the last slash comes after the
        // last dot.
        const bool suffixed = dot > slash;
        const QString stem = suffixed ? path.left(dot) : path;
        const QString suffix = suffixed ? path.mid(dot + 1) : QString();
        QString candidate;
        // Counting starts at 2: when "Drums/Kick.wav" is taken, the next file becomes "Drums/Kick
        // (2).wav", and the one after it "Drums/Kick (3).wav".
        for (int n = 2;; ++n) {
            candidate = QStringLiteral("%1 (%2).%3").arg(stem).arg(n).arg(suffix);
            if (!mState.usedAssetPaths.contains(candidate.toCaseFolded()))
                break;
        }
        path = candidate;
    }
    mState.usedAssetPaths.insert(path.toCaseFolded());
    // Only the placeholder is replaced, so the earlier path keeps the id in its file name, while
    // the new path has lost it.
    QString earlier = QString(stored).replace(QStringLiteral("$(AUDIO_BIN_DIR)"), QStringLiteral("../Audio Asset"));
    context.task().associatedFileMoves.record(earlier, path);
    return path;
}

QVariant AudioBinItemToEncodableAssetPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    const ManagedObject* item = source.owner();
    const QByteArray& name = source.description()->name;
    if (name == "name") {
        if (isOfType(item, QStringLiteral("MasterAudioBinFolder")))
            return QString();
        // An audio file has no name of its own: it keeps the path made from its file path.
        if (source.value().toString().isNull())
            return destination.value();
        // The whole path, such as "Music/Drums/", takes the place of the folder's own name.
        return mState.folderPaths.value(item->id());
    }
    if (name == "audioFilePath")
        return assetPathFromFilePath(item, source.value().toString(), context);
    return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
}

void AudioBinItemToEncodableAssetPolicy::addAssetEncodingSettings(ManagedObject* asset, MigrationContext& context)
{
    const auto own = mState.assetEncodings.constFind(asset->id());
    // Most reductions end here: an asset without a table gets no settings of its own.
    if (own == mState.assetEncodings.cend())
        return;
    const int loadingMode = mState.streamingAssets.contains(asset->id()) ? 2 : 0;
    const QMap<int, QUuid>& platforms = platformIdsByHardwareType(&context);
    for (auto it = platforms.cbegin(); it != platforms.cend(); ++it) {
        const BuildEncoding encoding = buildEncodingFor(own.value(), it.key());
        // A platform for which the lookup gives a negative value gets no setting.
        if (encoding.value >= 0)
            addEncodingSettingForPlatform(asset, it.value(), it.key(), { encoding }, context, loadingMode);
    }
}

void AudioBinItemToEncodableAssetPolicy::finalize(MigrationContext& context)
{
    LightWeightMigrationPolicy::finalize(context);
    // Drops the ids and used names, so that they cannot mix with those of another scan by the same
    // object.
    mState = ScanState();
}
