// The source-control commands of the project menu on a saved project with a scripted provider:
// their texts and when they can run, the question each asks first (a refusal changes nothing),
// and what each hands to the project once the user agreed.
#include "SourceControlCommand.h"

#include "../app/ModalWatcher.h"
#include "CommitChangesCommand.h"
#include "IdentifyLocalChangesCommand.h"
#include "SourceControl/ConflictResolutionDialog.h"
#include "SourceControlProjectTestSupport.h"

#include <QProgressDialog>

#include <algorithm>

namespace {

using Stat = SourceControlFileStat;

// Cancels the conflict dialog and counts it; the progress dialogs run on by themselves.
class ConflictDialogCanceller
{
public:
    ConflictDialogCanceller()
        : mWatcher([this](QWidget* modal) {
            if (auto* dialog = qobject_cast<WorkspaceDataSetConflictResolutionDialog*>(modal)) {
                ++cancelled;
                dialog->reject();
            }
        })
    {
    }
    int cancelled = 0;

private:
    ModalWatcher mWatcher;
};

// A file edited here and on the server since it was synced.
Stat conflictingStat(const QString& path)
{
    Stat stat;
    stat.clientFile = path;
    stat.depotFile = QStringLiteral("//depot/game/") + QFileInfo(path).fileName();
    stat.action = Stat::Edit;
    stat.headAction = Stat::Edit;
    stat.headRevision = 5;
    stat.haveRevision = 4;
    return stat;
}

class SourceControlCommandTest : public sc_test::SavedProjectTest
{
protected:
    void SetUp() override
    {
        SavedProjectTest::SetUp();
        // Known in the depot: saving asks nothing.
        dataSet->setLocationInDepot(QStringLiteral("//depot/game"));
        fake->calls.clear();
    }

    QStringList callsStartingWith(const QString& prefix) const { return fake->callsStartingWith(prefix); }

    // The command of each kind, over the reverb bus where it takes objects.
    std::unique_ptr<Command> make(int kind)
    {
        switch (kind) {
        case 0:
            return std::make_unique<SyncSelectedItemsCommand>(
                dataSet.get(), QList<ManagedObject*> { mixer()->returnBuses().first() });
        case 1:
            return std::make_unique<SyncDataSetCommand>(dataSet.get());
        case 2:
            return std::make_unique<CommitChangesCommand>(dataSet.get());
        case 3:
            return std::make_unique<RevertChangesCommand>(dataSet.get());
        default:
            return std::make_unique<IdentifyLocalChangesCommand>(dataSet.get());
        }
    }
};

const struct
{
    const char* text;
    const char* title;
    const char* question;
    const char* informative;
} kCommands[] = {
    { "Sync Selection", "Synchronize Selection", "Are you sure you want to proceed?",
        "Synchronizing selection is not undoable and will cause the undo history to be cleared." },
    { "Sync Latest && Merge Project...", "Synchronize and Merge Project", "Are you sure you want to proceed?",
        "Synchronizing and merging the project is not undoable and will cause the undo history to be cleared." },
    { "Sync Latest, Merge && Commit...", "Synchonize to Latest, Merge & Commit Project",
        "Synchronizing and merging the project is not undoable and will cause the undo history to be cleared. Are "
        "you sure you want to proceed?",
        "Selecting 'Yes' will automatically save the project." },
    { "Revert Project...", "Revert Project",
        "Are you sure you want to revert the project to the state it was in last time you synchronized it?",
        "Reverting is not undoable and the undo history will be cleared." },
    { "Identify Local Changes...", "Identify Local Changes",
        "Identifying local changes might take a few minutes, depending on the size of your project. Are you sure you "
        "want to proceed?",
        "" },
};

TEST_F(SourceControlCommandTest, EachCommandRunsOnlyWithAProviderAndAsksFirst)
{
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(kCommands[kind].text);
        std::unique_ptr<Command> command = make(kind);
        EXPECT_EQ(command->text(), QString::fromLatin1(kCommands[kind].text));
        EXPECT_TRUE(command->canExecute());

        sc_test::BoxAnswers boxes;
        boxes.answer = QMessageBox::No;
        command->execute();
        EXPECT_EQ(boxes.titles, QStringList { QString::fromLatin1(kCommands[kind].title) });
        EXPECT_EQ(boxes.texts, QStringList { QString::fromLatin1(kCommands[kind].question) });
        EXPECT_EQ(boxes.informativeTexts, QStringList { QString::fromLatin1(kCommands[kind].informative) });
        EXPECT_EQ(boxes.defaultButtons, QList<int> { int(QMessageBox::No) });
        // No: nothing happened, and no conflict choice reaches the command later.
        emit dataSet->conflictResolutionMethodSelected();
        emit dataSet->conflictResolutionCancelled();
        EXPECT_TRUE(fake->calls.isEmpty()) << qPrintable(fake->calls.join(QLatin1Char('\n')));
    }
    SyncDataSetCommand withoutDataSet(nullptr);
    EXPECT_FALSE(withoutDataSet.canExecute());
    dataSet->setSourceControlProvider(nullptr);
    held = ManagedObjectPtr();
    fake = nullptr;
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_FALSE(make(kind)->canExecute()) << kCommands[kind].text;
}

TEST_F(SourceControlCommandTest, RevertAndSyncSelectionHandTheirWorkToTheProject)
{
    sc_test::BoxAnswers boxes;
    boxes.answer = QMessageBox::Yes;
    make(3)->execute();
    EXPECT_EQ(fake->calls, QStringList { QStringLiteral("revert %1/").arg(projectFolder()) });

    // The selection syncs its object files.
    fake->calls.clear();
    const QString reverbFile = fileOf(mixer()->returnBuses().first());
    fake->previewUpdated = QStringList { reverbFile };
    fake->revisions.insert({ reverbFile, 0 }, sc_test::readAll(reverbFile));
    make(0)->execute();
    const QStringList syncs = callsStartingWith(QStringLiteral("sync "));
    ASSERT_EQ(syncs.size(), 1) << qPrintable(fake->calls.join(QLatin1Char('\n')));
    EXPECT_TRUE(syncs.first().startsWith(QStringLiteral("sync %1 ").arg(reverbFile))) << qPrintable(syncs.first());

    // Objects without an object file on disk leave an empty selection: nothing is synced (an
    // empty list must not reach the provider).
    fake->calls.clear();
    ManagedObjectPtr loose(dataSet->model()->entity(QStringLiteral("MixerGroup"))->createInstance(QUuid::createUuid()));
    SyncSelectedItemsCommand unsaved(dataSet.get(), { loose.data() });
    unsaved.execute();
    EXPECT_EQ(callsStartingWith(QStringLiteral("preview ")).size(), 1) << qPrintable(fake->calls.join(QLatin1Char('\n')));
    EXPECT_TRUE(callsStartingWith(QStringLiteral("sync ")).isEmpty()) << qPrintable(fake->calls.join(QLatin1Char('\n')));
}

TEST_F(SourceControlCommandTest, SyncAndMergeMergesAfterAChoiceAndOnlyUnlocksAfterACancel)
{
    sc_test::BoxAnswers boxes;
    boxes.answer = QMessageBox::Yes;
    // No conflicting file: the choice is made at once, the merge runs, then the unlock.
    make(1)->execute();
    const QStringList merged = callsStartingWith(QStringLiteral("sync ")) + callsStartingWith(QStringLiteral("unlockPending"));
    ASSERT_EQ(merged.size(), 2) << qPrintable(fake->calls.join(QLatin1Char('\n')));
    EXPECT_LT(fake->calls.indexOf(merged.at(0)), fake->calls.indexOf(merged.at(1)));

    // A conflicting file: the conflict dialog is cancelled, so only the unlock runs.
    fake->calls.clear();
    const QString mixerFile = fileOf(mixer());
    fake->stats.insert(mixerFile, conflictingStat(mixerFile));
    {
        ConflictDialogCanceller canceller;
        make(1)->execute();
        EXPECT_EQ(canceller.cancelled, 1);
    }
    EXPECT_TRUE(callsStartingWith(QStringLiteral("sync ")).isEmpty()) << qPrintable(fake->calls.join(QLatin1Char('\n')));
    EXPECT_EQ(callsStartingWith(QStringLiteral("unlockPending")).size(), 1) << qPrintable(fake->calls.join(QLatin1Char('\n')));

    // After the command, the data set's choices are no longer its business.
    fake->calls.clear();
    emit dataSet->conflictResolutionMethodSelected();
    emit dataSet->conflictResolutionCancelled();
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(SourceControlCommandTest, CommitSyncsTheProjectFolderAndPreparesTheSubmitAfterTheChoice)
{
    sc_test::BoxAnswers boxes;
    boxes.answer = QMessageBox::Yes;
    CommitChangesCommand command(dataSet.get());
    command.execute();
    EXPECT_EQ(command.location(), projectFolder());
    // The preview locks the pending changes; with no conflicts the choice is made at once and
    // the submit's preparation follows: unchanged files reverted, the project synced, the
    // pending changes locked again, now required.
    const QString folderPath = projectFolder();
    const QStringList expected { QStringLiteral("lockPending %1 skip[] %2").arg(folderPath, dataSet->projectFilePath()),
        QStringLiteral("revert %1/ unchanged").arg(folderPath), QStringLiteral("sync %1/ -> %1/.cache").arg(folderPath),
        QStringLiteral("lockPending %1 skip[] %2 required").arg(folderPath, dataSet->projectFilePath()) };
    int previous = -1;
    for (const QString& call : expected) {
        const int at = fake->calls.indexOf(call, previous + 1);
        EXPECT_GT(at, previous) << qPrintable(call) << "\n" << qPrintable(fake->calls.join(QLatin1Char('\n')));
        previous = std::max(previous, at);
    }

    // A cancelled conflict choice prepares no submit.
    fake->calls.clear();
    const QString mixerFile = fileOf(mixer());
    fake->stats.insert(mixerFile, conflictingStat(mixerFile));
    {
        ConflictDialogCanceller canceller;
        command.execute();
        EXPECT_EQ(canceller.cancelled, 1);
    }
    EXPECT_TRUE(callsStartingWith(QStringLiteral("revert ")).isEmpty()) << qPrintable(fake->calls.join(QLatin1Char('\n')));
}

TEST_F(SourceControlCommandTest, IdentifyingLocalChangesWaitsForItsOwnOperationAndShowsItsError)
{
    fake->localChanges = 7;
    sc_test::BoxAnswers boxes;
    boxes.answer = QMessageBox::Yes;
    int progressShown = 0;
    {
        // Completions arrive while the busy dialog waits: another operation's first, then its own.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* progress = qobject_cast<QProgressDialog*>(modal);
            ASSERT_NE(progress, nullptr);
            ++progressShown;
            EXPECT_EQ(progress->labelText(), QStringLiteral("Identifying Local Changes to Project..."));
            EXPECT_EQ(progress->maximum(), 0);
            emit fake->asyncFileOpCompleted(8, QStringLiteral("not ours"));
            EXPECT_TRUE(progress->isVisible());
            emit fake->asyncFileOpCompleted(7, QStringLiteral("The depot is offline."));
        });
        make(4)->execute();
    }
    EXPECT_EQ(progressShown, 1);
    EXPECT_EQ(callsStartingWith(QStringLiteral("identify")).size(), 1);
    EXPECT_EQ(boxes.titles,
        QStringList({ QStringLiteral("Identify Local Changes"), QStringLiteral("Error Identifying Local Changes") }));
    EXPECT_EQ(boxes.texts.value(1), QStringLiteral("The depot is offline."));

    // Cancelling only closes the dialog: the provider is asked nothing more, no box follows,
    // and a completion arriving afterwards finds no one waiting. The identification refreshes
    // every cached status.
    fake->addFileToFileStateCache(QStringLiteral("/cached/file.xml"));
    fake->calls.clear();
    boxes.titles.clear();
    {
        ModalWatcher canceller([](QWidget* modal) {
            auto* progress = qobject_cast<QProgressDialog*>(modal);
            ASSERT_NE(progress, nullptr);
            progress->cancel();
        });
        make(4)->execute();
        EXPECT_EQ(canceller.seen(), 1);
    }
    emit fake->asyncFileOpCompleted(7, QStringLiteral("late"));
    EXPECT_EQ(callsStartingWith(QStringLiteral("identify")).size(), 1);
    EXPECT_EQ(fake->calls, (QStringList { "identify", "fstatInBackground /cached/file.xml" }));
    EXPECT_EQ(boxes.titles, QStringList { QStringLiteral("Identify Local Changes") });

    // An identification the provider did not start (id 0) is not waited for.
    fake->localChanges = 0;
    fake->calls.clear();
    {
        ModalWatcher none([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        make(4)->execute();
        EXPECT_EQ(none.seen(), 0);
    }
    EXPECT_EQ(callsStartingWith(QStringLiteral("identify")).size(), 1);
}

TEST(SourceControlCommandUnsaved, AnUnsavedProjectCannotIdentifyChangesAndItsCommitAsksWhereToSaveFirst)
{
    sc_test::UnsavedProjectWithProvider project(false);
    WorkspaceDataSet& created = *project.dataSet;
    EXPECT_FALSE(IdentifyLocalChangesCommand(&created).canExecute());
    CommitChangesCommand commit(&created);
    EXPECT_TRUE(commit.canExecute());
    sc_test::BoxAnswers boxes;
    boxes.answer = QMessageBox::Yes;
    {
        // The save-location dialog is cancelled: nothing is saved or synced.
        ModalWatcher watcher([](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->reject();
        });
        commit.execute();
        EXPECT_EQ(watcher.seen(), 1);
    }
    EXPECT_TRUE(commit.location().isEmpty());
    EXPECT_TRUE(created.isUnsavedProject());
    EXPECT_TRUE(project.fake->calls.isEmpty()) << qPrintable(project.fake->calls.join(QLatin1Char('\n')));
}

} // namespace
