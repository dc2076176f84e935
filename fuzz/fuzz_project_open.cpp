// A whole project opened with one of its object files (an event folder's) replaced by whatever bytes come,
// as a user opens a project whose file was damaged. The project is made once: a minimal project with three
// event folders, saved by the tool itself. Opening reports a damaged file and goes on; it never throws.
#include "ProjectGraph.h"

#include "qt_start_up_leaks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

using namespace persistence_test;

namespace {

// Takes every message box's first button and every warning, so runs stay quiet.
class Quiet : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox*) override { return int(QMessageBox::Ok); }
};

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Fixture
{
    std::unique_ptr<QApplication> app;
    QTemporaryDir userData;
    QTemporaryDir folder;
    Quiet boxes;
    QString replaced;
};

[[noreturn]] void stop(const char* why)
{
    // A harness that cannot set itself up must not pass every input unseen.
    fprintf(stderr, "fuzz_project_open: %s\n", why);
    abort();
}

Fixture* fixture()
{
    static Fixture* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_project_open";
        static char* argv[] = { name, nullptr };
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Fixture* f = new Fixture;
        if (!QCoreApplication::instance()) {
            ignoreLeaksOfQtStartUp(true);
            f->app = std::make_unique<QApplication>(argc, argv);
            ignoreLeaksOfQtStartUp(false);
        }
        if (!f->userData.isValid() || !f->folder.isValid())
            stop("no temporary folders");
        qputenv("LOCALAPPDATA", f->userData.path().toUtf8());
        modelManager();
        Project project(f->folder.path());
        if (!buildMinimalProject(project))
            stop("no project to open");
        const QList<ManagedObject*> folders = addEventFolders(project, 3);
        if (folders.size() != 3 || !project.unit->save())
            stop("the project does not save");
        f->replaced = QDir(f->folder.path())
                          .filePath(QStringLiteral("Metadata/EventFolder/%1.xml").arg(folders.at(0)->id().toString()));
        if (!QFile::exists(f->replaced))
            stop("the event folder's file is not where it was saved");
        qInstallMessageHandler(dropMessage);
        return f;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture* f = fixture();
    if (size > 0x100000)
        return 0;
    QFile file(f->replaced);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stop("the object file cannot be replaced");
    file.write((const char*)data, (qint64)size);
    file.close();
    Project project(f->folder.path());
    project.registry()->load();
    if (!project.root())
        stop("the project opened without its workspace");
    return 0;
}
