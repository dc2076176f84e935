#pragma once

#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

// The tool's schema and project classes, registered before the shared model is read.
inline void loadProjectModel()
{
    initSchemaResources();
    registerProjectModelClasses();
    registerWorkspaceModelClasses();
    ModelManager::instance();
}

// Every file and folder below the folder: relative path to the SHA-1 of its bytes (empty for
// a folder).
inline QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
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
