/*
 * Runs the command against a fake provider whose completion signals come from a worker thread
 * while the command's progress dialog is open. The modal watcher starts that worker, so nothing is
 * reported before the command is waiting; the interceptor answers the question and the error box.
 */
#include "CommandsTestSupport.h"

#include "../sourcecontrol/FakeSourceControlProvider.h"
#include "IdentifyLocalChangesCommand.h"
#include "ModalWatcher.h"

#include <QProgressDialog>
#include <QTemporaryDir>

#include <thread>

// The provider reports the end of its identification from a thread of its own.
TEST_F(CommandsTest, LocalChangesReportedFromAnotherThreadEndTheWait)
{
    // Only a saved project has files to look at.
    QTemporaryDir folder;
    ASSERT_TRUE(project->saveAs(QDir(folder.path()).filePath(QStringLiteral("Project.kavro"))));
    auto* provider = new FakeSourceControlProvider;
    held.append(ManagedObjectPtr(provider));
    provider->initialize(
        project->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(), Entity::Generic);
    provider->initializedFlag = true;
    project->setSourceControlProvider(provider);
    provider->localChanges = 5;

    AnsweringInterceptor answers(QMessageBox::Yes);
    answers.byTitle.insert(QStringLiteral("Error Identifying Local Changes"), QMessageBox::Ok);
    std::thread worker;
    ModalWatcher watcher([&](QWidget* modal) {
        ASSERT_NE(qobject_cast<QProgressDialog*>(modal), nullptr);
        worker = std::thread([provider] {
            // The 9 differs from the 5 given to the provider, so this signal must not end the
            // wait. The next one carries 5, and its text reaches the error box.
            emit provider->asyncFileOpCompleted(9, QStringLiteral("not ours"));
            emit provider->asyncFileOpCompleted(5, QStringLiteral("The server went away."));
        });
    });
    IdentifyLocalChangesCommand command(project.get());
    ASSERT_TRUE(command.canExecute());
    command.execute();
    // Joining a thread that was never started throws, so a run without a progress dialog stops
    // here.
    ASSERT_TRUE(worker.joinable());
    worker.join();
    EXPECT_EQ(watcher.seen(), 1);
    EXPECT_EQ(answers.titles,
        QStringList({ QStringLiteral("Identify Local Changes"), QStringLiteral("Error Identifying Local Changes") }));
    EXPECT_EQ(answers.texts.value(1), QStringLiteral("The server went away."));
    EXPECT_EQ(provider->calls.filter(QStringLiteral("identify")).size(), 1);
}
