// A build from the windows on a full disk, the project's and the per-user folder on it, or the per-user
// folder alone: each bank failing on a platform shows one box, which names the system's reason; none
// without a reason stands in front of it.
#include "../framework/EnvironmentScope.h"
#include "BankBuilder.h"
#include "BankBuilderDialog.h"
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ModalWatcher.h"
#include "ProjectTestSupport.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QSignalSpy>
#include <QThread>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

// Every block of the file system taken.
void fill(const QString& disk)
{
    QFile filler(QDir(disk).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1 << 16, 'x');
    while (filler.write(block) > 0) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) > 0) {
    }
}

} // namespace

TEST(WindowedBuildFailureTest, EachBankFailingOnAFullDiskShowsOneBoxThatNamesTheReason)
{
    for (const bool projectOnTheDisk : { true, false }) {
        SCOPED_TRACE(projectOnTheDisk ? "the project and the per-user folder on the full disk" : "the per-user folder alone");
        QTemporaryDir mountPoint;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(mountPoint.isValid() && elsewhere.isValid());
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=48m"),
                QStringLiteral("tmpfs"), mountPoint.path() });
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here (it needs root): "
                         << QString::fromUtf8(mount.readAllStandardError()).toStdString();
        // Detached even while the tool still holds a file of it open (its log in the per-user folder there), so
        // that the mount point's folder goes with the test; the per-user folder the process had is named again
        // first.
        struct Unmount {
            QString path;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), { QStringLiteral("--lazy"), path }); }
        } unmount { mountPoint.path() };
        EnvironmentScope environment;

        const QString userData = QDir(mountPoint.path()).filePath(QStringLiteral("User"));
        ASSERT_TRUE(QDir().mkpath(userData));
        environment.set("LOCALAPPDATA", userData.toUtf8());
        const QString root = QDir(projectOnTheDisk ? mountPoint.path() : elsewhere.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), root));
        QString error;
        ASSERT_TRUE(placeExamplePlugins(root, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        loadProjectModel();
        auto project = std::make_unique<WorkspaceDataSet>(exampleProjectFile(root), nullptr);
        ASSERT_NE(project->workspace(), nullptr);
        fill(mountPoint.path());

        BankBuilderDialog* window = nullptr;
        QStringList boxes;
        ModalWatcher watcher([&](QWidget* modal) {
            if (modal == window)
                return;
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && box->windowTitle() == QLatin1String("Build Error"))
                boxes.append(box->text());
            for (const char* answer : { "Continue", "OK" }) {
                for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
                    if (button->text() == QLatin1String(answer)) {
                        button->click();
                        break;
                    }
                }
                if (!modal->isVisible())
                    break;
            }
            // The build window offers to go on after an error: it does, to the next bank.
            if (window) {
                QTimer::singleShot(20, window, [window] {
                    auto* goOn = window->findChild<QPushButton*>(QStringLiteral("continueButton"));
                    if (goOn && goOn->isVisible())
                        goOn->click();
                });
            }
        });
        BankBuilderDialog dialog(project->workspace(), {}, {});
        window = &dialog;
        EXPECT_TRUE(dialog.build());
        ASSERT_FALSE(boxes.isEmpty()) << "a build on a full disk fails";
        // A bank fails once on each platform at most.
        const int platforms = project->workspace()->platforms().size();
        QMap<QString, int> perBank;
        for (const QString& text : boxes) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(text.contains(QStringLiteral("No space left on device")));
            EXPECT_LE(++perBank[text.section(QLatin1Char('"'), 1, 1)], platforms) << "one box per failure";
        }
        project.reset();
    }
}

// An object file changed on disk after the window read it (a checkout, another program's save): the build asks
// first, naming the file; Cancel builds nothing, Build builds the project as the window holds it.
TEST(WindowedBuildFailureTest, ABuildAsksFirstWhenObjectFilesChangedOnDiskSinceTheyWereRead)
{
    QTemporaryDir work;
    QTemporaryDir userData;
    ASSERT_TRUE(work.isValid() && userData.isValid());
    EnvironmentScope environment;
    environment.set("LOCALAPPDATA", userData.path().toUtf8());
    const QString root = QDir(work.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), root));
    QString error;
    ASSERT_TRUE(placeExamplePlugins(root, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error)) << error.toStdString();
    loadProjectModel();
    auto project = std::make_unique<WorkspaceDataSet>(exampleProjectFile(root), nullptr);
    ASSERT_NE(project->workspace(), nullptr);
    // Another program rewrites a bank's file, which the open read.
    const QDir banks(QDir(root).filePath(QStringLiteral("Metadata/Bank")));
    const QString changed = banks.filePath(banks.entryList({ QStringLiteral("*.xml") }, QDir::Files).value(0));
    {
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray text = file.readAll();
        ASSERT_TRUE(file.resize(0));
        ASSERT_GT(file.write(text + "\n"), 0);
    }
    for (const char* answer : { "Cancel", "Build" }) {
        SCOPED_TRACE(answer);
        BankBuilderDialog* window = nullptr;
        QStringList asked;
        ModalWatcher watcher([&](QWidget* modal) {
            if (modal == window)
                return;
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && box->windowTitle() == QLatin1String("Files Changed on Disk")) {
                asked.append(box->text());
                for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
                    if (button->text() == QLatin1String(answer)) {
                        button->click();
                        return;
                    }
                }
            }
            for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
                if (button->text() == QLatin1String("OK") || button->text() == QLatin1String("Continue")) {
                    button->click();
                    return;
                }
            }
        });
        BankBuilderDialog dialog(project->workspace(), {}, {});
        window = &dialog;
        QSignalSpy started(dialog.bankBuilder()->buildThread(), &QThread::started);
        const bool built = dialog.build();
        ASSERT_EQ(asked.size(), 1) << "the build did not ask";
        EXPECT_TRUE(asked.first().contains(QDir::toNativeSeparators(changed))) << asked.first().toStdString();
        EXPECT_EQ(built, QLatin1String(answer) == QLatin1String("Build"));
        EXPECT_EQ(started.count(), built ? 1 : 0);
    }
    project.reset();
}
