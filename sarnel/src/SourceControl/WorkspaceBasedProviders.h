#pragma once

#include "SourceControl/SourceControlProvider.h"

// A provider that works inside a workspace folder on disk.
class WorkspaceBasedSourceControlProvider : public SourceControlProvider
{
    Q_OBJECT

public:
    WorkspaceBasedSourceControlProvider();

    // Reports filesMapping and fileFound; 0 when nothing started.
    virtual unsigned int determineFileMapping(const QStringList& paths);
    // Records the repository location, then makes the folder the workspace root.
    virtual unsigned int setUpWorkspace(const QString& rootFolder, const QString& repositoryLocation);
    // The workspace's root folder as the server records it; empty when there is none.
    virtual QString clientWorkspaceRoot() const { return stringPropertyValue("workspaceRoot"); }
    virtual unsigned int setWorkspaceRoot(const QString& folder);
    virtual bool hasWorkspace() const { return false; }
    // The second part of generated workspace names.
    virtual QString hostName() const { return {}; }
    virtual bool isWorkspaceGenerated() const { return mWorkspaceGenerated; }
    virtual bool createNamedWorkspace(
        const QString& name, const QString& rootFolder, const QString& repositoryLocation, QString& error);
    virtual unsigned int createNamedWorkspace(
        const QString& name, const QString& rootFolder, const QString& repositoryLocation);

    // Per-user properties of the provider, kept with the project's per-user data.
    QString repositoryLocation() const { return stringPropertyValue("repositoryLocation"); }

signals:
    void filesMapping(const QStringList& mappedFiles, const QStringList& unmappedFiles);
    void workspaceRootUpdated();

private:
    bool mWorkspaceGenerated = false;
};

// A provider whose workspace has a name on the server and a root of its own.
class NamedWorkspaceBasedSourceControlProvider : public WorkspaceBasedSourceControlProvider
{
    Q_OBJECT

public:
    bool hasWorkspace() const override { return !workspaceName().isEmpty(); }
    virtual QString workspaceName() const { return {}; }
    // Whether the stored workspace form names the configured workspace and user.
    virtual bool workspaceFormMatches() const { return false; }
};
