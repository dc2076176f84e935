/*
 * Builds a project on disk in an older schema, migrates it into a staging folder and reads single
 * staged files back for checking. A test makes objects with create(), fills them with set() and
 * link(), writes each root and the project file, and only then calls migrate(), which gathers the
 * files at that moment. Migrated opens one staged file by path and answers questions by object id.
 * Both classes own their objects and a model copy, and undo the links between objects at the end.
 */
#pragma once
// Projects of the shipped older schemas made with the object writer, migrated with the shipped
// manager and read back with the current schema.
#include "MigrationTestSupport.h"

#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationModel.h"
#include "MigrationTask.h"

#include <QFile>

namespace migration_test {

// A project folder of one older schema: objects made with that schema and written as its files.
class OlderProject
{
public:
    explicit OlderProject(const QString& version)
        : mVersion(version)
        , mModel(shippedManager().createModelCopy(version))
    {
        QDir().mkpath(folder());
    }
    // Linked objects hold each other through ManagedObjectPtr, so a pair linked both ways could
    // outlive mKept. Emptying the stored destinations opens such rings first.
    ~OlderProject()
    {
        for (const ManagedObjectPtr& object : qAsConst(mKept)) {
            for (ManagedRelationship* relationship : object->relationships())
                relationship->setStoredDestinations({});
        }
    }

    ManagedObject* create(const QString& entity, const QUuid& id = QUuid::createUuid())
    {
        // An unknown version or entity fails the test through EXPECT, since ASSERT cannot be used
        // in a function that returns a value. The returned pointer belongs to mKept and is valid
        // as long as this OlderProject.
        Entity* description = mModel ? mModel->entity(entity) : nullptr;
        EXPECT_NE(description, nullptr) << entity.toStdString();
        if (!description)
            return nullptr;
        ManagedObjectPtr object(description->createGenericInstance(id));
        mKept.append(object);
        return object.data();
    }
    void write(ManagedObject* root, const QString& relativePath)
    {
        const QString target = path(relativePath);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const ProjectFileFilter filter;
        ManagedObjectXmlWriter writer;
        writer.writeHeader(&file, mVersion, &filter);
        writer.writeObject(root);
        writer.finish();
    }
    // The project file whose version tells the step how old the project was at first.
    void writeProjectFile(const QString& version, const QByteArray& extra = QByteArray())
    {
        // This version is independent of mVersion, so a project can be in one schema and name
        // another as its first. The extra bytes go in unescaped and must be XML already.
        writeAll(path(QStringLiteral("Game.kavro")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects serializationModel=\"" + version.toUtf8() + "\">"
                + extra + "</objects>\n");
    }
    // Through the shipped step, or through the given one.
    void migrate(MigrationModel* step = nullptr)
    {
        MigrationTask task;
        task.source = mVersion;
        task.target = kCurrent;
        task.projectDirectory = QDir(folder());
        task.stagingDirectory = QDir(staging());
        task.manager = &shippedManager();
        task.files = MigrationTask::projectFilesInOrder(
            QDir(folder()), mModel->folderMap(), path(QStringLiteral("Game.kavro")));
        // A step passed in gets the same task but is called directly, without the manager.
        if (step)
            step->migrate(task);
        else
            shippedManager().migrate(task);
    }
    // The ids of every object made for the project.
    QSet<QUuid> ids() const
    {
        // Objects that were made but never written count too.
        QSet<QUuid> made;
        for (const ManagedObjectPtr& object : mKept)
            made.insert(object->id());
        return made;
    }
    QString folder() const { return mDir.path() + QStringLiteral("/Project"); }
    // Staging lies inside the project folder, so a walk over folder() after a migration can meet
    // staged files as well.
    QString staging() const { return folder() + QStringLiteral("/.unsaved"); }
    QString path(const QString& relative) const { return folder() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir mDir;
    QString mVersion;
    // Declared before mKept and so destroyed after it: the objects go first, then the schema they
    // were made from.
    std::unique_ptr<Model> mModel;
    QList<ManagedObjectPtr> mKept;
};

inline void set(ManagedObject* object, const char* property, const QVariant& value)
{
    // The object itself must not be null. A name the schema lacks fails the test, but ASSERT
    // leaves only this helper, so the test goes on.
    ASSERT_NE(object->property(property), nullptr) << property;
    object->property(property)->applyValue(value);
}

inline void link(ManagedObject* object, const char* relationship, ManagedObject* destination)
{
    ASSERT_NE(object->relationship(relationship), nullptr) << relationship;
    object->relationship(relationship)->addDestinationWithoutUndo(destination);
}

// The objects of a migrated file, decoded with the current schema.
class Migrated
{
public:
    explicit Migrated(const QString& path)
        : mModel(shippedManager().createModelCopy(kCurrent))
    {
        ManagedObjectPlaceholderProvider provider;
        ManagedObjectFileReader reader(mModel.get(), &provider, ManagedObjectFileReader::GenericMode);
        // The table is keyed by id, so if a file held one id twice the later object would replace
        // the earlier.
        for (const ManagedObjectPtr& object : reader.readFile(path).objects)
            mObjects.insert(object->id(), object);
    }
    ~Migrated()
    {
        for (const ManagedObjectPtr& object : qAsConst(mObjects)) {
            for (ManagedRelationship* relationship : object->relationships())
                relationship->setStoredDestinations({});
        }
    }
    const ManagedObject* object(const QUuid& id) const { return mObjects.value(id).data(); }
    QString entity(const QUuid& id) const
    {
        const ManagedObject* found = object(id);
        return found && found->entity() ? found->entity()->name() : QString();
    }
    // The value as read back (files leave out values equal to the default).
    QVariant stored(const QUuid& id, const char* property) const
    {
        // A missing object or property gives a marker text, so it does not look like a property
        // that exists but has no value.
        const ManagedObject* found = object(id);
        const ManagedProperty* value = found ? found->property(property) : nullptr;
        return value ? value->value() : QVariant(QStringLiteral("<no such property>"));
    }
    QList<QUuid> links(const QUuid& id, const char* relationship) const
    {
        // An unknown object, an unknown relationship and a relationship without destinations all
        // give the same empty list.
        QList<QUuid> ids;
        const ManagedObject* found = object(id);
        const ManagedRelationship* held = found ? found->relationship(relationship) : nullptr;
        if (held) {
            for (const ManagedObjectPtr& destination : held->storedDestinations())
                ids.append(destination->id());
        }
        return ids;
    }
    // The ids of the objects of the entity, in id order.
    QList<QUuid> idsOf(const QString& entity) const
    {
        QList<QUuid> ids;
        for (const ManagedObjectPtr& object : mObjects) {
            if (object->entity() && object->entity()->name() == entity)
                ids.append(object->id());
        }
        // QHash has no fixed order, so the sort is what makes the list comparable between runs.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QList<QString> entities(const QList<QUuid>& ids) const
    {
        // The names stay in step with the ids: an id that the file does not hold gives an empty
        // name in its place instead of being skipped.
        QList<QString> names;
        for (const QUuid& id : ids)
            names.append(entity(id));
        return names;
    }

private:
    std::unique_ptr<Model> mModel;
    QHash<QUuid, ManagedObjectPtr> mObjects;
};

} // namespace migration_test
