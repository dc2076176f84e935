// The tool's object files: whatever bytes come are decoded against the current schema, and the header reader
// reads the same bytes from a file, as opening a project does for every file it finds.
#include "ManagedObjectDecoder.h"
#include "ManagedObjectXmlWriter.h"
#include "Model.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <unistd.h>

namespace {

struct Schema
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<ModelManager> manager;
    std::unique_ptr<Model> model;
    QString headerPath;
};

Schema* schema()
{
    static Schema* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_object_file";
        static char* argv[] = { name, nullptr };
        Schema* s = new Schema;
        if (!QCoreApplication::instance())
            s->app = std::make_unique<QCoreApplication>(argc, argv);
        initSchemaResources();
        registerProjectModelClasses();
        s->manager = std::make_unique<ModelManager>();
        s->manager->load(QStringLiteral(":/ManagedObjectModel"));
        s->model.reset(s->manager->createCurrentModelCopy());
        if (!s->model) {
            // A harness that cannot set itself up must not pass every input unseen.
            fprintf(stderr, "fuzz_object_file: the current schema does not load\n");
            abort();
        }
        s->headerPath = QDir::temp().filePath(QStringLiteral("zevo_fuzz_object_file_%1.xml").arg(getpid()));
        return s;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Schema* s = schema();
    if (size > 0x100000)
        return 0;
    const QByteArray content((const char*)data, (int)size);
    const ManagedObjectDecoder decoded(content, QStringLiteral("fuzz.xml"), s->model.get());
    (void)decoded.records.size();
    QFile file(s->headerPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
        file.close();
        (void)readObjectFileHeader(s->headerPath);
        file.remove();
    }
    return 0;
}
