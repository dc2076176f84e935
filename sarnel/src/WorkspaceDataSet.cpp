#include "WorkspaceDataSet.h"

#include "AboutBox.h"
#include "Analytics.h"
#include "Entity.h"
#include "Exception.h"
#include "ProjectMigrationException.h"
#include "DeferredLoadWork.h"
#include "ExtendedMessageBox.h"
#include "FileSystem.h"
#include "Framework/Log.h"
#include "Framework/ScopedLoadTimer.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/PathUtilities.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedRelationship.h"
#include "ManagedObjectFileMapper.h"
#include "Model/WorkspaceChangelist.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelCheck.h"
#include "ModelManager.h"
#include "ProjectValidator.h"
#include "ObjectGraphBatch.h"
#include "ProgressDialog.h"
#include "ProjectLoadFinishing.h"
#include "SourceControl/ModifyGuard.h"
#include "SourceControl/ProjectFileClassifier.h"
#include "SourceControl/SourceControlFileOperator.h"
#include "SourceControl/SourceControlFileState.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlReloader.h"
#include "Model/WorkspacePlugins.h"
#include "ScriptSystem.h"
#include "SoundSystem.h"
#include "UndoManager.h"
#include "UndoStack.h"
#include "VersionInfo.h"
#include "Workspace.h"
#include "WorkspaceUnitOfWork.h"
#include "WorkspaceWindowEvent.h"
#include "SourceControl/WorkspaceSourceControlUserInputDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// A cancellation by the user: the data set stays closed and nothing more is shown.
class UserException : public Exception
{
public:
    using Exception::Exception;
};

QString tr(const char* text)
{
    return QCoreApplication::translate("WorkspaceDataSet", text);
}

QString suffixOf(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? path.mid(dot + 1).toLower() : QString();
}

QString supportText()
{
    return tr("Please contact %1 if you require further assistance.").arg(supportEmailAddress());
}

QString toolVersionText()
{
    const VersionInfo info = versionInfo();
    return QStringLiteral("%1.%2.%3")
        .arg(info.productVersion)
        .arg(info.majorVersion, 2, 10, QLatin1Char('0'))
        .arg(info.minorVersion, 2, 10, QLatin1Char('0'));
}

QMap<QString, QString> mappingOf(const FileMoveMap& moves)
{
    QMap<QString, QString> map;
    for (auto it = moves.forward().cbegin(); it != moves.forward().cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

Model* newModel()
{
    return ModelManager::instance()->createCurrentModelCopy();
}

// While a project opens every log line reaches the disk at once, so that a crash while
// opening leaves its trace.
class UnbufferedLog
{
public:
    UnbufferedLog()
        : mWasDeferred(setLogFlushDeferred(false))
    {
    }
    ~UnbufferedLog() { setLogFlushDeferred(mWasDeferred); }
    UnbufferedLog(const UnbufferedLog&) = delete;
    UnbufferedLog& operator=(const UnbufferedLog&) = delete;

private:
    bool mWasDeferred;
};

// Every object of the model that is in the object graph.
QList<ManagedObject*> objectsInGraph(Model* model)
{
    QList<ManagedObject*> objects;
    Entity* base = model ? model->entity(QStringLiteral("ManagedObject")) : nullptr;
    if (!base)
        return objects;
    for (ManagedObject* object : base->instances(true)) {
        if (object->isInGraph())
            objects.append(object);
    }
    return objects;
}

// A list of links longer than this loses them in one change batch before the objects go one by one.
constexpr int LongLinkList = 64;

// Each change batch holds a copy of every list it changes, so the one-batch-per-link removal of
// ManagedObject::nullify copied a long list once for each object that left it: every audio file of a
// project lists the one master asset folder. Those lists go first, each in one batch, on both sides and
// from the first: a removal finds its link by walking the list from the front, and taken from the last
// each walked the whole rest of the list, the square of its length.
void unlinkLongLists(const QList<ManagedObjectPtr>& objects)
{
    for (const ManagedObjectPtr& object : objects) {
        for (ManagedRelationship* relationship : object->relationships()) {
            const QList<ManagedObject*> destinations = relationship->destinations(true);
            if (destinations.size() <= LongLinkList)
                continue;
            ManagedObjectChangeBatch batch;
            for (ManagedObject* destination : destinations)
                relationship->removeBothSides(&batch, destination);
            batch.commit();
        }
    }
}

} // namespace

bool WorkspaceDataSet::isProjectFile(const QString& path)
{
    return suffixOf(path) == QLatin1String("kavro");
}

bool WorkspaceDataSet::isLegacyFile(const QString& path)
{
    const QString suffix = suffixOf(path);
    return suffix == QLatin1String("vkr") || suffix == QLatin1String("zjm");
}

WorkspaceDataSet::WorkspaceDataSet(const QString& projectPath, QObject* parent, OpenPurpose purpose)
    : ManagedObjectDataSet(newModel(), parent)
{
    const UnbufferedLog unbuffered;
    const QFileInfo info(projectPath);
    fileSystem()->setSourceDirectory(QDir(info.absolutePath()));
    createServices(purpose);
    // The event files read as skeletons now are decoded in full by the build without a second read.
    if (purpose == OpenPurpose::BuildingBanks && registry())
        registry()->keepSkeletonDocuments(true);
    try {
        // A FIFO or a device is refused before it is opened: reading one could wait for ever.
        if (isSpecialFile(projectPath))
            throw Exception(tr("Failed to open \"%1\": it is not a regular file.").arg(projectPath));
        if (info.isDir())
            throw Exception(tr("\"%1\" is a folder, not a project file (.kavro).").arg(projectPath));
        if (!info.isFile())
            throw Exception(tr("The project \"%1\" could not be located. Please make sure the file exists.")
                                .arg(projectPath));
        if (isProjectFile(projectPath)) {
            const QDir staging = fileSystem()->unsavedDirectory();
            fileSystem()->setMappingFilePath(staging.filePath(QStringLiteral("metadataFileMapping.data")));
            mAssetFileSystem->setMappingFilePath(staging.filePath(QStringLiteral("associatedFileMapping.data")));
        }
        if (isCommandLineMode() && !isProjectFile(projectPath))
            throw ProjectMigrationException(tr("The command line tool only supports Sarnel Projects."));
        setRootObject(isLegacyFile(projectPath) ? openLegacyProject(projectPath)
                                                : openProject(projectPath, !isCommandLineMode()));
        recoverIfIncomplete();
        // The asset folder is made once the project is known to open.
        fileSystem()->sourceDirectory().mkpath(QStringLiteral("Assets"));
    } catch (const UserException&) {
        setRootObject(nullptr);
    } catch (const ProjectMigrationException& error) {
        setRootObject(nullptr);
        reportLoadError(error.message(), QString());
    } catch (const Exception& error) {
        setRootObject(nullptr);
        reportLoadError(error.message(), supportText());
    } catch (const std::exception& error) {
        setRootObject(nullptr);
        reportLoadError(QString::fromUtf8(error.what()), supportText());
    }
}

WorkspaceDataSet::WorkspaceDataSet(QObject* parent)
    : ManagedObjectDataSet(newModel(), parent)
{
    createServices(OpenPurpose::Editing);
    if (!fileSystem()->isUnsavedProject()) {
        ExtendedMessageBox::warning(nullptr, tr("Error Loading Sarnel"),
            tr("Unable to create project temporary directory in \"%1\". Please check that the folder can be written.")
                .arg(fileSystem()->sourceDirectory().absolutePath()));
        return;
    }
    Entity* entity = model()->rootEntity();
    ManagedObjectPtr root(entity ? entity->createInstance(QUuid::createUuid()) : nullptr);
    if (!root)
        return;
    initializeNewObject(root.data());
    root->objectCreated();
    setRootObject(root.data());
    // The singletons a project keeps in files of their own, made now so the first save has them.
    recoverSingletons();
    mScriptSystem->reloadScripts();
}

WorkspaceDataSet::~WorkspaceDataSet()
{
    // Views and the sound system stop following the model while it goes.
    if (mUnit)
        mUnit->setIgnoringChanges(true);
    if (registry())
        registry()->setLazyLoadingEnabled(false);
    // An undo macro still open (a script that edited this project, then closed it) lets go of
    // this project's edits.
    UndoManager::instance()->dropEditsOf(model());
    mSourceControlProvider.reset();
    // The submit items hold objects of the model, which goes before the children of the data set.
    delete mDelegate;
    mDelegate = nullptr;
    // A project that did not open keeps the unsaved work it may have in its staging folder.
    if (!workspace())
        fileSystem()->removeUnsavedDirectoryOnClose = false;
    if (workspace()) {
        QElapsedTimer elapsed;
        elapsed.start();
        {
            ScopedLoadTimer timer(QStringLiteral("Obliterate workspace"));
            const ManagedObjectPtr keep(rootObject());
            const QList<ManagedObject*> objects = objectsInGraph(model());
            QList<ManagedObjectPtr> held;
            held.reserve(objects.size());
            for (ManagedObject* object : objects)
                held.append(ManagedObjectPtr(object));
            // Each link that goes would have a group bus derive its format from all the inputs it
            // still has, and the master bank gather the mixer's buses anew: that is done once, at
            // the end, while every object is still held.
            const DeferredLoadWork::Scope tearingDown;
            unlinkLongLists(held);
            for (const ManagedObjectPtr& object : qAsConst(held))
                ManagedObject::nullify(object.data());
        }
        Analytics::sendTiming(QStringLiteral("project"), QStringLiteral("shutdown"), elapsed.elapsed(),
            QLatin1String(""));
    }
    delete mSourceControlScriptSystem;
    delete mScriptSystem;
    delete mSoundSystem;
    // The file systems go with the base part: they fall back to plain file work first.
    fileSystem()->setFileOperator(nullptr);
    if (mAssetFileSystem)
        mAssetFileSystem->setFileOperator(nullptr);
    mFileOperator.reset();
    delete mFileClassifier;
    // The model and the unit of work outlive the base part, which still uses them.
    Model* own = model();
    UnitOfWork* unit = mUnit;
    connect(this, &QObject::destroyed, [own, unit] {
        delete unit;
        delete own;
    });
}

void WorkspaceDataSet::createServices(OpenPurpose purpose)
{
    delete mDelegate;
    mDelegate = new WorkspaceSourceControlUserInputDelegate(this, this);
    connect(mDelegate, &SourceControlUserInputDelegate::conflictResolutionMethodSelected, this,
        &WorkspaceDataSet::conflictResolutionMethodSelected);
    connect(mDelegate, &SourceControlUserInputDelegate::conflictResolutionCancelled, this,
        &WorkspaceDataSet::conflictResolutionCancelled);
    mUnit = new WorkspaceUnitOfWork(this, this, mDelegate, nullptr);
    // The save stops every audition; a recording it ends is told in the windows' status bars.
    mUnit->setRecordingsEndedHandler([this](const QStringList& names) {
        QStringList quoted;
        for (const QString& name : names)
            quoted.append(QStringLiteral("\"%1\"").arg(name));
        if (Workspace* root = workspace())
            sendWorkspaceWindowEvent(WorkspaceWindowEventScope(root), WorkspaceWindowEventRequest::ShowStatusMessage, 0,
                { { QStringLiteral("message"),
                    tr("Saving ended the recording of %1.").arg(quoted.join(QStringLiteral(", "))) } });
    });
    initialize(mUnit);
    mAssetFileSystem = new FileSystem(this);
    // The project's master asset folder finds it by this name.
    mAssetFileSystem->setObjectName(QStringLiteral("assetFileSystem"));
    mAssetFileSystem->removeEmptyFolders = false;
    // The folder itself is made once the project is known to open.
    const QDir source = fileSystem()->sourceDirectory();
    if (source.exists())
        mAssetFileSystem->setSourceDirectory(QDir(source.filePath(QStringLiteral("Assets"))));
    delete mScriptSystem;
    mScriptSystem = new ExtendedScriptSystem(this);
    delete mSourceControlScriptSystem;
    mSourceControlScriptSystem = new SourceControlScriptSystem(this);
    mScriptSystem->setRunsFolderScripts(purpose != OpenPurpose::Validating);
    mSourceControlScriptSystem->setRunsFolderScripts(purpose != OpenPurpose::Validating);
    connect(mScriptSystem, &ScriptSystem::scriptsReloaded, mSourceControlScriptSystem, &ScriptSystem::reloadScripts);
    // It follows the audio settings and the unit of work by itself. A project opened to build
    // banks plays nothing.
    mSoundSystem = new SoundSystem(this);
    mSoundSystem->setPlaysNothing(purpose == OpenPurpose::BuildingBanks);
    mSoundSystem->reinitialize();
    // The plug-in scripts follow the main ones; the plug-ins own their environment and refresh
    // their records from what it registered.
    if (WorkspacePlugins* plugins = mSoundSystem->plugins()) {
        auto* pluginScripts = new PluginScriptSystem(this, plugins);
        connect(mScriptSystem, &ScriptSystem::scriptsReloaded, pluginScripts, &ScriptSystem::reloadScripts);
        connect(pluginScripts, &ScriptSystem::scriptsReloaded, plugins, &WorkspacePlugins::refreshPlugins);
    }
    delete mReloader;
    mReloader = new SourceControlReloader(this, this);
    delete mFileClassifier;
    mFileClassifier = new ProjectFileClassifier(fileSystem(), mAssetFileSystem);
    mFileOperator = std::make_unique<SourceControlFileOperator>(fileSystem(), mReloader, mFileClassifier,
        [this] { return sourceControlProviderOf(mSourceControlProvider.data()); });
    fileSystem()->setFileOperator(mFileOperator.get());
    mAssetFileSystem->setFileOperator(mFileOperator.get());
}

void WorkspaceDataSet::removeTemporaryFolders()
{
    fileSystem()->removeTemporaryDirectory();
    if (mAssetFileSystem)
        mAssetFileSystem->removeTemporaryDirectory();
}

void WorkspaceDataSet::removeFoldersOfClosedProject()
{
    fileSystem()->removeFoldersOfClosedProject();
    if (mAssetFileSystem)
        mAssetFileSystem->removeFoldersOfClosedProject();
}

Workspace* WorkspaceDataSet::workspace() const
{
    return qobject_cast<Workspace*>(rootObject());
}

QDir WorkspaceDataSet::assetsDirectory() const
{
    return mAssetFileSystem ? mAssetFileSystem->sourceDirectory() : QDir();
}

QDir WorkspaceDataSet::cacheDirectory() const
{
    return QDir(fileSystem()->sourceDirectory().absoluteFilePath(QStringLiteral(".cache")));
}

QStringList WorkspaceDataSet::sourceControlPaths() const
{
    QStringList paths { fileSystem()->sourceDirectory().absolutePath() };
    const Workspace* root = workspace();
    if (root && root->boolPropertyValue("isSourceControlForBuiltBanksEnabled")
        && !root->builtBanksOutputDirectory().isEmpty())
        paths.append(root->builtBanksDirectory().absolutePath());
    return paths;
}

QString WorkspaceDataSet::categoryName(int index)
{
    static const QStringList names {
        QCoreApplication::translate("QObject", "Events & Folders"),
        QCoreApplication::translate("QObject", "Mixer Buses"),
        QCoreApplication::translate("QObject", "VCAs"),
        QCoreApplication::translate("QObject", "Snapshots"),
        QCoreApplication::translate("QObject", "Assets"),
        QCoreApplication::translate("QObject", "Banks"),
        QCoreApplication::translate("QObject", "Project"),
        QCoreApplication::translate("QObject", "Build"),
        QCoreApplication::translate("QObject", "Legacy"),
    };
    return index >= 0 && index < names.size() ? names.at(index) : QStringLiteral("Unknown");
}

QStringList WorkspaceDataSet::categoryNames()
{
    QStringList names;
    for (int index = 0; index < 9; ++index)
        names.append(categoryName(index));
    return names;
}

Workspace* WorkspaceDataSet::openProject(const QString& path, bool interactive)
{
    Q_UNUSED(interactive);
    const QString fullPath = correctPathCase(QFileInfo(path).absoluteFilePath());
    // The project file itself may be one that an interrupted save left half written.
    registry()->recoverInterruptedSave();
    QString readError;
    const QString version = readObjectFileHeader(fullPath, &readError);
    ModelManager* manager = ModelManager::instance();
    // A file the system cannot read is not told as one of an unknown version.
    if (version.isEmpty() && !readError.isEmpty())
        throw Exception(tr("The file %1 cannot be read: %2.").arg(QDir::toNativeSeparators(fullPath), readError));
    if (version.isEmpty())
        throw Exception(tr("Unknown version of Sarnel project \"%1\". Please make sure the file is a valid Sarnel project file.")
                            .arg(fullPath));
    if (!manager->model(version))
        throw Exception(tr("The project \"%1\" could not be loaded as the version is incompatible.\r\n\r\n"
                           "The project version \"%2\" cannot be loaded with Zevo Sarnel %3. Please make sure you "
                           "have the correct version of Zevo Sarnel installed.")
                            .arg(fullPath, version, toolVersionText()));

    if (fileSystem()->mappingFileExists() && isCommandLineMode()) {
        // Nobody is present to choose, and a run that builds or checks the project must not
        // delete what a crashed windowed session left to recover: the staged work stays for
        // the windowed tool, and this run reads the last save.
        if (version != manager->currentModelName())
            throw Exception(tr("There is unsaved work available for loading in \"%1\". Open the project in the "
                               "windowed tool to recover or discard it before running the command line.")
                                .arg(QDir::toNativeSeparators(fileSystem()->unsavedDirectory().absolutePath())));
        printWarningToCommandLine(tr("There is unsaved work available for loading in \"%1\". It is left as it is "
                                     "for the windowed tool to recover; this run uses the last save of the project.")
                                      .arg(QDir::toNativeSeparators(fileSystem()->unsavedDirectory().absolutePath())));
        fileSystem()->setMappingFilePath(QString());
        fileSystem()->removeUnsavedDirectoryOnClose = false;
        mAssetFileSystem->setMappingFilePath(QString());
        mAssetFileSystem->removeUnsavedDirectoryOnClose = false;
    } else if (fileSystem()->mappingFileExists()) {
        ExtendedMessageBox box;
        box.setText(tr("There is unsaved work available for loading. Sarnel might have crashed while you were working on the project."));
        box.setInformativeText(tr("Select 'Recover' to attempt loading with the unsaved work or 'Ignore' to clear the unsaved work and load the last good save of the project."));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Ignore);
        box.setButtonText(QMessageBox::Yes, tr("Recover"));
        if (box.exec() != QMessageBox::Yes && !fileSystem()->removeUnsavedDirectory())
            throw Exception(tr("Failed to clean up \".unsaved\" directory in project required for migration. Please verify you have write access to project directory."));
    }

    const bool current = version == manager->currentModelName();
    const bool migrating = !current && !fileSystem()->mappingFileExists();
    QList<int> weights { 60, 20, 20, 10 };
    if (!current) {
        weights.append(100);
        if (migrating)
            weights.prepend(100);
    }
    ProgressDialog progress(weights, !interactive);
    progress.setWindowTitle(tr("Opening Sarnel Project"));
    progress.setLabelTextForFile(tr("Opening \"%1\"..."), path);
    const QMetaObject::Connection progressConnection = connect(registry(),
        &ManagedObjectDataSetRegistry::progressMade, &progress,
        qOverload<int, int>(&ProgressDialog::advanceProgress));

    if (migrating) {
        confirmMigration(fullPath);
        migrateProject(path, version, &progress);
    }

    QElapsedTimer loading;
    loading.start();
    ScopedLoadTimer loadTimer(timerName(QStringLiteral("Opening"), path));
    progress.setLabelTextForFile(tr("Opening \"%1\"..."), path);
    registry()->load();
    disconnect(progressConnection);
    auto* root = qobject_cast<Workspace*>(model()->rootEntity()->singletonInstance());
    if (!root)
        throw Exception(tr("Unknown version of Sarnel project \"%1\". Please make sure the file is a valid Sarnel project file.")
                            .arg(fullPath));
    root->setProjectPath(fullPath);

    if (!current)
        finalizeProjectMigration(this, timerName(QStringLiteral("Finalize Project Migration"), path), &progress);
    settleObjectFiles(this);

    // The scripts load with the project in place, so that they see it.
    setRootObject(root);
    mScriptSystem->reloadScripts();
    setSourceControlProvider(root->sourceControlProvider());

    Analytics::sendEvent(QStringLiteral("project"), QStringLiteral("load"), QStringLiteral("mapperCount"),
        registry()->fileMappers().size());
    Analytics::sendTiming(QStringLiteral("project"), QStringLiteral("load"), loading.elapsed(), QLatin1String(""));
    progress.close();
    return root;
}

QString WorkspaceDataSet::timerName(const QString& text, const QString& path) const
{
    return QStringLiteral("%1 %2 0x%3").arg(text, path).arg(quintptr(this), 16, 16, QLatin1Char('0'));
}

void WorkspaceDataSet::setSourceControlProvider(ManagedObject* provider)
{
    if (provider == mSourceControlProvider.data())
        return;
    if (ManagedObject* old = mSourceControlProvider.data()) {
        disconnect(old, nullptr, this, nullptr);
        disconnect(old, nullptr, mReloader, nullptr);
        old->deleteObject();
    }
    mSourceControlProvider = provider;
    if (Workspace* root = workspace()) {
        if (root->sourceControlProvider() != provider)
            root->setSourceControlProvider(provider);
    }
    if (SourceControlProvider* scm = sourceControlProviderOf(provider)) {
        scm->setFileTypeResolver(mFileClassifier);
        connect(scm, &SourceControlProvider::initialized, this, &WorkspaceDataSet::verifyWorkspaceRoot,
            Qt::UniqueConnection);
        connect(scm, &SourceControlProvider::fileStatusChanged, this, &WorkspaceDataSet::emitStatusChanged,
            Qt::UniqueConnection);
        connect(scm, &SourceControlProvider::fileReverted, mReloader,
            qOverload<QString, bool>(&SourceControlReloader::checkForReload), Qt::UniqueConnection);
        connect(scm, &SourceControlProvider::fileSynced, mReloader,
            qOverload<const QString&>(&SourceControlReloader::checkForReload), Qt::UniqueConnection);
        connect(scm, &SourceControlProvider::syncCompleted, mReloader, &SourceControlReloader::reloadFiles,
            Qt::UniqueConnection);
        connect(scm, &SourceControlProvider::revertCompleted, mReloader, &SourceControlReloader::reloadFiles,
            Qt::UniqueConnection);
        if (scm->isInitialized())
            verifyWorkspaceRoot();
    }
    emit sourceControlProviderChanged();
}

int WorkspaceDataSet::fileState(ManagedObject* object) const
{
    SourceControlProvider* provider = sourceControlProviderOf(mSourceControlProvider.data());
    if (!provider)
        return FileNoProvider;
    if (fileSystem()->isUnsavedProject() || !object || !registry())
        return FileNotControlled;
    const QStringList paths = objectFilePaths({ object });
    if (paths.isEmpty() || !QFileInfo::exists(paths.first()))
        return FileNotControlled;
    const SourceControlFileStat stat = fileStatOfObject(object);
    const Workspace* root = workspace();
    const auto* changelist = root ? qobject_cast<const WorkspaceChangelist*>(root->changelist()) : nullptr;
    return fileStateOfStat(stat, changelist && changelist->isFileExplicitlyLocked(stat.clientFile));
}

bool WorkspaceDataSet::checkModifiable(const SourceControlFileStat& stat, QString& error) const
{
    return ::checkModifiable(stat, mFileClassifier, error);
}

void WorkspaceDataSet::displaySavingErrorDialog(const QString& errorMessage)
{
    writeLog(LogCategoryGeneral, LogLevelVerbose, errorMessage);
    ExtendedMessageBox box;
    if (errorMessage == QLatin1String("Another user has a lock on the project at the moment. Please try again in a few minutes.")) {
        box.setWindowTitle(tr("Please wait..."));
        box.setText(errorMessage);
    } else if (errorMessage == QLatin1String("No pending changes")) {
        box.setWindowTitle(tr("No pending changes"));
        box.setText(tr("There is no pending changes for the current project."));
    } else {
        box.setWindowTitle(tr("Error Saving Project"));
        box.setText(errorMessage);
        box.setInformativeText(tr("Please contact %1.").arg(supportEmailAddress()));
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void WorkspaceDataSet::confirmMigration(const QString& path)
{
    if (isCommandLineMode())
        throw ProjectMigrationException(
            tr("Project \"%1\" is out of date and requests a migration. Please load the project using the "
               "Sarnel UI tool to migrate the project to the latest version")
                .arg(path));
    ExtendedMessageBox box;
    box.setTextFormat(Qt::RichText);
    box.setText(tr("To support some new features, a migration is required to load the project with this version of "
                   "Sarnel. Do not click continue unless you are your project's designated migration delegate. If "
                   "you are your project's designated migration delegate, please make sure all project files are up "
                   "to date and not checked out by other users before clicking 'Continue.' See %1 for details on "
                   "migration procedure.")
                    .arg(QStringLiteral("<a href=\"%1\"><span style=\"color:#FFFFFF\">%2</span></a>")
                             .arg(migrationHelpAddress(), tr("this Q&A post"))));
    box.setInformativeText(tr("Select 'Continue' to proceed with the migration or 'Cancel' to cancel the migration and loading of project."));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    box.setButtonText(QMessageBox::Yes, tr("Continue"));
    if (box.exec() == QMessageBox::Cancel)
        throw UserException(tr("Migration was cancelled by the user."));
}

void WorkspaceDataSet::migrateProject(const QString& path, const QString& version, ProgressDialog* progress)
{
    progress->setLabelTextForFile(tr("Migrating \"%1\"..."), path);
    ScopedLoadTimer migrationTimer(QStringLiteral("Migrating %1").arg(path));
    QElapsedTimer timer;
    timer.start();
    ModelManager* manager = ModelManager::instance();
    const QDir project = fileSystem()->sourceDirectory();
    QDir staging = fileSystem()->unsavedDirectory();
    if (!staging.mkpath(QStringLiteral(".")))
        throw Exception(tr("Failed to create \".unsaved\" directory in project required for migration. Please verify you have write access to project directory."));

    MigrationTask task;
    task.source = version;
    task.target = manager->currentModelName();
    task.files = MigrationTask::projectFilesInOrder(project, manager->model(version)->folderMap(), path);
    task.projectDirectory = project;
    task.stagingDirectory = staging;
    task.noteUncarriedValues = mConvertingLegacyProject;
    connect(&task, &MigrationTask::progressMade, progress, qOverload<int, int>(&ProgressDialog::advanceProgress));
    manager->migrate(task);
    mLoadWarnings.append(task.uncarriedValues());

    // Without its maps the migrated files in the staging folder would not be the ones read.
    QString mappingError;
    if (!mAssetFileSystem->writeFileMapping(mappingOf(task.associatedFileMoves),
            staging.filePath(QStringLiteral("associatedFileMapping.data")), &mappingError)
        || !fileSystem()->writeFileMapping(mappingOf(task.metadataFileMoves),
            staging.filePath(QStringLiteral("metadataFileMapping.data")), &mappingError))
        throw Exception(mappingError);
    Analytics::sendTiming(QStringLiteral("project"), QStringLiteral("migrate"), timer.elapsed(), QLatin1String(""));
}

void WorkspaceDataSet::recoverIfIncomplete()
{
    if (!hasRequiredSingletons()) {
        const QString name = workspace() ? workspace()->displayName() : QString();
        if (isCommandLineMode()) {
            // The files and links left out that took a required object away are the cause, when there are any.
            const QStringList unloaded = registry() ? registry()->unloadedFiles() : QStringList();
            const QStringList broken = registry() ? registry()->modelProblems() : QStringList();
            throw Exception(tr("Sarnel encountered problems while trying to load \"%1\". Please attempt to recover the project via the Sarnel GUI.")
                                .arg(name)
                + (unloaded.isEmpty() ? QString() : QLatin1Char('\n') + incompleteProjectText(unloaded))
                + (broken.isEmpty() ? QString() : QLatin1Char('\n') + model_check::modelProblemsText(broken)));
        }
        ExtendedMessageBox box;
        box.setWindowTitle(tr("Project Load Warning"));
        box.setIcon(QMessageBox::Warning);
        box.setText(tr("Sarnel encountered problems while trying to load \"%1\". Would you like to attempt recovery of the project?")
                        .arg(name));
        box.setInformativeText(supportText());
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setButtonText(QMessageBox::Ok, tr("Recover"));
        if (box.exec() != QMessageBox::Ok)
            throw UserException(tr("Project recovery was cancelled by the user."));
        if (!recoverSingletons())
            throw Exception(tr("The project could not be recovered."));
        ExtendedMessageBox::information(nullptr, tr("Recovery Successful"),
            QStringLiteral("The project has successfully been restored to a working state."));
    }
    recoverSingletons();
}

void WorkspaceDataSet::reportLoadError(const QString& message, const QString& informativeText)
{
    if (isCommandLineMode()) {
        printErrorToCommandLine(QStringLiteral("%1: %2").arg(tr("Project Load Error"), message));
        return;
    }
    ExtendedMessageBox box;
    box.setWindowTitle(tr("Error Opening Project"));
    box.setText(message);
    if (!informativeText.isEmpty())
        box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

bool WorkspaceDataSet::saveAs(const QString& projectFilePath)
{
    Workspace* root = workspace();
    if (!root || !mUnit)
        return false;
    const QFileInfo info(projectFilePath);
    const bool newLocation = QDir(info.absolutePath()) != fileSystem()->sourceDirectory();
    // A save into a new folder names the project file in its first step and names it back on failure.
    if (!newLocation)
        root->setProjectPath(info.absoluteFilePath());
    return mUnit->saveTo(info.absoluteFilePath(), newLocation);
}
