/*
 * Drives a provider's settings, workspace handling and file queries against a scripted server that
 * answers each command from a handler and records what it was sent. Setters queue work under
 * rising operation ids, so a test compares ids to see whether a request started, then calls
 * waitForAll before reading results. Descriptions reach the provider either through a queued
 * "client" command or directly through updateClientDesc, which needs no server. Handlers must be
 * registered before the call that triggers them, and recorded calls cleared before the step whose
 * commands are counted.
 */
#include "PerforceProviderSupport.h"

#include "SourceControl/Perforce/P4PasswordProtection.h"

#include <QDir>
#include <QFile>

using Server = ScriptedP4Server;

namespace
{
class PerforceProviderTest : public PerforceProviderFixture
{
protected:
    // A connected user with no workspace; the list queries it starts have reported.
    void connectAsAlice()
    {
        // The host starts no query, the port lists users and the user lists clients. Draining
        // these and then clearing the record lets a test count commands from zero.
        provider->setP4Host(QStringLiteral("PC1"));
        provider->setP4Port(QStringLiteral("1666"));
        provider->setP4User(QStringLiteral("alice"));
        waitForAll();
        server.clearCalls();
    }
    // The workspace the server describes for "client -o".
    void describeAs(const QByteArray& client, const QByteArray& owner, const QByteArray& root,
                    const QByteArray& description)
    {
        // Captures by copy because the handler runs when a later describe arrives, after the
        // reference parameters of this call may be gone.
        server.on("client", [=](const QByteArrayList&, ClientUser* ui) {
            Server::sendRecord(ui, {{"Client", client}, {"Owner", owner}, {"Root", root}, {"Description", description}});
        });
    }
};
} // namespace

TEST_F(PerforceProviderTest, IsMadeByTheModelForItsEntityAndDescribesItsConnection)
{
    ASSERT_NE(provider, nullptr);
    // Creation by entity name through the model must yield the concrete class, as this is a
    // separate path from the fixture's own instance.
    ManagedObjectPtr made(dataSet->model()->entity(QStringLiteral("PerforceProvider"))->createInstance(QUuid::createUuid()));
    EXPECT_NE(qobject_cast<PerforceProvider*>(made.data()), nullptr);

    EXPECT_EQ(provider->name(), QStringLiteral("Perforce (Legacy Integration)"));
    EXPECT_EQ(provider->repositoryPathPrefix(), QStringLiteral("//"));
    EXPECT_EQ(provider->description(), QStringLiteral("P4Port: \nP4Charset: \nP4User: \nP4Client: "));
    EXPECT_EQ(provider->refreshInterval(), 120000);
    EXPECT_TRUE(provider->refreshTimerActive());
    // Ids start at 1, so an unchanged 1 means that nothing was queued.
    EXPECT_EQ(provider->lastOperationId(), 1u) << "construction asks the server nothing";

    provider->setP4Charset(QStringLiteral("utf8"));
    provider->setP4User(QStringLiteral("alice"));
    provider->setWorkspaceName(QStringLiteral("ws"));
    provider->setP4Port(QStringLiteral("ssl:perforce:1666"));
    provider->setP4Password(QStringLiteral("hunter2"));
    // The password was set too, yet the expected text has no trace of it.
    EXPECT_EQ(provider->description(),
              QStringLiteral("P4Port: ssl:perforce:1666\nP4Charset: utf8\nP4User: alice\nP4Client: ws"));
    // The setters above queued queries; they are drained here so that none is still pending when
    // the fixture is torn down.
    waitForAll();
}

TEST_F(PerforceProviderTest, GeneratedWorkspacesAreThoseWhoseStoredFormNamesTheWorkspaceAndUser)
{
    struct Case
    {
        QString form;
        QString workspace;
        bool generated;
    };
    const QString aliceWs = generatedForm(QStringLiteral("ws"), QStringLiteral("alice"), QStringLiteral("/w"));
    // Generated means that the stored form's client and owner both equal the current workspace and
    // user, with letter case counting: a form for "WS" does not match "ws", and one owned by bob
    // fails for alice. With no form, only an empty workspace name matches.
    const QList<Case> cases = {
        {QString(), QString(), true},
        {QString(), QStringLiteral("ws"), false},
        {aliceWs, QStringLiteral("ws"), true},
        {aliceWs, QStringLiteral("other"), false},
        {generatedForm(QStringLiteral("ws"), QStringLiteral("bob"), QStringLiteral("/w")), QStringLiteral("ws"), false},
        {generatedForm(QStringLiteral("WS"), QStringLiteral("alice"), QStringLiteral("/w")), QStringLiteral("ws"), false},
    };
    provider->setP4User(QStringLiteral("alice"));
    for (const Case& c : cases) {
        // The form first: a name change with a stored form asks about the form's client.
        provider->setPropertyValue("workspaceName", c.workspace);
        provider->setP4WorkspaceForm(c.form);
        EXPECT_EQ(provider->isWorkspaceGenerated(), c.generated) << c.workspace.toStdString() << " " << c.form.toStdString();
        EXPECT_EQ(provider->workspaceFormMatches(), c.generated);
        // This depends on the name alone, so a workspace whose form does not match still counts as
        // present.
        EXPECT_EQ(provider->hasWorkspace(), !c.workspace.isEmpty());
    }
    waitForAll();
}

TEST_F(PerforceProviderTest, PathsTakeTheLetterCaseOfTheReportedRoot)
{
    // No root has been reported yet, so there is no casing to apply and the path comes back as
    // given.
    EXPECT_EQ(provider->normalizedPath(QStringLiteral("c:/work/proj/a.wav")), QStringLiteral("c:/work/proj/a.wav"));
    // Fed in directly, so the root is in place on return without waiting for a server reply.
    provider->updateClientDesc(generatedForm(QStringLiteral("ws"), QStringLiteral(""), QStringLiteral("C:/Work/Proj")));
    ASSERT_EQ(provider->clientWorkspaceRoot(), QStringLiteral("C:/Work/Proj"));
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("ws"));
    EXPECT_EQ(provider->lastOperationId(), 1u) << "the reported client starts no new describe";
    EXPECT_TRUE(provider->isInitialized());

    // The root is matched ignoring case and replaced by its reported spelling, while the rest of
    // the path keeps its own: "c:/work/proj/Assets/a.wav" becomes "C:/Work/Proj/Assets/a.wav". The
    // root itself is respelled too. Another drive, or a parent such as "c:/work", is left alone.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("c:/work/proj/Assets/a.wav"), QStringLiteral("C:/Work/Proj/Assets/a.wav")},
        {QStringLiteral("C:/WORK/PROJ"), QStringLiteral("C:/Work/Proj")},
        {QStringLiteral("D:/Other/a.wav"), QStringLiteral("D:/Other/a.wav")},
        {QStringLiteral("c:/work"), QStringLiteral("c:/work")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(provider->normalizedPath(c.first), c.second) << c.first.toStdString();

    // The comparison ignores case and accepts a folder with a trailing slash. The folder's own
    // "..." wildcard does not count as a path under it.
    EXPECT_TRUE(provider->isPathUnder(QStringLiteral("C:/Work/Proj/a.wav"), QStringLiteral("c:/work/proj/")));
    EXPECT_FALSE(provider->isPathUnder(QStringLiteral("C:/Work/Proj/..."), QStringLiteral("c:/work/proj/")));

    // Cache keys go through the same respelling, so an entry added, read and removed under three
    // different casings is still one entry.
    provider->addFileToFileStateCache(QStringLiteral("c:/work/proj/b.wav"));
    EXPECT_EQ(provider->cachedFileStat(QStringLiteral("C:/Work/Proj/b.wav")).clientFile,
              QStringLiteral("C:/Work/Proj/b.wav"));
    provider->removeFileFromFileStateCache(QStringLiteral("c:/WORK/proj/b.wav"));
    EXPECT_TRUE(provider->cachedFileStat(QStringLiteral("C:/Work/Proj/b.wav")).clientFile.isEmpty());
}

TEST_F(PerforceProviderTest, EachSettingStartsItsOwnQuery)
{
    struct Case
    {
        QByteArray property;
        QString value;
        QByteArrayList commands;
    };
    connectAsAlice();
    // The rows build on each other, since each value stays set for the rows after it. The password
    // row expects "clients -u bob" because the row before it changed the user to bob, so
    // reordering them changes the expected commands.
    const QList<Case> cases = {
        {"p4Port", QStringLiteral("1667"), {"users"}},
        {"p4Charset", QStringLiteral("utf8"), {"users"}},
        {"p4User", QStringLiteral("bob"), {"clients -u bob"}},
        {"p4Password", QStringLiteral("secret"), {"clients -u bob"}},
        {"p4Host", QStringLiteral("PC2"), {}},
        {"p4WorkspaceForm", QStringLiteral("Client: x\n"), {}},
        {"workspaceName", QStringLiteral("ws"), {"client -o"}},
    };
    for (const Case& c : cases) {
        const unsigned int before = provider->lastOperationId();
        // The password must go through its setter, which protects the value; writing the property
        // directly would store it as given.
        if (c.property == "p4Password")
            provider->setP4Password(c.value);
        else
            provider->setPropertyValue(c.property, c.value);
        // The id must rise by one for each expected command: 1 for a port change, 0 for a host
        // change.
        EXPECT_EQ(provider->lastOperationId() - before, unsigned(c.commands.size())) << c.property.constData();
        waitForAll();
        QByteArrayList run;
        // Logins are left out, so a row lists only the query that its setting causes.
        for (const QByteArray& command : commands())
            if (!command.startsWith("login"))
                run << command;
        EXPECT_EQ(run, c.commands) << c.property.constData();
        server.clearCalls();
    }

    // Setting a value again asks nothing.
    const unsigned int before = provider->lastOperationId();
    // The user is already bob from the third row.
    provider->setP4User(QStringLiteral("bob"));
    EXPECT_EQ(provider->lastOperationId(), before);
}

TEST_F(PerforceProviderTest, EmptyPortOrUserGiveEmptyListsAndCharsetWithoutPortAsksNothing)
{
    connectAsAlice();
    QSignalSpy users(provider, &PerforceProvider::availableUsersUpdated);
    QSignalSpy clients(provider, &PerforceProvider::availableClientsUpdated);
    const unsigned int before = provider->lastOperationId();
    // The port is cleared first so that the charset change below happens without one.
    provider->setP4Port(QString());
    provider->setP4User(QString());
    provider->setP4Charset(QStringLiteral("utf8"));
    EXPECT_EQ(provider->lastOperationId(), before);
    // Nothing has been waited for, so the empty lists are signalled from within the setters. The
    // count of one also shows that the charset change sent no second user list.
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(users.at(0).at(0).toStringList().isEmpty());
    ASSERT_EQ(clients.size(), 1);
    EXPECT_TRUE(clients.at(0).at(0).toStringList().isEmpty());

    // A password change lists the clients even without a user.
    provider->setP4Password(QStringLiteral("pw"));
    EXPECT_EQ(provider->lastOperationId(), before + 1);
    waitForAll();
}

TEST_F(PerforceProviderTest, ThePasswordIsStoredProtectedAndAClearOneIsProtectedOnLoad)
{
    provider->setP4Password(QStringLiteral("hunter2"));
    // Reads the raw stored property, whereas p4Password() gives back the clear text.
    const QString stored = provider->stringPropertyValue("p4Password");
    EXPECT_TRUE(P4PasswordProtection::isProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("hunter2")));
    EXPECT_EQ(provider->p4Password(), QStringLiteral("hunter2"));
    EXPECT_EQ(provider->connectionSettings().password, QStringLiteral("hunter2"));
    EXPECT_FALSE(provider->description().contains(QStringLiteral("hunter2")));

    // A per-user file written with the password in clear text.
    provider->setPropertyValue("p4Password", QStringLiteral("plain-pw"));
    EXPECT_EQ(provider->p4Password(), QStringLiteral("plain-pw"));
    provider->didLoad();
    EXPECT_TRUE(P4PasswordProtection::isProtected(provider->stringPropertyValue("p4Password")));
    EXPECT_EQ(provider->p4Password(), QStringLiteral("plain-pw"));
    waitForAll();
}

TEST_F(PerforceProviderTest, NewSettingsComeFromThePerforceEnvironment)
{
    const QList<QByteArray> names = {"P4PORT", "P4HOST", "P4USER", "P4CLIENT", "P4PASSWD", "P4CHARSET"};
    // The variables belong to the whole process, so their earlier values are kept and put back for
    // the tests that follow.
    QList<QByteArray> saved;
    for (const QByteArray& name : names)
        saved << qgetenv(name.constData());
    qputenv("P4PORT", "perforce:1666");
    qputenv("P4HOST", "BUILD7");
    qputenv("P4USER", "carol");
    qputenv("P4CLIENT", "carol-ws");
    qputenv("P4PASSWD", "envpw");
    qputenv("P4CHARSET", "utf8");
    // The environment is read during this call, which is why the variables can be restored before
    // the results are checked.
    provider->didCreate();
    for (int i = 0; i < names.size(); ++i) {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing; testing for null keeps the two apart.
        if (saved[i].isNull())
            qunsetenv(names[i].constData());
        else
            qputenv(names[i].constData(), saved[i]);
    }
    EXPECT_EQ(provider->p4Port(), QStringLiteral("perforce:1666"));
    EXPECT_EQ(provider->hostName(), QStringLiteral("BUILD7"));
    EXPECT_EQ(provider->p4User(), QStringLiteral("carol"));
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("carol-ws"));
    EXPECT_EQ(provider->p4Password(), QStringLiteral("envpw"));
    EXPECT_TRUE(P4PasswordProtection::isProtected(provider->stringPropertyValue("p4Password")));
    EXPECT_EQ(provider->p4Charset(), QStringLiteral("utf8"));
    waitForAll();
}

TEST_F(PerforceProviderTest, AWorkspaceDescriptionIsTakenKeptOrDropped)
{
    connectAsAlice();
    // The describe of a named workspace that the tool did not generate.
    QTemporaryDir root;
    describeAs("theirs", "bob", root.path().toUtf8(), "Mine");
    QSignalSpy initialized(provider, &SourceControlProvider::initialized);
    provider->setWorkspaceName(QStringLiteral("theirs"));
    // Naming a workspace leaves the provider uninitialized until its description has arrived.
    EXPECT_FALSE(provider->isInitialized());
    waitForAll();
    EXPECT_EQ(initialized.size(), 1);
    EXPECT_EQ(provider->clientWorkspaceRoot(), root.path());
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("theirs"));
    // The description has no generated marker, so its root is taken but no form is stored, and the
    // workspace is not treated as generated.
    EXPECT_TRUE(provider->p4WorkspaceForm().isEmpty());
    EXPECT_FALSE(provider->isWorkspaceGenerated());

    // A refused describe reports no client: the chosen workspace stays.
    server.on("client", [](const QByteArrayList&, ClientUser* ui) {
        Server::sendMessage(ui, Error::E_FAILED, "Perforce password (P4PASSWD) invalid or unset.");
    });
    const unsigned int beforeRefusal = provider->lastOperationId();
    provider->requestClientDescription(QStringLiteral("theirs"));
    EXPECT_EQ(provider->lastOperationId(), beforeRefusal + 1);
    waitForAll();
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("theirs"));
    EXPECT_TRUE(provider->isInitialized());

    // A generated workspace is configured, but the server's one lacks the marker: it is dropped.
    provider->setWorkspaceName(QStringLiteral("gen"));
    // The describe started by the new name still meets the refusing handler, so it cannot
    // overwrite the name or the form set here.
    provider->setP4WorkspaceForm(generatedForm(QStringLiteral("gen"), QStringLiteral("alice"), QStringLiteral("/g")));
    waitForAll();
    ASSERT_TRUE(provider->isWorkspaceGenerated());
    // Client, owner and root all agree with the stored form; only the description text differs,
    // and that alone clears both the name and the form.
    provider->updateClientDesc(QStringLiteral("Client: gen\nOwner: alice\nRoot: /g\nDescription:\n\tHand made\n"));
    EXPECT_TRUE(provider->workspaceName().isEmpty());
    EXPECT_TRUE(provider->p4WorkspaceForm().isEmpty());

    // With the marker the description and its form are kept.
    const QString form = generatedForm(QStringLiteral("gen"), QStringLiteral("alice"), QStringLiteral("/g2"));
    // The name is empty by now, so it is taken from the description, along with the new root
    // "/g2".
    provider->updateClientDesc(form);
    EXPECT_EQ(provider->workspaceName(), QStringLiteral("gen"));
    EXPECT_EQ(P4ClientSpec::fromForm(provider->p4WorkspaceForm()).root, QStringLiteral("/g2"));
    EXPECT_TRUE(provider->isWorkspaceGenerated());
    waitForAll();
}

TEST_F(PerforceProviderTest, ARootMoveKeepsTheViewAndSignalsWhenDescribed)
{
    connectAsAlice();
    P4ClientSpec spec = P4ClientSpec::fromForm(generatedForm(QStringLiteral("ws"), QStringLiteral("alice"), QStringLiteral("/old")));
    // A view that differs from a default one makes it visible if the move were to rebuild the
    // workspace instead of editing it.
    spec.setView({QStringLiteral("//depot/Game/... //ws/...")});
    provider->updateClientDesc(spec.toForm());
    waitForAll();
    // Takes in the form that the provider submits, so that its text can be checked below.
    server.on("client", [this](const QByteArrayList&, ClientUser* ui) { server.inputForm(ui); });
    QSignalSpy moved(provider, &WorkspaceBasedSourceControlProvider::workspaceRootUpdated);
    const unsigned int id = provider->setWorkspaceRoot(QStringLiteral("/new"));
    EXPECT_FALSE(provider->isInitialized());
    waitFor(id);
    // Delivers events still queued once the operation has finished, so the signal count below is
    // complete.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(server.forms().size(), 1);
    EXPECT_TRUE(server.forms().at(0).contains("Root: /new\n"));
    // The view is the last field and ends without a newline, so the form must end exactly with the
    // original mapping.
    EXPECT_TRUE(server.forms().at(0).endsWith("View:\n\t//depot/Game/... //ws/...")) << server.forms().at(0).constData();
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(provider->clientWorkspaceRoot(), QStringLiteral("/new"));
    EXPECT_TRUE(provider->isInitialized());
}

TEST_F(PerforceProviderTest, PrintingHeadRevisionsNeedsAHeadRevisionOfEveryFile)
{
    connectAsAlice();
    QTemporaryDir folder;
    const QString a = folder.filePath(QStringLiteral("a.wav"));
    const QString b = folder.filePath(QStringLiteral("b.wav"));
    // The first file has head revision 4. The second is opened for add and reports no head
    // revision, so there is nothing to print for it.
    server.on("fstat", [a, b](const QByteArrayList&, ClientUser* ui) {
        Server::sendRecord(ui, {{"depotFile", "//depot/a.wav"}, {"clientFile", a.toUtf8()}, {"headRev", "4"}});
        Server::sendRecord(ui, {{"depotFile", "//depot/b.wav"}, {"clientFile", b.toUtf8()}, {"headAction", "add"}});
    });
    // The placeholder entry shows that a failed call leaves the caller's list untouched.
    QStringList targets{QStringLiteral("kept")};
    QString error;
    EXPECT_FALSE(provider->printHeadRevision({a, b}, folder.path(), targets, error));
    EXPECT_EQ(error, QStringLiteral("No head revision available for %1").arg(b));
    EXPECT_EQ(targets, QStringList{QStringLiteral("kept")});
    // One file without a head revision stops the whole request: the first file is not printed
    // either, although it has one.
    for (const QByteArray& command : commands())
        EXPECT_FALSE(command.startsWith("print")) << command.constData();

    server.clearCalls();
    targets.clear();
    EXPECT_TRUE(provider->printHeadRevision({a}, folder.path(), targets, error)) << error.toStdString();
    // The target is the file name with "#" and the head revision added, inside the given folder:
    // a.wav at revision 4 becomes "a.wav#4". The handler still reports the second file as well,
    // but only the requested one counts.
    EXPECT_EQ(targets, QStringList{QDir(folder.path()).filePath(QStringLiteral("a.wav#4"))});
    bool printed = false;
    for (const QByteArray& command : commands())
        printed = printed || command.startsWith("print");
    EXPECT_TRUE(printed);
}

TEST_F(PerforceProviderTest, QueuedRequestsReportTheKitsMessageWithoutABackEnd)
{
    // A provider whose connection was made without a back-end.
    installClientApiBackend(nullptr);
    ManagedObjectPtr plain = PerforceProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
    // Puts the scripted back-end back for everything else. The provider just made keeps the
    // connection it was created with, so it still has none.
    installClientApiBackend(&server);
    auto* bare = qobject_cast<PerforceProvider*>(plain.data());
    ASSERT_NE(bare, nullptr);
    QSignalSpy done(bare, &SourceControlProvider::asyncFileOpCompleted);
    QSignalSpy errors(bare, &SourceControlProvider::errorOccurred);
    const unsigned int id = bare->fstat({QStringLiteral("/x/a.wav")});
    // The request is accepted and given an id even though it cannot succeed; the failure arrives
    // later through the signals.
    ASSERT_NE(id, 0u);
    // Checking for emptiness first matters because wait() only notices new emissions. A timeout of
    // five seconds fails the test instead of looping forever.
    while (done.isEmpty())
        ASSERT_TRUE(done.wait(5000));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(done.last().at(0).toUInt(), id);
    EXPECT_TRUE(errors.last().at(0).toString().contains(QStringLiteral("Perforce client kit not available")));
    // The completion signal carries the same text as the error signal, so a listener to either one
    // learns the reason.
    EXPECT_EQ(done.last().at(1).toString(), errors.last().at(0).toString());
}
