// Opening a project or workspace of the older tool: it is decoded into the legacy models,
// written as one object file in the data set's temporary folder, migrated into a project
// of this tool and opened from there.
#include "WorkspaceDataSet.h"

#include "Exception.h"
#include "FileSystem.h"
#include "Framework/PathUtilities.h"
#include "Framework/UserDataPath.h"
#include "ManagedObject.h"
#include "ManagedObjectPtr.h"
#include "MigrationTask.h"
#include "ModelManager.h"
#include "MorvikDecoder.h"
#include "MorvikToWorkspaceMigrationPolicy.h"
#include "ProgressDialog.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

ManagedObjectPtr decodeWithLegacyImport(QIODevice* file, bool isWorkspace, const QString& folder, QStringList& warnings)
{
    MorvikDecoder decoder(file);
    ModelManager* manager = ModelManager::instance();
    // Held before the decoder, which may hold the objects too, goes.
    ManagedObjectPtr root(isWorkspace ? decoder.decodeWorkspace(manager, folder) : decoder.decodeProject(manager));
    warnings.append(decoder.messages());
    return root;
}

WorkspaceDataSet::LegacyDecoder gLegacyDecoder = decodeWithLegacyImport;

// The converted project keeps the legacy file's name, so it counts as not yet saved as a project
// of this tool.
void setLegacySourcePath(Workspace* workspace, const QString& path)
{
    workspace->setProjectPath(correctPathCase(path));
    emit workspace->nameChanged(workspace->displayName());
}

} // namespace

void WorkspaceDataSet::setLegacyDecoder(LegacyDecoder decoder)
{
    gLegacyDecoder = decoder ? decoder : decodeWithLegacyImport;
}

Workspace* WorkspaceDataSet::openLegacyProject(const QString& path)
{
    const bool isWorkspace = QFileInfo(path).suffix().compare(QLatin1String("zjm"), Qt::CaseInsensitive) == 0;
    ProgressDialog progress({ 20, 30, 10 }, false);
    progress.setWindowTitle(isWorkspace ? tr("Opening Morvik Workspace") : tr("Opening Morvik Project"));
    QCoreApplication::processEvents();

    QFile legacy(path);
    if (!legacy.open(QIODevice::ReadOnly))
        throw Exception(tr("Failed to open \"%1\"").arg(path));
    const QString temporaryFolder = fileSystem()->temporaryDirectoryPath();
    if (temporaryFolder.isEmpty() || !QDir(temporaryFolder).exists())
        throw Exception(
            tr("Unable to create project temporary directory in \"%1\".").arg(userDataPath(QStringLiteral("UnsavedProjects"))));

    const QString modelName = isWorkspace ? QStringLiteral("MorvikWorkspace") : QStringLiteral("MorvikProject");
    const Exception failed(tr("An error occurred while opening Morvik %1 \"%2\".")
                               .arg(isWorkspace ? QStringLiteral("workspace") : QStringLiteral("project"), path));
    const QString intermediatePath = QDir(temporaryFolder).filePath(QFileInfo(path).fileName());
    {
        const ManagedObjectPtr root(gLegacyDecoder(&legacy, isWorkspace, QFileInfo(path).absolutePath(), mLoadWarnings));
        // The decoded objects link both ways: once written they are unlinked, which frees them.
        struct ReleaseGraph
        {
            ManagedObject* root;
            ~ReleaseGraph() { MorvikDecoder::releaseGraph(root); }
        } release { root.data() };
        if (!root)
            throw failed;
        QString error;
        if (!MorvikToWorkspaceMigrationPolicy::writeDecodedFile(intermediatePath, modelName, root.data(), error))
            throw Exception(error);
    }

    progress.setLabelText(tr("Converting to Sarnel project..."));
    QDir conversion(temporaryFolder + QStringLiteral("/MorvikToSarnel/%1").arg(QUuid::createUuid().toString()));
    if (!conversion.mkpath(QStringLiteral(".")))
        throw failed;
    MigrationTask task;
    task.source = modelName;
    task.target = QStringLiteral("Sarnel.01.03.01");
    task.files = QStringList { intermediatePath };
    task.projectDirectory = QDir(temporaryFolder);
    task.stagingDirectory = conversion;
    task.noteUncarriedValues = true;
    connect(&task, &MigrationTask::progressMade, &progress, qOverload<int, int>(&ProgressDialog::advanceProgress));
    try {
        ModelManager::instance()->migrate(task);
        mLoadWarnings.append(task.uncarriedValues());
    } catch (...) {
        // A half-converted folder could never be opened, so it goes; the migration's own
        // message tells the user why the conversion stopped.
        conversion.removeRecursively();
        throw;
    }

    progress.advanceProgress(tr("Loading converted project..."), 1, 1);
    fileSystem()->setSourceDirectory(conversion);
    // The upgrades after the conversion tell what they cannot carry on as well.
    mConvertingLegacyProject = true;
    Workspace* root = nullptr;
    try {
        root = openProject(conversion.filePath(QStringLiteral("ProjectData.kavro")), false);
    } catch (...) {
        mConvertingLegacyProject = false;
        throw;
    }
    mConvertingLegacyProject = false;
    if (root)
        setLegacySourcePath(root, path);
    return root;
}
