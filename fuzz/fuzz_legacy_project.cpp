// Legacy ".vkr" projects: whatever bytes come are decoded into the legacy models, as opening a
// legacy project does, and the graph made is unlinked again. An empty parameter name is the one
// error the decoder reports by exception.
#include "MigrationResources.h"
#include "ModelManager.h"
#include "MorvikDecoder.h"
#include "ProjectMigrationException.h"
#include "SchemaResources.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

struct Models
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<ModelManager> manager;
};

Models* models()
{
    static Models* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_legacy_project";
        static char* argv[] = { name, nullptr };
        auto* m = new Models;
        if (!QCoreApplication::instance())
            m->app = std::make_unique<QCoreApplication>(argc, argv);
        initSchemaResources();
        initMigrationResources();
        m->manager = std::make_unique<ModelManager>();
        m->manager->load(QStringLiteral(":/ManagedObjectModel"));
        if (!m->manager->model(QStringLiteral("MorvikProject"))) {
            // A harness that cannot set itself up must not pass every input unseen.
            fprintf(stderr, "fuzz_legacy_project: the legacy models do not load\n");
            abort();
        }
        return m;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Models* m = models();
    if (size > 0x100000)
        return 0;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), int(size));
    buffer.open(QIODevice::ReadOnly);
    MorvikDecoder decoder(&buffer);
    try {
        const ManagedObjectPtr project = decoder.decodeProject(m->manager.get());
        (void)decoder.messages().size();
        MorvikDecoder::releaseGraph(project.data());
    } catch (const ProjectMigrationException&) {
    }
    return 0;
}
