// Projects of an older schema migrated to the current one, as opening an older project does: the project of
// every kind of object written with that schema, one of its files replaced by whatever bytes come, then the
// whole chain of migration steps from that schema on. First byte: the older schema (in name order), second: the
// file replaced (in path order); the rest is the file.
#include "Exception.h"
#include "MigrationTask.h"
#include "fuzz_older_projects.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_schema_migration: %s\n", why);
    abort();
}

// Holds folders of folders: taken away whole when the process ends.
QTemporaryDir& folder()
{
    static QTemporaryDir made(QDir::tempPath() + QStringLiteral("/zevo_fuzz_schema_migration_XXXXXX"));
    return made;
}

struct Setup
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<OlderProjects> projects;
};

Setup* setup()
{
    static Setup* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_schema_migration";
        static char* argv[] = { name, nullptr };
        auto* s = new Setup;
        if (!QCoreApplication::instance())
            s->app = std::make_unique<QCoreApplication>(argc, argv);
        if (!folder().isValid())
            stop("no folder for the projects");
        s->projects = std::make_unique<OlderProjects>(folder().path());
        return s;
    }();
    return made;
}

// A copy of the folder's files (and folders) into `to`, which is emptied first.
void copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target))
            stop("the project cannot be copied");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup* s = setup();
    if (size < 2 || size > 0x100000)
        return 0;
    const OlderProjects& projects = *s->projects;
    const QString version = projects.versions().at(data[0] % projects.versions().size());
    const QStringList files = projects.files(version);
    const QString replaced = files.at(data[1] % files.size());
    const QString work = folder().filePath(QStringLiteral("project"));
    copyFolder(projects.templateFolder(version), work);
    {
        QFile file(QDir(work).filePath(replaced));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data) + 2, qint64(size - 2)) != qint64(size - 2))
            stop("the replaced file cannot be written");
    }
    ModelManager& manager = projects.manager();
    MigrationTask task;
    task.source = version;
    task.target = manager.currentModelName();
    task.projectDirectory = QDir(work);
    task.stagingDirectory = QDir(QDir(work).filePath(QStringLiteral(".unsaved")));
    task.manager = &manager;
    try {
        task.files = MigrationTask::projectFilesInOrder(
            QDir(work), manager.model(version)->folderMap(), QDir(work).filePath(QStringLiteral("Game.kavro")));
        manager.migrate(task);
    } catch (const Exception&) {
    }
    return 0;
}
