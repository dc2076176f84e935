// What the schema migration entry and its seed writer share: the shipped schemas with the migration services,
// and one project folder per older schema, written with the migration tests' project of every kind of object.
#pragma once

#include "MigrationResources.h"
#include "MigrationServices.h"
#include "ModelManager.h"
#include "OlderProjectFiles.h"
#include "SchemaResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdio.h>
#include <stdlib.h>

class OlderProjects
{
public:
    // Writes the projects below `folder`; the user data folder of the schemas' settings goes there too.
    explicit OlderProjects(const QString& folder)
        : mFolder(folder)
    {
        qputenv("LOCALAPPDATA", QDir(folder).filePath(QStringLiteral("user")).toUtf8());
        registerMigrationServices();
        initSchemaResources();
        initMigrationResources();
        mManager = std::make_unique<ModelManager>();
        mManager->load(QStringLiteral(":/ManagedObjectModel"));
        const QString current = mManager->currentModelName();
        for (const QString& name : mManager->modelNames()) {
            // The migration chain starts at these; the legacy formats have decoders of their own.
            if (name == current || !name.startsWith(QLatin1String("Sarnel.")) || mManager->migrationPath(name, current).isEmpty())
                continue;
            const QString root = templateFolder(name);
            migration_test::OlderProjectFiles project(
                std::unique_ptr<Model>(mManager->createModelCopy(name)), root);
            project.write();
            QStringList files;
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(QDir(root).relativeFilePath(it.next()));
            files.sort();
            if (!files.isEmpty()) {
                mVersions.append(name);
                mFiles.insert(name, files);
            }
        }
        mVersions.sort();
        if (mVersions.isEmpty()) {
            fprintf(stderr, "no older schema to migrate from\n");
            abort();
        }
    }

    ModelManager& manager() const { return *mManager; }
    const QStringList& versions() const { return mVersions; }
    QStringList files(const QString& version) const { return mFiles.value(version); }
    QString templateFolder(const QString& version) const
    {
        return QDir(mFolder).filePath(QStringLiteral("templates/") + version);
    }

private:
    QString mFolder;
    std::unique_ptr<ModelManager> mManager;
    QStringList mVersions;
    QMap<QString, QStringList> mFiles;
};
