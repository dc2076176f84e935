#pragma once

#include "Entity.h"
#include "MessageBoxInterceptor.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "Model.h"
#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "MigrationServices.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "PropertyDescription.h"
#include "SchemaEnumerations.h"
#include "SchemaResources.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The tool's schema and project classes, registered before the shared model is read, as the
// application registers them.
inline void loadProjectModel()
{
    initSchemaResources();
    registerMigrationServices();
    registerAutomationModelClasses();
    registerProjectModelClasses();
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    ModelManager::instance();
}

// A test with its own user-data folder and an empty project folder, the project model loaded.
class ProjectFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(folder.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
    }

    QString projectFile() const { return QDir(folder.path()).filePath(QStringLiteral("Game.kavro")); }

    QTemporaryDir userData;
    QTemporaryDir folder;
};

// Every file and folder below the folder: relative path to the SHA-1 of its bytes (empty for
// a folder).
inline QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray hash;
        if (it.fileInfo().isFile()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        }
        result.insert(base.relativeFilePath(path), hash);
    }
    return result;
}

// The entity and stored property values of every object of the model in the object graph,
// by object id; the project settings, which are never saved, are left out.
inline QMap<QString, QString> storedObjects(const Model& model)
{
    QMap<QString, QString> result;
    Entity* base = model.entity(QStringLiteral("ManagedObject"));
    for (ManagedObject* object : base->instances(true)) {
        if (!object->isInGraph() || object->entity()->name() == QLatin1String("ProjectSettings"))
            continue;
        QStringList values;
        for (ManagedProperty* property : object->properties()) {
            if (property->description()->storageType != StorageType::Transient)
                values.append(QString::fromLatin1(property->description()->name) + QLatin1Char('=')
                    + object->propertyValue<QVariant>(property->description()->name).toString());
        }
        result.insert(object->id().toString(),
            object->entity()->name() + QLatin1Char(' ') + values.join(QLatin1Char(',')));
    }
    return result;
}

// An older schema the tool knows but has no migration path from.
constexpr char kOlderVersion[] = "Sarnel.01.08.50";

inline void loadOlderSchema()
{
    static QTemporaryDir schemas;
    static const bool loaded = [] {
        QFile file(QDir(schemas.path()).filePath(QStringLiteral("older.model")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray("<?xml version=\"1.0\"?>\n<model name=\"") + kOlderVersion
            + "\" rootEntity=\"Workspace\"><entities>"
              "<entity name=\"Workspace\" isSingleton=\"true\" filePath=\"Metadata/Workspace.xml\"/>"
              "</entities></model>\n");
        file.close();
        ModelManager::instance()->load(schemas.path());
        return ModelManager::instance()->model(QString::fromLatin1(kOlderVersion)) != nullptr;
    }();
    ASSERT_TRUE(loaded);
}

// Replaces every occurrence of the text in the file; false when the file could not be
// rewritten or held no such text.
inline bool replaceInFile(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    if (!bytes.contains(from))
        return false;
    bytes.replace(from, to);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// Answers the box whose text contains the question with the button and every other box with
// Ok, recording each box's text.
class QuestionAnswer : public MessageBoxInterceptor
{
public:
    QuestionAnswer(const QString& question, QMessageBox::StandardButton answer)
        : mQuestion(question)
        , mAnswer(answer)
    {
    }
    int answerMessageBox(QMessageBox* box) override
    {
        texts.append(box->text());
        return int(box->text().contains(mQuestion) ? mAnswer : QMessageBox::Ok);
    }
    QStringList texts;

private:
    QString mQuestion;
    QMessageBox::StandardButton mAnswer;
};
