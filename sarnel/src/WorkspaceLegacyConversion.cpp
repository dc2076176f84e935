// Opening a project or workspace of the older tool: it is decoded into the legacy models,
// written as one object file in the data set's temporary folder, migrated into a project
// of this tool and opened from there.
#include "WorkspaceDataSet.h"

#include "Exception.h"
#include "FileSystem.h"
#include "Framework/UserDataPath.h"
#include "ManagedObject.h"
#include "ModelManager.h"
#include "MorvikDecoder.h"
#include "ProgressDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

Workspace* WorkspaceDataSet::openLegacyProject(const QString& path)
{
    const bool isWorkspace = QFileInfo(path).suffix().compare(QLatin1String("zjm"), Qt::CaseInsensitive) == 0;
    // Titled before it shows.
    ProgressDialog progress({ 20, 30, 10 }, true);
    progress.setWindowTitle(isWorkspace ? tr("Opening Morvik Workspace") : tr("Opening Morvik Project"));
    progress.show();
    QCoreApplication::processEvents();

    QFile legacy(path);
    if (!legacy.open(QIODevice::ReadOnly))
        throw Exception(tr("Failed to open \"%1\"").arg(path));
    const QString temporaryFolder = fileSystem()->temporaryDirectoryPath();
    if (temporaryFolder.isEmpty() || !QDir(temporaryFolder).exists())
        throw Exception(
            tr("Unable to create project temporary directory in \"%1\".").arg(userDataPath(QStringLiteral("UnsavedProjects"))));

    MorvikDecoder decoder(&legacy);
    ModelManager* manager = ModelManager::instance();
    ManagedObject* root = isWorkspace ? decoder.decodeWorkspace(manager, QFileInfo(path).absolutePath())
                                      : decoder.decodeProject(manager);
    mLoadWarnings.append(decoder.warnings());
    const Exception failed(tr("An error occurred while opening Morvik %1 \"%2\".")
                               .arg(isWorkspace ? QStringLiteral("workspace") : QStringLiteral("project"), path));
    QFile intermediate(QDir(temporaryFolder).filePath(QFileInfo(path).fileName()));
    if (!root || !intermediate.open(QIODevice::WriteOnly))
        throw failed;
    // Writing the decoded objects, migrating them into a project of this tool and opening it
    // come with the legacy import (its models and migration chain): until then no legacy file
    // decodes, so the conversion cannot go on.
    intermediate.remove();
    throw failed;
}
