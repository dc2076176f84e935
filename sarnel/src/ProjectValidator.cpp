#include "ProjectValidator.h"

#include "AudioBin/Asset.h"
#include "AudioFile.h"
#include "BankBuilder.h"
#include "Entity.h"
#include "FileSystem.h"
#include "Framework/GraphCycles.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/PathUtilities.h"
#include "LoadObjectsOperation.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectRegistryLoadState.h"
#include "ManagedRelationship.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerBus.h"
#include "Model/MixerVCA.h"
#include "Model/Platform.h"
#include "Model/PropertyValueCheck.h"
#include "Model/Runtime/RuntimePathSource.h"
#include "Model/WorkspacePlugins.h"
#include "ModelCheck.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The per-user ".user" folder of the project, whose files are never examined.
constexpr uint UserContent = 1;
// Files checked before their objects are handed back together: re-reading many files at once
// costs far less than one at a time, and no more than these stay loaded meanwhile. A group's
// objects are read, checked and rebuilt several times over: a group whose objects stay in the
// processor's caches costs less an object than a larger one (at 16,000 events, groups of 64
// files rather than of 500 took 8 % less processor time).
constexpr int HandOverBatch = 64;
// Each hand-over also derives the format of every group bus an event read touched from all its
// inputs: a very large project is handed back in at most this many groups, each a bounded share
// of its files, so that a bus every event feeds is not gone over once per few files.
constexpr int HandOverGroups = 512;

} // namespace

QString incompleteProjectText(const QStringList& files)
{
    return QCoreApplication::translate("ProjectValidator",
        "The project is incomplete: these object files could not be loaded:\n%1")
        .arg(files.join(QLatin1Char('\n')));
}

QString nestingLoopText(const QStringList& events)
{
    return QCoreApplication::translate("ProjectValidator",
        "These events play themselves through nested events, which no build takes:\n%1")
        .arg(events.join(QLatin1Char('\n')));
}

QString damagedAudioFilesText(const QStringList& files)
{
    return QCoreApplication::translate("ProjectValidator",
        "These audio files of the project are damaged: they cannot be read as audio:\n%1")
        .arg(files.join(QLatin1Char('\n')));
}

QString unreadableAudioFilesText(const QStringList& lines)
{
    return QCoreApplication::translate("ProjectValidator", "These audio files of the project cannot be read:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QString oversizedAudioFilesText(const QStringList& lines)
{
    return QCoreApplication::translate("ProjectValidator",
        "These audio files of the project are larger than 4 GB, more than a build reads of a source:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QString undecodedAudioFilesText(const QStringList& lines)
{
    return QCoreApplication::translate("ProjectValidator",
        "These audio files of the project hold samples of an encoding that no build reads; convert them "
        "to integer PCM or 32-bit floating-point samples:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QString missingAudioFilesText(const QStringList& lines)
{
    return QCoreApplication::translate("ProjectValidator",
        "These audio files that the project's banks play are missing:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QString missingAudioFileLine(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    const QString onDisk = correctPathCase(path);
    if (onDisk == path || !QFileInfo::exists(onDisk))
        return native;
    return QCoreApplication::translate("ProjectValidator", "%1 (the disk holds \"%2\": the names differ in letter case)")
        .arg(native, QDir::toNativeSeparators(onDisk));
}

QString valueErrorsText(const QStringList& lines)
{
    return QCoreApplication::translate("ProjectValidator",
        "These values of the project are not finite numbers, which no build takes:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QString valueWarningsText(const QStringList& lines)
{
    return QCoreApplication::translate("ProjectValidator",
        "These values of the project lie outside their ranges: the ends of the ranges are used:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QString unconvertedValuesText(const QStringList& lines)
{
    return QCoreApplication::translate("ProjectValidator",
        "These values of the project's files are not numbers: what is used instead is named:\n%1")
        .arg(lines.join(QLatin1Char('\n')));
}

QStringList duplicatePathLines(Workspace* project, const QMultiMap<QString, QUuid>& eventPaths)
{
    auto* folder = project ? qobject_cast<MasterBankFolder*>(project->masterBankFolder()) : nullptr;
    const QList<Bank*> banks = folder ? folder->banks() : QList<Bank*>();
    QMultiMap<QString, QUuid> strips;
    for (const Bank* bank : banks) {
        const auto* master = qobject_cast<const MasterBank*>(bank);
        if (!master)
            continue;
        const auto note = [&strips](const ManagedObject* strip) {
            const QString path = runtimePathOf(strip);
            if (!path.isEmpty() && !strips.contains(path, strip->id()))
                strips.insert(path, strip->id());
        };
        for (const MixerBus* bus : master->linkedBuses())
            note(bus);
        for (const MixerVCA* vca : master->linkedVCAs())
            note(vca);
    }
    return BankBuilder::checkDuplicateBankNames(banks) + BankBuilder::duplicatePathLines(eventPaths, strips);
}

ProjectValidator::ProjectValidator(Workspace* project, QObject* parent)
    : QObject(parent)
    , mProject(project)
    , mResult(project && project->isInGraph())
{
    connect(&mThread, &QThread::started, this, &ProjectValidator::validateImpl);
}

ProjectValidator::~ProjectValidator()
{
    mThread.quit();
    mThread.wait();
}

void ProjectValidator::start()
{
    moveToThread(&mThread);
    mThread.start(QThread::InheritPriority);
}

void ProjectValidator::cancel()
{
    mCancelled.storeRelease(1);
    // The run may be waiting for this thread to load a file, so serve it while waiting.
    while (!mThread.wait(10)) {
        if (QThread::currentThread() != &mThread)
            QCoreApplication::processEvents();
    }
}

void ProjectValidator::validateImpl()
{
    if (!mResult) {
        emit finished();
        mThread.quit();
        return;
    }
    ManagedObjectDataSetRegistry* registry = mProject->dataSetRegistry();
    ManagedObjectDataSet* dataSet = mProject->dataSet();
    const bool hasFileSystem = dataSet && dataSet->fileSystem();
    const DirectoryContainment userFolder(hasFileSystem ? dataSet->fileSystem()->contentDirectory(UserContent) : QDir());
    // Each file's path and place are worked out once, not at every comparison of the sort.
    struct File
    {
        ManagedObjectFileMapper* mapper;
        QString relativePath;
        bool user;
    };
    std::vector<File> files;
    if (registry) {
        const QSet<ManagedObjectFileMapper*> mappers = registry->fileMappers();
        files.reserve(size_t(mappers.size()));
        for (ManagedObjectFileMapper* mapper : mappers)
            files.push_back({ mapper, mapper->relativePath(),
                hasFileSystem && userFolder.contains(mapper->absoluteFilePath()) });
    }
    // The same project gives the same report every time.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.relativePath < b.relativePath; });
    const int count = int(files.size());
    const int batch = std::max(HandOverBatch, (count + HandOverGroups - 1) / HandOverGroups);
    emit progressRangeChanged(0, count);
    QStringList errors{ tr("The following objects contains invalid components:") };
    // Audio files: found as their files and the events that play them are read.
    QStringList damagedAudio;
    QStringList unreadableAudio;
    QStringList cutShortAudio;
    QStringList undecodedAudio;
    QStringList oversizedAudio;
    QHash<QUuid, QStringList> missingAudioOf;
    QHash<QUuid, QStringList> outsideAudioOf;
    QList<QUuid> bankedEvents;
    // Which files were not loaded as the check began, noted once: each hand-over reloads those
    // read since, so that they are as before; files holding invalid objects stay loaded. Noting
    // every file of the project for each group would cost the square of its size.
    std::unique_ptr<ManagedObjectRegistryLoadState> loadState;
    bool groupRead = false;
    int checked = 0;
    // The events each event plays through its instruments, and each event's path, noted while its
    // file is loaded: the loops are looked for once every file was read.
    QHash<QUuid, QList<QUuid>> played;
    QList<QUuid> events;
    QHash<QUuid, QString> eventPaths;
    // The runtime paths of the events in banks, as the build takes them, and the values no build takes.
    QMultiMap<QString, QUuid> bankedEventPaths;
    QStringList valueErrors;
    QStringList outsideRanges;
    QStringList longTexts;
    QStringList unusablePlugins;
    int pluginsInNoLibrary = 0;
    // The files of a group are read in one load: one reader and one hop to the data set's
    // thread for the group rather than for every file.
    const auto loadGroupFrom = [&](int first) {
        QList<ManagedObject*> roots;
        for (int j = first; j < count && roots.size() < batch; ++j) {
            if (files[size_t(j)].user)
                continue;
            if (ManagedObject* root = files[size_t(j)].mapper->rootObject())
                roots.append(root);
        }
        LoadObjectsOperation operation(roots);
        operation.execute();
    };
    const auto handOver = [&] {
        if (loadState)
            loadState->restore();
        groupRead = false;
        checked = 0;
    };
    for (int i = 0; i < count; ++i) {
        ManagedObjectFileMapper* file = files[size_t(i)].mapper;
        emit progressValueChanged(i);
        if (files[size_t(i)].user)
            continue;
        if (mCancelled.loadAcquire()) {
            handOver();
            mThread.quit();
            return;
        }
        QString typeName = file->typeDisplayName();
        // The kind and name of the file's object: a name of megabytes is shown by its start.
        if (typeName.size() > 120)
            typeName = typeName.left(typeName.at(99).isHighSurrogate() ? 99 : 100) + QChar(0x2026);
        // The file, relative to the project folder: the kind alone does not tell one of many from another.
        emit statusChanged(tr("Checking %1 \"%2\" for errors...").arg(typeName, file->relativePath()));
        if (!loadState)
            loadState = std::make_unique<ManagedObjectRegistryLoadState>(
                registry, ManagedObjectRegistryLoadState::Reload::FromReadDocuments);
        if (!groupRead) {
            loadGroupFrom(i);
            groupRead = true;
        }
        if (ManagedObject* root = file->rootObject()) {
            root->ensureLoaded();
            if (auto* event = qobject_cast<Event*>(root)) {
                QList<QUuid>& ids = played[event->id()];
                for (const Event* each : event->playedEvents())
                    ids.append(each->id());
                events.append(event->id());
                eventPaths.insert(event->id(), event->objectPath());
                QStringList& missing = missingAudioOf[event->id()];
                for (const Asset* asset : BankBuilder::audioFilesPlayedBy(event)) {
                    // A path that a link leads out of the assets folder: the build leaves its file out.
                    if (asset->leadsOutsideAssetsFolder()) {
                        outsideAudioOf[event->id()].append(asset->assetPath());
                        continue;
                    }
                    const QString path = asset->absoluteFilePath();
                    if (!path.isEmpty() && !QFileInfo::exists(path) && !missing.contains(path))
                        missing.append(path);
                    const QString tooLong = BankBuilder::tooLongTextReason(path);
                    if (!tooLong.isEmpty() && !event->banks().isEmpty())
                        longTexts.append(tr("the audio file of %1: %2").arg(event->objectPath(), tooLong));
                }
                if (!event->banks().isEmpty()) {
                    longTexts += BankBuilder::eventTextRefusals(event);
                    for (const ManagedObject* member : file->objects()) {
                        if (!member || !member->entity() || !member->entity()->isOfType(QStringLiteral("Plugin"), true)
                            || !member->isMissing())
                            continue;
                        // A plug-in a library gives whose parameters differ from the placed one's (a changed
                        // library, a damaged file) is not that library's.
                        const QString identifier = member->stringPropertyValue("identifier");
                        const WorkspacePlugins* known = WorkspacePlugins::instance(mProject);
                        const bool loaded = known && !known->pluginInfoByIdentifier(identifier).isNull();
                        const QString line = tr("%1, used by %2 (the file %3)%4")
                                                 .arg(identifier, event->objectPath(),
                                                     QDir::toNativeSeparators(file->absoluteFilePath()),
                                                     loaded ? tr(": it does not match the plug-in its library gives") : QString());
                        if (!loaded)
                            ++pluginsInNoLibrary;
                        if (!unusablePlugins.contains(line))
                            unusablePlugins.append(line);
                    }
                    bankedEvents.append(event->id());
                    const QString path = runtimePathOf(event);
                    if (!path.isEmpty() && !bankedEventPaths.contains(path, event->id()))
                        bankedEventPaths.insert(path, event->id());
                }
            }
            // An audio file that is there but does not read as audio fails the build: it is found here.
            if (auto* audio = qobject_cast<AudioFile*>(root)) {
                const QString path = audio->absoluteFilePath();
                unsigned int samples = 0;
                int channels = 0;
                float frequency = 0.0f;
                // The engine counts a file's bytes in 32 bits: of a larger one it reads a part.
                const QFileInfo info(path);
                int result = 0;
                QString unreadable;
                if (!path.isEmpty() && info.isFile() && !(unreadable = AudioFile::unreadableReason(path)).isEmpty()) {
                    // Named with the system's reason: a file the tool may not or cannot read is not damaged.
                    unreadableAudio.append(tr("%1 (%2)").arg(QDir::toNativeSeparators(path), unreadable));
                } else if (!path.isEmpty() && info.isFile() && info.size() > qint64(0xFFFFFFFFll)) {
                    oversizedAudio.append(QStringLiteral("%1 (%2 bytes)")
                                              .arg(QDir::toNativeSeparators(path), QString::number(info.size())));
                } else if (!path.isEmpty() && info.isDir()) {
                    // Where the file should be, a folder: the build cannot open it (the build refuses it too).
                    damagedAudio.append(tr("%1 (%2)").arg(QDir::toNativeSeparators(path), AudioFile::unbuildableReason(path)));
                } else if (!path.isEmpty() && info.isFile()
                    && (result = AudioFile::inspectAudioFile(path, &samples, &channels, &frequency, &unreadable), !unreadable.isEmpty())) {
                    // A call on the file the system failed as the engine read it: the file is not damaged.
                    unreadableAudio.append(tr("%1 (%2)").arg(QDir::toNativeSeparators(path), unreadable));
                } else if (!path.isEmpty() && info.isFile() && !AudioFile::unopenableReason(result, channels).isEmpty()) {
                    damagedAudio.append(
                        tr("%1 (%2)").arg(QDir::toNativeSeparators(path), AudioFile::unopenableReason(result, channels)));
                } else if (!path.isEmpty() && info.isFile() && AudioFile::isNoAudioResult(result)) {
                    // A whole header of samples the engine does not decode is no damage: it says what they are.
                    const QString encoding = AudioFile::undecodedWaveEncoding(path);
                    if (encoding.isEmpty())
                        damagedAudio.append(QDir::toNativeSeparators(path));
                    else
                        undecodedAudio.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), encoding));
                } else if (!path.isEmpty() && info.isFile()) {
                    // Built from what it holds, with the build's warning.
                    const QString reason = AudioFile::cutShortReason(path);
                    if (!reason.isEmpty())
                        cutShortAudio.append(BankBuilder::tr("The audio file \"%1\" is cut short: %2. It is built from "
                                                             "what the file holds.").arg(path, reason));
                }
            }
        }
        for (const ManagedObject* object : file->objects()) {
            if (!object)
                continue;
            for (const PropertyValueFinding& finding : checkPropertyValuesIn(*object, file)) {
                // A value outside a range that its object sets up after the file is read (a plug-in
                // parameter's bounds) was not taken as the range's end by the open: named all the same.
                QStringList& found = finding.kind == PropertyValueFinding::NotFinite ? valueErrors : outsideRanges;
                if (!found.contains(finding.text()))
                    found.append(finding.text());
            }
        }
        const QList<ManagedObject*> invalid = file->invalidObjects();
        if (!invalid.isEmpty()) {
            loadState->keepLoaded(file);
            // Each object out of the graph with its file and the required relationships that keep it out. A
            // requirement held up by another object of the file that is out too is left to that one: the file's
            // objects that wait on their root are not each named.
            const QSet<ManagedObject*> out(invalid.cbegin(), invalid.cend());
            QStringList lines;
            for (ManagedObject* object : invalid) {
                const QStringList reasons = model_check::unmetRequirements(object, out);
                if (!reasons.isEmpty())
                    lines.append(tr("%1 (%2): the %3: %4")
                                     .arg(typeName, QDir::toNativeSeparators(file->relativePath()),
                                         model_check::objectText(object), reasons.join(QStringLiteral("; "))));
            }
            if (lines.isEmpty())
                lines.append(tr("%1 (%2): the %3 and the objects it holds require one another")
                                 .arg(typeName, QDir::toNativeSeparators(file->relativePath()),
                                     model_check::objectText(invalid.first())));
            errors += lines;
        }
        if (++checked == batch)
            handOver();
    }
    handOver();
    loadState.reset();
    if (errors.size() > 1) {
        mResult = false;
        emit error(errors.join(QLatin1Char('\n')));
    }
    QStringList looping;
    for (const QList<QUuid>& loop : graphCycles(events, [&](const QUuid& id) { return played.value(id); })) {
        for (const QUuid& id : loop) {
            const QString path = eventPaths.value(id, id.toString());
            if (!looping.contains(path))
                looping.append(path);
        }
    }
    if (!longTexts.isEmpty()) {
        mResult = false;
        emit error(tr("These texts of events in banks are 1,024 bytes or longer, which no build takes:\n%1")
                       .arg(longTexts.join(QLatin1Char('\n'))));
    }
    if (!looping.isEmpty()) {
        looping.sort();
        mResult = false;
        emit error(nestingLoopText(looping));
    }
    if (!valueErrors.isEmpty()) {
        mResult = false;
        mModelFindings.append(valueErrorsText(valueErrors));
        emit error(mModelFindings.last());
    }
    // What the build refuses to build over without being told to.
    const QStringList duplicates = duplicatePathLines(mProject, bankedEventPaths);
    if (!duplicates.isEmpty()) {
        mResult = false;
        mModelFindings.append(duplicates.join(QLatin1Char('\n')));
        emit error(mModelFindings.last());
    }
    // Values the open took as their ranges' ends: the project builds, as it did not say.
    QStringList outOfRange = registry ? registry->valueFindings() : QStringList();
    for (const QString& line : qAsConst(outsideRanges)) {
        if (!outOfRange.contains(line))
            outOfRange.append(line);
    }
    if (!outOfRange.isEmpty()) {
        mModelFindings.append(valueWarningsText(outOfRange));
        emit warning(mModelFindings.last());
    }
    // Numbers whose text read as none: the model holds what the conversion gave, not what the file says.
    const QStringList unconverted = registry ? registry->unconvertedValues() : QStringList();
    if (!unconverted.isEmpty()) {
        mModelFindings.append(unconvertedValuesText(unconverted));
        emit warning(mModelFindings.last());
    }
    // The files the built events play: the banks' events and those they play through nested events.
    QStringList missingAudio;
    QStringList outsideAudio;
    QSet<QUuid> built;
    for (QList<QUuid> pending = bankedEvents; !pending.isEmpty();) {
        const QUuid id = pending.takeLast();
        if (built.contains(id))
            continue;
        built.insert(id);
        for (const QString& path : missingAudioOf.value(id)) {
            if (!missingAudio.contains(path))
                missingAudio.append(path);
        }
        for (const QString& path : outsideAudioOf.value(id)) {
            if (!outsideAudio.contains(path))
                outsideAudio.append(path);
        }
        pending += played.value(id);
    }
    missingAudio.sort();
    QStringList missingLines;
    for (const QString& path : qAsConst(missingAudio))
        missingLines.append(missingAudioFileLine(path));
    for (const QString& text : { unreadableAudio.isEmpty() ? QString() : unreadableAudioFilesText(unreadableAudio),
             damagedAudio.isEmpty() ? QString() : damagedAudioFilesText(damagedAudio),
             undecodedAudio.isEmpty() ? QString() : undecodedAudioFilesText(undecodedAudio),
             oversizedAudio.isEmpty() ? QString() : oversizedAudioFilesText(oversizedAudio),
             missingLines.isEmpty() ? QString() : missingAudioFilesText(missingLines) }) {
        if (text.isEmpty())
            continue;
        mResult = false;
        mAudioFileFindings.append(text);
        emit error(text);
    }
    for (const QString& text : qAsConst(cutShortAudio)) {
        mAudioFileFindings.append(text);
        emit warning(text);
    }
    // Files that did not decode, at the open or while this run read them in full.
    const QStringList unloaded = registry ? registry->unloadedFiles() : QStringList();
    if (!unloaded.isEmpty()) {
        mResult = false;
        emit error(incompleteProjectText(unloaded));
    }
    // References to objects no file of the project holds, found as the files were read.
    const QStringList missing = registry ? registry->missingObjects() : QStringList();
    if (!missing.isEmpty()) {
        mResult = false;
        emit error(incompleteProjectText(missing));
    }
    for (const QString& path : qAsConst(outsideAudio)) {
        mResult = false;
        emit error(BankBuilder::assetPathRefusal(path) + QLatin1Char('.'));
    }
    // Banks the build cannot name a file after, and platforms whose banks' folder would lie outside the
    // built-banks folder: refused by every build.
    auto* bankFolder = qobject_cast<MasterBankFolder*>(mProject->masterBankFolder());
    for (const Bank* bank : bankFolder ? bankFolder->banks() : QList<Bank*>()) {
        const QStringList texts = BankBuilder::bankTextRefusals(bank);
        if (!texts.isEmpty()) {
            mResult = false;
            emit error(tr("These texts of banks are 1,024 bytes or longer, which no build takes:\n%1").arg(texts.join(QLatin1Char('\n'))));
        }
        const QString refusal = BankBuilder::bankNameRefusal(bank->name());
        if (refusal.isEmpty())
            continue;
        mResult = false;
        const ManagedObjectFileMapper* file = bank->fileMapper();
        emit error(file ? tr("The file %1: %2.").arg(QDir::toNativeSeparators(file->absoluteFilePath()), refusal) : refusal + QLatin1Char('.'));
    }
    for (const QString& problem : mProject->folderSettingProblems()) {
        mResult = false;
        emit error(problem);
    }
    for (ManagedObject* object : mProject->platforms()) {
        const auto* platform = qobject_cast<const Platform*>(object);
        QString reason;
        if (platform && platform->outputFolderIn(mProject->builtBanksDirectory(), &reason).isEmpty()) {
            mResult = false;
            emit error(reason);
        }
    }
    // Platforms that would write their banks to one folder, which the build refuses.
    QList<const Platform*> platforms;
    for (ManagedObject* object : mProject->platforms()) {
        if (const auto* platform = qobject_cast<const Platform*>(object))
            platforms.append(platform);
    }
    for (const QString& text : Platform::sharedOutputFolders(platforms, mProject->builtBanksDirectory())) {
        mResult = false;
        emit error(text);
    }
    // The plug-ins of events in banks that no library of the plug-in folders gives, which the build
    // refuses, with what tells a missing library from one that does not load.
    const WorkspacePlugins* plugins = WorkspacePlugins::instance(mProject);
    const QStringList failures = plugins ? plugins->loadFailures() : QStringList();
    const QString failuresText
        = tr("These plug-in libraries of the plug-in folders cannot be loaded:\n%1").arg(failures.join(QLatin1Char('\n')));
    if (!unusablePlugins.isEmpty()) {
        mResult = false;
        QStringList folders;
        for (const QDir& folder : plugins ? plugins->pluginFolders() : QList<QDir>())
            folders.append(folder.exists() ? QDir::toNativeSeparators(folder.absolutePath())
                                           : tr("%1 (missing)").arg(QDir::toNativeSeparators(folder.absolutePath())));
        const QString why = pluginsInNoLibrary == 0 ? QString()
            : failures.isEmpty()
            ? tr("\nNo library of the plug-in folders holds them. The folders searched:\n%1").arg(folders.join(QLatin1Char('\n')))
            : QLatin1Char('\n') + failuresText;
        emit error(tr("These plug-ins of events in banks are in no plug-in library that loaded, or do not match it, which no build "
                      "takes:\n%1%2")
                       .arg(unusablePlugins.join(QLatin1Char('\n')), why));
    } else if (!failures.isEmpty()) {
        emit warning(failuresText);
    }
    // Links that break the schema, left out as their files were read (at the open or by this run).
    const QStringList broken = registry ? registry->modelProblems() : QStringList();
    if (!broken.isEmpty()) {
        mResult = false;
        emit error(model_check::modelProblemsText(broken));
    }
    emit finished();
    mThread.quit();
}

ProjectValidatorCommandLine::ProjectValidatorCommandLine(Workspace* project, QObject* parent)
    : QObject(parent)
    , mValidator(new ProjectValidator(project))
{
    connect(mValidator, &ProjectValidator::statusChanged, this, &ProjectValidatorCommandLine::showValidationStatus);
    connect(mValidator, &ProjectValidator::error, this, &ProjectValidatorCommandLine::showProjectError);
    connect(mValidator, &ProjectValidator::warning, this, &ProjectValidatorCommandLine::showProjectWarning);
    connect(mValidator, &ProjectValidator::finished, this, &ProjectValidatorCommandLine::updateFinished);
}

ProjectValidatorCommandLine::~ProjectValidatorCommandLine()
{
    delete mValidator;
}

bool ProjectValidatorCommandLine::validate()
{
    mDone = 0;
    mValidator->start();
    // Each lazily loaded file waits for this thread once: serve every posted call as it
    // arrives rather than in fixed steps.
    while (!mDone)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    mValidator->thread()->wait();
    // A run that found errors is not reported as a success.
    const bool valid = mValidator->result();
    if (valid)
        printCommandLineText(tr("Project validation completed successfully."));
    else
        printCommandLineErrorMessage(tr("Project validation found errors."));
    return valid;
}

void ProjectValidatorCommandLine::showValidationStatus(const QString& msg)
{
    printCommandLineText(tr("Validation Status: %1").arg(msg));
}

void ProjectValidatorCommandLine::showProjectError(const QString& msg)
{
    printCommandLineError(tr("Project Error"), msg);
}

void ProjectValidatorCommandLine::showProjectWarning(const QString& msg)
{
    printWarningToCommandLine(msg);
}

void ProjectValidatorCommandLine::updateFinished()
{
    mDone = 1;
}
