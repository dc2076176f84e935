#pragma once

#include "SourceControl/Perforce/P4ClientSpec.h"
#include "SourceControl/Perforce/PerforceOperation.h"

#include <QStringList>

class P4CmdFstat;

// A path that names an existing folder stands for everything below it ("path..."); any
// other path is passed as it is.
QStringList p4PathArguments(const QStringList& paths);

class PerforceUpdateAvailableUsersOperation : public PerforceOperation
{
    Q_OBJECT

public:
    using PerforceOperation::PerforceOperation;
    void execute() override;

signals:
    void availableUsersUpdated(const QStringList& users);
};

class PerforceUpdateAvailableWorkspaceOperation : public PerforceOperation
{
    Q_OBJECT

public:
    PerforceUpdateAvailableWorkspaceOperation(const P4ConnectionInfo& info, const QString& hostName, bool filterByHost)
        : PerforceOperation(info), mHostName(hostName), mFilterByHost(filterByHost)
    {
    }
    void execute() override;

signals:
    void availableClientsUpdated(const QStringList& clients);

private:
    QString mHostName;
    bool mFilterByHost;
};

// Writes a workspace's form (root update) or, in the kinds the provider adds, creates or
// describes a workspace.
class ClientWorkspaceOperation : public PerforceOperation
{
    Q_OBJECT

public:
    enum Kind
    {
        RootUpdate,
        Create,
        Describe,
    };

    // The generated workspace of a client: its owner, host, root and a view of the depot
    // location below the client; without a location no view is built. The describe kind
    // starts from a default form.
    ClientWorkspaceOperation(Kind kind, const QString& owner, const QString& host, const QString& clientName,
                             const QString& root, const QString& depotLocation, const P4ConnectionInfo& info);

    void execute() override;
    P4ClientSpec spec() const { return mSpec; }
    // A root move sends the view of the current description.
    void setView(const QStringList& view) { mSpec.setView(view); }
    Kind kind() const { return mKind; }

    static const QString GeneratedDescription;

signals:
    void clientWorkspaceDescChanged(const QString& form);

private:
    void executeCreate();

    Kind mKind;
    P4ClientSpec mSpec;
};

// The status of files or of everything below folders.
class PerforceFstatOperation : public P4Operation<SourceControlFilesOperation>
{
    Q_OBJECT

public:
    PerforceFstatOperation(const QStringList& paths, const P4ConnectionInfo& info) : P4Operation(info, qint16(0), paths)
    {
    }
    void execute() override;
};

// The status of the opened files among the paths.
class PerforceFstatEachOperation : public P4Operation<SourceControlFilesOperation>
{
    Q_OBJECT

public:
    PerforceFstatEachOperation(const QStringList& paths, const P4ConnectionInfo& info)
        : P4Operation(info, qint16(0), paths)
    {
    }
    void execute() override;
};

// The command sequences the file operations share.
namespace P4Sequences
{
// The depot paths of the opened files among the paths, less those whose local path is excluded.
QStringList openedFiles(const P4ConnectionInfo& info, const QStringList& paths, const QStringList& excluded);
bool hasOpenedFiles(const P4ConnectionInfo& info, const QStringList& paths);
// Locks the files; a file left unlocked adds "Failed to lock %1.\n" to errorText, and unless
// partial locks are kept any error unlocks them all again. True when errorText stays empty.
bool lockFiles(const P4ConnectionInfo& info, const QStringList& paths, QString& errorText, bool keepPartialLocks);
// "-Or" and the paths: the arguments of a status query.
QStringList statusArguments(const QStringList& paths);
// A file command through a handler whose results nobody reads.
void runFileCommand(const P4ConnectionInfo& info, const QString& command, const QStringList& arguments);
// The final status query of an operation: every status it returns reaches the operation.
void queryStatus(const P4ConnectionInfo& info, SourceControlOperation* operation, P4CmdFstat& fstat,
                 const QStringList& paths);
void queryStatus(const P4ConnectionInfo& info, SourceControlOperation* operation, const QStringList& paths);
} // namespace P4Sequences
