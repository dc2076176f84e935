#pragma once

#include "ContentFile.h"
#include "ManagedObject.h"

#include <QDir>

class Tag;

// The root object of a project. Saving its object file also writes the project file, which
// names the schema version of the project and lies in the project folder.
class Workspace : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE Workspace();
    ~Workspace() override;

    // Fills a brand-new workspace with the default content of a project; installed by the
    // project model's classes.
    using NewProjectBuilder = void (*)(Workspace* workspace);
    static void setNewProjectBuilder(NewProjectBuilder builder);
    // Makes the workspace's runtime twin (its child); installed by the project model's classes.
    using RuntimeTwinFactory = QObject* (*)(Workspace* workspace);
    static void setRuntimeTwinFactory(RuntimeTwinFactory factory);
    // The twin that holds the runtime scales of the built-in properties; null without a factory.
    QObject* runtimeTwin() const { return mRuntimeTwin; }

    // The name shown for a project that has no file yet.
    QString untitledName() const { return mUntitledName; }
    void setUntitledName(const QString& name) { mUntitledName = name; }
    // The untitled name without a project file, else the project file's name.
    QString displayName() const;

    QString builtBanksOutputDirectory() const { return stringPropertyValue("builtBanksOutputDirectory"); }
    void setBuiltBanksOutputDirectory(const QString& folder) { setPropertyValue("builtBanksOutputDirectory", folder); }
    bool builtBanksIncludeFileNames() const { return boolPropertyValue("builtBanksIncludeFileNames"); }
    void setBuiltBanksIncludeFileNames(bool include) { setPropertyValue("builtBanksIncludeFileNames", include); }
    bool isSourceControlForBuiltBanksEnabled() const { return boolPropertyValue("isSourceControlForBuiltBanksEnabled"); }
    void setSourceControlForBuiltBanksEnabled(bool enabled)
    {
        setPropertyValue("isSourceControlForBuiltBanksEnabled", enabled);
    }
    // "Build" in the project folder (created) when no output folder is set, else the setting
    // with environment references expanded, resolved against the project folder.
    QDir builtBanksDirectory() const;
    // Why the output and asset folders set cannot be used as they are (they name environment variables
    // that are not set), one line each; empty when they can.
    QStringList folderSettingProblems() const;
    ManagedObject* mixer() const { return relationshipDestinations("mixer").value(0); }
    ManagedObject* masterEventFolder() const { return relationshipDestinations("masterEventFolder").value(0); }
    ManagedObject* masterBankFolder() const { return relationshipDestinations("masterBankFolder").value(0); }
    ManagedObject* masterTagFolder() const { return relationshipDestinations("masterTagFolder").value(0); }
    // The tags directly in the master tag folder, in folder order.
    QList<ManagedObject*> tags() const;
    void addTag(ManagedObject* tag);
    void insertTag(int index, ManagedObject* tag);
    int indexOfTag(const ManagedObject* tag) const;
    // The first tag of that name, compared without letter case; null when none.
    ManagedObject* findTag(const QString& name) const;
    // "NewTag" while free, else "NewTag" with the lowest number no tag uses.
    QString newTagName() const;
    // The open project's changelist, made on first use.
    ManagedObject* changelist() const;
    // The open project's settings (the active platform), made on first use.
    ManagedObject* projectSettings() const;
    // The project's source-control provider (not stored in the project); null when none.
    ManagedObject* sourceControlProvider() const { return relationshipDestinations("sourceControlProvider").value(0); }
    // A null provider clears the relationship.
    void setSourceControlProvider(ManagedObject* provider);
    ManagedObject* masterAssetFolder() const { return relationshipDestinations("masterAssetFolder").value(0); }
    // The platforms ordered by name (ordinal); of equal names the one seen last.
    QList<ManagedObject*> platforms() const;
    // The first platform whose name or sub-folder (without letter case) or hardware type
    // matches; null arguments are skipped.
    ManagedObject* findPlatform(const QString& name, const QString& subDirectory, const QVariant& hardwareType) const;
    // One bindings object per control surface: bindings that name no surface are deleted,
    // those that do are linked to their surface again, and each surface without bindings
    // gets new ones.
    void updateCustomBindings();

    void initialized() override;
    void objectCreated() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

    // The project file; only its name is kept, so it follows the project into a new folder.
    QString projectPath() const;
    void setProjectPath(const QString& path);

    // The project file is backed up with the workspace's own file.
    QStringList ownedFilePaths() const override;
    // The project file is listed and restored with the workspace's object file.
    QStringList dataFilePaths() const override;
    // Writes the project file to its staged copy.
    bool writeData(QString* errorMessage) override;
    // Moves the staged project file into place.
    bool moveFilesIntoPlace(QString* errorMessage) override;

signals:
    // The project's display name changed with its project file.
    void nameChanged(const QString& name);
    // The master tag folder's tag changes, passed on.
    void tagAdded(Tag* tag);
    void tagInserted(int index, Tag* tag);
    void tagRemoved(Tag* tag);
    void tagMoved(int from, int to);
    // A platform joined or left the project.
    void platformAdded(ManagedObject* platform);
    void platformRemoved(ManagedObject* platform);

private:
    QString mUntitledName;
    QString mProjectFileName;
    QObject* mRuntimeTwin = nullptr;
    // The project file as last written, until it is moved into place.
    ContentFile mWrittenProjectFile;
};

// The name for a new workspace that none of the open ones displays (`makeUniqueName` over their
// display names, in list order). When `matching` is given, each workspace displayed as `base`
// (without regard to letter case) is stored into it in turn, so it holds the last one; without
// any it keeps what the caller put there.
QString uniqueWorkspaceName(const QString& base, const QList<Workspace*>& workspaces, const QString& pattern,
    int options = 0, Workspace** matching = nullptr);
