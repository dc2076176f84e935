#include "ProfilerImport.h"

#include "Entity.h"
#include "ExtendedMessageBox.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "Framework/DurableFile.h"
#include "Framework/TextUtilities.h"
#include "Framework/WidgetUtilities.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "Model.h"
#include "ObjectGraphBatch.h"
#include "ProfilerPackage.h"
#include "ProfilerSession.h"
#include "ProjectOf.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QtGui/private/qzipreader_p.h>

#include <limits>

namespace {

const char* const errorTitle = "Error Importing Profiler Session";

void warn(const QString& text)
{
    ExtendedMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QString::fromLatin1(errorTitle));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

int kibibytes(qint64 bytes)
{
    return int(std::min<qint64>((bytes + 1023) / 1024, std::numeric_limits<int>::max()));
}

// What one run wrote, taken back unless the run completes: the next open's recovery of unsaved
// work would otherwise revive half a session.
class ExtractedFiles
{
public:
    explicit ExtractedFiles(const QDir& unsaved)
        : mUnsaved(unsaved)
    {
    }
    ~ExtractedFiles()
    {
        if (mKept)
            return;
        for (const QString& path : qAsConst(mFiles))
            QFile::remove(path);
        for (auto it = mCreatedFolders.crbegin(); it != mCreatedFolders.crend(); ++it)
            QDir(*it).removeRecursively();
    }
    void keep() { mKept = true; }

    // Makes the folder of the destination; false when it would lie outside the staging folder.
    bool prepareFolder(const QString& destination)
    {
        const QString folder = QFileInfo(destination).absolutePath();
        QString missing = folder;
        while (!QFileInfo::exists(QFileInfo(missing).absolutePath()) && missing != QFileInfo(missing).absolutePath())
            missing = QFileInfo(missing).absolutePath();
        const bool created = !QFileInfo::exists(folder);
        if (!QDir().mkpath(folder))
            return false;
        if (created)
            mCreatedFolders << missing;
        const QString root = mUnsaved.canonicalPath();
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return !root.isEmpty() && canonical.startsWith(root + QLatin1Char('/'));
    }
    // Writes the file whole; false with the file and the system's reason.
    bool write(const QString& destination, const QByteArray& data, QString& error)
    {
        if (!DurableFile::writeWhole(destination, data, error))
            return false;
        mFiles << destination;
        return true;
    }

private:
    QDir mUnsaved;
    QStringList mFiles;
    QStringList mCreatedFolders;
    bool mKept = false;
};

} // namespace

QString ImportProfilerSessionsCommand::text() const
{
    return QStringLiteral("Import...");
}

bool ImportProfilerSessionsCommand::canExecute() const
{
    if (objects().size() != 1)
        return false;
    ManagedObject* folder = objects().first();
    if (!folder || !folder->entity() || !folder->entity()->isOfType(QStringLiteral("ProfilerFolder"), true))
        return false;
    ManagedObjectDataSet* data = folder->dataSet();
    return data && data->fileSystem() && !data->fileSystem()->isUnsavedProject();
}

void ImportProfilerSessionsCommand::doExecute()
{
    ManagedObjectDataSet* data = canExecute() ? objects().first()->dataSet() : nullptr;
    if (!data)
        return;
    const QString path = selectOpenFileName(nullptr, QStringLiteral("Select package to import Sessions from:"),
        data->fileSystem()->sourceDirectory().absolutePath(), QStringLiteral("*.zip"));
    if (!path.isEmpty())
        importPackage(path);
}

bool ImportProfilerSessionsCommand::importPackage(const QString& packagePath)
{
    if (!canExecute())
        return false;
    ManagedObject* folder = objects().first();
    ManagedObjectDataSet* data = folder->dataSet();
    Workspace* workspace = projectWorkspaceOf(folder);
    Entity* sessionEntity = folder->model()->entity(QStringLiteral("ProfilerSession"));
    if (!workspace || !sessionEntity)
        return false;

    // The zip reader's own list drops leading "." and "/" and "../" from the names; the names as
    // stored are what the check must see, and what the data is read under.
    QList<ProfilerPackageEntry> entries;
    {
        QFile archive(packagePath);
        if (archive.open(QIODevice::ReadOnly))
            entries = readZipEntries(archive);
    }
    QZipReader zip(packagePath);
    bool hasWorkspace = false;
    for (const ProfilerPackageEntry& entry : qAsConst(entries))
        hasWorkspace = hasWorkspace || entry.storedName == profilerPackageWorkspaceEntry();
    const QByteArray workspaceXml = hasWorkspace ? zip.fileData(profilerPackageWorkspaceEntry()) : QByteArray();
    const ProfilerPackageCheck check
        = checkProfilerPackage(entries, hasWorkspace ? &workspaceXml : nullptr, workspace->id(), folder->model());
    switch (check.result) {
    case ProfilerPackageCheck::Incompatible:
        warn(QStringLiteral("The package you have selected is not compatible with the current project. Please make "
                            "sure you have the corresponding project loaded or try again with a different package."));
        return false;
    case ProfilerPackageCheck::UnsafeEntry:
        warn(QStringLiteral("The selected package \"%1\" contains the entry \"%2\", which would be written outside "
                            "the project.")
                 .arg(QFileInfo(packagePath).fileName(), check.unsafeEntry));
        return false;
    case ProfilerPackageCheck::NoSessions:
        warn(QStringLiteral("The selected package \"%1\" does not contain any profiler session. Please select a "
                            "different package and try again.")
                 .arg(QFileInfo(packagePath).fileName()));
        return false;
    case ProfilerPackageCheck::Compatible:
        break;
    }

    const QDir unsaved = data->fileSystem()->unsavedDirectory();
    if (!QDir().mkpath(unsaved.absolutePath()))
        return false;
    ExtractedFiles extracted(unsaved);
    qint64 total = 0;
    for (const ProfilerPackageSessionFile& file : check.files)
        total += kibibytes(file.size);
    // Modal for the whole application: the dialog lets events through, and the project must not
    // close under it.
    QProgressDialog progress;
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumSize(350, 100);
    progress.setMinimumDuration(0);
    progress.setRange(0, int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    progress.setValue(0);
    progress.show();
    QSet<QString> objectFiles;
    // The recorded data of each session, by session id.
    QHash<QString, QString> graphData;
    int done = 0;
    for (const ProfilerPackageSessionFile& file : check.files) {
        if (progress.wasCanceled())
            return false;
        if (sessionEntity->instanceWithId(QUuid(file.sessionId), true)) {
            warn(QStringLiteral("The profiler session you are attempting to import already exists in the current "
                                "Sarnel session. Please make sure you have deleted the profiler session, saved the "
                                "changes and reloaded the project."));
            return false;
        }
        progress.setLabelText(QStringLiteral("Extracting %1...")
                                  .arg(elidedPath(progress.fontMetrics(), file.storedName, 200)));
        const QString destination = QDir::cleanPath(unsaved.absoluteFilePath(file.relativePath));
        if (!extracted.prepareFolder(destination)) {
            warn(QStringLiteral("The selected package \"%1\" contains the entry \"%2\", which would be written outside "
                                "the project.")
                     .arg(QFileInfo(packagePath).fileName(), file.storedName));
            return false;
        }
        QString error;
        if (!extracted.write(destination, zip.fileData(file.storedName), error)) {
            warn(error);
            return false;
        }
        if (destination.endsWith(QLatin1String(".xml")))
            objectFiles.insert(destination);
        if (QFileInfo(destination).fileName() == ProfilerSession::graphDataFileName())
            graphData.insert(file.sessionId, destination);
        done += kibibytes(file.size);
        progress.setValue(std::min(done, progress.maximum()));
        QCoreApplication::processEvents();
    }
    if (progress.wasCanceled())
        return false;

    UndoMacroScope macro(QStringLiteral("Import Profiler %1").arg(pluralize(QStringLiteral("Session"), check.sessionIds.size())));
    data->registry()->reloadFiles(objectFiles);
    QList<ManagedObject*> sessions;
    for (const QString& id : check.sessionIds) {
        ManagedObject* session = sessionEntity->instanceWithId(QUuid(id), true);
        if (!session)
            continue;
        folder->insertRelationshipDestination("items", folder->relationshipDestinations("items").size(), session);
        sessions << session;
        // The staging folder is emptied by the next save: the session keeps its recorded data
        // and writes it beside its own file then.
        auto* profiled = qobject_cast<ProfilerSession*>(session);
        QFile data(graphData.value(id));
        if (profiled && graphData.contains(id) && data.open(QIODevice::ReadOnly))
            profiled->setGraphData(data.readAll());
    }
    if (sessions.isEmpty()) {
        // The files held no session: nothing was imported, and the files go again.
        macro.cancel();
        return false;
    }
    ObjectGraphBatch(sessions).complete();
    extracted.keep();
    return true;
}
