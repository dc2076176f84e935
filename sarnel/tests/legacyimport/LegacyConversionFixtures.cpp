/*
 * Runs the legacy conversion end to end for the tests. convertLegacy writes the decoded object
 * graph as an intermediate file, fills a MigrationTask with that file, the source model and the
 * target schema, lets a ModelManager migrate it, and reads the resulting files back through a copy
 * of the schema reached. managerWithoutGeneratedFaders supplies an alternative manager whose first
 * release schema has one attribute taken out.
 */
#include "LegacyConversionFixtures.h"

#include "LegacyFixtures.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"
#include "MorvikToWorkspaceMigrationPolicy.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace legacy_test {

ModelManager& managerWithoutGeneratedFaders()
{
    static QTemporaryDir folder;
    // The static initialiser runs once, on the first call. folder is declared before manager, so
    // it is destroyed after it and the schema files outlast the manager.
    static std::unique_ptr<ModelManager> manager = [] {
        legacyManager();
        // The embedded models, with the one schema changed, loaded from a folder of their own.
        const QDir embedded(QString::fromLatin1(ModelManager::DefaultModelFolder));
        for (const QString& name : embedded.entryList(QDir::Files)) {
            QFile file(embedded.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
            QByteArray text = file.readAll();
            if (name == QLatin1String("Sarnel.01.03.01.model")) {
                const QByteArray generated = " autoGenerate=\"MixerBusFader\"";
                // replace() does nothing when the text is not found, and the manager would then
                // generate faders like the legacy one. This check makes a changed schema show up.
                EXPECT_TRUE(text.contains(generated));
                text.replace(generated, QByteArray());
            }
            writeFile(QDir(folder.path()).filePath(name), text);
        }
        auto made = std::make_unique<ModelManager>();
        made->load(folder.path());
        return made;
    }();
    return *manager;
}

Converted convertLegacy(ManagedObject* root, bool workspace, const QString& folder, const QString& target,
    ModelManager* given)
{
    ModelManager& manager = given ? *given : legacyManager();
    const QString model = workspace ? QStringLiteral("MorvikWorkspace") : QStringLiteral("MorvikProject");
    const QString intermediate = QDir(folder).filePath(workspace ? QStringLiteral("Game.zjm") : QStringLiteral("Game.vkr"));
    {
        // The inner block closes the file at its end, so all of it is on disk before migrate reads
        // it.
        QFile file(intermediate);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        MorvikToWorkspaceMigrationPolicy::writeDecodedFile(&file, model, root);
    }
    QDir staging(QDir(folder).filePath(QStringLiteral("Converted")));
    staging.mkpath(QStringLiteral("."));
    MigrationTask task;
    task.manager = &manager;
    task.source = model;
    task.target = target.isEmpty() ? manager.currentModelName() : target;
    task.files = QStringList { intermediate };
    task.projectDirectory = QDir(folder);
    task.stagingDirectory = staging;
    task.noteUncarriedValues = true;
    manager.migrate(task);

    Converted converted;
    // migrate() updates the task it is given: source then names the schema reached and files the
    // converted files, so both are read only after it.
    converted.uncarried = task.uncarriedValues();
    converted.files = task.files;
    converted.schema = task.source;
    std::unique_ptr<Model> schema(manager.createModelCopy(task.source));
    EXPECT_TRUE(schema) << qPrintable(task.source);
    if (!schema)
        return converted;
    readObjectFiles(schema.get(), task.files, converted);
    return converted;
}

} // namespace legacy_test
