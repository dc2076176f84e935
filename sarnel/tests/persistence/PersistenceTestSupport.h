/*
 * Provides the ground the persistence tests stand on: a fixture with temporary folders, a project
 * that can be opened and closed within a test, and helpers that compare files on disk. One model
 * manager is loaded per process and shared, and each Project takes its own model copy from it, so
 * objects of one project do not show up in another. The fixture's SetUp has to run before a
 * Project is made, because it points the per-user data folder to a temporary one.
 */
#pragma once

#include "Entity.h"
#include "FileOperator.h"
#include "FileSystem.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MessageBoxInterceptor.h"
#include "Model.h"
#include "Model/EventModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaResources.h"
#include "UnitOfWork.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QTemporaryDir>

#include <memory>

namespace persistence_test {

// Plain file work that refuses to copy one file into place.
class RefusingFileOperator : public FileOperator
{
public:
    explicit RefusingFileOperator(const QString& refused)
        : mRefused(QDir::cleanPath(refused))
    {
    }
    bool copyFile(const QString& source, const QString& target, QString& error) override
    {
        // Both sides are cleaned, so "a//b" and "a/./b" match "a/b". Only copies are refused: a
        // move to the same target is still forwarded to the default operator.
        if (QDir::cleanPath(target) == mRefused) {
            error = QStringLiteral("refused to write %1").arg(target);
            return false;
        }
        return defaultFileOperator()->copyFile(source, target, error);
    }
    bool moveFile(const QString& source, const QString& target, QString& error) override
    {
        return defaultFileOperator()->moveFile(source, target, error);
    }
    bool removeFile(const QString& path, QString& error) override
    {
        return defaultFileOperator()->removeFile(path, error);
    }
    bool acceptFile(const QString& path, QString& error) override
    {
        return defaultFileOperator()->acceptFile(path, error);
    }

private:
    QString mRefused;
};

// The process-wide model manager with the current schema, loaded once.
inline ModelManager& modelManager()
{
    // A function-local static, so the first call does the loading and later ones return the same
    // manager. It is never deleted. The resources must be initialised before load, which reads the
    // schema from a resource path.
    static ModelManager* sManager = [] {
        initSchemaResources();
        registerProjectModelClasses();
        // The profiler session, whose save writes its data files, is an event class.
        registerEventModelClasses();
        auto* manager = new ModelManager;
        manager->load(QStringLiteral(":/ManagedObjectModel"));
        return manager;
    }();
    return *sManager;
}

// Answers every message box with its first button and keeps the texts.
class RecordingInterceptor : public MessageBoxInterceptor
{
public:
    // The box is not shown or inspected beyond its text; the answer is Ok whatever buttons it
    // offers.
    int answerMessageBox(QMessageBox* box) override
    {
        texts.append(box->text());
        return int(QMessageBox::Ok);
    }
    QStringList texts;
};

// One open project: its own model copy (of the manager's model), data set, unit of work and registry.
class Project
{
public:
    explicit Project(const QString& folder, ModelManager& manager = modelManager())
        : model(manager.createCurrentModelCopy())
    {
        // The order matters: the unit of work needs the data set, and the source directory is set
        // before initialize, which ties the two together.
        dataSet = new ManagedObjectDataSet(model.get());
        unit = new UnitOfWork(dataSet);
        dataSet->fileSystem()->setSourceDirectory(QDir(folder));
        dataSet->initialize(unit);
    }

    ~Project()
    {
        // Takes things down by hand in reverse order of dependence: object pointers first, then
        // the data set and its unit of work, and the model last, since the data set was built on
        // it.
        keep.clear();
        delete dataSet;
        delete unit;
        model.reset();
    }

    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    ManagedObjectDataSetRegistry* registry() const { return dataSet->registry(); }
    Entity* entity(const QString& name) const { return model->entity(name); }

    // Returns null for an entity name the model does not have. A new object also goes into keep,
    // which holds its pointer until the project closes, even if no relationship leads to the
    // object yet.
    ManagedObject* create(const QString& entityName, const QUuid& id = QUuid::createUuid())
    {
        Entity* e = entity(entityName);
        if (!e)
            return nullptr;
        ManagedObject* object = e->createInstance(id);
        if (object)
            keep.append(ManagedObjectPtr(object));
        return object;
    }

    ManagedObject* find(const QUuid& id) const
    {
        // Searches from the base entity, so the caller need not know the object's class.
        Entity* base = model->entity(QStringLiteral("ManagedObject"));
        return base ? base->instanceWithId(id, true) : nullptr;
    }

    ManagedObject* root() const { return model->rootEntity()->singletonInstance(); }

    std::unique_ptr<Model> model;
    ManagedObjectDataSet* dataSet = nullptr;
    UnitOfWork* unit = nullptr;
    QList<ManagedObjectPtr> keep;
};

// Every file below the folder (relative path to SHA-1 of its bytes).
inline QMap<QString, QByteArray> snapshotFiles(const QString& folder, bool withRestoreAndStaging = true)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        // Matches on the start of the relative path, so only entries at the top of the folder are
        // left out; "sub/.restore/x" stays in the result.
        if (!withRestoreAndStaging
            && (relative.startsWith(QLatin1String(".restore"))
                || relative.startsWith(QLatin1String(".unsaved"))))
            continue;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        result.insert(relative, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return result;
}

inline QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads as empty bytes, just like an empty file.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE returns from this helper only, which is why it must be void; the calling test
    // records the failure and carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A temporary folder as per-user data folder, so that file systems make their unsaved
// folders there.
class PersistenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mUserData.isValid());
        qputenv("LOCALAPPDATA", mUserData.path().toUtf8());
        ASSERT_TRUE(mProjectFolder.isValid());
        modelManager();
    }

    QString projectFolder() const { return mProjectFolder.path(); }

    QTemporaryDir mUserData;
    QTemporaryDir mProjectFolder;
    RecordingInterceptor mBoxes;
};

} // namespace persistence_test
