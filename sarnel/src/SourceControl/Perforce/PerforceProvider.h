#pragma once

#include "ManagedObjectPtr.h"
#include "SourceControl/Perforce/P4ClientSpec.h"
#include "SourceControl/Perforce/P4Connection.h"
#include "SourceControl/WorkspaceBasedProviders.h"

#include <QTimer>
#include <QUuid>

#include <memory>

class ManagedObjectFactory;
class ClientWorkspaceOperation;

// The built-in Perforce integration. Its connection settings are per-user properties; every
// request becomes an operation carrying a snapshot of them, run on the provider's operation
// thread through the provider's one connection. The password property holds the protected form.
class PerforceProvider : public NamedWorkspaceBasedSourceControlProvider
{
    Q_OBJECT

public:
    Q_INVOKABLE PerforceProvider();
    ~PerforceProvider() override;

    // A new provider of the model's entity; didCreate is left to the caller.
    static ManagedObjectPtr create(const ManagedObjectFactory& factory, const QUuid& id);
    static ManagedObjectPtr createCopy(const ManagedObjectFactory& factory, PerforceProvider* source, const QUuid& id);
    void copySettingsFrom(const PerforceProvider& source);

    QString p4Port() const;
    void setP4Port(const QString& value);
    QString p4Host() const;
    void setP4Host(const QString& value);
    QString p4Charset() const;
    void setP4Charset(const QString& value);
    QString p4User() const;
    void setP4User(const QString& value);
    // The clear text; the property holds it protected.
    QString p4Password() const;
    void setP4Password(const QString& value);
    QString workspaceName() const override;
    void setWorkspaceName(const QString& value);
    QString p4WorkspaceForm() const;
    void setP4WorkspaceForm(const QString& value);

    // The first settings of a new provider, from the Perforce environment.
    void didCreate() override;
    // After the per-user properties are read: describes the configured workspace and stores a
    // clear-text password protected.
    void didLoad() override;

    SourceControlSettingsWidget* createSettingsWidget(
        const QString& projectPath, bool editCopy, bool browseMode) override;
    QString name() const override;
    QString repositoryPathPrefix() const override { return QStringLiteral("//"); }
    QString separator() const override { return QStringLiteral("/"); }
    QString description() const override;

    void addDirectoryToFileStateCache(const QString& directory) override;
    void removeDirectoryFromFileStateCache(const QString& directory) override;
    void addFileToFileStateCache(const QString& path) override;
    void removeFileFromFileStateCache(const QString& path) override;

    unsigned int findFiles(const QString& repositoryPath) override;
    unsigned int depots() override;
    unsigned int subDirectories(const QString& repositoryPath) override;
    bool remove(const QString& path, QString& error) override;
    unsigned int remove(const QStringList& paths) override;
    bool checkout(const QString& path, bool addWhenNotInRepository, QString& error) override;
    unsigned int checkout(const QStringList& paths, bool addWhenNotInRepository) override;
    bool revert(const QString& path, bool unchangedOnly, QString& error) override;
    unsigned int revert(const QStringList& paths, bool unchangedOnly) override;
    bool sync(const QStringList& paths, const QString& folder, QString& error) override;
    unsigned int sync(const QStringList& paths, const QString& folder) override;
    unsigned int lock(const QStringList& paths) override;
    unsigned int unlock(const QStringList& paths) override;
    bool printRevision(
        const QString& file, int revision, const QString& folder, QString& outPath, QString& error) override;
    unsigned int printRevision(
        const QStringList& files, const QStringList& targets, const QList<int>& revisions) override;
    bool rename(const QString& source, const QString& target, QString& error) override;
    bool syncPreview(const QStringList& paths, const QString& folder, QStringList& added, QStringList& updated,
        QStringList& deleted, QString& error) override;
    bool pendingChanges(const QStringList& paths, QStringList& added, QStringList& edited, QStringList& deleted,
        QString& error) override;
    bool checkin(const QString& description, const QStringList& files, const QStringList& keptOpen,
        const QString& projectFile, QString& error) override;
    bool lockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
        const QString& projectFile, bool requirePending, QString& error) override;
    unsigned int unlockPendingChanges(
        const QStringList& paths, const QStringList& explicitlyLocked, const QString& projectFile) override;
    bool unlockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
        const QString& projectFile, QString& error) override;
    bool printHeadRevision(
        const QStringList& files, const QString& folder, QStringList& outPaths, QString& error) override;
    bool fstatNow(const QStringList& paths, QString& error) override;
    unsigned int identifyLocalChanges(const QStringList& paths) override;
    unsigned int fstat(const QStringList& paths) override;
    unsigned int fstatInBackground(const QStringList& paths) override;
    unsigned int fstatEach(const QStringList& paths) override;
    bool isPathUnder(const QString& path, const QString& directory) const override;

    unsigned int determineFileMapping(const QStringList& paths) override;
    QString clientWorkspaceRoot() const override { return mClientDescription.root; }
    unsigned int setWorkspaceRoot(const QString& folder) override;
    QString hostName() const override { return p4Host(); }
    bool isWorkspaceGenerated() const override;
    bool workspaceFormMatches() const override;
    bool createNamedWorkspace(const QString& name, const QString& rootFolder, const QString& repositoryLocation,
        QString& error) override;
    unsigned int createNamedWorkspace(
        const QString& name, const QString& rootFolder, const QString& repositoryLocation) override;

    unsigned int updateAvailableUsers();
    unsigned int updateAvailableClients(bool filterByHost);
    void requestClientDescription(const QString& name);
    // The path with its root part in the letter case of the workspace root the server reports.
    QString normalizedPath(const QString& path) const;
    P4ConnectionInfo connectionSettings() const;
    const P4ClientSpec& clientDescription() const { return mClientDescription; }

    static const int RefreshIntervalMs = 120000;
    int refreshInterval() const { return mRefreshInterval; }
    bool refreshTimerActive() const { return mFileStateRefreshTimer.isActive(); }

signals:
    void availableUsersUpdated(const QStringList& users);
    void availableClientsUpdated(const QStringList& clients);

public slots:
    void addPathToFileStatCache(const QString& path);
    void updateClientDesc(const QString& form);

protected:
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    ClientWorkspaceOperation* newWorkspaceOperation(int kind, const QString& client, const QString& root,
        const QString& depotLocation);
    QString mergeCopyPath(const QString& folder, const QString& file, int revision) const;

    QTimer mFileStateRefreshTimer;
    int mRefreshInterval = RefreshIntervalMs;
    P4ClientSpec mClientDescription;
    quint32 mPendingRootUpdateId = 0;
    std::unique_ptr<P4Connection> mConnection;
    // The values last seen per property: reactions run only on a real change, not on the
    // deliveries that follow set-up.
    QHash<QByteArray, QString> mSeenValues;
};

// Makes the model create PerforceProvider objects for the entity of that name.
void registerPerforceProviderClass();
