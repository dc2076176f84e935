// The script terminal against a script server on the loopback interface: the token it proves
// itself with, the message framing, the colours of the prefixes and the input echo.
#include "ConsoleTestSupport.h"

#include "Console/ConsoleLineEdit.h"
#include "Console/ConsoleView.h"
#include "CommandLine.h"
#include "Console/ConsoleWidget.h"
#include "Framework/UserDataPath.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The process's script server is to listen on a port that another socket holds already, so that
// the terminal's own connection fails the same way on every machine.
class TakenScriptServerPort : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // No port is given, so the system picks a free one. The socket then stays open for the
        // whole test run, which keeps the port taken for anyone else.
        ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
        ASSERT_TRUE(CommandLine::instance().parse(
            { QStringLiteral("zevosarnel"), QStringLiteral("-script-server-port"), QString::number(holder.serverPort()) }));
    }
    // Parsing the bare program name replaces the arguments given in SetUp once all tests have run.
    void TearDown() override { CommandLine::instance().parse({ QStringLiteral("zevosarnel") }); }

    // Public because the test of the bind message reads the port number from it.
    QTcpServer holder;
};

// The initialiser runs before main, so the environment is registered before the first test starts.
// Googletest owns the object and deletes it; this pointer is only for reading the port.
TakenScriptServerPort* const takenPort =
    static_cast<TakenScriptServerPort*>(::testing::AddGlobalTestEnvironment(new TakenScriptServerPort));

// The bytes of a literal, its NULs included, without the terminating one.
template <int N> QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL the compiler adds, so one is taken off: "a\0" has N = 3 and gives two
    // bytes, the letter and its own NUL. Without the explicit length the array would end at the
    // first NUL.
    return QByteArray(text, N - 1);
}

// A script server as the scripting side runs it: a client sends the token and a NUL before
// anything else; a wrong one is refused with "error(): Not authorized.\r\n" and closed. Whatever
// a client sends afterwards is recorded.
class FakeScriptServer : public QObject
{
public:
    // Listens on a free loopback port as soon as it is built, so port() can be used right away to
    // name the token file and to connect the terminal.
    explicit FakeScriptServer(const QByteArray& token)
        : mToken(token)
    {
        mServer.listen(QHostAddress::LocalHost);
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            // Just the latest connection is kept, as each test connects a single terminal to its
            // server. The socket belongs to mServer and goes with it.
            client = mServer.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, this, &FakeScriptServer::read);
        });
    }
    quint16 port() const { return mServer.serverPort(); }

    // TCP may deliver the token in pieces, so the bytes are gathered in received until a NUL turns
    // up. Once the client is authorized, the bytes are simply left there for the tests to compare
    // and clear.
    void read()
    {
        received += client->readAll();
        if (authorized)
            return;
        const int end = received.indexOf('\0');
        if (end < 0)
            return;
        const QByteArray offered = received.left(end);
        // The token goes together with its NUL. Bytes that came behind it in the same chunk stay
        // and count as the first input.
        received.remove(0, end + 1);
        // A server without a token refuses everybody; otherwise a client that offers an empty
        // token would match it.
        if (mToken.isEmpty() || offered != mToken) {
            // The refusal ends with a line break and the closing of the connection, not with a NUL
            // as the greeting does. The terminal has to show it all the same.
            client->write("error(): Not authorized.\r\n");
            client->disconnectFromHost();
            return;
        }
        authorized = true;
        client->write(bytes("log(): Connected to Zevo Sarnel.\0"));
    }

    // Null until a client has connected. The tests that write through it first wait for the
    // greeting, which implies a connection.
    QTcpSocket* client = nullptr;
    QByteArray received;
    bool authorized = false;

private:
    QTcpServer mServer;
    QByteArray mToken;
};

class ConsoleWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        previousData = qgetenv("LOCALAPPDATA");
        // Set before any terminal exists, so that writeToken and the terminal look for the token
        // files under the same temporary folder.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
    }
    void TearDown() override { qputenv("LOCALAPPDATA", previousData); }

    // The file is named after the port, such as "50123.token" for port 50123, so servers on
    // different ports do not share a token. It has to be written before the terminal is built,
    // because the constructor already connects; leaving this function closes the file and so puts
    // the token on disk.
    static void writeToken(quint16 port, const QByteArray& token)
    {
        QFile file(userDataPath(QStringLiteral("ScriptServer")) + QStringLiteral("/%1.token").arg(port));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(token);
    }

    // Waits until the view shows at least `count` lines.
    static bool waitForLines(ConsoleWidget& terminal, int count)
    {
        // The terminal and the fake server live in the same thread, and qWaitFor keeps the event
        // loop running so that both make progress. A plain sleep would block them.
        return QTest::qWaitFor([&] { return coloredLines(terminal.outputView()).size() >= count; }, 5000);
    }

    QTemporaryDir userData;
    QByteArray previousData;
};

// Each case gets a server of its own with the same token, and only the file the terminal finds
// differs: none, one with another token, or the matching one. A refusal shows as an error line,
// while the greeting's log() prefix gives YellowGreen.
TEST_F(ConsoleWidgetTest, OnlyTheServersOwnTokenIsLetIn)
{
    const struct
    {
        const char* name;
        bool writeFile;
        QByteArray token;
        QString shown;
        const char* color;
    } cases[] = {
        { "absent", false, QByteArray(), QStringLiteral("Not authorized."), "OrangeRed" },
        { "wrong", true, QByteArray("0123456789abcdef"), QStringLiteral("Not authorized."), "OrangeRed" },
        { "right", true, QByteArray("9c1d2f77e0a14b3c"), QStringLiteral("Connected to Zevo Sarnel."), "YellowGreen" },
    };
    for (const auto& c : cases) {
        FakeScriptServer server("9c1d2f77e0a14b3c");
        if (c.writeFile)
            writeToken(server.port(), c.token);
        ConsoleWidget terminal(nullptr, QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(waitForLines(terminal, 2)) << c.name;
        const auto lines = coloredLines(terminal.outputView());
        EXPECT_EQ(lines.at(0), qMakePair(QStringLiteral("Connecting..."), colorName("Gray"))) << c.name;
        EXPECT_EQ(lines.at(1), qMakePair(c.shown, colorName(c.color))) << c.name;
        EXPECT_EQ(server.authorized, QByteArray(c.name) == "right");
        // The system may hand the same port to a later server, whose terminal would then find this
        // case's token. Where no file was written the removal just fails, which does not matter.
        QFile::remove(userDataPath(QStringLiteral("ScriptServer")) + QStringLiteral("/%1.token").arg(server.port()));
    }
}

TEST_F(ConsoleWidgetTest, EnteredTextIsEchoedAndSentAsItIs)
{
    FakeScriptServer server("token");
    writeToken(server.port(), "token");
    ConsoleWidget terminal(nullptr, QStringLiteral("127.0.0.1"), server.port());
    // The two lines are "Connecting..." and the server's greeting, so from here on the token
    // exchange is over and received holds nothing but input.
    ASSERT_TRUE(waitForLines(terminal, 2));
    ASSERT_TRUE(server.authorized);
    terminal.inputLine()->setText(QStringLiteral("var größe = 3"));
    QTest::keyClick(terminal.inputLine(), Qt::Key_Return);
    // The echo is read without waiting, because the terminal writes it itself and does not depend
    // on an answer from the server.
    const auto lines = coloredLines(terminal.outputView());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(2), qMakePair(QStringLiteral("var größe = 3"), colorName("White")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, 5000));
    // The text travels as UTF-8: its 13 characters make 15 bytes, since "ö" and "ß" take two each.
    EXPECT_EQ(server.received, QStringLiteral("var größe = 3").toUtf8()) << "no line end, no terminator";
}

// Lines typed one by one that continue an incomplete script keep their line breaks, so that the
// server sees the script as it was typed; the first line of a script goes as it is.
TEST_F(ConsoleWidgetTest, LinesOfAnIncompleteScriptAreSentWithTheirLineBreaks)
{
    FakeScriptServer server("token");
    writeToken(server.port(), "token");
    ConsoleWidget terminal(nullptr, QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(waitForLines(terminal, 2));
    ASSERT_TRUE(server.authorized);
    // Goes through real key presses, so each line takes the same path as one typed by a user,
    // including the decision whether the script is still incomplete.
    const auto type = [&](const QString& line) {
        QTest::keyClicks(terminal.inputLine(), line);
        QTest::keyClick(terminal.inputLine(), Qt::Key_Return);
    };
    // A block, an argument list and an object literal left open each go on to the next line.
    const struct
    {
        QStringList lines;
        // The break is sent in front of each continuing line and never after the last one:
        // "Math.max(2," goes out at once, followed by "\n40)" when the second line is entered.
        QByteArray sent;
    } scripts[] = {
        { { QStringLiteral("if (true) {"), QStringLiteral("1+1"), QStringLiteral("sarnel.version"), QStringLiteral("}") },
            "if (true) {\n1+1\nsarnel.version\n}" },
        { { QStringLiteral("Math.max(2,"), QStringLiteral("40)") }, "Math.max(2,\n40)" },
        { { QStringLiteral("var o = {"), QStringLiteral("a: [1,"), QStringLiteral("2] }") }, "var o = {\na: [1,\n2] }" },
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.sent.toStdString());
        for (const QString& line : script.lines)
            type(line);
        // The lines may arrive in several pieces, so the wait is for the full length and not for
        // the first bytes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.size() >= script.sent.size(); }, 5000));
        EXPECT_EQ(server.received, script.sent);
        // Emptied so that the next script is compared from its own first byte; a line break
        // wrongly put before it would show up there.
        server.received.clear();
    }
    // A complete script ended the continuation: the next one starts without a line break.
    type(QStringLiteral("6 * 7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, 5000));
    EXPECT_EQ(server.received, QByteArray("6 * 7"));
    terminal.resize(640, 240);
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/console_terminal.png");
    EXPECT_TRUE(terminal.grab().save(path)) << path.toStdString();
}

TEST_F(ConsoleWidgetTest, RepliesAreFramedByNulsAndColouredByPrefix)
{
    FakeScriptServer server("token");
    writeToken(server.port(), "token");
    ConsoleWidget terminal(nullptr, QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(waitForLines(terminal, 2));

    // Two messages in one write, then one split over two writes with a character cut in half.
    server.client->write(bytes("out(): 42\n\n\0warn(): careful\0verbose(): hidden\0"));
    // Three messages were sent but two lines are awaited, because the verbose() one is not shown.
    // The final count of 7 confirms that it did not turn up later either.
    ASSERT_TRUE(waitForLines(terminal, 4));
    const QByteArray split = QStringLiteral("error(): äöü   three blanks").toUtf8();
    // "error(): " takes 9 bytes and "ä" two more, so a cut after 12 falls between the two bytes of
    // "ö". Decoding each chunk by itself would spoil that character.
    server.client->write(split.left(12));
    server.client->flush();
    QSignalSpy more(terminal.socket(), &QTcpSocket::readyRead);
    // The first half has reached the terminal once this returns, so the unchanged line count below
    // means that it is held back, not that it is still on its way.
    ASSERT_TRUE(more.wait(5000));
    EXPECT_EQ(coloredLines(terminal.outputView()).size(), 4) << "no NUL yet: nothing shown";
    // The rest completes the split message, and two more follow in the same write: 4 lines and 3
    // new ones make 7.
    server.client->write(split.mid(12) + '\0' + bytes("in(): typed\0plain text\0"));
    ASSERT_TRUE(waitForLines(terminal, 7));

    const auto lines = coloredLines(terminal.outputView());
    ASSERT_EQ(lines.size(), 7);
    // The line breaks that end the reply "42\n\n" are dropped, so it takes up no empty lines.
    EXPECT_EQ(lines.at(2), qMakePair(QStringLiteral("42"), colorName("Gray")));
    EXPECT_EQ(lines.at(3), qMakePair(QStringLiteral("careful"), colorName("Orange")));
    EXPECT_EQ(lines.at(4), qMakePair(QStringLiteral("äöü   three blanks"), colorName("OrangeRed")));
    EXPECT_EQ(lines.at(5), qMakePair(QStringLiteral("typed"), colorName("White")));
    // A message without a known prefix is shown whole, in the same colour as out().
    EXPECT_EQ(lines.at(6), qMakePair(QStringLiteral("plain text"), colorName("Gray")));
}

TEST_F(ConsoleWidgetTest, NoServerAtThePortSaysSoAndStillEchoesInput)
{
    quint16 port = 0;
    {
        // The probe finds a free port and gives it up at the end of the block, so that nobody
        // listens there when the terminal connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    ConsoleWidget terminal(nullptr, QStringLiteral("127.0.0.1"), port);
    // Nothing is awaited here: the failure is already on show when the constructor returns.
    auto lines = coloredLines(terminal.outputView());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), qMakePair(QStringLiteral("Unable to connect to Zevo Sarnel."), colorName("OrangeRed")));
    terminal.executeInput(QStringLiteral("1 + 1"));
    lines = coloredLines(terminal.outputView());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(2).first, QStringLiteral("1 + 1"));
}

TEST_F(ConsoleWidgetTest, AServerThatDoesNotListenGivesTheBindMessage)
{
    // Without an address and a port the terminal is meant for the process's own script server,
    // whose port is held by takenPort. It then makes no attempt to connect, so there is no
    // "Connecting..." line before the message.
    ConsoleWidget terminal(nullptr);
    const auto lines = coloredLines(terminal.outputView());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0), qMakePair(QStringLiteral("Zevo Sarnel couldn't bind to port %1.").arg(takenPort->holder.serverPort()),
                               colorName("OrangeRed")));
    EXPECT_EQ(terminal.focusProxy(), terminal.inputLine());
}

TEST_F(ConsoleWidgetTest, TheConsoleViewOpensOnValidationWhenAsked)
{
    ConsoleView view(nullptr);
    ASSERT_EQ(view.pages()->count(), 3);
    EXPECT_EQ(view.pages()->tabText(0), QStringLiteral("Terminal"));
    EXPECT_EQ(view.pages()->tabText(1), QStringLiteral("Validation"));
    EXPECT_EQ(view.pages()->tabText(2), QStringLiteral("Logging"));
    EXPECT_EQ(view.pages()->focusPolicy(), Qt::NoFocus);
    // Only direct children are searched, so that the area found is the one around the tabs and not
    // one inside a page.
    auto* area = view.pages()->findChild<WorkspaceWindowArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->area(), WorkspaceWindowArea::EditorArea);

    WorkspaceWindowEventRequest request;
    // The tab changes only if the argument is present and true. Without it, or with false,
    // handleRequest returns false and the Terminal page stays in front.
    EXPECT_FALSE(view.handleRequest(request));
    EXPECT_EQ(view.pages()->currentIndex(), 0);
    request.arguments.insert(QStringLiteral("selectValidationTab"), false);
    EXPECT_FALSE(view.handleRequest(request));
    request.arguments.insert(QStringLiteral("selectValidationTab"), true);
    view.initializeFromRequest(request);
    EXPECT_EQ(view.pages()->currentIndex(), 1);
}

} // namespace
