#include "Workspace.h"

#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectXmlWriter.h"
#include "Model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

FileSystem* fileSystemOf(const ManagedObject* object)
{
    ManagedObjectDataSet* dataSet = object->dataSet();
    return dataSet ? dataSet->fileSystem() : nullptr;
}

} // namespace

Workspace::Workspace() = default;

Workspace::~Workspace() = default;

QString Workspace::projectPath() const
{
    if (mProjectFileName.isEmpty())
        return QString();
    FileSystem* files = fileSystemOf(this);
    return files ? QDir::cleanPath(files->sourceDirectory().absoluteFilePath(mProjectFileName))
                 : mProjectFileName;
}

void Workspace::setProjectPath(const QString& path)
{
    mProjectFileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

QStringList Workspace::ownedFilePaths() const
{
    const QString path = projectPath();
    return path.isEmpty() ? QStringList() : QStringList { path };
}

bool Workspace::writeData(QString* errorMessage)
{
    FileSystem* files = fileSystemOf(this);
    // A workspace outside a project folder has no project file.
    if (mProjectFileName.isEmpty() || !files)
        return true;
    ContentFile file = files->contentFile(mProjectFileName);
    const QSharedPointer<QIODevice> device = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate("Workspace",
                "Failed to write to file \"%1\". Please make sure you have write permission to the file.")
                                .arg(projectPath());
        return false;
    }
    ManagedObjectXmlWriter writer;
    const Model* own = model();
    writer.writeHeader(device.data(), own ? own->name() : QString(), nullptr);
    writer.finish();
    device->close();
    mWrittenProjectFile = file;
    return true;
}

bool Workspace::moveFilesIntoPlace(QString* errorMessage)
{
    if (mWrittenProjectFile.isStaged()) {
        const ContentFile file = mWrittenProjectFile;
        mWrittenProjectFile = ContentFile();
        QString error;
        if (!file.moveTo(mProjectFileName, error)) {
            if (errorMessage)
                *errorMessage = error;
            return false;
        }
    }
    return ManagedObject::moveFilesIntoPlace(errorMessage);
}
