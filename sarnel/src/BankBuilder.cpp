#include "BankBuilder.h"

#include "BankBuilderThread.h"
#include "CommandLine.h"
#include "Entity.h"
#include "Framework/Log.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerBus.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "Model/PropertyValueCheck.h"
#include "Model/Runtime/RuntimeBank.h"
#include "ProjectValidator.h"
#include "SoundSystem.h"
#include "SourceControl/SourceControlProvider.h"
#include "Workspace.h"

#include "manager/zevo_runtime_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutexLocker>
#include <QSet>

namespace {

// The bank file version bank building writes.
constexpr uint32_t BankFileVersion = 88;
// Export flags: the sample data, and the audio file names inside it.
constexpr int ExportSampleData = 1;
constexpr int ExportFileNames = 2;

QList<Bank*> allBanksOf(const Workspace* workspace)
{
    auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
    return folder ? folder->banks() : QList<Bank*>();
}

QList<Platform*> allPlatformsOf(const Workspace* workspace)
{
    QList<Platform*> platforms;
    for (ManagedObject* object : workspace->platforms()) {
        if (auto* platform = qobject_cast<Platform*>(object))
            platforms.append(platform);
    }
    return platforms;
}

MasterBank* masterBankOf(const QList<Bank*>& banks)
{
    for (Bank* bank : banks) {
        if (auto* master = qobject_cast<MasterBank*>(bank))
            return master;
    }
    return nullptr;
}

// The text naming who references a plug-in: the event's or bus's path, else the file's kind.
QString referencingText(const ManagedObject* plugin)
{
    const ManagedObjectFileMapper* mapper = plugin->fileMapper();
    if (!mapper)
        return QString();
    ManagedObject* root = mapper->rootObject();
    if (auto* event = qobject_cast<Event*>(root))
        return event->objectPath();
    if (auto* bus = qobject_cast<MixerBus*>(root))
        return bus->objectPath();
    return mapper->typeDisplayName();
}

} // namespace

BankBuilder::BankBuilder(Workspace* workspace, const QList<Bank*>& banks, const QList<Platform*>& platforms,
    QObject* parent)
    : QObject(parent)
    , mWorkspace(workspace)
    , mOutputDirectory(workspace->builtBanksDirectory())
    , mBanks(banks.isEmpty() ? allBanksOf(workspace) : banks)
    , mPlatforms(platforms.isEmpty() ? allPlatformsOf(workspace) : platforms)
    , mAllBanks(banks.isEmpty())
    , mAllPlatforms(platforms.isEmpty())
{
    if (MasterBank* master = masterBankOf(allBanksOf(workspace))) {
        mBanks.removeAll(master);
        mBanks.prepend(master);
    }
    connect(&mThread, &QThread::started, this, &BankBuilder::buildImpl);
    connect(&mThread, &QThread::finished, this, &BankBuilder::finalize);
}

BankBuilder::~BankBuilder()
{
    // A builder dropped while it waits for the front end stops rather than waiting forever,
    // and one waiting for this thread to run a call of its own is served until it ends.
    if (mThread.isRunning())
        cancel();
    while (!mThread.wait(10)) {
        if (QThread::currentThread() != &mThread)
            QCoreApplication::processEvents();
    }
}

void BankBuilder::start()
{
    // Read here, on the thread that owns the project's objects.
    mValueWarnings = outOfRangeValueLines(mWorkspace ? mWorkspace->dataSetRegistry() : nullptr);
    const ManagedObjectDataSetRegistry* registry = mWorkspace ? mWorkspace->dataSetRegistry() : nullptr;
    mUnconvertedValues = registry ? registry->unconvertedValues() : QStringList();
    mReadObjectFiles.clear();
    mListedObjectFiles = registry ? registry->listedFiles() : QSet<QString>();
    if (registry) {
        for (const ManagedObjectFileMapper* file : registry->fileMappers()) {
            if (file->readStamp().isValid())
                mReadObjectFiles.append({ file, file->absoluteFilePath(), file->readStamp(), file->isModified() });
        }
    }
    {
        QMutexLocker lock(&mSourceStampsLock);
        mSourceStamps.clear();
    }
    moveToThread(&mThread);
    mThread.start(QThread::InheritPriority);
}

void BankBuilder::cancel()
{
    mCancelled.storeRelease(1);
    if (mPreEncoder)
        mPreEncoder->cancel();
    cancelVQZBankBuild();
    mContinueSemaphore.release();
}

void BankBuilder::continueBuilding()
{
    mContinueSemaphore.release();
}

QString BankBuilder::supportTail()
{
    return QStringLiteral(" Please contact support@zevo-sarnel.example.");
}

QStringList BankBuilder::builtBankFilePaths() const
{
    QStringList paths;
    for (Bank* bank : mBanks) {
        for (Platform* platform : mPlatforms) {
            const QDir folder(platformOutputFolder(platform));
            for (const QString& name : bank->builtFileNames())
                paths.append(folder.absoluteFilePath(name));
        }
    }
    return paths;
}

void BankBuilder::reportError(const QString& message, const QString& additionalInfo)
{
    mStepFailureReported = true;
    if (mCancelled.loadAcquire() || message == mLastError) {
        mContinueSemaphore.release();
        return;
    }
    mLastError = message;
    emit error(message, additionalInfo);
}

bool BankBuilder::reportErrorAndWait(const QString& message, const QString& additionalInfo)
{
    reportError(message, additionalInfo);
    return goOnAfterError();
}

bool BankBuilder::goOnAfterError()
{
    if (mStepsTotal == mStepsDone + 1) {
        stopBuild();
        return false;
    }
    mContinueSemaphore.acquire();
    if (mCancelled.loadAcquire()) {
        stopBuild();
        return false;
    }
    return true;
}

void BankBuilder::stopBuild()
{
    mStopped = true;
    mThread.quit();
}

void BankBuilder::setProgress(int steps, float fraction)
{
    emit progressValueChanged(int((float(steps) + fraction) * 100.0f));
}

void BankBuilder::buildImpl()
{
    mStopped = false;
    mCheckedSourceFiles.clear();
    // Sounds edited since an earlier build are looked at again.
    forgetLoopedSourcePaths();
    if (!mValueWarnings.isEmpty())
        emit warning(valueWarningsText(mValueWarnings));
    if (!mUnconvertedValues.isEmpty())
        emit warning(unconvertedValuesText(mUnconvertedValues));
    if (!mOutputDirectory.exists() && !QDir(mOutputDirectory).mkpath(QStringLiteral("."))) {
        reportError(tr("Unable to build banks because the build output directory \"%1\" does not exist. Please "
                       "check your Build preferences.")
                        .arg(mOutputDirectory.absolutePath()),
            QString());
        mThread.quit();
        return;
    }
    SourceControlProvider* provider = builtBankSourceControl();
    // Source control takes two steps of its own: before the banks and after them.
    mStepsTotal = mBanks.size() * mPlatforms.size() + (provider ? 2 : 0);
    emit progressRangeChanged(0, mStepsTotal * 100);
    removeOldBankFiles();
    mWrittenFiles.clear();

    int exportFlags = 0;
    if (!CommandLine::instance().isSet(CommandLine::SkipExportSoundData))
        exportFlags |= ExportSampleData;
    if (mWorkspace->builtBanksIncludeFileNames())
        exportFlags |= ExportFileNames;

    SoundSystem* soundSystem = soundSystemForObject(mWorkspace);
    for (Platform* platform : qAsConst(mPlatforms)) {
        mCurrentPlatform = platform;
        emit statusChanged(tr("Preparing to build for %1...").arg(platform->name()));
        platform->applyAsActivePlatform();
        if (soundSystem && soundSystem->runtime())
            soundSystem->runtime()->setEncoderInterface(this);
        for (Bank* bank : qAsConst(mBanks)) {
            if (mCancelled.loadAcquire()) {
                stopBuild();
                return;
            }
            mCurrentBank = bank;
            mStepFailureReported = false;
            emit statusChanged(tr("Loading \"%1\" objects...").arg(bank->name()));
            bank->loadEvents();
            emit statusChanged(tr("Building \"%1\" for %2...").arg(bank->name(), platform->name()));
            // Events that play themselves through nested events would nest instances without end
            // in the game: the bank is not built.
            QList<Event*> events;
            for (ManagedObject* object : bank->events()) {
                if (auto* event = qobject_cast<Event*>(object))
                    events.append(event);
            }
            const QList<QList<Event*>> loops = Event::nestingLoops(events);
            if (!loops.isEmpty()) {
                if (!reportErrorAndWait(tr("Failed to build bank \"%1\" for %2: these events play themselves "
                                           "through nested events:\n%3")
                                            .arg(bank->name(), platform->name(), Event::nestingLoopsText(loops)),
                        QString()))
                    return;
                ++mStepsDone;
                emit progressValueChanged(mStepsDone * 100);
                continue;
            }
            int result;
            {
                // The engine is not thread-safe: the sound system's update skips while a bank is written.
                QMutexLocker lock(soundSystem ? &soundSystem->runtimeLock() : nullptr);
                result = bank->build(platform, int(BankFileVersion), exportFlags);
            }
            if (result != 0) {
                QString message, details;
                if (result == ZEVO_ERR_FILE_BAD) {
                    const QString reason = bank->writeError();
                    // Without a reason of the bank file's own, the encoder reported the cause already (a
                    // full disk, named with the file): a box without a reason would stand in front of it.
                    // The file goes in the details: the same failure on every platform is one message.
                    if (!reason.isEmpty())
                        message = tr("Failed to write bank \"%1\": %2").arg(bank->name(), reason);
                    else if (!mStepFailureReported)
                        message = tr("Failed to write bank \"%1\".").arg(bank->name());
                    if (!reason.isEmpty())
                        details = QDir::toNativeSeparators(bank->writeErrorFile());
                } else if (result == RuntimeBank::MembersMissing) {
                    // Named with its platform: the same bank failing on the next platform is told again.
                    message = tr("Failed to build bank \"%1\" for %2: the runtime cannot hold these of its objects "
                                 "in this build: %3.")
                                  .arg(bank->name(), platform->name(),
                                      bank->missingMembers().join(QStringLiteral(", ")));
                    // A plug-in instrument whose library is missing or changed makes no runtime instrument:
                    // the failure names the plug-in as the plug-in warnings name those of effects, but the
                    // bank is not built, so nothing of it is said to be ignored.
                    details = pluginListing(bank, false).trimmed();
                    if (!details.isEmpty())
                        mPluginsListed.insert(bank);
                } else if (!mStepFailureReported) {
                    // A failure the encoder did not report would otherwise pass as success; one it did
                    // report (a damaged or missing source, named with its cause) is not told twice.
                    message = tr("Failed to build bank \"%1\" for %2.").arg(bank->name(), platform->name())
                        + supportTail();
                }
                if (!message.isEmpty())
                    reportError(message, details);
                if (!goOnAfterError())
                    return;
            } else {
                const QString folder = platformOutputFolder(platform);
                if (mWrittenFiles.isEmpty() || mWrittenFiles.last().first != folder)
                    mWrittenFiles.append({ folder, {} });
                mWrittenFiles.last().second += bank->builtFileNames();
            }
            ++mStepsDone;
            emit progressValueChanged(mStepsDone * 100);
        }
        if (soundSystem && soundSystem->runtime())
            soundSystem->runtime()->setEncoderInterface(nullptr);
    }
    if (provider) {
        addBuiltBanksToSourceControl(provider);
        if (mStopped)
            return;
    }
    // Banks built while the project changed on disk (a save of another program, a checkout) may hold parts of
    // its old and its new state: such a build does not pass for a success.
    const QStringList changed = filesChangedSinceRead();
    if (!changed.isEmpty())
        reportError(tr("The project changed on disk while it was built, so the banks may hold parts of two states "
                       "of it. Build again once it has stopped changing. These files changed:\n%1")
                        .arg(changed.join(QLatin1Char('\n'))),
            QString());
    for (Bank* bank : qAsConst(mBanks))
        collectPluginWarnings(bank);
    mPluginWarnings = mPluginWarnings.trimmed();
    emit progressValueChanged(mStepsTotal * 100);
    if (!mPluginWarnings.isEmpty())
        reportError(tr("Some plug-ins used within the built banks are invalid; the details follow below."),
            mPluginWarnings);
    mThread.quit();
}

void BankBuilder::noteSourceRead(const QString& path) const
{
    QMutexLocker lock(&mSourceStampsLock);
    if (!mSourceStamps.contains(path))
        mSourceStamps.insert(path, FileStamp::ofForLaterLook(path));
}

QStringList BankBuilder::filesChangedSinceRead() const
{
    QSet<QString> changed;
    for (const ReadFile& file : mReadObjectFiles) {
        // Read again meanwhile (a lazily loaded file that changed since its first read), or changed on disk
        // since; a file with edits is built from memory.
        if (!ManagedObjectFileMapper::isAlive(file.mapper))
            continue;
        if (file.mapper->readStamp() != file.stamp || (!file.edited && !file.stamp.stillDescribes(file.path)))
            changed.insert(QDir::toNativeSeparators(file.path));
    }
    // A file read for the first time during the build is compared with what it was then.
    if (const ManagedObjectDataSetRegistry* registry = mWorkspace ? mWorkspace->dataSetRegistry() : nullptr) {
        QSet<const ManagedObjectFileMapper*> known;
        for (const ReadFile& file : mReadObjectFiles)
            known.insert(file.mapper);
        for (const ManagedObjectFileMapper* file : registry->fileMappers()) {
            if (!known.contains(file) && file->readStamp().isValid() && !file->isModified()
                && !file->readStamp().stillDescribes(file->absoluteFilePath()))
                changed.insert(QDir::toNativeSeparators(file->absoluteFilePath()));
        }
        // An object file of the kind the open reads that it did not list, and that the project did not make
        // itself since: the project built holds none of it. A file the open listed and left out (damaged, of
        // another version) is no change; one listed that went is told by its stamp or as a file not loaded.
        if (!mListedObjectFiles.isEmpty()) {
            QSet<QString> held;
            for (const ManagedObjectFileMapper* file : registry->fileMappers())
                held.insert(file->absoluteFilePath());
            for (const QString& path : registry->objectFilesOnDisk()) {
                if (!mListedObjectFiles.contains(path) && !held.contains(path))
                    changed.insert(QDir::toNativeSeparators(path));
            }
        }
    }
    {
        QMutexLocker lock(&mSourceStampsLock);
        for (auto it = mSourceStamps.cbegin(); it != mSourceStamps.cend(); ++it) {
            if (!it.value().stillDescribes(it.key()))
                changed.insert(QDir::toNativeSeparators(it.key()));
        }
    }
    QStringList sorted = changed.values();
    sorted.sort();
    return sorted;
}

void BankBuilder::removeOldBankFiles()
{
    const QStringList expectedPaths = builtBankFilePaths();
    QStringList stale;
    // With object files missing from the project, a bank file that no bank of it names may be the
    // build of a bank whose object file is missing: nothing is taken for stale then.
    const ManagedObjectDataSet* dataSet = mWorkspace ? mWorkspace->dataSet() : nullptr;
    const bool incomplete = dataSet && dataSet->registry()
        && (!dataSet->registry()->unloadedFiles().isEmpty() || !dataSet->registry()->missingObjects().isEmpty());
    if (mAllBanks && !incomplete) {
        QSet<QString> expected;
        for (const QString& path : expectedPaths)
            expected.insert(path.toCaseFolded());
        const QStringList folders
            = mOutputDirectory.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : folders) {
            if (!mAllPlatforms) {
                auto* platform = qobject_cast<Platform*>(mWorkspace->findPlatform(QString(), name, QVariant()));
                if (!platform || !mPlatforms.contains(platform))
                    continue;
            }
            const QDir folder(mOutputDirectory.absoluteFilePath(name));
            for (const QString& file :
                folder.entryList({ QStringLiteral("*.bank") }, QDir::Files | QDir::Hidden, QDir::Unsorted)) {
                const QString path = folder.absoluteFilePath(file);
                if (!expected.contains(path.toCaseFolded()))
                    stale.append(path);
            }
        }
    }
    if (!stale.isEmpty())
        writeLog(LogCategoryGeneral, LogLevelInformation,
            QStringLiteral("Removing bank files before build:") + QStringLiteral("\n    ")
                + stale.join(QStringLiteral("\n    ")));
    if (SourceControlProvider* provider = builtBankSourceControl()) {
        checkOutBankFiles(provider, stale);
        return;
    }
    for (const QString& path : qAsConst(stale))
        QFile::remove(path);
}

SourceControlProvider* BankBuilder::builtBankSourceControl() const
{
    if (!mWorkspace || !mWorkspace->isSourceControlForBuiltBanksEnabled())
        return nullptr;
    return sourceControlProviderOf(mWorkspace->sourceControlProvider());
}

namespace {

// The provider's current status of one file, asked for anew.
SourceControlFileStat freshStat(SourceControlProvider* provider, const QString& path)
{
    QString error;
    provider->fstatNow({ path }, error);
    return provider->cachedFileStat(path);
}

} // namespace

bool BankBuilder::checkOutBankFiles(SourceControlProvider* provider, const QStringList& stale)
{
    using Stat = SourceControlFileStat;
    const QStringList expected = builtBankFilePaths();
    const int count = expected.size() + stale.size();
    int n = 0;
    for (const QString& path : expected) {
        if (mCancelled.loadAcquire()) {
            mThread.quit();
            return false;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        const Stat stat = freshStat(provider, path);
        const bool openHere = stat.action == Stat::Add || stat.action == Stat::Edit || stat.action == Stat::MovedTo
            || stat.action == Stat::MovedFrom || stat.action == Stat::MoveEdit;
        const bool inRepository = stat.headRevision >= 1 || stat.action >= Stat::Delete;
        if (stat.headAction != Stat::Delete && inRepository && !(QFileInfo(path).isWritable() && openHere)) {
            emit statusChanged(tr("Checking out \"%1\"...").arg(mOutputDirectory.relativeFilePath(path)));
            QString error;
            if (!provider->checkout(path, false, error)
                && !reportErrorAndWait(tr("Failed to checkout %1. %2").arg(path, error))) {
                mThread.quit();
                return false;
            }
        }
        setProgress(mStepsDone, float(n) / float(count));
        ++n;
    }
    for (const QString& path : stale) {
        if (mCancelled.loadAcquire()) {
            mThread.quit();
            return false;
        }
        emit statusChanged(tr("Removing \"%1\"...").arg(mOutputDirectory.relativeFilePath(path)));
        QString error;
        if (!provider->remove(path, error) && !reportErrorAndWait(tr("Failed to remove %1. %2").arg(path, error))) {
            mThread.quit();
            return false;
        }
        setProgress(mStepsDone, float(n) / float(count));
        ++n;
    }
    ++mStepsDone;
    emit progressValueChanged(mStepsDone * 100);
    return true;
}

void BankBuilder::addBuiltBanksToSourceControl(SourceControlProvider* provider)
{
    using Stat = SourceControlFileStat;
    const QStringList paths = builtBankFilePaths();
    int i = 0;
    for (const QString& path : paths) {
        if (mCancelled.loadAcquire()) {
            mThread.quit();
            return;
        }
        const Stat stat = freshStat(provider, path);
        // The complement of the status part of the checkout test.
        const bool notInRepository
            = stat.headAction == Stat::Delete || (stat.headRevision <= 0 && stat.action < Stat::Delete);
        if (QFileInfo::exists(path) && notInRepository) {
            emit statusChanged(tr("Marking \"%1\" for add...").arg(mOutputDirectory.relativeFilePath(path)));
            QString error;
            if (!provider->checkout(path, true, error)
                && !reportErrorAndWait(tr("Failed to add %1 to source control. %2").arg(path, error))) {
                mThread.quit();
                return;
            }
        }
        setProgress(mStepsDone, float(i) / float(paths.size()));
        ++i;
    }
}

void BankBuilder::collectPluginWarnings(Bank* bank)
{
    if (!mPluginsListed.contains(bank))
        mPluginWarnings += pluginListing(bank);
}

QString BankBuilder::pluginListing(Bank* bank, bool ignored)
{
    // A record is listed when it has no owner or its owner is bound to no loaded plug-in: the
    // plug-in is missing from the plug-in folders or no longer matches the record's parameters.
    QMap<QString, QSet<QString>> byIdentifier;
    for (ManagedObject* plugin : bank->usedPlugins()) {
        if (plugin->isMissing())
            byIdentifier[plugin->stringPropertyValue("identifier")].insert(referencingText(plugin));
    }
    if (byIdentifier.isEmpty())
        return QString();
    QString listing = QStringLiteral("\nThe following plug-ins referenced in the bank '") + bank->name()
        + QStringLiteral("' are missing from the plug-ins folder or are not compatible with their placed instances")
        + (ignored ? QStringLiteral(", and will be ignored:\n") : QStringLiteral(":\n"));
    for (auto it = byIdentifier.cbegin(); it != byIdentifier.cend(); ++it) {
        QStringList texts = it.value().values();
        texts.sort();
        listing += QStringLiteral("    %1, which is referenced by:\n        ").arg(it.key())
            + texts.join(QStringLiteral("\n        ")) + QStringLiteral("\n");
    }
    return listing;
}

void BankBuilder::finalize()
{
    // A later build with this builder looks at the sounds again (they may be edited meanwhile).
    forgetLoopedSourcePaths();
    auto* settings = qobject_cast<ProjectSettings*>(mWorkspace->projectSettings());
    if (Platform* active = settings ? settings->activePlatform() : nullptr)
        active->applyAsActivePlatform();
    emit finished();
}
