/*
 * Declares the team-server versions of the general source-control operations. The TfsOperation
 * template joins a framework operation with a copy of the connection settings; the concrete
 * classes pass their arguments to the framework base and override execute, either directly or
 * through a shared parent. Inputs are fixed at construction, execute does the work, and results
 * come back through the base's lists and signals or through the few members and signals added
 * here.
 */
#pragma once

#include "SourceControl/SourceControlOperations.h"
#include "SourceControl/Tfs/TfsWorkspaceDescription.h"

#include <utility>

// The server and workspace every team-server operation carries, copied from the provider when
// the operation is made and never refreshed.
class TfsConnectionSettings
{
public:
    TfsConnectionSettings() = default;
    TfsConnectionSettings(const QString& serverUrl, const QString& workspaceName)
        : serverUrl(serverUrl)
        , workspaceName(workspaceName)
    {
    }

    // An empty string means not configured, and the execute methods test for that.
    QString serverUrl;
    QString workspaceName;
};

// A framework operation extended by the connection settings. Execute creates the access
// component, calls it and releases it; an empty server (or workspace, where one is needed) ends
// it at once with no error.
template <class Base>
class TfsOperation : public Base, public TfsConnectionSettings
{
public:
    // The settings come first so that the remaining arguments can be forwarded to Base unchanged.
    // They must follow the order of the Base constructor, which can differ from that of the
    // concrete class.
    template <class... Args>
    explicit TfsOperation(const TfsConnectionSettings& settings, Args&&... args)
        : Base(std::forward<Args>(args)...)
        , TfsConnectionSettings(settings)
    {
    }

    // Refers to the operation's own settings part, so the reference is valid as long as the
    // operation lives.
    const TfsConnectionSettings& settings() const { return *this; }
};

// Lists files in a repository folder given relative to the server root, without the leading "$/".
class TfsFindFilesOperation : public TfsOperation<SourceControlFindFilesOperation>
{
public:
    TfsFindFilesOperation(const QString& repositoryPath, const TfsConnectionSettings& settings)
        : TfsOperation(settings, repositoryPath)
    {
    }
    void execute() override;
};

// Needs no connection: the configured server is itself the only depot.
class TfsDepotsOperation : public TfsOperation<SourceControlDepotsOperation>
{
public:
    explicit TfsDepotsOperation(const TfsConnectionSettings& settings) : TfsOperation(settings) {}
    void execute() override;
};

// Takes the folder as a depot path that starts with the server address and returns its subfolders
// in the same form.
class TfsSubdirectoriesOperation : public TfsOperation<SourceControlSubdirectoriesOperation>
{
public:
    TfsSubdirectoriesOperation(const QString& repositoryPath, const TfsConnectionSettings& settings)
        : TfsOperation(settings, repositoryPath)
    {
    }
    void execute() override;
};

// The file operations that are one call with the file list and the statuses back.
class TfsFileListOperation : public TfsOperation<SourceControlFilesOperation>
{
public:
    // The values index a table in execute, so new ones belong at the end, together with a table
    // row, a switch case and an operation type.
    enum Call
    {
        RemoveCall,
        LockCall,
        UnlockCall,
        IdentifyLocalChangesCall,
    };
    TfsFileListOperation(Call call, const QStringList& paths, const TfsConnectionSettings& settings);
    void execute() override;

private:
    // Set once by the constructor; selects the component call as well as the operation type.
    Call mCall;
};

// The four classes from here on add nothing but the choice of call; their behaviour is in
// TfsFileListOperation.
class TfsRemoveFilesOperation : public TfsFileListOperation
{
public:
    TfsRemoveFilesOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsFileListOperation(RemoveCall, paths, settings)
    {
    }
};

class TfsLockFilesOperation : public TfsFileListOperation
{
public:
    TfsLockFilesOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsFileListOperation(LockCall, paths, settings)
    {
    }
};

class TfsUnlockFilesOperation : public TfsFileListOperation
{
public:
    TfsUnlockFilesOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsFileListOperation(UnlockCall, paths, settings)
    {
    }
};

class TfsIdentifyLocalChangesOperation : public TfsFileListOperation
{
public:
    TfsIdentifyLocalChangesOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsFileListOperation(IdentifyLocalChangesCall, paths, settings)
    {
    }
};

// Needs server and workspace, and reports the resulting statuses like the file-list operations.
class TfsRenameFileOperation : public TfsOperation<RenameFileOperation>
{
public:
    TfsRenameFileOperation(const QString& fromPath, const QString& toPath, const TfsConnectionSettings& settings)
        : TfsOperation(settings, fromPath, toPath)
    {
    }
    void execute() override;
};

// Opens files for editing and, if addWhenNotInRepository is set, lets the component add those it
// does not know.
class TfsCheckoutFilesOperation : public TfsOperation<CheckoutFilesOperation>
{
public:
    TfsCheckoutFilesOperation(const QStringList& paths, bool addWhenNotInRepository,
        const TfsConnectionSettings& settings)
        : TfsOperation(settings, paths, addWhenNotInRepository)
    {
    }
    void execute() override;
};

// Without a workspace nothing could be submitted: that fails with its own text.
class TfsSubmitChangesOperation : public TfsOperation<SubmitChangesOperation>
{
public:
    // The base takes the paths before the description. Note that paths and keptOpen have the same
    // type, so swapping them would compile: the former are submitted, the latter checked out again
    // afterwards.
    TfsSubmitChangesOperation(const QString& description, const QStringList& paths, const QStringList& keptOpen,
        const QString& projectFile, const TfsConnectionSettings& settings)
        : TfsOperation(settings, paths, description, keptOpen, projectFile)
    {
    }
    void execute() override;
};

// Folders among the paths revert their pending edits, deletes and moves; adds stay.
class TfsRevertFilesOperation : public TfsOperation<RevertFilesOperation>
{
public:
    // With unchangedOnly the component is asked to revert just the files without real changes;
    // execute reports separately which files had changed.
    TfsRevertFilesOperation(const QStringList& paths, bool unchangedOnly, const TfsConnectionSettings& settings)
        : TfsOperation(settings, paths, unchangedOnly)
    {
    }
    void execute() override;
};

// One status call per file; a folder path ending in a separator stands for every file below it.
class TfsFileStatusOperation : public TfsOperation<SourceControlFilesOperation>
{
public:
    // The type is fixed at 15, which sets it apart from the pending-only query with 16, although
    // both share one base.
    TfsFileStatusOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsOperation(settings, qint16(15), paths)
    {
    }
    void execute() override;
};

// The statuses of the files with pending changes below the paths.
class TfsPendingFileStatusOperation : public TfsOperation<SourceControlFilesOperation>
{
public:
    TfsPendingFileStatusOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsOperation(settings, qint16(16), paths)
    {
    }
    void execute() override;
};

// The component cannot print revisions: the operation fails and writes nothing.
class TfsPrintRevisionToFileOperation : public TfsOperation<PrintRevisionToFileOperation>
{
public:
    TfsPrintRevisionToFileOperation(
        const QList<PrintRevisionToFileOperation::Entry>& entries, const TfsConnectionSettings& settings)
        : TfsOperation(settings, entries)
    {
    }
    void execute() override;
    // Static, so the text can be had without making an operation.
    static QString unavailableText();
};

// Common body for locking and unlocking; the type given to the constructor decides which one runs.
class TfsPendingChangesLockOperation : public TfsOperation<PendingChangesLockOperation>
{
public:
    // The project file and the explicitly locked list change places on the way to the base.
    TfsPendingChangesLockOperation(qint16 type, const QStringList& paths, const QStringList& explicitlyLocked,
        const QString& projectFile, bool flag, const TfsConnectionSettings& settings)
        : TfsOperation(settings, type, paths, projectFile, explicitlyLocked, flag)
    {
    }
    void execute() override;
};

class TfsLockPendingChangesOperation : public TfsPendingChangesLockOperation
{
public:
    // With requirePending false, finding no pending changes ends without an error; with true, that
    // message is reported.
    TfsLockPendingChangesOperation(const QStringList& paths, const QStringList& explicitlyLocked,
        const QString& projectFile, bool requirePending, const TfsConnectionSettings& settings)
        : TfsPendingChangesLockOperation(LockType, paths, explicitlyLocked, projectFile, requirePending, settings)
    {
    }
};

class TfsUnlockPendingChangesOperation : public TfsPendingChangesLockOperation
{
public:
    // Passes false for the flag, which has no effect here because execute looks at it only when
    // locking.
    TfsUnlockPendingChangesOperation(const QStringList& paths, const QStringList& explicitlyLocked,
        const QString& projectFile, const TfsConnectionSettings& settings)
        : TfsPendingChangesLockOperation(UnlockType, paths, explicitlyLocked, projectFile, false, settings)
    {
    }
};

// Asks for pending changes below the paths and passes the statuses on; unlike the status
// operations it runs without a workspace.
class TfsPendingChangesQueryOperation : public TfsOperation<PendingChangesQueryOperation>
{
public:
    TfsPendingChangesQueryOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsOperation(settings, paths)
    {
    }
    void execute() override;
};

// Sorts paths into mapped and unmapped. Both lists go out in one signal, also when the component
// call fails, while each mapped file is announced separately as well.
class TfsDetermineFileMappingOperation : public TfsOperation<DetermineFileMappingOperation>
{
public:
    TfsDetermineFileMappingOperation(const QStringList& paths, const TfsConnectionSettings& settings)
        : TfsOperation(settings, paths)
    {
    }
    void execute() override;
};

// Fetches the workspace names for the configured server; the workspace in the settings plays no
// part.
class TfsUpdateAvailableWorkspaceOperation : public TfsOperation<SourceControlOperation>
{
    Q_OBJECT

public:
    explicit TfsUpdateAvailableWorkspaceOperation(const TfsConnectionSettings& settings)
        : TfsOperation(settings, qint16(27))
    {
    }
    void execute() override;

signals:
    void availableWorkspacesUpdated(const QStringList& workspaces);
};

// Reads one workspace description from the server and parses it into a structure.
class TfsGetWorkspaceDescriptionOperation : public TfsOperation<SourceControlOperation>
{
    Q_OBJECT

public:
    TfsGetWorkspaceDescriptionOperation(const QString& name, const TfsConnectionSettings& settings)
        : TfsOperation(settings, qint16(26))
        , name(name)
    {
    }
    void execute() override;

    // Filled by execute just before gotWorkspaceDescription; until then, and after an error, it
    // keeps its default state.
    TfsWorkspaceDescription description;
    // The workspace to describe, which is independent of workspaceName. If empty, execute ends
    // without asking the server.
    QString name;

signals:
    // Carries no data: read description from the sender.
    void gotWorkspaceDescription();
};

// Writes the description it was given to the server.
class TfsWorkspaceOperation : public TfsOperation<SourceControlOperation>
{
public:
    TfsWorkspaceOperation(qint16 type, const TfsWorkspaceDescription& description,
        const TfsConnectionSettings& settings)
        : TfsOperation(settings, type)
        , description(description)
    {
    }

    // Constant, so what is written is exactly what was given at construction, however late execute
    // runs.
    const TfsWorkspaceDescription description;

protected:
    // The createOrUpdateWorkspace call and the final report.
    void writeDescription(class TfsSession& session, int line);
};

// Queries the existing workspaces first and writes only if that call succeeds. The component call
// that follows is the same as for an update.
class TfsCreateWorkspaceOperation : public TfsWorkspaceOperation
{
    Q_OBJECT

public:
    TfsCreateWorkspaceOperation(const TfsWorkspaceDescription& description, const TfsConnectionSettings& settings)
        : TfsWorkspaceOperation(25, description, settings)
    {
    }
    void execute() override;
};

// Same write as creation under type 28 instead of 25, without the query before it.
class TfsUpdateWorkspaceOperation : public TfsWorkspaceOperation
{
    Q_OBJECT

public:
    TfsUpdateWorkspaceOperation(const TfsWorkspaceDescription& description, const TfsConnectionSettings& settings)
        : TfsWorkspaceOperation(28, description, settings)
    {
    }
    void execute() override;
};
