#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class Entity;
class ManagedObject;
class ManagedObjectBuilder;
class ManagedObjectFileReader;
class ManagedObjectPlaceholderProvider;
class ManagedProperty;
class MigrationContext;

// The file side of a migration step: loads one project file into the context with the
// validity checks of a project file, and writes migrated objects as patch files into the
// task's staging folder, never into the project folder.
class MigrationFileProcessor
{
public:
    // Loads the context's current file; throws Exception.
    void load(MigrationContext& context);
    void loadIntoContext(MigrationContext& context, ManagedObjectFileReader& reader,
        ManagedObjectPlaceholderProvider& provider, ManagedObjectBuilder& builder, const QString& path);
    // Writes the root (and what the patch filter embeds with it); returns the absolute path
    // written. Throws Exception.
    QString writePatchFile(MigrationContext& context, ManagedObject* root, const QString& path);
    // Where the patch file of a path lies in the staging folder (copying a project file
    // there first). Throws Exception.
    QString patchFilePath(MigrationContext& context, const QString& path);
    static bool patchPropertyFilter(const ManagedProperty& property);

    // Writes the processed current file (`loaded` false: it was passed over) and returns
    // the paths that continue it. Throws Exception.
    QStringList writeFile(MigrationContext& context, bool loaded);

    ManagedObject* rootObject() const { return mRootObject.data(); }
    bool isGlobal() const { return mGlobal; }
    void reset();

private:
    QString writeSettingsFile(MigrationContext& context);
    // An entity's file name pattern, worked out once per step.
    const QString& fileNamePatternOf(const Entity* entity);

    ManagedObjectPtr mRootObject;
    bool mGlobal = false;
    // The staging folders this step has made or found, so that each is made once.
    QSet<QString> mFolders;
    QHash<const Entity*, QString> mFileNamePatterns;
};
