#pragma once

#include "ManagedObjectDataSet.h"
#include "UnitOfWork.h"
#include "SourceControl/SourceControlDataSet.h"

#include <QDir>
#include <QHash>
#include <QPair>
#include <QString>

#include <memory>

class ExtendedScriptSystem;
class FileSystem;
class ProgressDialog;
class QIODevice;
class ProjectFileClassifier;
class SourceControlFileOperator;
class SourceControlUserInputDelegate;
class WorkspaceUnitOfWork;
class SourceControlReloader;
struct SourceControlFileStat;
class SoundSystem;
class SourceControlScriptSystem;
class UnitOfWork;
class Workspace;

// One open project: its own model instance with the objects, unit of work, undo stack,
// registry and file system. Opening happens in the constructor, which reports its own
// errors and leaves the data set without a root when the project could not be opened.
class WorkspaceDataSet : public ManagedObjectDataSet, public SourceControlDataSet
{
    Q_OBJECT

public:
    // What an opened project is for: a bank build reads most event files in full right after opening;
    // a validation's own load reads the project as stored beside the open copy, whose script folders
    // already ran.
    enum class OpenPurpose
    {
        Editing,
        BuildingBanks,
        Validating
    };
    // Opens the project file, with recovery of unsaved work.
    WorkspaceDataSet(const QString& projectPath, QObject* parent, OpenPurpose purpose = OpenPurpose::Editing);
    // Creates a new, unsaved project in a temporary folder.
    explicit WorkspaceDataSet(QObject* parent = nullptr);
    ~WorkspaceDataSet() override;

    // The project's root; null when the project could not be opened.
    Workspace* workspace() const override;
    // Removes the file systems' own temporary folders now, for a process that ends without
    // taking the project apart; an unsaved project's folder stays.
    void removeTemporaryFolders();
    // Removes from disk what taking the closed project apart would, for a process that ends
    // without doing so.
    void removeFoldersOfClosedProject();
    // The project's "Assets" folder; moving or removing an asset keeps the folder it leaves.
    FileSystem* assetFileSystem() const { return mAssetFileSystem; }
    // The source directory of the asset file system: "Assets" below the project folder.
    QDir assetsDirectory() const override;
    // Tells the project's object files from missing asset and plug-in files; lent to the provider.
    ProjectFileClassifier* fileClassifier() const { return mFileClassifier; }
    // The project's own sound system; it starts again when the output driver or device changes.
    SoundSystem* soundSystem() const { return mSoundSystem; }
    // The project's script engine and the one of source control defined by scripts.
    ExtendedScriptSystem* scriptSystem() const { return mScriptSystem; }
    SourceControlScriptSystem* sourceControlScriptSystem() const { return mSourceControlScriptSystem; }
    // The project's source-control provider; null without source control.
    ManagedObject* sourceControlProvider() const { return mSourceControlProvider.data(); }
    // Installs the provider (null: none) as the project's; an earlier one is deleted.
    void setSourceControlProvider(ManagedObject* provider) override;
    // Saves the project into the folder of the project file, which is written beside it.
    bool saveAs(const QString& projectFilePath);
    // ".cache" in the project folder (not created).
    QDir cacheDirectory() const override;
    // The folders source-control work covers: the project folder, and the built-banks
    // folder when built banks are under source control and have their own folder.
    QStringList sourceControlPaths() const override;
    // What opening had to warn about, shown once after the project opened.
    QStringList loadWarnings() const { return mLoadWarnings; }
    // The display names of the project's data categories (0 to 8); "Unknown" otherwise.
    static QString categoryName(int index);
    static QStringList categoryNames();
    // Whether a file in this state may be changed; a refusal leaves its message in the error.
    bool checkModifiable(const SourceControlFileStat& stat, QString& error) const;
    // The object's source-control state (SourceControlFileState): 7 without a provider, 4 for an
    // unsaved project or an object whose object file is not on disk, else from the file's status.
    int fileState(ManagedObject* object) const override;

    // The source-control face of the project (WorkspaceDataSetSourceControl.cpp).
    SourceControlProvider* currentSourceControlProvider() const override;
    QString projectFilePath() const override;
    void refreshStatus(const QList<ManagedObject*>& objects) override;
    QList<SourceControlFileStat::OtherUserStat> otherUsers(ManagedObject* object) const override;
    QList<SourceControlFileStat::OtherUserStat> otherUsersDeleting(ManagedObject* object) const override;
    QList<SourceControlFileStat::OtherUserStat> otherUsersLocking(ManagedObject* object) const override;
    bool isProjectFileInDepot() const override;
    quint32 identifyLocalChanges() override;
    void lockObjects(const QList<ManagedObject*>& objects) override;
    void unlockObjects(const QList<ManagedObject*>& objects) override;
    QMenu* createSourceControlMenu(
        const QList<ManagedObject*>& objects, bool unused, bool withItemActions, QWidget* parent) override;
    QString locationInDepot() const override { return mLocationInDepot; }
    void setLocationInDepot(const QString& location) override;
    ManagedObjectDataSet* objectDataSet() override { return this; }
    QStringList explicitlyLockedFiles() const override;
    bool isUnsavedProject() const override;
    TreeItem* createBrowserRow(ManagedObject* object) const override;
    int browserRowTypeId() const override;
    QString sourceDirectoryPath() const override;
    // The state that stands for the object: its object file's, or for an audio file the audio
    // file's own when that one is out of date, opened here or opened by others.
    SourceControlFileStat fileStatOfObject(ManagedObject* object) const;
    // The object files of the objects on disk, each once.
    QStringList objectFilePaths(const QList<ManagedObject*>& objects) const override;
    // The source-control operations of the commands; each refuses (false) for an unsaved project
    // without a target folder.
    bool syncLatestAndMerge(const QString& targetFolder) override;
    bool submit(const QString& targetFolder) override;
    bool checkIn();
    bool revertProject() override;
    bool syncProject() override;
    bool syncSelection(const QStringList& objectFilePaths) override;
    bool unlockPendingChanges() override;
    SourceControlUserInputDelegate* userInputDelegate() const { return mDelegate; }
    // Head-revision comparisons waiting for a provider operation: id to (file, head copy).
    void addPendingComparison(unsigned int operationId, const QString& file, const QString& headCopy);
    // Collects the object files a revert or sync changed and reloads them on completion.
    SourceControlReloader* reloader() const { return mReloader; }

    // Turns an open legacy file into the root of its legacy model (null when it cannot) and adds
    // what it had to warn about. The legacy import's decoder unless replaced (null restores it).
    using LegacyDecoder = ManagedObjectPtr (*)(QIODevice* file, bool isWorkspace, const QString& folder, QStringList& warnings);
    static void setLegacyDecoder(LegacyDecoder decoder);

    // What the file name's suffix says: a project file or a file of an older tool.
    static bool isProjectFile(const QString& path);
    static bool isLegacyFile(const QString& path);

signals:
    void sourceControlProviderChanged();
    void statusChanged(const QList<ManagedObject*>& objects);
    void locationInDepotChanged();
    void conflictResolutionMethodSelected();
    void conflictResolutionCancelled();

public slots:
    // Keeps the provider's workspace root with the project and starts the root check.
    void verifyWorkspaceRoot();
    void validateSourceControlOp(unsigned int operationId, const QString& text);
    void emitStatusChanged(const QStringList& paths);
    void diffHeadRevisionAgainstDisk(unsigned int operationId, const QString& text);
    // Logs the message and shows it in the box that fits it.
    void displaySavingErrorDialog(const QString& errorMessage);

private:
    void createServices(OpenPurpose purpose);
    Workspace* openProject(const QString& path, bool interactive);
    // Converts a project or workspace of the older tool and opens the result; throws on failure.
    Workspace* openLegacyProject(const QString& path);
    // Returns when the project may be migrated; throws otherwise.
    void confirmMigration(const QString& path);
    // Migrates the project's object files from the version into the staging folder and
    // writes the mapping files that make the next load read them.
    void migrateProject(const QString& path, const QString& version, ProgressDialog* progress);
    // "<text> <path> 0x<address>": the name of a load timer of this data set.
    QString timerName(const QString& text, const QString& path) const;
    void recoverIfIncomplete();
    void reportLoadError(const QString& message, const QString& informativeText);

    WorkspaceUnitOfWork* mUnit = nullptr;
    SourceControlUserInputDelegate* mDelegate = nullptr;
    FileSystem* mAssetFileSystem = nullptr;
    ProjectFileClassifier* mFileClassifier = nullptr;
    SourceControlReloader* mReloader = nullptr;
    std::unique_ptr<SourceControlFileOperator> mFileOperator;
    SoundSystem* mSoundSystem = nullptr;
    ExtendedScriptSystem* mScriptSystem = nullptr;
    SourceControlScriptSystem* mSourceControlScriptSystem = nullptr;
    ManagedObjectPtr mSourceControlProvider;
    // The save target of a source-control operation: the project folder, or the folder given.
    UnitOfWork::SaveRequest sourceControlTarget(const QString& targetFolder) const;
    QString mLocationInDepot;
    unsigned int mPendingRootCheck = 0;
    QHash<unsigned int, QPair<QString, QString>> mPendingComparisons;
    QStringList mLoadWarnings;
    // While the project converted from a legacy file is opened (and upgraded).
    bool mConvertingLegacyProject = false;
};
