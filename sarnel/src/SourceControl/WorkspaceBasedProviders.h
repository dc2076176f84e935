#pragma once

#include "SourceControl/SourceControlProvider.h"

// A provider that works inside a workspace folder on disk.
class WorkspaceBasedSourceControlProvider : public SourceControlProvider
{
    Q_OBJECT

public:
    virtual void setWorkspaceRoot(const QString& folder);
    QString workspaceRootFolder() const { return mWorkspaceRoot; }

signals:
    void filesMapping();
    void workspaceRootUpdated();

private:
    QString mWorkspaceRoot;
};

// A provider whose workspace has a name on the server and a root of its own.
class NamedWorkspaceBasedSourceControlProvider : public WorkspaceBasedSourceControlProvider
{
    Q_OBJECT

public:
    virtual bool hasWorkspaceRoot() const { return !workspaceRoot().isEmpty(); }
    virtual QString workspaceRoot() const { return workspaceRootFolder(); }
    // Whether the stored workspace form names the configured workspace and user.
    virtual bool workspaceFormMatches() const { return false; }
};

// A provider defined by the user's scripts.
class ScriptBasedProvider : public SourceControlProvider
{
    Q_OBJECT

public:
    virtual void setProjectRoot(const QString& path);
    QString projectRoot() const { return mProjectRoot; }

private:
    QString mProjectRoot;
};
