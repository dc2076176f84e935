// The command-line tool meeting the save lock of another computer's process (a shared folder, a machine
// that went down): it says what it waits for, whose lock it is and how long it waits at most, and goes
// on once the lock is gone.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "RestorePoint.h"
#include "SaveLock.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

class SaveLockWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(work.isValid());
        project = QDir(work.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), project));
        QString error;
        ASSERT_TRUE(placeExamplePlugins(project, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
    }

    // A lock as a process of another computer leaves it: its process cannot be looked for, so the lock
    // is never taken over.
    void lockFromAnotherComputer() const
    {
        QFile lock(QDir(project).filePath(SaveLock::fileName()));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nzevosarnel\nbuild-machine-7\n");
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir work;
    QString project;
};

} // namespace

// Whether the wait comes at the open (a save to roll back) or at the script's save.
TEST_F(SaveLockWaitTest, AWaitForAnotherComputersLockSaysWhatItWaitsForAndGoesOnWhenItIsGone)
{
    const QString script = QDir(work.path()).filePath(QStringLiteral("save.js"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sarnel.project.model.Event.findInstances()[0].note = 'scripted';"
               "sarnel.system.print('saved: ' + sarnel.project.save());");
    file.close();
    const QString event = QDir(QDir(project).filePath(QStringLiteral("Metadata/Event")))
                              .entryInfoList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name)
                              .value(0)
                              .absoluteFilePath();
    ASSERT_FALSE(event.isEmpty());
    const struct
    {
        const char* where;
        bool interruptedSave;
        // What the run says after the wait.
        const char* after;
    } cases[] = {
        { "at the save", false, "saved: true" },
        { "at the open", true, "was interrupted" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.interruptedSave) {
            RestorePoint point { QDir(project) };
            ASSERT_TRUE(point.addFile(event)) << point.errorString().toStdString();
            ASSERT_TRUE(point.commit()) << point.errorString().toStdString();
        }
        lockFromAnotherComputer();
        QProcess tool;
        tool.setProcessEnvironment(commandLineToolEnvironment(userData.path(), runtime.path()));
        tool.setWorkingDirectory(userData.path());
        tool.start(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH),
            { QStringLiteral("-script"), script, exampleProjectFile(project) });
        QString out;
        const QString waiting = QStringLiteral("Waiting for another process to finish saving the project in %1 "
                                               "(zevosarnel, process 4242 on build-machine-7)… Giving up after 300 seconds.")
                                    .arg(project);
        QDeadlineTimer told(60000);
        while (!out.contains(waiting) && !told.hasExpired() && tool.state() != QProcess::NotRunning) {
            tool.waitForReadyRead(200);
            out += QString::fromUtf8(tool.readAllStandardOutput());
        }
        EXPECT_TRUE(out.contains(waiting)) << out.toStdString();
        // The other computer's save is over: the run goes on.
        ASSERT_TRUE(QFile::remove(QDir(project).filePath(SaveLock::fileName())));
        ASSERT_TRUE(tool.waitForFinished(60000)) << out.toStdString();
        out += QString::fromUtf8(tool.readAllStandardOutput());
        // A warning (the interrupted save put back) is on standard error.
        const QString said = out + QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.after))) << said.toStdString();
        EXPECT_EQ(out.count(waiting), 1) << out.toStdString();
    }
}
