#pragma once

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "Model.h"
#include "Model/WorkspaceModelClasses.h"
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
