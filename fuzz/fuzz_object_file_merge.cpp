// The three-way merge of an object file on a source-control conflict: the bytes are the local, base and remote
// versions, in that order and separated by NUL bytes (a missing one is empty); they are written as files, merged
// with the shipped schemas as a conflict resolution does, and the file the merge writes is read back.
#include "ManagedObjectDecoder.h"
#include "MigrationResources.h"
#include "Model.h"
#include "ModelManager.h"
#include "ObjectFileMerge.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "fuzz_temp_folder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_object_file_merge: %s\n", why);
    abort();
}

struct Setup
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<ModelManager> manager;
    std::unique_ptr<Model> current;
    FuzzTempFolder folder { "zevo_fuzz_object_file_merge" };
    QString local = QString::fromStdString(folder.file("local.xml"));
    QString base = QString::fromStdString(folder.file("base.xml"));
    QString remote = QString::fromStdString(folder.file("remote.xml"));
};

Setup* setup()
{
    static Setup* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_object_file_merge";
        static char* argv[] = { name, nullptr };
        auto* s = new Setup;
        if (!QCoreApplication::instance())
            s->app = std::make_unique<QCoreApplication>(argc, argv);
        initSchemaResources();
        initMigrationResources();
        registerProjectModelClasses();
        s->manager = std::make_unique<ModelManager>();
        s->manager->load(QStringLiteral(":/ManagedObjectModel"));
        s->current.reset(s->manager->createCurrentModelCopy());
        if (!s->current)
            stop("the shipped schemas do not load");
        return s;
    }();
    return made;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        stop("a version cannot be written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup* s = setup();
    if (size > 0x100000)
        return 0;
    QList<QByteArray> parts = QByteArray((const char*)data, (int)size).split('\0');
    while (parts.size() < 3)
        parts.append(QByteArray());
    writeFile(s->local, parts.at(0));
    writeFile(s->base, parts.at(1));
    writeFile(s->remote, parts.at(2));
    if (!mergeObjectFiles(s->local, s->base, s->remote, s->manager.get()))
        return 0;
    QFile merged(s->local);
    if (!merged.open(QIODevice::ReadOnly))
        stop("the merged file cannot be read");
    const ManagedObjectDecoder decoded(merged.readAll(), QStringLiteral("merged.xml"), s->current.get());
    (void)decoded.records.size();
    return 0;
}
