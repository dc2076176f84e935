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

QList<ConvertedObject> Converted::ofEntity(const QString& entity) const
{
    QList<ConvertedObject> result;
    for (const ConvertedObject& object : byId) {
        if (object.entity == entity)
            result.append(object);
    }
    return result;
}

ConvertedObject Converted::named(const QString& entity, const QString& name) const
{
    for (const ConvertedObject& object : byId) {
        if (object.entity == entity && object.value("name").toString() == name)
            return object;
    }
    return {};
}

ConvertedObject Converted::first(const ConvertedObject& object, const char* relationship) const
{
    const QList<QUuid> ids = object.linked(relationship);
    return ids.isEmpty() ? ConvertedObject() : byId.value(ids.first());
}

QList<ConvertedObject> Converted::all(const ConvertedObject& object, const char* relationship) const
{
    QList<ConvertedObject> result;
    for (const QUuid& id : object.linked(relationship))
        result.append(byId.value(id));
    return result;
}

ModelManager& managerWithoutGeneratedFaders()
{
    static QTemporaryDir folder;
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
    converted.uncarried = task.uncarriedValues();
    converted.files = task.files;
    converted.schema = task.source;
    std::unique_ptr<Model> schema(manager.createModelCopy(task.source));
    EXPECT_TRUE(schema) << qPrintable(task.source);
    if (!schema)
        return converted;
    // Links a file stores on one side only, to be added to the other side once all is read.
    struct Inverse
    {
        QUuid object;
        QString relationship;
        QUuid destination;
    };
    QList<Inverse> inverses;
    for (const QString& path : qAsConst(task.files)) {
        ManagedObjectPlaceholderProvider provider;
        ManagedObjectFileReader reader(schema.get(), &provider, ManagedObjectFileReader::GenericMode);
        ManagedObjectBuildResult built = reader.readFile(path);
        for (const ManagedObjectPtr& object : built.objects) {
            ConvertedObject read;
            read.entity = object->entity() ? object->entity()->name() : QString();
            read.id = object->id();
            for (const ManagedProperty* property : object->properties()) {
                read.values.insert(QString::fromLatin1(property->description()->name), property->value());
            }
            for (ManagedRelationship* relationship : object->relationships()) {
                QList<QUuid> ids;
                const QByteArray inverse = relationship->description()->inverseName;
                for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
                    ids.append(destination->id());
                    if (!inverse.isEmpty())
                        inverses.append({ destination->id(), QString::fromLatin1(inverse), read.id });
                }
                if (!ids.isEmpty())
                    read.links.insert(QString::fromLatin1(relationship->name()), ids);
                // The read objects link both ways; unlinked they are freed.
                relationship->setStoredDestinations({});
            }
            converted.byId.insert(read.id, read);
        }
    }
    for (const Inverse& inverse : qAsConst(inverses)) {
        const auto found = converted.byId.find(inverse.object);
        if (found == converted.byId.end())
            continue;
        QList<QUuid>& ids = found->links[inverse.relationship];
        if (!ids.contains(inverse.destination))
            ids.append(inverse.destination);
    }
    return converted;
}

} // namespace legacy_test
