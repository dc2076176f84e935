#pragma once

#include "ManagedObjectPtr.h"
#include "SourceControl/Tfs/TfsOperations.h"
#include "SourceControl/Tfs/TfsWorkspaceDescription.h"
#include "SourceControl/WorkspaceBasedProviders.h"

#include <QHash>
#include <QUuid>

class ManagedObjectFactory;

// The team-server integration. Every request becomes one operation that carries the composed
// server URL and the workspace name to the operation thread, where it calls the outside access
// component. The provider keeps the description of its workspace, from which it knows the
// workspace root and whether the tool generated the workspace.
class TfsProvider : public NamedWorkspaceBasedSourceControlProvider
{
    Q_OBJECT

public:
    Q_INVOKABLE TfsProvider();
    ~TfsProvider() override;

    // A new provider of the model's entity; didCreate is left to the caller.
    static ManagedObjectPtr create(const ManagedObjectFactory& factory, const QUuid& id);

    // The comment of the workspaces the tool generates.
    static const QString& generatedMarker();

    QString serverURL() const;
    void setServerURL(const QString& value);
    QString connectionPath() const;
    void setConnectionPath(const QString& value);
    int connectionPort() const;
    void setConnectionPort(int value);
    QString connectionProtocol() const;
    void setConnectionProtocol(const QString& value);
    QString workspaceFormString() const;
    void setWorkspaceFormString(const QString& value);
    QString workspaceName() const override;
    void setWorkspaceName(const QString& value);

    // The URL every operation is given: a typed URL with its scheme as it stands, else composed
    // from protocol, server, port and path.
    QString composedServerUrl() const;
    TfsConnectionSettings connectionSettings() const;
    const TfsWorkspaceDescription& currentDescription() const { return mCurrentDescription; }

    // After the per-user properties are read: asks for the configured workspace's description.
    // A new provider's first settings are the schema's defaults (the base's didCreate).
    void didLoad() override;

    SourceControlSettingsWidget* createSettingsWidget(
        const QString& projectPath, bool editCopy, bool browseMode) override;
    QString name() const override;
    QString repositoryPathPrefix() const override { return composedServerUrl(); }
    QString separator() const override { return QStringLiteral("/"); }
    QString description() const override;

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

    unsigned int determineFileMapping(const QStringList& paths) override;
    QString clientWorkspaceRoot() const override;
    // Moves the first working folder of a generated workspace; 0 when nothing was started.
    unsigned int setWorkspaceRoot(const QString& folder) override;
    QString hostName() const override { return QStringLiteral("TFS"); }
    bool isWorkspaceGenerated() const override { return mWorkspaceGenerated; }
    bool createNamedWorkspace(const QString& name, const QString& rootFolder, const QString& repositoryLocation,
        QString& error) override;
    unsigned int createNamedWorkspace(
        const QString& name, const QString& rootFolder, const QString& repositoryLocation) override;

    unsigned int requestAvailableWorkspaces();
    void requestWorkspaceDescription(const QString& name);

    // Where a revision of the file is printed to: "%1#%2" in the folder, or beside an absolute file.
    static QString revisionTargetPath(const QString& folder, const QString& file, int revision);

signals:
    void availableWorkspacesUpdated(const QStringList& workspaces);

protected:
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private slots:
    void updateWorkspaceDescription();

private:
    TfsWorkspaceDescription newGeneratedDescription(
        const QString& name, const QString& rootFolder, const QString& repositoryLocation) const;
    void takeDescription(const QString& error, const TfsWorkspaceDescription& description);

    TfsWorkspaceDescription mCurrentDescription;
    unsigned int mPendingRootUpdateId = 0;
    // The last request whose answer sets the description; an earlier one's answer is stale.
    unsigned int mDescriptionRequestId = 0;
    bool mWorkspaceGenerated = true;
    QHash<QByteArray, QString> mSeenValues;
};

// Makes the model create TfsProvider objects for the entity of that name.
void registerTfsProviderClass();
