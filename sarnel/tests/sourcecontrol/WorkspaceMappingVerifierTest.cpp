// The mapping check before a save under source control: answered from the known depot location,
// by the provider's report on the project file, by the user's cancel or the command line's
// time-out, and by the question whether to save without source control.
#include "SourceControl/WorkspaceMappingVerifier.h"

#include "../app/ModalWatcher.h"
#include "SourceControlProjectTestSupport.h"
#include "Framework/CommandLineOutput.h"
#include "../framework/LogWatch.h"
#include "SourceControl/WorkspaceSourceControlUserInputDelegate.h"
#include "WorkspaceDataSet.h"

#include <QMessageBox>
#include <QProgressDialog>

#include <memory>

namespace {

using Stat = SourceControlFileStat;

// Turns command-line mode on for one scope. The mode outlives a test, so the destructor switches
// it off even when a failed assertion leaves the test early. Copying is disabled because the end
// of a copy would switch the mode off while the first object is still in scope.
class CommandLineScope
{
public:
    CommandLineScope() { setCommandLineMode(true); }
    ~CommandLineScope() { setCommandLineMode(false); }
    CommandLineScope(const CommandLineScope&) = delete;
    CommandLineScope& operator=(const CommandLineScope&) = delete;
};

class WorkspaceMappingVerifierTest : public sc_test::SavedProjectTest
{
protected:
    // Calls recorded during the base set-up are cleared, so the tests see only what verify asks
    // for. Cancel is the default answer, so an unexpected question ends in an abandoned save
    // instead of a removed provider.
    void SetUp() override
    {
        SavedProjectTest::SetUp();
        fake->calls.clear();
        project = dataSet->projectFilePath();
        boxes.answer = QMessageBox::Cancel;
    }

    // The provider reports the project file (mapped: with a depot path) and then completes the
    // request that verify is about to make.
    void answerNextRequest(bool mapped)
    {
        Stat stat;
        stat.clientFile = project;
        if (mapped)
            stat.depotFile = QStringLiteral("//depot/game/Game.kavro");
        fake->stats.insert(project, stat);
        // Read before verify runs, so it is the id its request will get. This holds only if no
        // other request is made in between.
        const unsigned int id = fake->nextId;
        // Queued, so the report arrives while verify waits in its event loop. Emitted directly, it
        // would come before there was a request to answer.
        QMetaObject::invokeMethod(
            fake,
            [this, id] {
                emit fake->fileStatusChanged({ project });
                // The completion of a foreign id must not end the wait. The real one follows the
                // status report, so the depot path is known by the time verify looks at it.
                emit fake->asyncFileOpCompleted(id + 100, QString());
                emit fake->asyncFileOpCompleted(id, QStringLiteral("ignored"));
            },
            Qt::QueuedConnection);
    }

    QString folderPath() const { return projectFolder(); }

    sc_test::BoxAnswers boxes;
    QString project;
};

TEST_F(WorkspaceMappingVerifierTest, AKnownLocationAnswersAtOnce)
{
    // With the location set there is nothing to ask: neither a provider call nor a question is
    // expected.
    dataSet->setLocationInDepot(QStringLiteral("//depot/game"));
    WorkspaceMappingVerifier verifier(dataSet.get(), folderPath());
    EXPECT_EQ(verifier.verify(), 0);
    EXPECT_TRUE(fake->calls.isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(WorkspaceMappingVerifierTest, TheProvidersReportDecidesAndTheUserMayGoOnWithoutSourceControl)
{
    // The result is 0 to save under source control, 1 to save without it and 2 to abandon the
    // save. Only the answer Yes removes the provider.
    struct Case
    {
        bool mapped;
        QMessageBox::StandardButton answer;
        int result;
        bool providerKept;
    };
    const Case cases[] = {
        { true, QMessageBox::Cancel, 0, true },
        { false, QMessageBox::Cancel, 2, true },
        { false, QMessageBox::Yes, 1, false },
    };
    for (const Case& c : cases) {
        // A location learned in an earlier round would answer at once without a request, so it is
        // cleared, and the provider is installed again to give each round the same start.
        dataSet->setLocationInDepot(QString());
        dataSet->setSourceControlProvider(fake);
        boxes.texts.clear();
        boxes.answer = c.answer;
        answerNextRequest(c.mapped);
        WorkspaceDataSet* set = dataSet.get();
        WorkspaceMappingVerifier verifier(set, folderPath());
        EXPECT_EQ(verifier.verify(), c.result) << c.mapped;
        EXPECT_EQ(fake->calls.last(), QStringLiteral("fstat %1").arg(project));
        EXPECT_EQ(dataSet->currentSourceControlProvider() == fake, c.providerKept);
        if (c.mapped) {
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.titles.last(), QStringLiteral("Save Project with Revision Control"));
            EXPECT_EQ(boxes.texts.first(),
                QStringLiteral("This project's path, \"%1\", could not be mapped to any location in the depot/repository. "
                               "Are you sure you want to save? Select 'Yes' to disable source control for this project "
                               "and proceed with the save and 'Cancel' to abort the save.")
                    .arg(folderPath()));
        }
    }
}

TEST_F(WorkspaceMappingVerifierTest, CancellingTheWaitAbandonsTheSave)
{
    // Must exist before verify, which blocks until the wait ends. No answer is queued in this
    // test, so cancelling the progress dialog is what ends it.
    ModalWatcher watcher([](QWidget* modal) {
        if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
            EXPECT_EQ(progress->labelText(), QStringLiteral("Checking if file is mapped..."));
            EXPECT_EQ(progress->windowTitle(), QStringLiteral("Determining Source Control Status"));
            progress->cancel();
        }
    });
    WorkspaceMappingVerifier verifier(dataSet.get(), folderPath());
    EXPECT_EQ(verifier.verify(), 2);
    EXPECT_EQ(watcher.seen(), 1);
    // Cancelling already decides the result, so the question about saving without source control
    // is not asked.
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(WorkspaceMappingVerifierTest, OnTheCommandLineAnUnansweredRequestTimesOutOnce)
{
    CommandLineScope commandLine;
    const int before = WorkspaceMappingVerifier::commandLineTimeoutMs();
    EXPECT_EQ(before, 10000);
    // The time-out is static and shared by all verifiers. It is cut from 10000 to 50 ms to keep
    // the test short and put back right after the call, so later checks wait the full time.
    WorkspaceMappingVerifier::setCommandLineTimeoutMs(50);
    const QString line = QStringLiteral("Error: Timed out waiting for verification of source control setting. Please "
                                        "make sure the project has a valid source control setting.");
    int count = 0;
    {
        const LogWatch log;
        WorkspaceMappingVerifier verifier(dataSet.get(), folderPath());
        EXPECT_EQ(verifier.verify(), 2);
        WorkspaceMappingVerifier::setCommandLineTimeoutMs(before);
        // A log entry carries a count of its own, so the counts are added up; counting entries
        // could miss a repeated message.
        for (const LoggingHistory::Message& message : log.messages())
            count += message.text.contains(line) ? message.count : 0;
    }
    EXPECT_EQ(count, 1);

    // Answered in time, the command line goes on like the window.
    answerNextRequest(true);
    // The time-out is back at its full length here, and the queued answer ends the wait well
    // before it.
    WorkspaceMappingVerifier answered(dataSet.get(), folderPath());
    EXPECT_EQ(answered.verify(), 0);
}

TEST_F(WorkspaceMappingVerifierTest, TheDelegateAsksTheVerifierWithTheSaveFolder)
{
    answerNextRequest(true);
    WorkspaceSourceControlUserInputDelegate delegate(dataSet.get());
    // The delegate passes on the verifier's result, and the provider's report has also set the
    // depot location on the project.
    EXPECT_EQ(delegate.promptForLocationInDepot(folderPath()), 0);
    EXPECT_EQ(dataSet->locationInDepot(), QStringLiteral("//depot/game"));
}

} // namespace
