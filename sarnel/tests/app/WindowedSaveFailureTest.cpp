// A save from the project window (Ctrl+S) on a disk that is full: the error names the file and the
// system's reason, the window keeps its unsaved mark and the project on disk stays as it was; once there
// is room the same keys save it.
#include "AppController.h"
#include "CommandLine.h"
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ManagedObjectFileMapper.h"
#include "MessageBoxInterceptor.h"
#include "ProjectTestSupport.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

class RecordingBoxes : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        texts.append(box->text());
        return int(QMessageBox::Ok);
    }
    QStringList texts;
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WindowedSaveFailureTest, ASaveOnAFullDiskNamesTheFileAndTheWindowKeepsItsUnsavedMark)
{
    QTemporaryDir work;
    QTemporaryDir userData;
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(userData.isValid());
    const QString disk = QDir(work.path()).filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=20m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount { disk };
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    // The windowed tool's own command line.
    ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
    loadProjectModel();
    RecordingBoxes boxes;
    AppController* tool = AppController::instance();
    // Room left on the disk when the save starts: none, or a few pages (the save lock, the restore point's
    // copy and manifest take some), so that the disk fills at each step of the save.
    int failed = 0;
    for (const int freeKb : { 0, 4, 8, 12, 16, 20, 24, 32 }) {
        SCOPED_TRACE(QStringLiteral("%1 KB free").arg(freeKb).toStdString());
        const QString folder = QDir(disk).filePath(QStringLiteral("Example%1").arg(freeKb));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder));
        QString error;
        ASSERT_TRUE(placeExamplePlugins(folder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        boxes.texts.clear();
        QPointer<WorkspaceWindowController> controller = tool->openWorkspaceFile(exampleProjectFile(folder), true);
        ASSERT_NE(controller, nullptr);
        WorkspaceWindow* window = controller->windows().value(0);
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();

        ManagedObject* events = controller->workspace()->masterEventFolder();
        const QString file = events->fileMapper()->absoluteFilePath();
        const QByteArray before = contentOf(file);
        ASSERT_FALSE(before.isEmpty());
        {
            UndoMacroScope edit(QStringLiteral("Rename Folder"));
            events->setPropertyValue("name", QStringLiteral("Renamed Events"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isWindowModified(); }, 5000)) << "the edit shows no unsaved mark";

        // The disk is filled, then as much given back as asked for.
        QFile filler(QDir(disk).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, 'x');
        for (int size = block.size(); size > 0; size /= 2) {
            while (filler.write(block.constData(), size) == size) {
            }
        }
        ASSERT_TRUE(filler.resize(qMax<qint64>(0, filler.size() - freeKb * 1024)));
        filler.close();

        QTest::keySequence(window, QKeySequence::Save);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty() || !window->isWindowModified(); }, 20000))
            << "the save neither ended nor said anything";
        if (!boxes.texts.isEmpty()) {
            ++failed;
            const QString shown = boxes.texts.join(QLatin1Char('\n'));
            EXPECT_TRUE(shown.contains(QStringLiteral("No space left on device"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(folder)) << "the message names no file of the project: " << shown.toStdString();
            EXPECT_TRUE(window->isWindowModified()) << "the window lost its unsaved mark";
            EXPECT_TRUE(controller->dataSet()->hasUnsavedChanges());
            EXPECT_EQ(contentOf(file), before) << "the failed save changed the file";
        } else {
            EXPECT_TRUE(contentOf(file).contains("Renamed Events")) << "a save said to succeed did not write the file";
        }
        EXPECT_TRUE(contentOf(exampleProjectFile(folder)).contains("<objects")) << "the project file is damaged";

        // With room again, the same keys save the project.
        ASSERT_TRUE(QFile::remove(filler.fileName()));
        if (window->isWindowModified()) {
            boxes.texts.clear();
            // The keys go to the window once it is active again after the save's dialog.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QTest::keySequence(window, QKeySequence::Save);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 20000))
                << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(contentOf(file).contains("Renamed Events"));
        }
        EXPECT_TRUE(tool->closeAllWorkspaces());
        // The project goes, and its threads with it, before its folder does and the next one opens: the last
        // one would otherwise outlive the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isNull(); }, 10000)) << "the closed project stays";
        QDir(folder).removeRecursively();
    }
    EXPECT_GT(failed, 0) << "the disk never filled during a save";
}
