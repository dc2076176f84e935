// The check of profiler session packages: entry names and the workspace entry's bytes come from
// the package; the check must neither crash nor accept a name that leaves the project.
#include "Commands/ProfilerPackage.h"
#include "Model.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

struct Schema
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<ModelManager> manager;
    std::unique_ptr<Model> model;
};

Schema* schema()
{
    static Schema* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_profiler_package";
        static char* argv[] = { name, nullptr };
        auto* s = new Schema;
        if (!QCoreApplication::instance())
            s->app = std::make_unique<QCoreApplication>(argc, argv);
        initSchemaResources();
        registerProjectModelClasses();
        s->manager = std::make_unique<ModelManager>();
        s->manager->load(QStringLiteral(":/ManagedObjectModel"));
        s->model.reset(s->manager->createCurrentModelCopy());
        if (!s->model) {
            fprintf(stderr, "fuzz_profiler_package: the current schema does not load\n");
            abort();
        }
        return s;
    }();
    return made;
}

// The workspace id the seeds' workspace entries hold.
const QUuid kWorkspaceId(QStringLiteral("{9f3b2a51-6c1d-4e7a-8b2f-0a1c2d3e4f50}"));

} // namespace

// Input: entry names, one a line, up to a line holding only "--", then the workspace entry's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Schema* s = schema();
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int split = input.indexOf("\n--\n");
    const QByteArray names = split >= 0 ? input.left(split) : input;
    const QByteArray workspace = split >= 0 ? input.mid(split + 4) : QByteArray();
    QList<ProfilerPackageEntry> entries;
    qint64 entrySize = 1;
    for (const QByteArray& line : names.split('\n')) {
        entries << ProfilerPackageEntry { QString::fromUtf8(line), entrySize };
        entrySize = entrySize * 7 % 100003;
    }
    const ProfilerPackageCheck check
        = checkProfilerPackage(entries, split >= 0 ? &workspace : nullptr, kWorkspaceId, s->model.get());
    for (const ProfilerPackageSessionFile& file : check.files) {
        // Every file the import would write stays below the session folders.
        if (!file.relativePath.startsWith(QStringLiteral(".user/Profiler/Session/{"))
            || isUnsafePackageEntryName(file.relativePath) || isUnsafePackageEntryName(file.storedName))
            abort();
    }
    if (check.result == ProfilerPackageCheck::Compatible && (check.files.isEmpty() || check.sessionIds.isEmpty()))
        abort();
    return 0;
}
