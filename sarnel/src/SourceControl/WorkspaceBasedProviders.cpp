/*
 * Keeps the repository location and workspace root as provider properties, and gives the other
 * workspace operations defaults that do nothing or report that they are unsupported.
 */
#include "WorkspaceBasedProviders.h"

WorkspaceBasedSourceControlProvider::WorkspaceBasedSourceControlProvider()
    : mWorkspaceGenerated(true)
{
}

unsigned int WorkspaceBasedSourceControlProvider::determineFileMapping(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

unsigned int WorkspaceBasedSourceControlProvider::setUpWorkspace(
    const QString& rootFolder, const QString& repositoryLocation)
{
    // The location is stored before the root, because setting the root may emit
    // workspaceRootUpdated and its receivers should find the new location.
    setPropertyValue("repositoryLocation", repositoryLocation);
    setWorkspaceRoot(rootFolder);
    return 0;
}

unsigned int WorkspaceBasedSourceControlProvider::setWorkspaceRoot(const QString& folder)
{
    // An unchanged root emits nothing. On a change the property is written first, so receivers
    // that read the root get the new value.
    if (stringPropertyValue("workspaceRoot") != folder) {
        setPropertyValue("workspaceRoot", folder);
        emit workspaceRootUpdated();
    }
    return 0;
}

bool WorkspaceBasedSourceControlProvider::createNamedWorkspace(
    const QString& name, const QString& rootFolder, const QString& repositoryLocation, QString& error)
{
    Q_UNUSED(name);
    Q_UNUSED(rootFolder);
    Q_UNUSED(repositoryLocation);
    error = unsupportedText();
    return false;
}

unsigned int WorkspaceBasedSourceControlProvider::createNamedWorkspace(
    const QString& name, const QString& rootFolder, const QString& repositoryLocation)
{
    Q_UNUSED(name);
    Q_UNUSED(rootFolder);
    Q_UNUSED(repositoryLocation);
    return 0;
}
