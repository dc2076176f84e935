/*
 * Checks how the provider turns settings into a server URL, follows its workspace's description,
 * and reports results and errors from the component. Most tests script the fake, act on the
 * provider, settle, and then compare both the provider's state and the arguments the fake
 * received. Answers are scripted before the events that trigger the request are delivered, since
 * settle runs the whole exchange. The last test works with its own saved project and a second
 * provider, and shares only the fake with the fixture.
 */
#include "TfsProviderSupport.h"

#include "UndoStack.h"
#include "UnitOfWork.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace
{
using TfsProviderTest = TfsProviderFixture;
} // namespace

TEST_F(TfsProviderTest, ComposesTheServerUrlFromItsSettings)
{
    ASSERT_NE(provider, nullptr) << "the model makes the class for its entity";
    EXPECT_EQ(provider->name(), QStringLiteral("Team Foundation Server"));
    EXPECT_EQ(provider->hostName(), QStringLiteral("TFS"));
    EXPECT_EQ(provider->composedServerUrl(), QStringLiteral("http://:8080")) << "defaults: scheme and port are added";
    EXPECT_TRUE(provider->description().startsWith(QStringLiteral("Server URL: http://:8080\n")));
    const struct
    {
        const char* server;
        const char* path;
        int port;
        const char* protocol;
        const char* url;
    } cases[] = {
        { "S", "P", 8080, "http", "http://S:8080/P" },
        { "S", "", 8080, "http", "http://S:8080" },
        { "S", "", 443, "https", "https://S:443" },
        { "S", "", 443, "HTTPS", "http://S:443" },
        { "S", "", 443, "ftp", "http://S:443" },
        { "HTTPS://tfs.example/tfs", "P", 9000, "http", "HTTPS://tfs.example/tfs" },
        { "http://tfs:8080/tfs", "", 443, "https", "http://tfs:8080/tfs" },
    };
    // Each case sets all four settings, so nothing carries over from the case before. No settle is
    // needed, because the URL follows the settings at once.
    for (const auto& c : cases) {
        provider->setServerURL(QString::fromLatin1(c.server));
        provider->setConnectionPath(QString::fromLatin1(c.path));
        provider->setConnectionPort(c.port);
        provider->setConnectionProtocol(QString::fromLatin1(c.protocol));
        EXPECT_EQ(provider->composedServerUrl(), QString::fromLatin1(c.url)) << c.server << " " << c.protocol;
        EXPECT_EQ(provider->repositoryPathPrefix(), QString::fromLatin1(c.url));
    }
    // The path and port are still those of the last case, empty and 443, which is why the text
    // below shows port 443 and not the default 8080.
    provider->setServerURL(QStringLiteral("S"));
    provider->setConnectionProtocol(QStringLiteral("http"));
    provider->setWorkspaceName(QStringLiteral("W"));
    EXPECT_EQ(provider->description(),
        QStringLiteral("Server URL: http://S:443\nConnection path: \nConnection port: 443\nWorkspace: W"));
    EXPECT_EQ(provider->connectionSettings().serverUrl, QStringLiteral("http://S:443"));
}

TEST_F(TfsProviderTest, FailedSingleFileCallsAreRewordedUnlessTheCacheExplainsThem)
{
    connectTo(QStringLiteral("S"), QStringLiteral("W"));
    const QString edited = QStringLiteral("/p/edited.xml");
    const QString plain = QStringLiteral("/p/plain.xml");
    // Both files fail with the same text, but only the edited one comes back with a status. That
    // status is what keeps the component's text in the first checkout; the second gets the
    // provider's own wording.
    server.on(QStringLiteral("checkoutFiles"), [&](const FakeTfsCall& call) {
        if (call.arguments[2].contains(edited))
            return fakeStats({ fakeStatus("$/p/edited.xml", edited, SourceControlFileStat::Edit) }, "TF1: busy");
        return fakeStats({}, QStringLiteral("TF1: busy"));
    });
    QString error;
    EXPECT_FALSE(provider->checkout(edited, false, error));
    EXPECT_EQ(error, QStringLiteral("TF1: busy"));
    EXPECT_FALSE(provider->checkout(plain, false, error));
    EXPECT_EQ(error, QStringLiteral("Failed to checkout/add \"/p/plain.xml\""));

    server.on(QStringLiteral("removeFiles"), [&](const FakeTfsCall& call) {
        // The path arrives wrapped in one extra character at each end; cutting both gives the bare
        // path, which holds for a single file only.
        const QString path = call.arguments[2].mid(1).chopped(1);
        // The fourth value is the head revision: 4 for kept.xml, which gets the reworded error,
        // and 0 for new.xml, which keeps the component's text.
        return fakeStats({ fakeStatus("$/p/x", path, 0, path.contains("new") ? 0 : 4) }, "TF2: no");
    });
    EXPECT_FALSE(provider->remove(QStringLiteral("/p/kept.xml"), error));
    EXPECT_EQ(error, QStringLiteral("Failed to remove \"/p/kept.xml\"."));
    EXPECT_FALSE(provider->remove(QStringLiteral("/p/new.xml"), error));
    EXPECT_EQ(error, QStringLiteral("TF2: no")) << "no head revision: the component's text";

    server.answer(QStringLiteral("renameFile"), fakeStats({}, QStringLiteral("TF3: no")));
    EXPECT_FALSE(provider->rename(QStringLiteral("/p/a"), QStringLiteral("/p/b"), error));
    EXPECT_EQ(error, QStringLiteral("Failed to rename \"/p/a\" to \"/p/b\"."));

    // An answer without an error counts as success even though it carries no status. The second
    // parameter of checkout reaches the component as the last argument, with true sent as 1.
    server.answer(QStringLiteral("checkoutFiles"), FakeTfsAnswer());
    EXPECT_TRUE(provider->checkout(plain, true, error));
    EXPECT_EQ(server.callsOf(QStringLiteral("checkoutFiles")).last().arguments.last(), QStringLiteral("1"));
}

TEST_F(TfsProviderTest, TheLastDescriptionDecidesWhetherTheWorkspaceIsGenerated)
{
    QSignalSpy initialized(provider, &SourceControlProvider::initialized);
    // The extra text after the marker shows that the comment need not equal the marker for the
    // workspace to count as generated.
    answerDescription(describedAs(QStringLiteral("W1"), TfsProvider::generatedMarker() + QStringLiteral(" extra"),
        QStringLiteral("/work/W1")));
    connectTo(QStringLiteral("S"), QStringLiteral("W1"));
    EXPECT_TRUE(provider->isInitialized());
    EXPECT_TRUE(provider->isWorkspaceGenerated());
    EXPECT_EQ(provider->workspaceFormString(), formatWorkspaceDescription(provider->currentDescription()));
    EXPECT_EQ(provider->clientWorkspaceRoot(), QStringLiteral("/work/W1"));
    EXPECT_EQ(server.callsOf(QStringLiteral("getWorkspaceDescription")).last().arguments,
        QStringList({ "http://S:8080", "W1" }));

    // Without the marker the same provider switches to hand-made, and the form stored for W1 is
    // emptied.
    answerDescription(describedAs(QStringLiteral("W2"), QStringLiteral("made by hand")));
    provider->setWorkspaceName(QStringLiteral("W2"));
    settle();
    EXPECT_FALSE(provider->isWorkspaceGenerated());
    EXPECT_TRUE(provider->workspaceFormString().isEmpty());
    EXPECT_EQ(provider->setWorkspaceRoot(QStringLiteral("/elsewhere")), 0u) << "a chosen workspace is never remapped";

    // A failed read keeps the name and the form and still ends initialized.
    answerDescription(QString(), QStringLiteral("TF14061: The workspace does not exist."));
    // W2 left the form empty, so it is filled here to show that a failed read does not touch it.
    // The description and the root, in contrast, are reset.
    provider->setWorkspaceFormString(QStringLiteral("kept"));
    provider->setWorkspaceName(QStringLiteral("W3"));
    settle();
    EXPECT_TRUE(provider->isInitialized());
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("W3"));
    EXPECT_EQ(provider->workspaceFormString(), QStringLiteral("kept"));
    EXPECT_EQ(provider->currentDescription(), TfsWorkspaceDescription());
    EXPECT_TRUE(provider->clientWorkspaceRoot().isEmpty());
    // A lower bound, one signal for each of W1, W2 and W3; further signals are allowed.
    EXPECT_GE(initialized.count(), 3);
}

TEST_F(TfsProviderTest, AnAnswerForAnEarlierWorkspaceNameDoesNotUndoALaterChoice)
{
    connectTo(QStringLiteral("S"), QStringLiteral("W1"));
    // Two names chosen before the server answers the first.
    provider->setWorkspaceName(QStringLiteral("Mine"));
    // Starts the request for Mine under its own id without waiting for the answer. If the events
    // were left undelivered, no request would be under way when Theirs is chosen.
    QCoreApplication::sendPostedEvents();
    const unsigned int mine = provider->lastOperationId();
    provider->setWorkspaceName(QStringLiteral("Theirs"));
    QCoreApplication::sendPostedEvents();
    const unsigned int theirs = provider->lastOperationId();
    ASSERT_GT(theirs, mine);
    // Waits for the later id alone; the check below then requires the earlier one to have reported
    // by that time as well.
    while (!reported(theirs))
        ASSERT_TRUE(completed->wait(5000));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(reported(mine));
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("Theirs"));
    // The fixture's handler echoes the name it was asked for, so this tells which of the two
    // answers was kept.
    EXPECT_EQ(provider->currentDescription().workspaceName, QStringLiteral("Theirs"));
    EXPECT_TRUE(provider->isInitialized());
    EXPECT_EQ(provider->lastOperationId(), theirs) << "the stale answer asked the server again";
    QStringList asked;
    for (const FakeTfsCall& call : server.callsOf(QStringLiteral("getWorkspaceDescription")))
        asked << call.arguments.last();
    // One request per name, in the order chosen: the outdated answer neither brought Mine back nor
    // caused another read.
    EXPECT_EQ(asked, QStringList({ "W1", "Mine", "Theirs" }));
}

TEST_F(TfsProviderTest, LoadingWithoutAWorkspaceCountsAsGenerated)
{
    provider->setServerURL(QStringLiteral("S"));
    settle();
    provider->didLoad();
    // didLoad only starts the work; the provider becomes initialized once the operation has been
    // settled.
    EXPECT_FALSE(provider->isInitialized());
    settle();
    EXPECT_TRUE(provider->isInitialized());
    EXPECT_TRUE(provider->isWorkspaceGenerated());
    EXPECT_EQ(provider->workspaceFormString(), formatWorkspaceDescription(TfsWorkspaceDescription()));
    // Even a description with nothing filled in is written as a full form, with six line breaks,
    // so the form is not empty here.
    EXPECT_EQ(provider->workspaceFormString().count(QLatin1Char('\n')), 6);
    // With no name there is nothing to look up, so the provider becomes initialized without asking
    // for a description.
    EXPECT_TRUE(server.callsOf(QStringLiteral("getWorkspaceDescription")).isEmpty());

    // An empty name is taken from the stored form.
    answerDescription(describedAs(QStringLiteral("Stored"), TfsProvider::generatedMarker()));
    // The workspace name is still empty at this point. didLoad takes Stored from the form and then
    // asks the server about it, which is why the answer has to be scripted first.
    provider->setWorkspaceFormString(describedAs(QStringLiteral("Stored"), TfsProvider::generatedMarker()));
    settle();
    provider->didLoad();
    settle();
    EXPECT_EQ(server.callsOf(QStringLiteral("getWorkspaceDescription")).last().arguments.last(), QStringLiteral("Stored"));
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("Stored"));
}

TEST_F(TfsProviderTest, GeneratedWorkspacesAreCreatedAndMoved)
{
    // These supply the owner and computer name written into the new description, so they stay set
    // until settle has run the creation.
    qputenv("USERNAME", "Sound Designer");
    qputenv("COMPUTERNAME", "AUDIO-PC");
    provider->setServerURL(QStringLiteral("S"));
    settle();
    // This is what the provider reads back after creating the workspace. Its owner is anna, not
    // Sound Designer, so the later move can show which of the two descriptions it starts from.
    answerDescription(describedAs(QStringLiteral("MyGame-TFS-zevosarnel"), TfsProvider::generatedMarker(),
        QStringLiteral("/work")));
    const unsigned int id = provider->createNamedWorkspace(
        QStringLiteral("MyGame-TFS-zevosarnel"), QStringLiteral("/work"), QStringLiteral("$/Games"));
    EXPECT_NE(id, 0u);
    // A provider that is creating a workspace is not initialized until the creation has finished
    // and been read back.
    EXPECT_FALSE(provider->isInitialized());
    settle();
    qunsetenv("USERNAME");
    qunsetenv("COMPUTERNAME");
    const auto created = server.callsOf(QStringLiteral("createOrUpdateWorkspace"));
    ASSERT_EQ(created.size(), 1);
    // The second argument is the description as text; parsing it back checks the fields without
    // depending on the layout.
    const TfsWorkspaceDescription written = parseWorkspaceDescription(created[0].arguments[1]);
    EXPECT_EQ(written.workspaceName, QStringLiteral("MyGame-TFS-zevosarnel"));
    EXPECT_EQ(written.owner, QStringLiteral("Sound Designer"));
    EXPECT_EQ(written.computerName, QStringLiteral("AUDIO-PC"));
    EXPECT_EQ(written.comment, TfsProvider::generatedMarker());
    ASSERT_EQ(written.workingFolders.size(), 1);
    EXPECT_EQ(written.workingFolders[0].sourceControlFolder, QStringLiteral("$/Games"));
    EXPECT_EQ(written.workingFolders[0].localFolder, QStringLiteral("/work"));
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("MyGame-TFS-zevosarnel"));
    EXPECT_TRUE(provider->isInitialized());
    EXPECT_TRUE(provider->isWorkspaceGenerated());
    EXPECT_EQ(provider->clientWorkspaceRoot(), QStringLiteral("/work"));

    QSignalSpy moved(provider, &WorkspaceBasedSourceControlProvider::workspaceRootUpdated);
    // The workspace is generated and has a working folder, so the move is allowed and returns a
    // real operation id. The hand-made W2 in an earlier test gets 0 for the same call.
    EXPECT_NE(provider->setWorkspaceRoot(QStringLiteral("/moved")), 0u);
    settle();
    EXPECT_EQ(moved.count(), 1);
    // The new root is checked in what was sent, because the fake goes on describing the workspace
    // with /work.
    const TfsWorkspaceDescription update
        = parseWorkspaceDescription(server.callsOf(QStringLiteral("createOrUpdateWorkspace")).last().arguments[1]);
    EXPECT_EQ(update.workingFolders[0].localFolder, QStringLiteral("/moved"));
    EXPECT_EQ(update.owner, QStringLiteral("anna")) << "the rest of the description, as the server read it back, is kept";

    // The waiting form reports the component's text.
    FakeTfsAnswer refused;
    refused.error = QStringLiteral("TF14044: access denied");
    server.answer(QStringLiteral("createOrUpdateWorkspace"), refused);
    QString error;
    // This overload returns the outcome directly, so no settle follows. A refused creation still
    // leaves the provider initialized and usable for another attempt.
    EXPECT_FALSE(provider->createNamedWorkspace(QStringLiteral("X"), QStringLiteral("/x"), QStringLiteral("$/X"), error));
    EXPECT_EQ(error, QStringLiteral("TF14044: access denied"));
    EXPECT_TRUE(provider->isInitialized());
}

TEST_F(TfsProviderTest, SetWorkspaceRootWithoutAWorkingFolderStartsNothing)
{
    // A fresh provider counts as generated, so the 0 below comes from the missing working folder
    // and not from the rule that protects hand-made workspaces.
    EXPECT_TRUE(provider->isWorkspaceGenerated());
    EXPECT_EQ(provider->setWorkspaceRoot(QStringLiteral("/moved")), 0u);
    EXPECT_TRUE(server.calls().isEmpty());
}

TEST_F(TfsProviderTest, PrintingFailsAndNamesTheTargets)
{
    connectTo(QStringLiteral("S"), QStringLiteral("W"));
    QString target;
    QString error;
    EXPECT_FALSE(provider->printRevision(QStringLiteral("/p/a.txt"), 3, QStringLiteral("/out"), target, error));
    EXPECT_EQ(target, QStringLiteral("/p/a.txt#3")) << "an absolute file only gets the suffix";
    EXPECT_EQ(error, QStringLiteral("Printing file revisions is not available with Team Foundation Server."));
    // The target is filled in although the call fails. A relative name is placed under the output
    // folder, and revision 3 is appended as #3.
    provider->printRevision(QStringLiteral("a.txt"), 3, QStringLiteral("/out"), target, error);
    EXPECT_EQ(target, QStringLiteral("/out/a.txt#3"));

    // Both queries tell the same story: /p/a has head revision 4 and /p/b has 0, meaning none.
    server.answer(QStringLiteral("getPendingChanges"),
        fakeStats({ fakeStatus("$/p/a", "/p/a", 3, 4, 4), fakeStatus("$/p/b", "/p/b", 3, 0, 0) }));
    server.on(QStringLiteral("getFileStatus"), [](const FakeTfsCall&) {
        return fakeStats({ fakeStatus("$/p/a", "/p/a", 3, 4, 4), fakeStatus("$/p/b", "/p/b", 3, 0, 0) });
    });
    QStringList targets;
    // One file without a head revision stops the whole call. Although /p/a could be resolved, no
    // target is returned for it, and the error names the file that failed.
    EXPECT_FALSE(provider->printHeadRevision({ QStringLiteral("/p/a"), QStringLiteral("/p/b") }, "/out", targets, error));
    EXPECT_EQ(error, QStringLiteral("No head revision available for /p/b"));
    EXPECT_TRUE(targets.isEmpty()) << "nothing is printed";
}

TEST_F(TfsProviderTest, QueuedRequestsReportThroughTheProvider)
{
    connectTo(QStringLiteral("S"), QStringLiteral("W"));
    FakeTfsAnswer names;
    names.lists = { { "W", "Other" } };
    server.answer(QStringLiteral("getWorkspaces"), names);
    // Each spy is attached before its request is made, and a single settle at the end carries all
    // the requests through. A spy attached after settle would miss the signals.
    QSignalSpy listed(provider, &TfsProvider::availableWorkspacesUpdated);
    provider->requestAvailableWorkspaces();
    server.answer(QStringLiteral("findFiles"), fakeStats({ fakeStatus("$/Games/G.kavro", QString()) }));
    QSignalSpy found(provider, &SourceControlProvider::fileFound);
    const unsigned int find = provider->findFiles(QStringLiteral("*.kavro"));
    QSignalSpy depots(provider, &SourceControlProvider::depotsUpdated);
    provider->depots();
    QSignalSpy failures(provider, &SourceControlProvider::errorOccurred);
    server.answer(QStringLiteral("lockFiles"), fakeStats({}, QStringLiteral("TF10188: locked")));
    provider->lock({ QStringLiteral("/p/a") });
    settle();
    ASSERT_EQ(listed.count(), 1);
    EXPECT_EQ(listed.at(0).at(0).toStringList(), QStringList({ "W", "Other" }));
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toUInt(), find);
    EXPECT_EQ(found.at(0).at(1).value<SourceControlFileStat>().depotFile, QStringLiteral("http://S:8080/Games/G.kavro"));
    ASSERT_EQ(depots.count(), 1);
    // The server URL itself is reported as the only depot.
    EXPECT_EQ(depots.at(0).at(1).toStringList(), QStringList({ "http://S:8080" }));
    // The count covers all the queued requests, so the lock is the only one that may fail.
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("TF10188: locked"));
}

TEST_F(TfsProviderTest, AReopenedProjectReadsItsWorkspaceDescriptionOnce)
{
    // Lists the names asked about since the last clearCalls, in order, so it shows repeated reads
    // as well as wrong ones.
    const auto describedNames = [this] {
        QStringList names;
        for (const FakeTfsCall& call : server.callsOf(QStringLiteral("getWorkspaceDescription")))
            names << call.arguments.last();
        return names;
    };
    // A workspace made by hand, stored with the project's per-user data.
    const QString workspace = QStringLiteral("W1");
    {
        // Declared before both data sets, so the folder and the project file in it are removed
        // only after they are closed.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString projectFile = QDir(folder.path()).filePath(QStringLiteral("Game.kavro"));
        auto project = std::make_unique<WorkspaceDataSet>();
        ASSERT_TRUE(project->saveAs(projectFile));
        {
            ManagedObjectPtr made = TfsProvider::create(ManagedObjectFactory(project->model()), QUuid::createUuid());
            auto* bound = qobject_cast<TfsProvider*>(made.data());
            ASSERT_NE(bound, nullptr);
            bound->setServerURL(QStringLiteral("S"));
            bound->setWorkspaceName(workspace);
            QSignalSpy done(bound, &SourceControlProvider::asyncFileOpCompleted);
            // Does the job of settle for this provider, whose signals the fixture's spy does not
            // see. The id is taken once on entry, so an operation started by the final event
            // delivery needs another call.
            const auto waitForLast = [&] {
                const unsigned int last = bound->lastOperationId();
                const auto reported = [&] {
                    for (const QList<QVariant>& arguments : done)
                        if (arguments.at(0).toUInt() == last)
                            return true;
                    return false;
                };
                // Ids start at 2, so a last id of 1 or less means nothing was started and there is
                // nothing to wait for.
                while (last > 1 && !reported())
                    ASSERT_TRUE(done.wait(5000)) << "operation " << last << " never reported";
                QCoreApplication::sendPostedEvents();
            };
            waitForLast();
            // Drops whatever setting the server and name has asked, so that the counts below start
            // with attaching the provider to the project.
            server.clearCalls();
            project->setSourceControlProvider(bound);
            // Mapped in the depot, so that the save asks nothing.
            project->setLocationInDepot(QStringLiteral("$/Games"));
            // Attached to the project, it reads the description once the event loop turns.
            EXPECT_TRUE(describedNames().isEmpty());
            QCoreApplication::sendPostedEvents();
            waitForLast();
            EXPECT_TRUE(bound->isInitialized());
            EXPECT_EQ(describedNames(), QStringList { workspace });
            QCoreApplication::sendPostedEvents();
            ASSERT_TRUE(project->unitOfWork()->save());
        }
        // The provider's handle is already gone with the inner block. Closing the first data set
        // here means that what the second one shows must come from the saved file.
        project.reset();
        server.clearCalls();

        WorkspaceDataSet reopened(projectFile, nullptr);
        auto* back = qobject_cast<TfsProvider*>(reopened.currentSourceControlProvider());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->workspaceName(), workspace);
        QElapsedTimer waited;
        waited.start();
        // Opening the data set may already have started the read, before a spy could be attached,
        // so this polls the state and gives up after 5 seconds.
        while (!back->isInitialized() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(back->isInitialized()) << "the description was read";
        EXPECT_FALSE(back->isWorkspaceGenerated());
        // One more turn of the event loop gives a second read the chance to show up before the
        // requests are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(describedNames(), QStringList { workspace }) << "once";
        // Storing the description that was read must not count as an edit: a user who only opens
        // the project should have nothing to save and nothing to undo.
        EXPECT_FALSE(reopened.unitOfWork()->hasUncommittedWork()) << "opening leaves the project unmodified";
        EXPECT_EQ(reopened.undoStack()->count(), 0);
    }
}
