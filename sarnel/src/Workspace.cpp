#include "Workspace.h"

#include "Entity.h"
#include "FileSystem.h"
#include "Framework/Environment.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectXmlWriter.h"
#include "Model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

Workspace::NewProjectBuilder sNewProjectBuilder = nullptr;

FileSystem* fileSystemOf(const ManagedObject* object)
{
    ManagedObjectDataSet* dataSet = object->dataSet();
    return dataSet ? dataSet->fileSystem() : nullptr;
}

} // namespace

Workspace::Workspace() = default;

void Workspace::setNewProjectBuilder(NewProjectBuilder builder)
{
    sNewProjectBuilder = builder;
}

void Workspace::objectCreated()
{
    if (sNewProjectBuilder)
        sNewProjectBuilder(this);
    ManagedObject::objectCreated();
}

QString Workspace::displayName() const
{
    return mProjectFileName.isEmpty() ? mUntitledName : mProjectFileName;
}

QDir Workspace::builtBanksDirectory() const
{
    FileSystem* files = fileSystemOf(this);
    const QDir project = files ? files->sourceDirectory() : QDir::current();
    const QString setting = builtBanksOutputDirectory();
    if (setting.isEmpty()) {
        QDir build(project.absoluteFilePath(QStringLiteral("Build")));
        build.mkpath(QStringLiteral("."));
        return build;
    }
    return QDir(QDir::cleanPath(project.absoluteFilePath(expandEnvironmentVariables(setting))));
}

QList<ManagedObject*> Workspace::platforms() const
{
    QMap<QString, ManagedObject*> byName;
    for (ManagedObject* platform : relationshipDestinations("platforms")) {
        if (platform->entity() && platform->entity()->isOfType(QStringLiteral("Platform"), true))
            byName.insert(platform->stringPropertyValue("name"), platform);
    }
    return byName.values();
}

ManagedObject* Workspace::findPlatform(
    const QString& name, const QString& subDirectory, const QVariant& hardwareType) const
{
    for (ManagedObject* platform : platforms()) {
        if (!name.isNull() && platform->stringPropertyValue("name").compare(name, Qt::CaseInsensitive) == 0)
            return platform;
        if (!subDirectory.isNull()
            && platform->stringPropertyValue("subDirectory").compare(subDirectory, Qt::CaseInsensitive) == 0)
            return platform;
        if (hardwareType.isValid() && platform->intPropertyValue("hardwareType") == hardwareType.toInt())
            return platform;
    }
    return nullptr;
}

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
