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

// The manager over the three fixture schemas "Test.A", "Test.B" and "Test.C" (the current
// one) with the two steps between them; the migration services are installed and the
// per-user data folder is a temporary one.
ModelManager& fixtureManager();
// Keeps a manager shared by tests until the last test has run.
ModelManager& keepUntilTheEnd(std::unique_ptr<ModelManager> manager);
// The manager over the schemas and migration models the tool ships, with the migration services.
ModelManager& shippedManager();
QString userDataFolder();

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
