// A project in the depot, opened by a user without a workspace and bound to the provider over
// the scripted server, end to end: an edit checks its file out, the first save creates the
// generated workspace and adds a new event's file, a commit locks, submits through the submit
// dialog and comes back unlocked, and the project's source-control menu offers its commands.
#include "PerforceProviderSupport.h"

#include "../../app/ModalWatcher.h"
#include "../SourceControlProjectTestSupport.h"
#include "CommitChangesCommand.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/Mixer.h"
#include "Model/MixerReturn.h"
#include "Model/NewObject.h"
#include "SourceControl/Perforce/P4ClientSpec.h"
#include "SourceControl/Perforce/P4PasswordProtection.h"
#include "SourceControl/SourceControlMenu.h"
#include "SourceControl/SubmitDialog.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "UnitOfWork.h"
#include "Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <mutex>

using Server = ScriptedP4Server;

namespace
{

// The depot behind the scripted server: each file's open action, head revision and lock, kept
// as the commands change them. Local paths map to "//depot/" and their path below the root.
class FakeDepot
{
public:
    // The state of one file. An empty action means that it is not open, and head 0 that it has not
    // been submitted yet; a new file open for add has the action "add" and head 0.
    struct File
    {
        QByteArray action;
        int head = 0;
        bool locked = false;
    };

    // The root is made absolute because the files are kept under absolute local paths and found by
    // comparing these strings.
    explicit FakeDepot(const QString& root)
        : mRoot(QDir(root).absolutePath())
    {
    }

    // Installs the handlers for the commands the provider sends. They keep a pointer to this depot
    // and a reference to the server, so both must exist for as long as commands may arrive.
    // "lock", "unlock", "fstat" and "opened" accept folder patterns, while "edit" and "add" take
    // the path as it stands.
    void serve(Server& server)
    {
        server.on("fstat", [this](const QByteArrayList& arguments, ClientUser* ui) {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const QByteArray& argument : paths(arguments)) {
                const QStringList known = matching(argument);
                // An unknown single path is answered with a warning, but a folder pattern that
                // matches nothing gets no answer at all.
                if (known.isEmpty() && !argument.endsWith("..."))
                    Server::sendMessage(ui, Error::E_WARN, argument + " - no such file(s).");
                for (const QString& path : known)
                    Server::sendRecord(ui, record(path));
            }
        });
        server.on("edit", [this](const QByteArrayList& arguments, ClientUser* ui) {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const QByteArray& argument : paths(arguments)) {
                auto it = mFiles.find(localOf(argument));
                // Only a submitted file can be edited. One that is open for add still has head 0
                // and is refused like an unknown one.
                if (it == mFiles.end() || it->head == 0) {
                    Server::sendMessage(ui, Error::E_WARN, argument + " - file(s) not on client.");
                    continue;
                }
                it->action = "edit";
                Server::sendRecord(ui, record(it.key()));
            }
        });
        server.on("add", [this](const QByteArrayList& arguments, ClientUser* ui) {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const QByteArray& argument : paths(arguments)) {
                const QString path = localOf(argument);
                // Creates the entry if the path is new, which leaves it at head 0 until a submit.
                mFiles[path].action = "add";
                Server::sendRecord(ui, record(path));
            }
        });
        server.on("opened", [this](const QByteArrayList& arguments, ClientUser* ui) {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const QByteArray& argument : paths(arguments)) {
                for (const QString& path : matching(argument)) {
                    if (!mFiles.value(path).action.isEmpty())
                        Server::sendRecord(ui, record(path));
                }
            }
        });
        // Builds the handler for either direction. The inner function holds its own copies of the
        // pointer and the flag, so it stays valid after this one has gone out of scope.
        auto locking = [this](bool locked) {
            return [this, locked](const QByteArrayList& arguments, ClientUser* ui) {
                std::lock_guard<std::mutex> lock(mMutex);
                for (const QByteArray& argument : paths(arguments)) {
                    for (const QString& path : matching(argument)) {
                        // matching() returns known paths only, so this access cannot create an
                        // entry.
                        mFiles[path].locked = locked;
                        Server::sendRecord(ui, record(path));
                    }
                }
            };
        };
        server.on("lock", locking(true));
        server.on("unlock", locking(false));
        server.on("where", [this](const QByteArrayList& arguments, ClientUser* ui) {
            // No lock is taken here, as the answer needs the root alone and that does not change
            // after construction.
            for (const QByteArray& argument : paths(arguments)) {
                const QString path = localOf(argument);
                const QByteArray below = QDir(mRoot).relativeFilePath(path).toUtf8();
                Server::sendRecord(ui, {{"depotFile", "//depot/" + below}, {"clientFile", "//ws/" + below},
                                        {"path", path.toUtf8()}});
            }
        });
        server.on("client", [this, &server](const QByteArrayList& arguments, ClientUser* ui) {
            // Just the saving form of the command is handled; a "client -o" gets no records from
            // here.
            if (arguments.contains("-i")) {
                std::lock_guard<std::mutex> lock(mMutex);
                // The name is taken from the form that was sent, so workspace() tells what the
                // provider really saved.
                mWorkspace = P4ClientSpec::fromForm(QString::fromUtf8(server.inputForm(ui))).name;
                Server::sendMessage(ui, Error::E_INFO, "Client " + mWorkspace.toUtf8() + " saved.");
            }
        });
        server.on("change", [this, &server](const QByteArrayList&, ClientUser* ui) {
            // Takes the form that belongs to the command, so that the test can find the
            // description in forms().
            server.inputForm(ui);
            Server::sendMessage(ui, Error::E_INFO, "Change 12 created.");
        });
        server.on("submit", [this](const QByteArrayList& arguments, ClientUser* ui) {
            std::lock_guard<std::mutex> lock(mMutex);
            // The number has to be the one given out by "change" above. The raw arguments are
            // compared because paths() would drop the flag.
            if (arguments != QByteArrayList{"-c", "12"}) {
                Server::sendMessage(ui, Error::E_FAILED, "No such change.");
                return;
            }
            for (File& file : mFiles) {
                // Files that are not open are passed over completely, so a file that is locked but
                // not open keeps its lock until an "unlock" names it.
                if (file.action.isEmpty())
                    continue;
                // An added file goes from 0 to 1 and an edited one from 1 to 2, which are the
                // revisions the test expects after the commit.
                ++file.head;
                file.action.clear();
                file.locked = false;
            }
            Server::sendRecord(ui, {{"submittedChange", "12"}});
        });
    }

    File file(const QString& path) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Returns a copy, or a file with the default values if the path is unknown.
        return mFiles.value(path);
    }
    QString workspace() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWorkspace;
    }
    // The files now open, locked or submitted, by path below the root.
    QStringList where(const std::function<bool(const File&)>& test) const
    {
        // The test function is called while the mutex is held. The mutex is not recursive, so the
        // function must look at its argument alone and not call the depot again.
        std::lock_guard<std::mutex> lock(mMutex);
        QStringList result;
        for (auto it = mFiles.cbegin(); it != mFiles.cend(); ++it) {
            if (test(it.value()))
                result << QDir(mRoot).relativeFilePath(it.key());
        }
        return result;
    }

    // Every file below the folder is in the depot at revision 1, not open.
    void submitFolder(const QString& folder)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Hidden files are included, since a project folder may hold some and they would otherwise
        // be unknown to the server.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            mFiles[QDir(it.next()).absolutePath()].head = 1;
    }

private:
    // The file arguments, flags left out.
    static QByteArrayList paths(const QByteArrayList& arguments)
    {
        QByteArrayList result;
        // A value that follows a flag, as the "12" in "-c 12", would stay in the result, so this
        // suits commands whose flags stand alone.
        for (const QByteArray& argument : arguments) {
            if (!argument.startsWith('-'))
                result << argument;
        }
        return result;
    }
    // An argument as a local path ("//depot/x" is "x" below the root).
    QString localOf(const QByteArray& argument) const
    {
        // The prefix has eight characters: "//depot/Game/x" becomes "Game/x" below the root.
        if (argument.startsWith("//depot/"))
            return QDir(mRoot).filePath(QString::fromUtf8(argument.mid(8)));
        return QString::fromUtf8(argument);
    }
    // The known files an argument names: itself, or those below a "folder..." pattern.
    QStringList matching(const QByteArray& argument) const
    {
        const QString text = localOf(argument);
        if (!text.endsWith(QLatin1String("...")))
            return mFiles.contains(text) ? QStringList{text} : QStringList();
        // Removing the three dots leaves a plain prefix of the path. For "/r/Game/..." it is
        // "/r/Game/", so files in deeper folders match too.
        const QString prefix = text.chopped(3);
        QStringList result;
        for (auto it = mFiles.cbegin(); it != mFiles.cend(); ++it) {
            if (it.key().startsWith(prefix))
                result << it.key();
        }
        return result;
    }
    // Builds the answer fields for one file. The callers already hold the mutex, so taking it here
    // again would block for good; the same goes for matching().
    Server::Fields record(const QString& path) const
    {
        const File file = mFiles.value(path);
        Server::Fields fields = {{"depotFile", "//depot/" + QDir(mRoot).relativeFilePath(path).toUtf8()},
                                 {"clientFile", path.toUtf8()}};
        // A file without a submitted revision has no revision fields. For the others the workspace
        // is reported at head, and the head action is "add" for revision 1 and "edit" from
        // revision 2 on.
        if (file.head > 0) {
            const QByteArray head = QByteArray::number(file.head);
            fields << std::make_pair(QByteArray("headRev"), head) << std::make_pair(QByteArray("haveRev"), head)
                   << std::make_pair(QByteArray("headAction"), QByteArray(file.head == 1 ? "add" : "edit"));
        }
        if (!file.action.isEmpty())
            fields << std::make_pair(QByteArray("action"), file.action);
        // The field stands for the user's own lock through its presence; the value stays empty.
        if (file.locked)
            fields << std::make_pair(QByteArray("ourLock"), QByteArray());
        return fields;
    }

    QString mRoot;
    // Guards mFiles and mWorkspace, since a command may be handled on another thread than the one
    // on which the test asks for the state. It is mutable so that the const readers can lock it.
    mutable std::mutex mMutex;
    // Keyed by absolute local path, which also gives where() and matching() a sorted order.
    QMap<QString, File> mFiles;
    QString mWorkspace;
};

// Puts a saved project, the depot that holds its files and a bound provider together. A test works
// on the project, waits with settle() or eventually() and then compares the depot's state with the
// commands recorded by the server.
class PerforceProjectTest : public PerforceProviderFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        projectFile = QDir(folder.path()).filePath(QStringLiteral("Game/Game.kavro"));
        {
            // The data set that writes the project lives in its own block, so it is gone before
            // the project is opened from disk.
            WorkspaceDataSet created;
            ASSERT_TRUE(created.saveAs(projectFile));
        }
        // Has to follow the saving, because it takes over the files it finds on disk. From here on
        // the server knows them at revision 1.
        depot.submitFolder(QFileInfo(projectFile).absolutePath());
        depot.serve(server);
        project = std::make_unique<WorkspaceDataSet>(projectFile, nullptr);
        ASSERT_NE(project->workspace(), nullptr);
        // The fixture's provider belongs to its own data set; the project gets one of its model.
        ownProvider = PerforceProvider::create(ManagedObjectFactory(project->model()), QUuid::createUuid());
        // A plain pointer to the object that ownProvider holds; it must not be used after
        // ownProvider has let go of it.
        bound = qobject_cast<PerforceProvider*>(ownProvider.data());
        ASSERT_NE(bound, nullptr);
        // Attached before the properties are set, so that operations started by these settings are
        // counted and settle() can wait for them.
        boundCompleted = std::make_unique<QSignalSpy>(bound, &SourceControlProvider::asyncFileOpCompleted);
        bound->setP4Host(QStringLiteral("PC1"));
        bound->setP4Port(QStringLiteral("1666"));
        bound->setP4User(QStringLiteral("alice"));
        project->setSourceControlProvider(bound);
        project->setLocationInDepot(QStringLiteral("//depot/Game"));
        settle();
    }
    // The order follows the dependencies: the spy watches the provider, and the new objects and
    // the provider come from the project's model. So the project is told to drop the provider
    // first and is itself destroyed last.
    void TearDown() override
    {
        boundCompleted.reset();
        newObjects.clear();
        if (project)
            project->setSourceControlProvider(nullptr);
        ownProvider = ManagedObjectPtr();
        project.reset();
    }

    // Waits until every operation the bound provider queued so far has reported.
    void settle()
    {
        // The number is read once, so operations that are queued during the wait are not waited
        // for.
        const unsigned int last = bound->lastOperationId();
        // No wait takes place when the last number is 0 or 1. A failed assertion leaves this
        // method only, and the calling test runs on with the failure recorded.
        while (!reported(*boundCompleted, last) && last > 1)
            ASSERT_TRUE(boundCompleted->wait(5000)) << "operation " << last << " never reported";
        // Delivers events that are already posted, so that their effects are visible to the checks
        // that follow.
        QCoreApplication::sendPostedEvents();
    }
    // Runs the event loop until the condition holds (at most five seconds).
    static bool eventually(const std::function<bool()>& condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition() && elapsed.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // Asked once more after the loop, so a condition that became true in the last round still
        // counts.
        return condition();
    }
    QString fileOf(ManagedObject* object) const
    {
        return project->registry()->fileMapperForObject(object)->absoluteFilePath();
    }
    Mixer* mixer() const { return qobject_cast<Mixer*>(project->workspace()->mixer()); }
    QByteArrayList commandsStartingWith(const QByteArray& prefix) const
    {
        QByteArrayList result;
        // The prefixes are passed with a closing space, as in "edit ", so that the whole command
        // word is compared.
        for (const QByteArray& command : server.commands()) {
            if (command.startsWith(prefix))
                result << command;
        }
        return result;
    }
    QStringList menuTexts() const
    {
        // A new menu is built for each call, so its entries reflect the project's state at that
        // moment.
        SourceControlMenu menu(project.get(), {}, false, nullptr);
        EXPECT_EQ(menu.title(), QStringLiteral("Perforce (Legacy Integration)"));
        return sc_test::actionTexts(&menu);
    }

    QTemporaryDir folder;
    QString projectFile;
    // Built from the path of the temporary folder, which is why folder has to be declared above
    // it.
    FakeDepot depot{folder.path()};
    std::unique_ptr<WorkspaceDataSet> project;
    ManagedObjectPtr ownProvider;
    PerforceProvider* bound = nullptr;
    std::unique_ptr<QSignalSpy> boundCompleted;
    // Keeps objects created by a test alive after the block that made them has ended. TearDown
    // releases them before the project.
    QList<ManagedObjectPtr> newObjects;
};

} // namespace

TEST_F(PerforceProjectTest, EditsCheckOutTheFirstSaveCreatesTheWorkspaceAndACommitSubmitsThroughTheDialog)
{

    // An edit checks the edited object's file out.
    MixerReturn* reverb = mixer()->returnBuses().value(0);
    ASSERT_NE(reverb, nullptr);
    const QString returnFile = fileOf(reverb);
    // Commands from the set-up are dropped, so the one "edit" expected below can only come from
    // the renaming.
    server.clearCalls();
    {
        UndoMacroScope macro(QStringLiteral("Rename"));
        reverb->setName(QStringLiteral("Hall"));
    }
    // The check-out goes at the end of the edit session, from the event loop.
    EXPECT_TRUE(eventually([&] { return !commandsStartingWith("edit ").isEmpty(); }));
    // The command has been recorded at this point, but the operation may still be running; the
    // depot's state is read only after it has reported.
    settle();
    const QByteArrayList edits = commandsStartingWith("edit ");
    // A single command is expected for the whole edit session, though it may name more than one
    // file.
    ASSERT_EQ(edits.size(), 1) << server.commands().join('\n').constData();
    EXPECT_TRUE(edits.first().split(' ').contains(returnFile.toUtf8())) << edits.first().constData();
    EXPECT_EQ(depot.file(returnFile).action, QByteArray("edit"));

    // A new event: its file is new.
    Event* shot = nullptr;
    {
        UndoMacroScope macro(QStringLiteral("New Event"));
        auto* events = qobject_cast<Folder*>(project->workspace()->masterEventFolder());
        ManagedObjectPtr made = createNewObject(events, QStringLiteral("Event"));
        // The local pointer ends with the block while shot is used until the end of the test, so
        // the object is held here.
        newObjects.append(made);
        shot = qobject_cast<Event*>(made.data());
        ASSERT_NE(shot, nullptr);
        shot->setUpNewEvent(project->workspace(), true);
        shot->setName(QStringLiteral("Shot"));
        events->addItem(shot);
    }
    settle();

    // The first save creates the generated workspace over the project's folder and adds the
    // new event's file.
    sc_test::BoxAnswers boxes;
    // Message boxes are answered with Yes so that they cannot hold up the test, and their texts
    // are collected for the checks.
    boxes.answer = QMessageBox::Yes;
    server.clearCalls();
    ASSERT_TRUE(project->unitOfWork()->save());
    settle();
    EXPECT_EQ(depot.workspace(), QStringLiteral("Game-PC1-zevosarnel"));
    EXPECT_EQ(bound->workspaceName(), QStringLiteral("Game-PC1-zevosarnel"));
    EXPECT_TRUE(bound->isWorkspaceGenerated());
    ASSERT_FALSE(server.forms().isEmpty());
    // The form that was sent is read back, so name, root and owner are checked as the server
    // receives them.
    const P4ClientSpec spec = P4ClientSpec::fromForm(QString::fromUtf8(server.forms().first()));
    EXPECT_EQ(spec.name, QStringLiteral("Game-PC1-zevosarnel"));
    // The root is the temporary folder, one level above the project's own folder Game. This fits
    // the depot, where "//depot/Game" lies directly below the root.
    EXPECT_EQ(QDir(spec.root).absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_EQ(spec.owner, QStringLiteral("alice"));
    const QStringList added = depot.where([](const FakeDepot::File& file) { return file.action == "add"; });
    const QString shotFile = fileOf(shot);
    // The new event's file must be the only one open for add; the files that were in the depot
    // from the start are not added again.
    EXPECT_EQ(added, QStringList{QDir(folder.path()).relativeFilePath(shotFile)});
    // The file checked out before the save stays open for edit until the commit.
    EXPECT_EQ(depot.file(returnFile).action, QByteArray("edit"));
    // The workspace is created without a question to the user.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();

    // The commit locks the pending changes, asks through the submit dialog (typed and clicked),
    // submits change 12 and unlocks: everything comes back at head revision 1, unlocked.
    int dialogs = 0;
    // The command runs modal dialogs and does not return until they are closed, so the submit
    // dialog has to be answered from this callback.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<WorkspaceDataSetSubmitDialog*>(modal);
        if (!dialog)
            return; // the progress dialogs run on by themselves
        ++dialogs;
        EXPECT_FALSE(dialog->submitButton()->isEnabled()) << "a description comes first";
        // Reads the depot in the middle of the commit: the locks must already be held while the
        // user is still typing.
        EXPECT_FALSE(depot.where([](const FakeDepot::File& file) { return file.locked; }).isEmpty())
            << "the changes are locked while the dialog asks";
        dialog->descriptionEntry()->setHintShown(false);
        QTextEdit* text = dialog->descriptionEntry()->textEdit();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Hall reverb"));
        EXPECT_TRUE(dialog->submitButton()->isEnabled());
        // Closes the dialog the way a user would, which lets the commit go on with the submit.
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    });
    // The positions compared below are to come from the commit alone.
    server.clearCalls();
    CommitChangesCommand commit(project.get());
    ASSERT_TRUE(commit.canExecute());
    commit.execute();
    settle();
    EXPECT_EQ(dialogs, 1);
    // The first 40 characters identify the question without tying the test to the rest of its
    // wording.
    EXPECT_EQ(boxes.texts.value(0).left(40), QStringLiteral("Synchronizing and merging the project is"));
    const QByteArrayList commands = server.commands();
    // If no lock command was sent, the search is for an empty entry and gives -1, which the first
    // check below catches. A missing "change" or "submit" gives -1 as well and fails its
    // comparison.
    const int lockAt = commands.indexOf(commandsStartingWith("lock ").value(0));
    const int changeAt = commands.indexOf("change -i");
    const int submitAt = commands.indexOf("submit -c 12");
    EXPECT_GE(lockAt, 0) << commands.join('\n').constData();
    EXPECT_GT(changeAt, lockAt);
    EXPECT_GT(submitAt, changeAt);
    // The last form is the one of the change, and it has to carry the text typed into the dialog.
    EXPECT_TRUE(server.forms().last().contains("Hall reverb")) << server.forms().last().constData();
    // Looks at the whole depot and not just at the two files of this test, so a file that was
    // locked but not submitted would show up here too.
    EXPECT_TRUE(depot.where([](const FakeDepot::File& file) { return file.locked || !file.action.isEmpty(); })
                    .isEmpty());
    EXPECT_EQ(depot.file(shotFile).head, 1);
    // The edited file started at 1 and the submit raised it to 2, while the new event's file went
    // from 0 to 1.
    EXPECT_EQ(depot.file(returnFile).head, 2);
    // The provider's own stored status has to agree with the depot after the commit, without being
    // asked for again by the test.
    const SourceControlFileStat stat = bound->cachedFileStat(returnFile);
    EXPECT_EQ(stat.headRevision, 2);
    EXPECT_FALSE(stat.locked);
    EXPECT_EQ(stat.action, SourceControlFileStat::None);

    // The project is in the depot: the menu offers every project command.
    EXPECT_EQ(menuTexts(), QStringList({QStringLiteral("Sync Latest && Merge Project..."),
                                        QStringLiteral("Sync Latest, Merge && Commit..."),
                                        QStringLiteral("Revert Project..."),
                                        QStringLiteral("Identify Local Changes...")}));
}

TEST_F(PerforceProjectTest, AReopenedProjectDescribesItsWorkspaceAndProtectsAPasswordStoredInClearText)
{
    bound->setWorkspaceName(QStringLiteral("ws"));
    // As a per-user file of an earlier version, or one edited by hand, holds it.
    bound->setPropertyValue("p4Password", QStringLiteral("plain-pw"));
    settle();
    ASSERT_TRUE(project->unitOfWork()->save());
    const QString folderPath = QFileInfo(projectFile).absolutePath();
    // Searches every file below the project folder, hidden ones included, so the test does not
    // depend on which file holds the password.
    const auto filesHolding = [&folderPath](const QByteArray& text) {
        QStringList found;
        QDirIterator files(folderPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (sc_test::readAll(path).contains(text))
                found << path;
        }
        return found;
    };
    // Proves that the text really is on disk at first. Without this the closing check, that no
    // file holds it, could pass for the wrong reason.
    ASSERT_EQ(filesHolding("plain-pw").size(), 1) << "the fixture's per-user file holds the clear text";
    // Closes the project completely: the spy goes before the provider it watches, and the pointer
    // is cleared so that the old object is not used again. What the reopened project knows can
    // then come only from its files.
    boundCompleted.reset();
    ownProvider = ManagedObjectPtr();
    bound = nullptr;
    project.reset();
    server.clearCalls();

    project = std::make_unique<WorkspaceDataSet>(projectFile, nullptr);
    // This time the provider is not created by the test; the project has to bring it back from
    // what was saved.
    bound = qobject_cast<PerforceProvider*>(project->currentSourceControlProvider());
    ASSERT_NE(bound, nullptr);
    // Held as in SetUp, so that settle() and TearDown work on the new provider without a change.
    ownProvider = bound;
    // The old spy was tied to the old provider, so the new one needs its own before settle() can
    // be used.
    boundCompleted = std::make_unique<QSignalSpy>(bound, &SourceControlProvider::asyncFileOpCompleted);
    EXPECT_EQ(bound->workspaceName(), QStringLiteral("ws"));
    // The description ("client -o") of the client last set before it.
    const auto describedClients = [this] {
        QByteArrayList clients;
        QByteArray client;
        // Walks through the calls in order and remembers the client set last, because "client -o"
        // does not name its workspace. The plain command list would not show which one was meant.
        for (const Server::Call& call : server.calls()) {
            if (call.name == "SetClient")
                client = call.values.value(0);
            else if (call.name == "Run" && call.values == QByteArrayList { "client", "-o" })
                clients << client;
        }
        return clients;
    };
    EXPECT_TRUE(eventually([&] { return !describedClients().isEmpty(); }))
        << "the stored workspace is described: " << server.commands().join(", ").constData();
    EXPECT_EQ(describedClients().value(0), QByteArray("ws"));
    // The stored property is protected as soon as the project is open, while the getter still
    // returns the password itself.
    EXPECT_TRUE(P4PasswordProtection::isProtected(bound->stringPropertyValue("p4Password")));
    EXPECT_EQ(bound->p4Password(), QStringLiteral("plain-pw"));
    // Protecting the password changes a stored property, but it must neither count as unsaved work
    // nor leave a step to undo.
    EXPECT_FALSE(project->unitOfWork()->hasUncommittedWork()) << "opening leaves the project unmodified";
    EXPECT_EQ(project->undoStack()->count(), 0);
    settle();
    QCoreApplication::processEvents();
    // Compared again after the pending operations and events are through, so a second description
    // that arrives late would be noticed.
    EXPECT_EQ(describedClients(), QByteArrayList { "ws" }) << "once";

    // The next save writes the per-user file with the password protected.
    ASSERT_TRUE(project->unitOfWork()->save());
    // The clear text must be gone from all files of the folder, not just from the one that held
    // it.
    EXPECT_TRUE(filesHolding("plain-pw").isEmpty());
}
