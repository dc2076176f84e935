// Legacy ".zjm" workspaces: whatever bytes come are decoded as a workspace, as opening one does, with the
// projects it lists read from its folder; the graph made is unlinked again. The folder holds the same bytes as
// "self.vkr", so that a workspace naming that file also has its own bytes read as a listed project (the
// workspace's categories are shared with the projects it reads).
#include "MigrationResources.h"
#include "ModelManager.h"
#include "MorvikDecoder.h"
#include "ProjectMigrationException.h"
#include "SchemaResources.h"
#include "fuzz_temp_folder.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_legacy_workspace: %s\n", why);
    abort();
}

struct Models
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<ModelManager> manager;
    FuzzTempFolder folder { "zevo_fuzz_legacy_workspace" };
    QString self = QString::fromStdString(folder.file("self.vkr"));
    QString path = QFileInfo(self).absolutePath();
};

Models* models()
{
    static Models* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_legacy_workspace";
        static char* argv[] = { name, nullptr };
        auto* m = new Models;
        if (!QCoreApplication::instance())
            m->app = std::make_unique<QCoreApplication>(argc, argv);
        initSchemaResources();
        initMigrationResources();
        m->manager = std::make_unique<ModelManager>();
        m->manager->load(QStringLiteral(":/ManagedObjectModel"));
        if (!m->manager->model(QStringLiteral("MorvikWorkspace")))
            stop("the legacy models do not load");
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
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    {
        QFile file(m->self);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            stop("the listed project cannot be written");
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    MorvikDecoder decoder(&buffer);
    try {
        const ManagedObjectPtr workspace = decoder.decodeWorkspace(m->manager.get(), m->path);
        (void)decoder.messages().size();
        MorvikDecoder::releaseGraph(workspace.data());
    } catch (const ProjectMigrationException&) {
    }
    return 0;
}
