#pragma once
// Writing generated objects as object files, shared by the migration benchmarks.
#include "ManagedObject.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "ManagedRelationship.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace migration_bench {

// Writes the root and what it embeds as a project object file of the model at the path.
inline void writeObjectFile(ManagedObject* root, const QString& path, const QString& modelName)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    const ProjectFileFilter filter;
    ManagedObjectXmlWriter writer;
    writer.writeHeader(&file, modelName, &filter);
    writer.writeObject(root);
    writer.finish();
}

// Lets the objects go: the links among them would keep each other alive.
inline void unlinkObjects(const QList<ManagedObjectPtr>& objects)
{
    for (const ManagedObjectPtr& object : objects) {
        for (ManagedRelationship* relationship : object->relationships())
            relationship->setStoredDestinations({});
    }
}

} // namespace migration_bench
