/*
 * Runs P4ConnectionInfo and P4Connection against a scripted server that records the client calls,
 * so the tests can check call names, their order and the exact bytes passed. The fixture fills one
 * info object and points it at its own connection; connectToServer then applies the settings,
 * opens the connection if needed and logs in, and runCommand delivers a command's results to a
 * handler. clearCalls separates the phases of a test, so a count covers what happened since the
 * last clearing. The tests outside the fixture run without a scripted server and cover the default
 * kit and the environment lookup.
 */
#include "ScriptedP4Server.h"

#include "Exception.h"
#include "Framework/LoggingHistory.h"
#include "SourceControl/Perforce/P4CmdClientUser.h"
#include "SourceControl/Perforce/P4Connection.h"

#include <gtest/gtest.h>

namespace
{
class P4ConnectionTest : public ::testing::Test
{
protected:
    P4ConnectionTest()
    {
        info.port = QStringLiteral("ssl:depot.example:1666");
        info.host = QStringLiteral("PC1");
        info.user = QStringLiteral("alice");
        info.client = QStringLiteral("Game-PC1-zevosarnel");
        // The info object holds a plain pointer to the fixture's connection. Both are members of
        // the same fixture, so the pointer stays valid for the whole test.
        info.connection = &connection;
    }

    // Every run of "login -s" answers as a server holding a ticket or not.
    void answerTicketCheck(bool ticket)
    {
        // The answer depends on the arguments: "-s" asks for the ticket and gets a record or a
        // failure, while any other login leads to the password prompt. The login test calls this
        // again on the same server, so the newer answer has to replace the older one.
        server.on("login", [this, ticket](const QByteArrayList& arguments, ClientUser* ui) {
            if (arguments == QByteArrayList{"-s"})
            {
                if (ticket)
                    ScriptedP4Server::sendRecord(ui, {{"User", "alice"}, {"TicketExpiration", "43200"}});
                else
                    ScriptedP4Server::sendMessage(ui, Error::E_FAILED, "Perforce password (P4PASSWD) invalid or unset.");
            }
            else
                server.prompt(ui, "Enter password: ");
        });
    }

    // The history is a shared instance and may hold messages from elsewhere, so the tests look for
    // single texts instead of comparing the whole list.
    static QStringList logTexts()
    {
        QStringList texts;
        for (const LoggingHistory::Message& message : LoggingHistory::instance()->messages())
            texts << message.text;
        return texts;
    }

    // Declared before the connection, the server exists when the connection is constructed and is
    // destroyed after it.
    ScriptedP4Server server;
    P4Connection connection;
    P4ConnectionInfo info;
};
} // namespace

TEST_F(P4ConnectionTest, TheSamePortKeepsTheConnectionAndAChangedOrDroppedOneReopensIt)
{
    info.connectToServer();
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(server.count("Init"), 1);

    // Nothing has changed since the first connect, so the open connection is reused: still one
    // Init and no Final.
    info.connectToServer();
    EXPECT_EQ(server.count("Init"), 1);
    EXPECT_EQ(server.count("Final"), 0);
    // The setters are applied on every connect all the same.
    EXPECT_EQ(server.count("SetUser"), 2);

    server.clearCalls();
    info.port = QStringLiteral("depot2:1666");
    info.connectToServer();
    const QByteArrayList names = server.callNames();
    ASSERT_TRUE(names.contains("Final"));
    // A new port needs a full cycle in this order: close the old connection, set the port, then
    // open again. Setting the port before Final would change it under a connection that is still
    // open.
    EXPECT_LT(names.indexOf("Final"), names.indexOf("SetPort"));
    EXPECT_LT(names.indexOf("SetPort"), names.indexOf("Init"));
    EXPECT_EQ(connection.GetPort(), QByteArray("depot2:1666"));

    server.clearCalls();
    // The port is the same as before, so this Init can only come from noticing that the connection
    // was lost.
    server.dropConnections();
    info.connectToServer();
    EXPECT_EQ(server.count("Init"), 1);
}

TEST_F(P4ConnectionTest, AnUnreachableServerThrowsTheKitsMessageAndTheNextConnectRetries)
{
    // The server is marked by its port, so the same port string has to be passed again further
    // down to make it reachable.
    server.setUnreachable(info.port.toLatin1());
    try
    {
        info.connectToServer();
        FAIL() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_TRUE(e.message().endsWith(QLatin1Char('\n')));
        // Most recent message first.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Connect to server failed"))) << e.message().toStdString();
    }
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(server.count("Run"), 0) << "no login while the server is unreachable";

    server.setUnreachable(info.port.toLatin1(), false);
    info.connectToServer();
    EXPECT_TRUE(connection.connected());
    // The calls were not cleared in between, so the two are the failed attempt and the successful
    // retry.
    EXPECT_EQ(server.count("Init"), 2);
}

TEST_F(P4ConnectionTest, LoginRunsOnlyWithAPasswordAndAnswersThePromptOnlyWithoutATicket)
{
    struct Case
    {
        const char* name;
        QString password;
        bool ticket;
        QByteArrayList commands;
        QByteArrayList answers;
    };
    // The accented letter is one byte in Latin-1 and two in UTF-8, so the comparison of the prompt
    // answer also checks the encoding.
    const QString password = QStringLiteral("s\u00e9cret");
    // Without a password no login command runs, whatever the ticket state. With one, "login -s"
    // comes first, and plain "login" follows only when that check fails.
    const QList<Case> cases = {
        {"no password", QString(), true, {}, {}},
        {"ticket held", password, true, {"login -s"}, {}},
        {"no ticket", password, false, {"login -s", "login"}, {password.toLatin1()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        server.clearCalls();
        answerTicketCheck(c.ticket);
        // Answers from earlier cases are still in the list, so the comparison below starts at this
        // position.
        const int answersBefore = server.promptAnswers().size();
        info.password = c.password;
        info.connectToServer();
        EXPECT_EQ(server.commands(), c.commands);
        EXPECT_EQ(server.promptAnswers().mid(answersBefore), c.answers);
        // The password may reach the server as a prompt answer, but must not appear among the
        // values of a recorded call, such as command arguments.
        for (const ScriptedP4Server::Call& call : server.calls())
            for (const QByteArray& value : call.values)
                EXPECT_FALSE(!c.password.isEmpty() && value.contains(c.password.toUtf8())) << call.name.constData();
    }
    for (const QString& text : logTexts())
        EXPECT_FALSE(text.contains(password));
}

TEST_F(P4ConnectionTest, CharsetSetsTheTranslationModes)
{
    struct Case
    {
        QString charset;
        int setCharsetCalls;
        QByteArrayList trans;
    };
    // Without a charset SetCharset is skipped and the first mode is 0. An unknown name is still
    // passed to SetCharset, and its failed lookup shows up as -1. The other three modes are the
    // same in each case.
    const QList<Case> cases = {
        {QString(), 0, {"0", "-2", "-2", "-2"}},
        {QStringLiteral("utf8"), 1, {QByteArray::number(CharSetApi::Lookup("utf8")), "-2", "-2", "-2"}},
        {QStringLiteral("klingon"), 1, {"-1", "-2", "-2", "-2"}},
    };
    // The utf8 row takes its expected value from Lookup itself, so these two checks make sure that
    // Lookup really tells charsets apart.
    EXPECT_GT(CharSetApi::Lookup("utf8"), 0);
    EXPECT_NE(CharSetApi::Lookup("utf8"), CharSetApi::Lookup("utf16"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.charset.toStdString());
        server.clearCalls();
        info.charset = c.charset;
        // The port stays the same through the loop, so the later cases also show that a changed
        // charset is applied to a connection that is already open.
        info.connectToServer();
        EXPECT_EQ(server.count("SetCharset"), c.setCharsetCalls);
        for (const ScriptedP4Server::Call& call : server.calls())
        {
            if (call.name == "SetTrans")
            {
                EXPECT_EQ(call.values, c.trans);
            }
        }
        EXPECT_TRUE(connection.protocol("tag"));
        EXPECT_TRUE(connection.protocol("enableStreams"));
    }
}

TEST_F(P4ConnectionTest, ArgumentsGoAsUtf8NamesAsLatin1AndOnlyNonStatusCommandsAreLogged)
{
    info.host = QStringLiteral("h\u00f4te");
    info.user = QStringLiteral("ren\u00e9");
    info.connectToServer();
    // Host and user go out in Latin-1, where each accented letter is a single byte: f4 and e9. The
    // hex escape ends before the "t" because that is no hex digit.
    EXPECT_EQ(connection.GetHost(), QByteArray("h\xf4te"));
    EXPECT_EQ(connection.GetUser(), QByteArray("ren\xe9"));

    server.clearCalls();
    P4CmdClientUser noArguments;
    info.runCommand(QStringLiteral("info"), &noArguments);
    // An empty argument list skips SetArgv instead of passing zero arguments.
    EXPECT_EQ(server.count("SetArgv"), 0);

    P4CmdClientUser edit;
    const QString file = QStringLiteral("/work/Game/Sons/\u00e9t\u00e9.wav");
    info.runCommand(QStringLiteral("edit"), &edit, {QStringLiteral("-t"), file});
    P4CmdClientUser fstat;
    const QString statFile = QStringLiteral("/work/Game/unlogged.txt");
    info.runCommand(QStringLiteral("fstat"), &fstat, {statFile});

    QByteArrayList argv;
    for (const ScriptedP4Server::Call& call : server.calls())
        if (call.name == "SetArgv")
            argv << call.values;
    // The values of both SetArgv calls are joined in the order of the commands: two from edit, one
    // from fstat. The accented file name has to arrive in UTF-8, unlike the host and the user.
    EXPECT_EQ(argv, (QByteArrayList{"-t", file.toUtf8(), statFile.toUtf8()}));

    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("Executing P4 command edit with -t,%1").arg(file)));
    // The fstat command ran, as its argument above proves, yet its file must not show up in the
    // log.
    for (const QString& text : log)
        EXPECT_FALSE(text.contains(statFile));
}

TEST_F(P4ConnectionTest, CommandErrorsEndInTheHandlersErrorText)
{
    server.on("edit", [](const QByteArrayList&, ClientUser* ui) {
        ScriptedP4Server::sendMessage(ui, Error::E_WARN, "first warning");
        ScriptedP4Server::sendMessage(ui, Error::E_FAILED, "//depot/a.txt - file(s) not opened on this client.");
    });
    info.connectToServer();
    P4CmdClientUser handler;
    info.runCommand(QStringLiteral("edit"), &handler, {QStringLiteral("a.txt")});
    // Only the failure is in the text; the warning sent before it is not.
    EXPECT_EQ(handler.errorText(), QStringLiteral("//depot/a.txt - file(s) not opened on this client.\n"));
}

TEST(P4DefaultKitTest, WithoutABackEndNoConnectionOpens)
{
    // No scripted server is created here, so the connection meets the default kit, which refuses
    // to open.
    P4Connection connection;
    P4ConnectionInfo info;
    info.port = QStringLiteral("1666");
    info.connection = &connection;
    try
    {
        info.connectToServer();
        FAIL() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.message(), QStringLiteral("Perforce client kit not available\n"));
    }
    EXPECT_FALSE(connection.connected());

    P4CmdClientUser handler;
    // Unlike connectToServer, runCommand reports the missing kit through the handler's error text
    // and does not throw.
    info.runCommand(QStringLiteral("info"), &handler);
    EXPECT_EQ(handler.errorText(), QStringLiteral("Perforce client kit not available\n"));
}

TEST(P4EnvironmentTest, OnlyTheKitsVariablesAreReadAndTheHostFallsBackToTheComputerName)
{
    qputenv("P4USER", "bob");
    qunsetenv("P4HOST");
    // This variable is set but is not one the lookup knows, so the value read below has to be
    // empty in spite of the "x".
    qputenv("HOME_P4_UNRELATED", "x");
    EXPECT_EQ(p4EnvironmentValue("P4USER"), QByteArray("bob"));
    // P4HOST was unset above, so a non-empty value must come from the fallback. P4CLIENT has no
    // such fallback and stays empty when it is unset.
    EXPECT_FALSE(p4EnvironmentValue("P4HOST").isEmpty());
    EXPECT_TRUE(p4EnvironmentValue("HOME_P4_UNRELATED").isEmpty());
    qunsetenv("P4CLIENT");
    EXPECT_TRUE(p4EnvironmentValue("P4CLIENT").isEmpty());
}
