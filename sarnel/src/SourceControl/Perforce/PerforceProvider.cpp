#include "PerforceProvider.h"

#include "Entity.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFactory.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "UnitOfWork.h"
#include "SourceControl/Perforce/P4PasswordProtection.h"
#include "SourceControl/Perforce/P4WorkspaceForm.h"
#include "SourceControl/Perforce/PerforceCheckinOperations.h"
#include "SourceControl/Perforce/PerforceDepotOperations.h"
#include "SourceControl/Perforce/PerforceFileOperations.h"
#include "SourceControl/Perforce/PerforceQueryOperations.h"
#include "SourceControl/Perforce/PerforceSettingsPanel.h"
#include "SourceControl/Perforce/PerforceSyncFilesOperation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSignalMapper>

namespace
{
const QByteArray PortKey("p4Port");
const QByteArray HostKey("p4Host");
const QByteArray CharsetKey("p4Charset");
const QByteArray UserKey("p4User");
const QByteArray PasswordKey("p4Password");
const QByteArray WorkspaceKey("workspaceName");
const QByteArray FormKey("p4WorkspaceForm");

QByteArray changedPropertyName(ManagedPropertyChangeEvent* event)
{
    return event->property()->description()->name;
}
} // namespace

void registerPerforceProviderClass()
{
    static const bool registered = [] {
        ModelManager::registerManagedObjectMetaObject(&PerforceProvider::staticMetaObject);
        return true;
    }();
    (void)registered;
}

PerforceProvider::PerforceProvider()
    : mConnection(std::make_unique<P4Connection>())
{
    // The base has set up the operation thread; refreshes start at once, also for a provider that
    // is never bound (didInitialize has nothing left to do).
    mFileStateRefreshTimer.setSingleShot(false);
    connect(&mFileStateRefreshTimer, &QTimer::timeout, this, &SourceControlProvider::updateFileStateCache);
    mFileStateRefreshTimer.start(mRefreshInterval);
}

PerforceProvider::~PerforceProvider()
{
    qDebug() << "Deleting PerforceProvider" << this;
    // No operation may use the connection once it is closed.
    setOperationDelegate(nullptr);
    mConnection.reset();
}

ManagedObjectPtr PerforceProvider::create(const ManagedObjectFactory& factory, const QUuid& id)
{
    Entity* entity = factory.model() ? factory.model()->entity(QString::fromLatin1(staticMetaObject.className())) : nullptr;
    if (!entity)
        return {};
    ManagedObject* object = factory.create(*entity, id);
    return qobject_cast<PerforceProvider*>(object) ? ManagedObjectPtr(object) : ManagedObjectPtr();
}

ManagedObjectPtr PerforceProvider::createCopy(
    const ManagedObjectFactory& factory, PerforceProvider* source, const QUuid& id)
{
    ManagedObjectPtr copy = create(factory, id);
    if (copy && source)
        static_cast<PerforceProvider*>(copy.data())->copySettingsFrom(*source);
    return copy;
}

void PerforceProvider::copySettingsFrom(const PerforceProvider& source)
{
    setP4Port(source.p4Port());
    setP4Host(source.p4Host());
    setP4Charset(source.p4Charset());
    setP4User(source.p4User());
    setP4Password(source.p4Password());
    setWorkspaceName(source.workspaceName());
    setP4WorkspaceForm(source.p4WorkspaceForm());
}

QString PerforceProvider::p4Port() const { return stringPropertyValue(PortKey); }
void PerforceProvider::setP4Port(const QString& value) { setPropertyValue(PortKey, value); }
QString PerforceProvider::p4Host() const { return stringPropertyValue(HostKey); }
void PerforceProvider::setP4Host(const QString& value) { setPropertyValue(HostKey, value); }
QString PerforceProvider::p4Charset() const { return stringPropertyValue(CharsetKey); }
void PerforceProvider::setP4Charset(const QString& value) { setPropertyValue(CharsetKey, value); }
QString PerforceProvider::p4User() const { return stringPropertyValue(UserKey); }
void PerforceProvider::setP4User(const QString& value) { setPropertyValue(UserKey, value); }
QString PerforceProvider::workspaceName() const { return stringPropertyValue(WorkspaceKey); }
void PerforceProvider::setWorkspaceName(const QString& value) { setPropertyValue(WorkspaceKey, value); }
QString PerforceProvider::p4WorkspaceForm() const { return stringPropertyValue(FormKey); }
void PerforceProvider::setP4WorkspaceForm(const QString& value) { setPropertyValue(FormKey, value); }

QString PerforceProvider::p4Password() const
{
    return P4PasswordProtection::unprotect(stringPropertyValue(PasswordKey));
}

void PerforceProvider::setP4Password(const QString& value)
{
    setPropertyValue(PasswordKey, P4PasswordProtection::protect(value));
}

void PerforceProvider::didCreate()
{
    const auto environment = [](const char* name) { return QString::fromLocal8Bit(p4EnvironmentValue(name)); };
    setP4Port(environment("P4PORT"));
    setP4Host(environment("P4HOST"));
    setP4User(environment("P4USER"));
    setWorkspaceName(environment("P4CLIENT"));
    setP4Password(environment("P4PASSWD"));
    setP4Charset(environment("P4CHARSET"));
}

void PerforceProvider::didLoad()
{
    if (!workspaceName().isEmpty())
        requestClientDescription(workspaceName());
    bool wasProtected = false;
    const QString password = P4PasswordProtection::unprotect(stringPropertyValue(PasswordKey), &wasProtected);
    if (wasProtected || password.isEmpty())
        return;
    // The same password: no reaction asks the server again.
    mSeenValues.remove(PasswordKey);
    setP4Password(password);
    // A load records no change, so the per-user file is noted for the next save once it is over;
    // the project does not count as modified for it.
    QMetaObject::invokeMethod(this, [this] {
        const ManagedObjectDataSet* set = dataSet();
        if (set && set->unitOfWork())
            set->unitOfWork()->transientObjectChanged(this);
    }, Qt::QueuedConnection);
}

void PerforceProvider::propertyChanged(ManagedPropertyChangeEvent* event)
{
    NamedWorkspaceBasedSourceControlProvider::propertyChanged(event);
    const QByteArray name = changedPropertyName(event);
    const QString value = event->value().toString();
    const auto seen = mSeenValues.constFind(name);
    const bool firstDelivery = seen == mSeenValues.constEnd();
    if (!firstDelivery && seen.value() == value)
        return;
    mSeenValues.insert(name, value);
    if (firstDelivery)
        return;
    // The stored workspace is described by didLoad once the provider is read.
    if (name == WorkspaceKey && isBeingRead())
        return;
    if (name == PortKey) {
        if (value.isEmpty())
            emit availableUsersUpdated({});
        else
            updateAvailableUsers();
    } else if (name == CharsetKey) {
        if (!p4Port().isEmpty())
            updateAvailableUsers();
    } else if (name == UserKey) {
        if (value.isEmpty())
            emit availableClientsUpdated({});
        else
            updateAvailableClients(true);
    } else if (name == PasswordKey) {
        updateAvailableClients(true);
    } else if (name == WorkspaceKey) {
        if (value != mClientDescription.name)
            requestClientDescription(value);
    }
}

SourceControlSettingsWidget* PerforceProvider::createSettingsWidget(
    const QString& projectPath, bool editCopy, bool browseMode)
{
    return new PerforceSettingsPanel(this, projectPath, editCopy, browseMode);
}

QString PerforceProvider::name() const
{
    return QCoreApplication::translate("PerforceProvider", "Perforce (Legacy Integration)");
}

QString PerforceProvider::description() const
{
    return QStringLiteral("P4Port: %1\nP4Charset: %2\nP4User: %3\nP4Client: %4")
        .arg(p4Port(), p4Charset(), p4User(), workspaceName());
}

QString PerforceProvider::normalizedPath(const QString& path) const
{
    const QString& root = mClientDescription.root;
    if (root.isEmpty() || !path.startsWith(root, Qt::CaseInsensitive))
        return path;
    return root + path.mid(root.size());
}

P4ConnectionInfo PerforceProvider::connectionSettings() const
{
    P4ConnectionInfo info;
    info.port = p4Port();
    info.host = p4Host();
    info.user = p4User();
    info.password = p4Password();
    info.charset = p4Charset();
    info.client = workspaceName();
    info.connection = mConnection.get();
    return info;
}

void PerforceProvider::addDirectoryToFileStateCache(const QString& directory)
{
    const QFileInfo folder(directory);
    if (!folder.isDir())
        return;
    const QString key = normalizedPath(directory + QLatin1Char('/'));
    if (!cachedFileStat(key).clientFile.isEmpty())
        return;
    const QString root = QFileInfo(mClientDescription.root).absoluteFilePath();
    if (!p4WorkspaceForm().isEmpty() && !directory.startsWith(root)) {
        setInitialized(false);
        const QString parent = folder.absoluteDir().absolutePath();
        mClientDescription.root = parent;
        ClientWorkspaceOperation* move = newWorkspaceOperation(ClientWorkspaceOperation::RootUpdate, workspaceName(),
                                                               parent, QString());
        auto* mapper = new QSignalMapper;
        connect(move, &SourceControlOperation::resultChanged, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(move, key);
        connect(mapper, &QSignalMapper::mappedString, this, &PerforceProvider::addPathToFileStatCache);
        mPendingRootUpdateId = startOperation(move);
        return;
    }
    if (auto* mapper = qobject_cast<QSignalMapper*>(sender()))
        mapper->deleteLater();
    addStalePlaceholder(key);
}

void PerforceProvider::addPathToFileStatCache(const QString& path)
{
    if (auto* mapper = qobject_cast<QSignalMapper*>(sender()))
        mapper->deleteLater();
    addStalePlaceholder(path);
}

void PerforceProvider::removeDirectoryFromFileStateCache(const QString& directory)
{
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QLatin1Char('\\')))
        SourceControlProvider::removeDirectoryFromFileStateCache(normalizedPath(directory));
}

void PerforceProvider::addFileToFileStateCache(const QString& path)
{
    addStalePlaceholder(normalizedPath(path));
}

void PerforceProvider::removeFileFromFileStateCache(const QString& path)
{
    SourceControlProvider::removeFileFromFileStateCache(normalizedPath(path));
}

unsigned int PerforceProvider::findFiles(const QString& repositoryPath)
{
    auto* operation = new PerforceFindFilesOperation(repositoryPath, connectionSettings());
    connect(operation, SIGNAL(fileFound(SourceControlFileStat)), this, SLOT(emitFileFound(SourceControlFileStat)));
    return startOperation(operation);
}

unsigned int PerforceProvider::depots()
{
    auto* operation = new PerforceDepotsOperation(connectionSettings());
    connect(operation, SIGNAL(resultChanged()), this, SLOT(emitDepotsUpdated()));
    return startOperation(operation);
}

unsigned int PerforceProvider::subDirectories(const QString& repositoryPath)
{
    auto* operation = new PerforceSubdirectoriesOperation(repositoryPath, connectionSettings());
    connect(operation, SIGNAL(resultChanged()), this, SLOT(emitSubDirectoriesUpdated()));
    return startOperation(operation);
}

bool PerforceProvider::remove(const QString& path, QString& error)
{
    return runOperationAndDelete(new PerforceRemoveFilesOperation({ path }, connectionSettings()), error);
}

unsigned int PerforceProvider::remove(const QStringList& paths)
{
    return startOperation(new PerforceRemoveFilesOperation(paths, connectionSettings()));
}

bool PerforceProvider::checkout(const QString& path, bool addWhenNotInRepository, QString& error)
{
    return runOperationAndDelete(new PerforceCheckoutFilesOperation({ path }, addWhenNotInRepository,
                                                                    connectionSettings(), fileTypeResolver()),
                                 error);
}

unsigned int PerforceProvider::checkout(const QStringList& paths, bool addWhenNotInRepository)
{
    return startOperation(
        new PerforceCheckoutFilesOperation(paths, addWhenNotInRepository, connectionSettings(), fileTypeResolver()));
}

bool PerforceProvider::revert(const QString& path, bool unchangedOnly, QString& error)
{
    return runOperationAndDelete(new PerforceRevertFilesOperation({ path }, unchangedOnly, connectionSettings()),
                                 error);
}

unsigned int PerforceProvider::revert(const QStringList& paths, bool unchangedOnly)
{
    removeFilesFromFileStateCache(paths);
    return startOperation(new PerforceRevertFilesOperation(paths, unchangedOnly, connectionSettings()));
}

bool PerforceProvider::sync(const QStringList& paths, const QString& folder, QString& error)
{
    return runOperationAndDelete(
        new PerforceSyncFilesOperation(paths, folder, false, connectionSettings(), conflictResolver()), error);
}

unsigned int PerforceProvider::sync(const QStringList& paths, const QString& folder)
{
    return startOperation(new PerforceSyncFilesOperation(paths, folder, false, connectionSettings(), conflictResolver()));
}

unsigned int PerforceProvider::lock(const QStringList& paths)
{
    return startOperation(new PerforceLockFilesOperation(paths, connectionSettings()));
}

unsigned int PerforceProvider::unlock(const QStringList& paths)
{
    return startOperation(new PerforceUnlockFilesOperation(paths, connectionSettings()));
}

QString PerforceProvider::mergeCopyPath(const QString& folder, const QString& file, int revision) const
{
    return QFileInfo(QDir(folder), QStringLiteral("%1#%2").arg(QFileInfo(file).fileName()).arg(revision))
        .absoluteFilePath();
}

bool PerforceProvider::printRevision(
    const QString& file, int revision, const QString& folder, QString& outPath, QString& error)
{
    outPath = mergeCopyPath(folder, file, revision);
    return runOperationAndDelete(
        new PerforcePrintRevisionToFileOperation({ { file, outPath, revision } }, connectionSettings()), error);
}

unsigned int PerforceProvider::printRevision(
    const QStringList& files, const QStringList& targets, const QList<int>& revisions)
{
    QList<PrintRevisionToFileOperation::Entry> entries;
    for (int i = 0; i < files.size() && i < targets.size() && i < revisions.size(); ++i)
        entries.append({ files[i], targets[i], revisions[i] });
    return startOperation(new PerforcePrintRevisionToFileOperation(entries, connectionSettings()));
}

bool PerforceProvider::rename(const QString& source, const QString& target, QString& error)
{
    return runOperationAndDelete(new PerforceRenameFileOperation(source, target, connectionSettings()), error);
}

bool PerforceProvider::syncPreview(const QStringList& paths, const QString& folder, QStringList& added,
                                   QStringList& updated, QStringList& deleted, QString& error)
{
    PerforceSyncFilesOperation preview(paths, folder, true, connectionSettings(), conflictResolver());
    runOperation(&preview);
    added += preview.added;
    updated += preview.updated;
    deleted += preview.deleted;
    error = preview.errorText();
    return error.isEmpty();
}

bool PerforceProvider::pendingChanges(const QStringList& paths, QStringList& added, QStringList& edited,
                                      QStringList& deleted, QString& error)
{
    PerforcePendingChangesQueryOperation query(paths, connectionSettings());
    runOperation(&query);
    added += query.openedForAdd;
    edited += query.openedForEdit;
    deleted += query.openedForDelete;
    error = query.errorText();
    return error.isEmpty();
}

bool PerforceProvider::checkin(const QString& description, const QStringList& files, const QStringList& keptOpen,
                               const QString& projectFile, QString& error)
{
    return runOperationAndDelete(new PerforceSubmitChangesOperation(description, files, keptOpen, projectFile,
                                                                    connectionSettings(), fileTypeResolver()),
                                 error);
}

bool PerforceProvider::lockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
                                          const QString& projectFile, bool requirePending, QString& error)
{
    return runOperationAndDelete(new PerforcePendingChangesLockOperation(paths, explicitlyLocked, projectFile,
                                                                         requirePending, connectionSettings()),
                                 error);
}

unsigned int PerforceProvider::unlockPendingChanges(
    const QStringList& paths, const QStringList& explicitlyLocked, const QString& projectFile)
{
    return startOperation(
        new PerforcePendingChangesUnlockOperation(paths, explicitlyLocked, projectFile, connectionSettings()));
}

bool PerforceProvider::unlockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
                                            const QString& projectFile, QString& error)
{
    return runOperationAndDelete(
        new PerforcePendingChangesUnlockOperation(paths, explicitlyLocked, projectFile, connectionSettings()), error);
}

bool PerforceProvider::printHeadRevision(
    const QStringList& files, const QString& folder, QStringList& outPaths, QString& error)
{
    {
        PerforceFstatOperation query(files, connectionSettings());
        runOperation(&query);
    }
    // The statuses reach the cache through queued calls.
    QCoreApplication::sendPostedEvents(this);
    QList<int> heads;
    for (const QString& file : files) {
        const int head = cachedFileStat(file).headRevision;
        if (head == 0) {
            error = QCoreApplication::translate("PerforceProvider", "No head revision available for %1").arg(file);
            return false;
        }
        heads.append(head);
    }
    QList<PrintRevisionToFileOperation::Entry> entries;
    for (int i = 0; i < files.size(); ++i) {
        const QString target = mergeCopyPath(folder, files[i], heads[i]);
        outPaths.append(target);
        entries.append({ files[i], target, heads[i] });
    }
    PerforcePrintRevisionToFileOperation print(entries, connectionSettings());
    runOperation(&print);
    error = print.errorText();
    return error.isEmpty();
}

bool PerforceProvider::fstatNow(const QStringList& paths, QString& error)
{
    return runOperationAndDelete(new PerforceFstatOperation(paths, connectionSettings()), error);
}

unsigned int PerforceProvider::identifyLocalChanges(const QStringList& paths)
{
    return startOperation(new PerforceIdentifyLocalChangesOperation(paths, connectionSettings()));
}

unsigned int PerforceProvider::fstat(const QStringList& paths)
{
    return startOperation(new PerforceFstatOperation(paths, connectionSettings()));
}

unsigned int PerforceProvider::fstatInBackground(const QStringList& paths)
{
    return startOperation(new PerforceFstatOperation(paths, connectionSettings()), true);
}

unsigned int PerforceProvider::fstatEach(const QStringList& paths)
{
    return startOperation(new PerforceFstatEachOperation(paths, connectionSettings()));
}

bool PerforceProvider::isPathUnder(const QString& path, const QString& directory) const
{
    return !path.endsWith(QLatin1String("...")) && path.startsWith(normalizedPath(directory));
}

unsigned int PerforceProvider::determineFileMapping(const QStringList& paths)
{
    auto* operation = new PerforceDetermineFileMappingOperation(paths, connectionSettings());
    connect(operation, SIGNAL(fileFound(SourceControlFileStat)), this, SLOT(emitFileFound(SourceControlFileStat)));
    connect(operation, &DetermineFileMappingOperation::filesMapping, this,
            &WorkspaceBasedSourceControlProvider::filesMapping);
    return startOperation(operation);
}

ClientWorkspaceOperation* PerforceProvider::newWorkspaceOperation(
    int kind, const QString& client, const QString& root, const QString& depotLocation)
{
    auto* operation = new ClientWorkspaceOperation(static_cast<ClientWorkspaceOperation::Kind>(kind), p4User(),
                                                   hostName(), client, root, depotLocation, connectionSettings());
    // A moved workspace keeps the mapping it has; no view is made up for it. The description
    // comes from a form, whose view lines keep their indentation.
    if (kind == ClientWorkspaceOperation::RootUpdate) {
        QStringList view;
        for (const QString& line : mClientDescription.view)
            view << line.trimmed();
        operation->setView(view);
    }
    connect(operation, &ClientWorkspaceOperation::clientWorkspaceDescChanged, this,
            &PerforceProvider::updateClientDesc);
    return operation;
}

unsigned int PerforceProvider::setWorkspaceRoot(const QString& folder)
{
    setInitialized(false);
    mPendingRootUpdateId = startOperation(
        newWorkspaceOperation(ClientWorkspaceOperation::RootUpdate, workspaceName(), folder, QString()));
    return mPendingRootUpdateId;
}

bool PerforceProvider::createNamedWorkspace(
    const QString& name, const QString& rootFolder, const QString& repositoryLocation, QString& error)
{
    setInitialized(false);
    return runOperationAndDelete(
        newWorkspaceOperation(ClientWorkspaceOperation::Create, name, rootFolder, repositoryLocation), error);
}

unsigned int PerforceProvider::createNamedWorkspace(
    const QString& name, const QString& rootFolder, const QString& repositoryLocation)
{
    setInitialized(false);
    return startOperation(newWorkspaceOperation(ClientWorkspaceOperation::Create, name, rootFolder, repositoryLocation));
}

void PerforceProvider::requestClientDescription(const QString& name)
{
    setInitialized(false);
    const P4ClientSpec form = P4ClientSpec::fromForm(p4WorkspaceForm());
    if (!isWorkspaceGenerated())
        setP4WorkspaceForm(QString());
    mClientDescription = P4ClientSpec();
    if (name.isEmpty() && form.name.isEmpty()) {
        setInitialized(true);
        return;
    }
    startOperation(newWorkspaceOperation(ClientWorkspaceOperation::Describe,
                                         form.name.isEmpty() ? name : form.name, QString(), QString()));
}

void PerforceProvider::updateClientDesc(const QString& form)
{
    const P4ClientSpec spec = P4ClientSpec::fromForm(form);
    // A failed describe or move reports no client: keep the configured workspace.
    if (!spec.name.isEmpty()) {
        const bool generated = isWorkspaceGenerated();
        if (!generated || spec.description.startsWith(ClientWorkspaceOperation::GeneratedDescription)) {
            mClientDescription = spec;
            setWorkspaceName(spec.name);
            // Judged before the name is taken: a new name with no stored form would otherwise
            // never count as generated, and the workspace the tool made would not be recorded.
            if (generated)
                setP4WorkspaceForm(mClientDescription.toForm());
        } else {
            setP4WorkspaceForm(QString());
            setWorkspaceName(QString());
        }
    }
    if (mPendingRootUpdateId != 0) {
        mPendingRootUpdateId = 0;
        emit workspaceRootUpdated();
    }
    setInitialized(true);
}

bool PerforceProvider::isWorkspaceGenerated() const
{
    return p4WorkspaceFormMatches(p4WorkspaceForm(), workspaceName(), p4User());
}

bool PerforceProvider::workspaceFormMatches() const
{
    return p4WorkspaceFormMatches(p4WorkspaceForm(), workspaceName(), p4User());
}

unsigned int PerforceProvider::updateAvailableUsers()
{
    auto* operation = new PerforceUpdateAvailableUsersOperation(connectionSettings());
    connect(operation, &PerforceUpdateAvailableUsersOperation::availableUsersUpdated, this,
            &PerforceProvider::availableUsersUpdated);
    return startOperation(operation);
}

unsigned int PerforceProvider::updateAvailableClients(bool filterByHost)
{
    auto* operation = new PerforceUpdateAvailableWorkspaceOperation(connectionSettings(), hostName(), filterByHost);
    connect(operation, &PerforceUpdateAvailableWorkspaceOperation::availableClientsUpdated, this,
            &PerforceProvider::availableClientsUpdated);
    return startOperation(operation);
}
