// What the bank builder checks before a build: ambiguities the user may build over, and
// refusals that no option passes (names the writer or the file system cannot take).
#include "BankBuilder.h"

#include "AudioBin/Asset.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "BankBuilderThread.h"
#include "Entity.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ModelCheck.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerBus.h"
#include "Model/MixerVCA.h"
#include "Model/Platform.h"
#include "Model/PropertyValueCheck.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeObject.h"
#include "Model/Runtime/RuntimePathSource.h"
#include "Model/UserProperty.h"
#include "ProjectValidator.h"
#include "Workspace.h"

namespace {

// The runtime writer refuses texts of this many UTF-8 bytes or more.
constexpr int MaximumTextBytes = 1024;

QList<Bank*> projectBanks(const Workspace* workspace)
{
    auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
    return folder ? folder->banks() : QList<Bank*>();
}

// Path to ids, each (path, id) pair once, in the order met.
void collect(const QSet<RuntimeObject*>& twins, QMultiMap<QString, QUuid>& map)
{
    for (const RuntimeObject* twin : twins) {
        const QString path = runtimePathOf(twin->modelObject());
        if (!map.contains(path, twin->id()))
            map.insert(path, twin->id());
    }
}

QMultiMap<QString, QUuid> twinPaths(const QList<Bank*>& banks, bool strips)
{
    QMultiMap<QString, QUuid> paths;
    for (const Bank* bank : banks) {
        RuntimeBank* twin = bank->runtimeBank();
        if (twin)
            collect(strips ? twin->trackedStrips() : twin->trackedEvents(), paths);
    }
    return paths;
}

// The audio files the bank's events play, through their sounds.
QList<Asset*> audioFilesOf(const Bank* bank)
{
    QList<Asset*> files;
    for (const ManagedObject* event : bank->events()) {
        for (Asset* asset : BankBuilder::audioFilesPlayedBy(event)) {
            if (!files.contains(asset))
                files.append(asset);
        }
    }
    return files;
}

} // namespace

QList<Asset*> BankBuilder::audioFilesPlayedBy(const ManagedObject* event)
{
    QList<Asset*> files;
    const ManagedObjectFileMapper* mapper = event ? event->fileMapper() : nullptr;
    if (!mapper)
        return files;
    for (ManagedObject* member : mapper->objects()) {
        if (!member || !member->isInGraph() || !member->entity() || !member->entity()->relationshipDescription("audioFile"))
            continue;
        if (auto* asset = qobject_cast<Asset*>(member->relationshipDestinations("audioFile").value(0));
            asset && !files.contains(asset))
            files.append(asset);
    }
    return files;
}

QStringList BankBuilder::prebuildChecks() const
{
    // The sounds as they are now: edits since an earlier build with this builder are seen.
    forgetLoopedSourcePaths();
    const QList<Bank*> banks = projectBanks(mWorkspace);
    // Only loaded events have twins the banks list.
    for (Bank* bank : banks)
        bank->loadEvents();
    // Every bank's events are loaded: what the opening kept for them has served.
    if (ManagedObjectDataSetRegistry* registry = mWorkspace->dataSetRegistry())
        registry->keepSkeletonDocuments(false);
    QStringList lines = checkDuplicateBankNames(banks);
    lines += checkDuplicatePaths(banks);
    auto* assets = qobject_cast<MasterAssetFolder*>(mWorkspace->masterAssetFolder());
    if (assets && !assets->pathConflicts().isEmpty())
        lines.append(tr("There are assets in the project with conflicting compression and streaming settings. You can "
                        "fix the issue by using the \"Repair Path Conflict...\" context menu option in the Assets "
                        "Browser."));
    return lines;
}

QStringList BankBuilder::checkDuplicateBankNames(const QList<Bank*>& banks)
{
    // Names that differ only in letter case are one name: the banks' files and the runtime's lookups take them
    // for one. Each such name is listed with every spelling it has.
    QStringList seen;
    QMap<QString, QStringList> spellings;
    QStringList duplicates;
    for (const Bank* bank : banks) {
        const QString name = bank->name();
        const QString key = name.toCaseFolded();
        if (spellings.contains(key) && !duplicates.contains(key))
            duplicates.append(key);
        if (!spellings[key].contains(name))
            spellings[key].append(name);
        seen.append(name);
    }
    if (duplicates.isEmpty())
        return {};
    QStringList lines{ tr("The project contains more than one bank with the following %1:")
                           .arg(seen.size() >= 2 ? QStringLiteral("names") : QStringLiteral("name")) };
    for (const QString& key : qAsConst(duplicates)) {
        QStringList names = spellings.value(key);
        names.sort();
        QStringList quoted;
        for (const QString& name : qAsConst(names))
            quoted.append(QStringLiteral("\"%1\"").arg(name));
        lines.append(quoted.join(QStringLiteral(", ")));
    }
    lines.append(tr("\nPlease ensure that all banks within the project have a unique name."));
    return lines;
}

QStringList BankBuilder::checkDuplicatePaths(const QList<Bank*>& banks)
{
    return duplicatePathLines(twinPaths(banks, false), twinPaths(banks, true));
}

QStringList BankBuilder::duplicatePathLines(const QMultiMap<QString, QUuid>& events, const QMultiMap<QString, QUuid>& strips)
{
    return formatDuplicatePaths(tr("This project contains events with duplicate paths:"), keysWithSeveralValues(events))
        + formatDuplicatePaths(tr("This project contains mixer strips with duplicate paths:"), keysWithSeveralValues(strips));
}

QMultiMap<QString, QUuid> BankBuilder::keysWithSeveralValues(const QMultiMap<QString, QUuid>& map)
{
    // Paths that differ only in letter case are one path to the runtime's lookups: such a group is named by
    // each of its spellings.
    QMap<QString, QStringList> spellings;
    QMap<QString, QList<QUuid>> found;
    for (const QString& key : map.uniqueKeys()) {
        const QString folded = key.toCaseFolded();
        spellings[folded].append(key);
        // values() gives the latest first; keep the order in which they were found.
        const QList<QUuid> values = map.values(key);
        for (auto it = values.crbegin(); it != values.crend(); ++it)
            found[folded].append(*it);
    }
    QMultiMap<QString, QUuid> result;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        const QString name = spellings.value(it.key()).join(QStringLiteral(", "));
        for (const QUuid& id : it.value())
            result.insert(name, id);
    }
    return result;
}

QStringList BankBuilder::formatDuplicatePaths(const QString& header, const QMultiMap<QString, QUuid>& map)
{
    if (map.isEmpty())
        return {};
    QStringList lines{ header };
    for (const QString& key : map.uniqueKeys()) {
        QStringList ids;
        const QList<QUuid> values = map.values(key);
        for (auto it = values.crbegin(); it != values.crend(); ++it)
            ids.append(it->toString());
        lines.append(QStringLiteral("%1 - %2").arg(key, ids.join(QLatin1Char(' '))));
    }
    return lines;
}

QString BankBuilder::platformOutputFolder(const Platform* platform, QString* error) const
{
    QString reason;
    const QString folder = platform->outputFolderIn(mOutputDirectory, &reason);
    if (folder.isEmpty() && error)
        *error = tr("Build Error: %1").arg(reason);
    return folder;
}

QString BankBuilder::bankNameRefusal(const QString& name)
{
    return Bank::isPlainFileName(name) ? QString() : tr("Cannot build bank \"%1\": its name is not a valid file name").arg(name);
}

QString BankBuilder::assetPathRefusal(const QString& assetPath)
{
    return tr("The asset path \"%1\" is not inside the assets folder").arg(assetPath);
}

QString BankBuilder::tooLongTextReason(const QString& text)
{
    const int bytes = text.toUtf8().size();
    if (bytes < MaximumTextBytes)
        return QString();
    // A name of megabytes would make a line of megabytes: its start tells which it is.
    constexpr int Shown = 100;
    const QString shown = text.size() > Shown ? text.left(text.at(Shown - 1).isHighSurrogate() ? Shown - 1 : Shown) + QChar(0x2026) : text;
    return tr("\"%1\" (%2 bytes) is 1,024 bytes or longer").arg(shown).arg(bytes);
}

QStringList BankBuilder::eventTextRefusals(const Event* event)
{
    QStringList texts { event->objectPath() };
    for (const UserProperty* property : event->userProperties())
        texts << property->key() << property->value();
    QStringList reasons;
    const ManagedObjectFileMapper* file = event->fileMapper();
    const QString where = file ? QDir::toNativeSeparators(file->absoluteFilePath()) : event->id().toString();
    for (const QString& text : qAsConst(texts)) {
        const QString reason = tooLongTextReason(text);
        if (!reason.isEmpty())
            reasons.append(tr("the file %1: %2").arg(where, reason));
    }
    return reasons;
}

QStringList BankBuilder::bankTextRefusals(const Bank* bank)
{
    QList<QPair<const ManagedObject*, QString>> texts { { bank, bank->lookupPath() } };
    if (auto* master = qobject_cast<const MasterBank*>(bank)) {
        for (const MixerBus* bus : master->linkedBuses())
            texts.append({ bus, bus->objectPath() });
        for (const MixerVCA* vca : master->linkedVCAs())
            texts.append({ vca, vca->objectPath() });
    }
    QStringList reasons;
    for (const auto& text : qAsConst(texts)) {
        const QString reason = tooLongTextReason(text.second);
        if (reason.isEmpty())
            continue;
        const ManagedObjectFileMapper* file = text.first->fileMapper();
        reasons.append(
            tr("the file %1: %2").arg(file ? QDir::toNativeSeparators(file->absoluteFilePath()) : text.first->id().toString(), reason));
    }
    return reasons;
}

QStringList BankBuilder::refusals() const
{
    QStringList lines;
    const auto refuse = [&lines](const QString& bank, const QString& reason) {
        lines.append(tr("Build Error: Cannot build bank \"%1\": %2.").arg(bank, reason));
    };
    const auto tooLong = [&refuse](const QString& bank, const QString& text) {
        const QString reason = tooLongTextReason(text);
        if (!reason.isEmpty())
            refuse(bank, reason);
    };
    for (const QString& problem : mWorkspace->folderSettingProblems())
        lines.append(tr("Build Error: %1").arg(problem));
    for (const Platform* platform : mPlatforms) {
        QString error;
        if (platformOutputFolder(platform, &error).isEmpty())
            lines.append(error);
    }
    QList<const Platform*> platforms;
    for (const Platform* platform : mPlatforms)
        platforms.append(platform);
    for (const QString& text : Platform::sharedOutputFolders(platforms, QDir(mOutputDirectory)))
        lines.append(tr("Build Error: %1").arg(text));
    // Each bank's events are read in groups, not one file at a time as their paths and
    // properties are asked for. A build already refused or warned about for what needs no event
    // (names, output folders, asset path conflicts) encodes nothing ahead.
    auto* assets = qobject_cast<MasterAssetFolder*>(mWorkspace->masterAssetFolder());
    bool encodeAhead = lines.isEmpty() && checkDuplicateBankNames(projectBanks(mWorkspace)).isEmpty()
        && !(assets && !assets->pathConflicts().isEmpty());
    for (const Bank* bank : mBanks) {
        encodeAhead = encodeAhead && Bank::isPlainFileName(bank->name())
            && bank->lookupPath().toUtf8().size() < MaximumTextBytes;
    }
    loadEventsToBuild(encodeAhead);
    const QStringList notFinite = nonFiniteValueLines(mWorkspace->dataSetRegistry());
    if (!notFinite.isEmpty())
        lines.append(tr("Build Error: %1").arg(valueErrorsText(notFinite)));
    // A link that breaks the schema was left out as its file was read: the bank would lack what it names.
    const ManagedObjectDataSetRegistry* registry = mWorkspace->dataSetRegistry();
    const QStringList broken = registry ? registry->modelProblems() : QStringList();
    if (!broken.isEmpty())
        lines.append(tr("Build Error: %1").arg(model_check::modelProblemsText(broken)));
    QStringList refusedAssets;
    // An audio file the encoder could not open as a sound (a folder in its place, a header claiming more
    // channels than a sound has) is named with the reason before anything is encoded.
    QStringList unbuildableAudio;
    QSet<QString> checkedAudio;
    for (const Bank* bank : mBanks) {
        const QString name = bank->name();
        if (!Bank::isPlainFileName(name)) {
            lines.append(tr("Build Error: %1.").arg(bankNameRefusal(name)));
            continue;
        }
        for (const QString& reason : bankTextRefusals(bank))
            refuse(name, reason);
        for (ManagedObject* object : bank->events()) {
            auto* event = qobject_cast<Event*>(object);
            if (!event)
                continue;
            for (const QString& reason : eventTextRefusals(event))
                refuse(name, reason);
        }
        for (const Asset* asset : audioFilesOf(bank)) {
            // Also a path that a link leads out of the assets folder: its file would be left out.
            if (asset->leadsOutsideAssetsFolder()) {
                if (!refusedAssets.contains(asset->assetPath()))
                    refusedAssets.append(asset->assetPath());
                continue;
            }
            tooLong(name, asset->absoluteFilePath());
            const QString path = asset->absoluteFilePath();
            if (checkedAudio.contains(path))
                continue;
            checkedAudio.insert(path);
            const QString reason = AudioFile::unbuildableReason(path);
            if (!reason.isEmpty())
                unbuildableAudio.append(tr("%1 (%2)").arg(QDir::toNativeSeparators(path), reason));
        }
    }
    for (const QString& path : qAsConst(refusedAssets))
        lines.append(tr("Build Error: %1.").arg(assetPathRefusal(path)));
    if (!unbuildableAudio.isEmpty())
        lines.append(tr("Build Error: These audio files cannot be built into a sound:\n%1").arg(unbuildableAudio.join(QLatin1Char('\n'))));
    if (!lines.isEmpty() && mPreEncoder)
        mPreEncoder->cancel();
    return lines;
}
