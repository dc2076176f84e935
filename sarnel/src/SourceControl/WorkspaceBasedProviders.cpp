#include "WorkspaceBasedProviders.h"

void WorkspaceBasedSourceControlProvider::setWorkspaceRoot(const QString& folder)
{
    if (mWorkspaceRoot == folder)
        return;
    mWorkspaceRoot = folder;
    emit workspaceRootUpdated();
}

void ScriptBasedProvider::setProjectRoot(const QString& path)
{
    mProjectRoot = path;
}
