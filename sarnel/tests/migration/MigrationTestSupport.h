#pragma once

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMap>
#include <QSet>
#include <QUuid>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace migration_test {

// The schema the tool ships as current.
const QString kCurrent = QStringLiteral("Sarnel.01.09.00");

// The manager over the three fixture schemas "Test.A", "Test.B" and "Test.C" (the current
// one) with the two steps between them; the migration services are installed and the
// per-user data folder is a temporary one.
ModelManager& fixtureManager();
// Keeps a manager shared by tests until the last test has run.
ModelManager& keepUntilTheEnd(std::unique_ptr<ModelManager> manager);
// The manager over the schemas and migration models the tool ships, with the migration services.
ModelManager& shippedManager();
QString userDataFolder();

// The steps a migration ran and the files its last step wrote.
struct MigrationRun
{
    int steps = 0;
    QStringList written;
};
// Migrates a project folder into its staging folder (".unsaved"): from a shipped version through the
// shipped chain, the files in a migration's order with "Game.kavro" as the root file; from "Test.A"
// through the fixture steps, every file in path order. Throws Exception.
MigrationRun migrateProjectFolder(const QString& folder, const QString& version);
// The same in a child process of this test program run with QT_HASH_SEED set to the seed, so that every
// hash of the migration takes that seed, those the program made before the migration among them. Empty
// when the child migrated the folder, otherwise what it printed.
QString migrateProjectFolderInChild(const QString& folder, const QString& version, int seed);

// Every file below the folder (relative path to its bytes).
QMap<QString, QByteArray> filesBelow(const QString& folder);
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// One object as read back from a migrated file.
struct ReadObject
{
    QString entity;
    QUuid id;
    QMap<QString, QVariant> values;
    QMap<QString, QList<QUuid>> links;
};
// Decodes an object file with the named fixture model (plain objects, nothing kept).
QList<ReadObject> readObjects(const QString& path, const QString& modelName);
// The files below a staging folder with every id not in `known` (the ids a migration drew) put
// as "{new N}" in order of first appearance, the files taken in an order that does not depend
// on those ids: two migrations of one project compare equal when they wrote the same.
QMap<QString, QByteArray> normalizedStaging(const QString& folder, const QSet<QUuid>& known);

// A project folder of form-A files made with the object writer, and its staging folder.
class FormAProject
{
public:
    FormAProject();
    ~FormAProject();
    FormAProject(const FormAProject&) = delete;
    FormAProject& operator=(const FormAProject&) = delete;

    // A plain object of model A, kept alive by the project.
    ManagedObject* create(const QString& entity, const QUuid& id = QUuid::createUuid());
    static void set(ManagedObject* object, const char* property, const QVariant& value);
    static void link(ManagedObject* object, const char* relationship, ManagedObject* destination);
    // Writes the root and what it embeds as a project file; returns the absolute path.
    QString write(ManagedObject* root, const QString& relativePath = QString());

    QString folder() const { return mFolder.path() + QStringLiteral("/Project"); }
    QString staging() const { return folder() + QStringLiteral("/.unsaved"); }
    QString path(const QString& relative) const { return folder() + QLatin1Char('/') + relative; }
    // A task over every file of the project folder (staging left out), in path order.
    std::unique_ptr<MigrationTask> task() const;
    QMap<QString, QByteArray> projectFiles() const;

private:
    QTemporaryDir mFolder;
    std::unique_ptr<Model> mModel;
    QList<ManagedObjectPtr> mKept;
};

} // namespace migration_test
