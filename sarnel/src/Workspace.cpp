#include "Workspace.h"

#include "Entity.h"
#include "FileSystem.h"
#include "Framework/Environment.h"
#include "Framework/FileOperator.h"
#include "Framework/MakeUniqueName.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectXmlWriter.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "RelationshipDescription.h"

#include <QMetaObject>
#include <QBuffer>
#include <QFileDevice>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

Workspace::NewProjectBuilder sNewProjectBuilder = nullptr;
Workspace::RuntimeTwinFactory sRuntimeTwinFactory = nullptr;

FileSystem* fileSystemOf(const ManagedObject* object)
{
    ManagedObjectDataSet* dataSet = object->dataSet();
    return dataSet ? dataSet->fileSystem() : nullptr;
}

bool isTag(const ManagedObject* object)
{
    return object->entity() && object->entity()->isOfType(QStringLiteral("Tag"), true);
}

// The master tag folder's tag signals, each passed on under the same name.
const char* const TagSignals[][2] = {
    { SIGNAL(tagAdded(Tag*)), SIGNAL(tagAdded(Tag*)) },
    { SIGNAL(tagInserted(int, Tag*)), SIGNAL(tagInserted(int, Tag*)) },
    { SIGNAL(tagRemoved(Tag*)), SIGNAL(tagRemoved(Tag*)) },
    { SIGNAL(tagMoved(int, int)), SIGNAL(tagMoved(int, int)) },
};

// Whether the object's class declares the signal, given as SIGNAL() gives it (a code digit, then the signature).
bool hasSignal(const QObject* object, const char* signal)
{
    return object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal + 1).constData()) >= 0;
}

} // namespace

Workspace::Workspace() = default;

QList<ManagedObject*> Workspace::tags() const
{
    QList<ManagedObject*> result;
    if (ManagedObject* folder = masterTagFolder()) {
        for (ManagedObject* item : folder->relationshipDestinations("items")) {
            if (isTag(item))
                result.append(item);
        }
    }
    return result;
}

void Workspace::addTag(ManagedObject* tag)
{
    if (ManagedObject* folder = masterTagFolder())
        insertTag(folder->relationshipDestinations("items").size(), tag);
}

void Workspace::insertTag(int index, ManagedObject* tag)
{
    if (ManagedObject* folder = masterTagFolder())
        folder->insertRelationshipDestination("items", index, tag);
}

int Workspace::indexOfTag(const ManagedObject* tag) const
{
    ManagedObject* folder = masterTagFolder();
    return folder ? folder->relationshipDestinations("items").indexOf(const_cast<ManagedObject*>(tag)) : -1;
}

ManagedObject* Workspace::findTag(const QString& name) const
{
    for (ManagedObject* tag : tags()) {
        if (tag->stringPropertyValue("name").compare(name, Qt::CaseInsensitive) == 0)
            return tag;
    }
    return nullptr;
}

QString Workspace::newTagName() const
{
    static const QRegularExpression pattern(QStringLiteral("^(NewTag)(\\d+)?$"));
    bool plainTaken = false;
    QList<int> used;
    for (ManagedObject* tag : tags()) {
        const QRegularExpressionMatch match = pattern.match(tag->stringPropertyValue("name"));
        if (!match.hasMatch())
            continue;
        if (match.captured(2).isEmpty()) {
            plainTaken = true;
        } else {
            const int number = match.captured(2).toInt(nullptr, 10);
            if (number > 0)
                used.append(number);
        }
    }
    if (!plainTaken)
        return QStringLiteral("NewTag");
    std::sort(used.begin(), used.end());
    int counter = 1;
    while (counter - 1 < used.size() && used.at(counter - 1) == counter)
        ++counter;
    return QStringLiteral("NewTag%1").arg(counter);
}

namespace {

// The destination of a transient to-one relationship of the root, else the singleton of
// the entity, made when missing.
ManagedObject* transientSingleton(const Workspace* workspace, const QByteArray& relationship, const QString& entityName)
{
    if (ManagedObject* existing = workspace->relationshipDestinations(relationship).value(0))
        return existing;
    Model* own = workspace->model();
    Entity* entity = own ? own->entity(entityName) : nullptr;
    return entity ? ManagedObjectFactory(own).singletonInstance(*entity) : nullptr;
}

} // namespace

ManagedObject* Workspace::changelist() const
{
    return transientSingleton(this, "changelist", QStringLiteral("WorkspaceChangelist"));
}

ManagedObject* Workspace::projectSettings() const
{
    return transientSingleton(this, "projectSettings", QStringLiteral("ProjectSettings"));
}

void Workspace::setSourceControlProvider(ManagedObject* provider)
{
    if (provider)
        addRelationshipDestination("sourceControlProvider", provider);
    else
        removeRelationshipDestinations("sourceControlProvider");
}

void Workspace::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "masterTagFolder") {
        if (ManagedObject* folder = event->destination()) {
            // A folder read as a plain object (its class not registered) has no tag signals to pass on.
            for (const auto& relay : TagSignals) {
                if (hasSignal(folder, relay[0]))
                    connect(folder, relay[0], this, relay[1], Qt::UniqueConnection);
            }
        }
    } else if (event->relationship()->description()->name == "platforms") {
        emit platformAdded(event->destination());
    }
    ManagedObject::destinationAdded(event);
}

void Workspace::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "masterTagFolder") {
        if (ManagedObject* folder = event->destination()) {
            for (const auto& relay : TagSignals) {
                if (hasSignal(folder, relay[0]))
                    disconnect(folder, relay[0], this, relay[1]);
            }
        }
    } else if (event->relationship()->description()->name == "platforms") {
        emit platformRemoved(event->destination());
    }
    ManagedObject::destinationRemoved(event);
}

// A registered surface class builds its runtime objects for the collection through its
// setCustomBindings; the plain object of an unregistered class is only linked to it.
static void attachCustomBindings(ManagedObject* surface, ManagedObject* bindings)
{
    if (QMetaObject::invokeMethod(surface, "setCustomBindings", Qt::DirectConnection, Q_ARG(ManagedObject*, bindings)))
        return;
    if (!surface->relationshipDestinations("customBindings").contains(bindings))
        surface->addRelationshipDestination("customBindings", bindings);
}

void Workspace::updateCustomBindings()
{
    QSet<ManagedObject*> bound;
    for (ManagedObject* bindings : relationshipDestinations("customBindings")) {
        if (ManagedObject* surface = bindings->relationshipDestinations("controlSurface").value(0)) {
            bound.insert(surface);
            attachCustomBindings(surface, bindings);
        } else {
            bindings->deleteObject();
        }
    }
    Model* own = model();
    Entity* surfaces = own ? own->entity(QStringLiteral("ControlSurface")) : nullptr;
    Entity* bindingsEntity = own ? own->entity(QStringLiteral("ControlSurfaceCustomBindings")) : nullptr;
    if (!surfaces || !bindingsEntity)
        return;
    for (ManagedObject* surface : surfaces->instances(true)) {
        // A surface deleted from the settings gets no collection.
        if (bound.contains(surface) || surface->state() == ManagedObject::Removed)
            continue;
        const ManagedObjectPtr bindings(ManagedObjectFactory(own).create(*bindingsEntity, QUuid::createUuid()));
        if (!bindings)
            continue;
        attachCustomBindings(surface, bindings.data());
        addRelationshipDestination("customBindings", bindings.data());
    }
}

void Workspace::setNewProjectBuilder(NewProjectBuilder builder)
{
    sNewProjectBuilder = builder;
}

void Workspace::setRuntimeTwinFactory(RuntimeTwinFactory factory)
{
    sRuntimeTwinFactory = factory;
}

void Workspace::initialized()
{
    ManagedObject::initialized();
    if (sRuntimeTwinFactory && !mRuntimeTwin)
        mRuntimeTwin = sRuntimeTwinFactory(this);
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
        // Not at the old place of a project moved or removed meanwhile.
        if (project.exists())
            build.mkpath(QStringLiteral("."));
        return build;
    }
    return QDir(QDir::cleanPath(project.absoluteFilePath(expandEnvironmentVariables(setting))));
}

QStringList Workspace::folderSettingProblems() const
{
    QStringList problems;
    const QString output = unsetVariablesProblem(tr("build output folder"), builtBanksOutputDirectory());
    if (!output.isEmpty())
        problems.append(output);
    if (const ManagedObject* assets = masterAssetFolder()) {
        const QString folder = unsetVariablesProblem(tr("asset folder"), assets->stringPropertyValue("assetDirectory"));
        if (!folder.isEmpty())
            problems.append(folder);
    }
    return problems;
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

QStringList Workspace::dataFilePaths() const
{
    return ownedFilePaths();
}

bool Workspace::writeData(QString* errorMessage)
{
    FileSystem* files = fileSystemOf(this);
    // A workspace outside a project folder has no project file.
    if (mProjectFileName.isEmpty() || !files)
        return true;
    ContentFile file = files->contentFile(mProjectFileName);
    // Made in memory and written out whole: every write is checked, so that a full disk fails the save
    // instead of leaving an empty project file to be put in place.
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    ManagedObjectXmlWriter writer;
    const Model* own = model();
    writer.writeHeader(&document, own ? own->name() : QString(), nullptr);
    writer.finish();
    // A project file that already reads so is left alone (no rewrite, no source-control checkout).
    if (file.savedHolds(document.data()))
        return true;
    const QSharedPointer<QIODevice> device = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate("Workspace",
                "Failed to write to file \"%1\". Please make sure you have write permission to the file.")
                                .arg(projectPath());
        return false;
    }
    auto* written = qobject_cast<QFileDevice*>(device.data());
    QString reason;
    if (!written || !writeAllAndClose(*written, document.data(), reason)) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate("Workspace", "Failed to write \"%1\": %2")
                                .arg(QDir::toNativeSeparators(projectPath()), reason);
        return false;
    }
    mWrittenProjectFile = file;
    return true;
}

bool Workspace::moveFilesIntoPlace(QString* errorMessage)
{
    if (mWrittenProjectFile.isStaged()) {
        const ContentFile file = mWrittenProjectFile;
        mWrittenProjectFile = ContentFile();
        QString error;
        // Renamed over the project file: it is never missing or half written, and a full disk has no copy to make.
        if (!file.moveTo(mProjectFileName, error, ContentFile::StagedCopy::MovedIntoPlace)) {
            if (errorMessage)
                *errorMessage = error;
            return false;
        }
    }
    return ManagedObject::moveFilesIntoPlace(errorMessage);
}

QString uniqueWorkspaceName(
    const QString& base, const QList<Workspace*>& workspaces, const QString& pattern, int options, Workspace** matching)
{
    QStringList names;
    for (Workspace* workspace : workspaces) {
        const QString name = workspace->displayName();
        names.append(name);
        if (matching && name.compare(base, Qt::CaseInsensitive) == 0)
            *matching = workspace;
    }
    return makeUniqueName(base, names, pattern, options);
}
