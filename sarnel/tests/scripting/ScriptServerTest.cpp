// The script console server on loopback: the token a client proves first, the exchanges of the
// line protocol, broadcasts, refusals and the configured port.
#include "ScriptTestSupport.h"
#include "WorkspaceTestSupport.h"

#include "Browser/BrowserWidget.h"
#include "Editor/EventsView.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include <QTreeView>

#include "CommandLine.h"
#include "Console/ConsoleLineEdit.h"
#include "Console/ConsoleTextEdit.h"
#include "Console/ConsoleWidget.h"
#include "ScriptInput.h"
#include "ScriptServer.h"
#include "SquishHelper.h"
#include "UndoManager.h"
#include "UndoStack.h"
#include "UnitOfWork.h"
#include "Workspace.h"
#include "leased_port.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScriptEngine>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a watcher saw of the token file while the server started: the file opened the moment it
// appeared, its mode then, and whether its mode changed afterwards.
struct TokenFileWatch
{
    bool created = false;
    bool written = false;
    int modeAtCreation = -1;
    int attributeChanges = 0;
};

// Watches the folder until the file of the name is closed after writing, or five seconds pass.
TokenFileWatch watchTokenFile(int notify, const QByteArray& name)
{
    TokenFileWatch watch;
    const QByteArray path = name;
    const QByteArray base = QFileInfo(QString::fromLocal8Bit(name)).fileName().toLocal8Bit();
    alignas(inotify_event) char buffer[4096];
    pollfd waiting { notify, POLLIN, 0 };
    while (!watch.written && ::poll(&waiting, 1, 5000) > 0) {
        const ssize_t length = ::read(notify, buffer, sizeof(buffer));
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->len == 0 || base != event->name)
                continue;
            if (event->mask & IN_CREATE) {
                watch.created = true;
                const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                struct stat status {};
                if (fd >= 0 && ::fstat(fd, &status) == 0)
                    watch.modeAtCreation = int(status.st_mode & 07777);
                if (fd >= 0)
                    ::close(fd);
            }
            if (watch.created && (event->mask & IN_ATTRIB))
                ++watch.attributeChanges;
            if (watch.created && (event->mask & IN_CLOSE_WRITE))
                watch.written = true;
        }
    }
    return watch;
}

int folderMode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// Starts the process's one server before any test, with its token in a folder of its own. The
// folder is there already, as an earlier run leaves it (with the default mode), and a watcher opens
// the token file the moment it appears.
class ScriptServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Made here, not with the environment (before the application, and never deleted), and in the test
        // executable's own folder (the test main's), which a child run of this program (a crash test's, killed
        // before its tests end) shares: removed when the tests end, or with that folder.
        const QString own = qEnvironmentVariable("ZEVO_TEST_OWN_FOLDER");
        folder = std::make_unique<QTemporaryDir>(
            (own.isEmpty() ? QDir::tempPath() : own) + QStringLiteral("/script-server-XXXXXX"));
        ASSERT_TRUE(folder->isValid());
        previousUserData = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", folder->path().toUtf8());
        // The server's own port for this run (3663 may be in use), kept from other sockets until it listens.
        port = leaseLoopbackPort();
        tokenFile = ScriptServer::tokenFilePath(port);
        const QString tokenFolder = QFileInfo(tokenFile).absolutePath();
        ASSERT_TRUE(QDir().mkpath(tokenFolder));
        ASSERT_EQ(::chmod(QFile::encodeName(tokenFolder).constData(), 0755), 0);
        const int notify = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(notify, 0);
        ASSERT_GE(::inotify_add_watch(notify, QFile::encodeName(tokenFolder).constData(), IN_CREATE | IN_ATTRIB | IN_CLOSE_WRITE), 0);
        std::thread watcher([&, notify] { watch = watchTokenFile(notify, QFile::encodeName(tokenFile)); });
        ASSERT_TRUE(CommandLine::instance().parse(
            { QStringLiteral("zevosarnel"), QStringLiteral("-script-server-port"), QString::number(port) }));
        const bool listening = ScriptServer::instance()->isListening();
        watcher.join();
        ::close(notify);
        folderModeAfterStart = folderMode(tokenFolder);
        ASSERT_TRUE(listening);
        ASSERT_EQ(ScriptServer::instance()->serverPort(), port);
        CommandLine::instance().parse({ QStringLiteral("zevosarnel") });
    }

    // The program's own per-user folder again (the test main's), where what it writes at its exit goes.
    void TearDown() override
    {
        qputenv("LOCALAPPDATA", previousUserData);
        folder.reset();
    }

    std::unique_ptr<QTemporaryDir> folder;
    QByteArray previousUserData;
    quint16 port = 0;
    QString tokenFile;
    TokenFileWatch watch;
    int folderModeAfterStart = -1;
};

ScriptServerEnvironment* const environment =
    static_cast<ScriptServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ScriptServerEnvironment));

// A console client: sends text, splits what it receives at NUL bytes.
class Client
{
public:
    explicit Client(const QByteArray& greeting)
    {
        socket.connectToHost(QHostAddress::LocalHost, environment->port);
        EXPECT_TRUE(socket.waitForConnected(5000));
        if (!greeting.isNull())
            send(greeting);
    }

    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    // The next message; empty when the server closed the connection or nothing came in time.
    QString next()
    {
        while (messages.isEmpty()) {
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
                return QString();
            // The server runs on this thread: wait in an event loop, never in a blocking socket call.
            if (socket.bytesAvailable() == 0) {
                QEventLoop loop;
                QTimer::singleShot(5000, &loop, &QEventLoop::quit);
                QObject::connect(&socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
                QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
                loop.exec();
                if (socket.bytesAvailable() == 0)
                    return QString();
            }
            pending += socket.readAll();
            int end;
            while ((end = pending.indexOf('\0')) >= 0) {
                messages.append(QString::fromUtf8(pending.left(end)));
                pending.remove(0, end + 1);
            }
        }
        return messages.takeFirst();
    }

    // Every message up to the reply of a harmless input, which proves that nothing else is on its way.
    QStringList drain()
    {
        send("'drained'");
        QStringList before;
        for (QString message = next(); !message.isNull(); message = next()) {
            if (message == QLatin1String("out(): drained\r\n\r\n"))
                return before;
            before.append(message);
        }
        ADD_FAILURE() << "no reply to the drain input";
        return before;
    }

    QTcpSocket socket;
    QByteArray pending;
    QStringList messages;
};

QByteArray tokenGreeting()
{
    return ScriptServer::instance()->token() + '\0';
}

QString connectedGreeting()
{
    return QStringLiteral("log(): Connected to Zevo Sarnel on 127.0.0.1:%1.\r\n").arg(environment->port);
}

class ScriptServerTest : public ScriptProjectTest
{
protected:
    // The terminal proves itself with the token in the per-user folder of this test.
    void provideTerminalToken()
    {
        const QString token = ScriptServer::tokenFilePath(environment->port);
        QDir().mkpath(QFileInfo(token).absolutePath());
        QFile::remove(token);
        ASSERT_TRUE(QFile::copy(environment->tokenFile, token));
    }
    // A Console in `window`, shown and connected to the server.
    void openTerminal(QWidget& window, ConsoleWidget** terminal)
    {
        auto* layout = new QVBoxLayout(&window);
        *terminal = new ConsoleWidget(dataSet->workspace());
        layout->addWidget(*terminal);
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ConsoleWidget* made = *terminal;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return made->outputView()->toPlainText().contains(QStringLiteral("Connected to Zevo Sarnel")); }, 10000));
    }
};

} // namespace

TEST(ScriptServerTokenTest, TheTokenFileIsFreshHexAndForTheUserAlone)
{
    QFile file(environment->tokenFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray token = file.readAll();
    EXPECT_EQ(token, ScriptServer::instance()->token());
    EXPECT_EQ(token.size(), 64);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QString::fromLatin1(token)).hasMatch());
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ScriptServer::instance()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
}

// The token file is the user's alone at every moment: its mode is 0600 when another process opens
// it the instant it appears, it never changes afterwards, and the folder around it is private.
TEST(ScriptServerTokenTest, TheTokenFileIsPrivateFromItsFirstByteInAPrivateFolder)
{
    const TokenFileWatch& watch = environment->watch;
    ASSERT_TRUE(watch.created);
    ASSERT_TRUE(watch.written);
    EXPECT_EQ(watch.modeAtCreation, 0600);
    EXPECT_EQ(watch.attributeChanges, 0) << "the mode was set after the file existed";
    EXPECT_EQ(environment->folderModeAfterStart, 0700);
}

TEST_F(ScriptServerTest, ExchangesOfTheLineProtocol)
{
    Client client(tokenGreeting());
    EXPECT_EQ(client.next(), connectedGreeting());

    // An incomplete statement waits for the rest; the whole gets one reply.
    client.send("if (true) {");
    client.send(" var declared = 1; }");
    EXPECT_EQ(client.next(), QStringLiteral("out(): undefined\r\n\r\n"));
    client.send("6 * 7");
    EXPECT_EQ(client.next(), QStringLiteral("out(): 42\r\n\r\n"));
    client.send("throw 5");
    EXPECT_EQ(client.next(), QStringLiteral("error(): 5\r\n\r\n"));
    // Declarations of one input stay for the next.
    client.send("declared + 1");
    EXPECT_EQ(client.next(), QStringLiteral("out(): 2\r\n\r\n"));
    // An argument list or an object literal left open waits for the rest as a block does.
    client.send("Math.max(2,");
    client.send("\n40)");
    EXPECT_EQ(client.next(), QStringLiteral("out(): 40\r\n\r\n"));
    client.send("var o = {");
    client.send("\na: [1,");
    client.send("\n2] }; o.a[1]");
    EXPECT_EQ(client.next(), QStringLiteral("out(): 2\r\n\r\n"));
    // Incomplete text made invalid is answered with the checker's message and dropped.
    client.send("if (true) {");
    client.send(" ) }");
    const QString error = client.next();
    EXPECT_TRUE(error.startsWith(QStringLiteral("error(): ")) && error.endsWith(QStringLiteral("\r\n")) &&
        !error.endsWith(QStringLiteral("\r\n\r\n")))
        << qPrintable(error);
    // White space alone is never evaluated; a character split between two pieces arrives whole.
    client.send("  \n ");
    const QByteArray text = QStringLiteral("'gr\u00fc\u00df'").toUtf8();
    client.send(text.left(4));
    client.send(text.mid(4));
    EXPECT_EQ(client.next(), QStringLiteral("out(): gr\u00fc\u00df\r\n\r\n"));
    EXPECT_TRUE(client.drain().isEmpty());
}

TEST(ScriptInput, TextThatOpensABracketWhereItEndsAwaitsMoreAndMistakesDoNot)
{
    const struct
    {
        const char* text;
        bool awaits;
    } cases[] = {
        { "6 * 7", false },
        { "if (true) {", true },
        { "function f() {\n  return 1;", true },
        { "Math.max(2,", true },
        { "Math.max(2,\n40)", false },
        { "var o = {", true },
        { "var o = { a: 1,", true },
        { "var a = [1,", true },
        { "foo(1, {", true },
        { "f(\n  ", true },
        { "var o = {\n}", false },
        // Mistakes are sent at once, to be answered with the checker's message.
        { ")", false },
        { "foo([1, )", false },
        { "var s = 'abc", false },
        { "x +", false },
        { "var = 3", false },
        // Brackets in strings and comments open nothing.
        { "'(' + \"[{\"", false },
        { "1 // (", false },
        { "1 /* { */", false },
        { "'it\\'s (' + 1", false },
        // A bracket opened in a string, then a real one left open.
        { "print('(', ", true },
        // A regular expression literal ends on its line: one left open is a mistake, and brackets
        // inside a literal open nothing.
        { "2 +/ 3", false },
        { "/abc", false },
        { "1 + /x", false },
        { "a = /[/", false },
        { "a = /[/ + (", false },
        { "x = 2 +/ 3\n1 + 1", false },
        { "f(/[)]/,", true },
        { "f(/\\)/,", true },
        { "var r = /[(]/; g(", true },
        { "x = 1 / 2 / (3", true },
        { "i++ / (2", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scriptAwaitsMoreInput(QString::fromUtf8(c.text)), c.awaits);
    }
}

// Text that does not parse is answered with the parser's cause and the line it is on, to a
// client of the server and in the tool's own terminal, typed as a designer types it; none of it runs.
TEST_F(ScriptServerTest, AMistypedScriptIsAnsweredWithItsSyntaxErrorAndItsLine)
{
    const struct
    {
        const char* text;
        int line;
        int column;
    } cases[] = {
        { "Math.max(2,))", 1, 12 },
        { "1 +* 2", 1, 4 },
        { ")", 1, 1 },
        { "Math.max(2,)", 1, 12 },
        { "var x = ;", 1, 9 },
        { "}", 1, 1 },
        { "a b", 1, 3 },
        { "var ran = 1; )", 1, 14 },
        { "var first = 1;\nvar ran = ;", 2, 11 },
        { "if (true) {\n}\n) + 1", 3, 1 },
        // A regular expression literal left open is named where it starts.
        { "2 +/ 3", 1, 4 },
        { "/abc", 1, 1 },
        { "var ran = 1 + /x", 1, 15 },
        { "a = /[/", 1, 5 },
        { "var first = 1;\nvar ran = first +/ 3", 2, 18 },
    };
    const QRegularExpression answer(
        QStringLiteral("^error\\(\\): SyntaxError: \\S.* at line (\\d+), column (\\d+)\\.\r\n$"));
    Client client(tokenGreeting());
    EXPECT_EQ(client.next(), connectedGreeting());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        client.send(c.text);
        const QString reply = client.next();
        const QRegularExpressionMatch match = answer.match(reply);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(reply);
        EXPECT_EQ(match.captured(1).toInt(), c.line);
        EXPECT_EQ(match.captured(2).toInt(), c.column);
    }
    client.send("typeof ran");
    EXPECT_EQ(client.next(), QStringLiteral("out(): undefined\r\n\r\n")) << "nothing of a text that does not parse runs";

    ASSERT_NO_FATAL_FAILURE(provideTerminalToken());
    QWidget window;
    ConsoleWidget* terminal = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTerminal(window, &terminal));
    const auto text = [&] { return terminal->outputView()->toPlainText(); };
    terminal->inputLine()->setFocus();
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.text);
        if (typed.contains(QLatin1Char('\n')))
            continue; // the terminal takes one line per Return
        SCOPED_TRACE(c.text);
        const int before = text().count(QStringLiteral("SyntaxError: "));
        QTest::keyClicks(terminal->inputLine(), typed);
        QTest::keyClick(terminal->inputLine(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return text().count(QStringLiteral("SyntaxError: ")) > before; }, 10000))
            << qPrintable(text().right(300));
        EXPECT_TRUE(text().trimmed().endsWith(QStringLiteral("at line %1, column %2.").arg(c.line).arg(c.column)))
            << qPrintable(text().right(200));
    }
    // The terminal still answers what follows.
    QTest::keyClicks(terminal->inputLine(), QStringLiteral("40 + 2"));
    QTest::keyClick(terminal->inputLine(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return text().trimmed().endsWith(QStringLiteral("42")); }, 10000))
        << qPrintable(text().right(200));
}

TEST_F(ScriptServerTest, PrintsReachEveryClientAndRepliesOnlyTheSender)
{
    Client first(tokenGreeting());
    Client second(tokenGreeting());
    EXPECT_EQ(first.next(), connectedGreeting());
    EXPECT_EQ(second.next(), connectedGreeting());
    first.send("sarnel.system.print('hello'); sarnel.system.warn('careful'); 'done'");
    EXPECT_EQ(first.next(), QStringLiteral("log(): hello\r\n"));
    EXPECT_EQ(first.next(), QStringLiteral("warn(): careful\r\n"));
    EXPECT_EQ(first.next(), QStringLiteral("out(): done\r\n\r\n"));
    EXPECT_EQ(second.drain(), QStringList({ QStringLiteral("log(): hello\r\n"), QStringLiteral("warn(): careful\r\n") }));
}

// Consoles that went away unseen (the server's loop has not yet read their end) while a script
// prints: the write that finds each gone drops it on the spot, the others hear every line.
TEST_F(ScriptServerTest, ConsolesGoneWhileAScriptPrintsAreDroppedAndTheRestHearEveryLine)
{
    ScriptServer* server = ScriptServer::instance();
    Client listener(tokenGreeting());
    EXPECT_EQ(listener.next(), connectedGreeting());
    const int lines = 6;
    QStringList heard;
    for (int i = 0; i < lines; ++i)
        heard.append(QStringLiteral("log(): line %1\r\n").arg(i));
    for (const int gone : { 1, 2, 5, 16 }) {
        SCOPED_TRACE(gone);
        {
            std::vector<std::unique_ptr<Client>> leaving;
            for (int i = 0; i < gone; ++i) {
                leaving.push_back(std::make_unique<Client>(tokenGreeting()));
                EXPECT_EQ(leaving.back()->next(), connectedGreeting());
            }
            for (const std::unique_ptr<Client>& client : leaving)
                client->socket.abort();
        }
        // On this thread at once, before the server's loop runs again.
        EXPECT_EQ(server->evaluateInput(
                      QStringLiteral("for (var i = 0; i < %1; ++i) sarnel.system.print('line ' + i); 'done'").arg(lines)),
            QStringLiteral("out(): done\r\n\r\n"));
        server->flush(1000);
        EXPECT_EQ(listener.drain(), heard);
        EXPECT_TRUE(QTest::qWaitFor([server] { return server->findChildren<ScriptClient*>().size() == 1; }, 10000))
            << server->findChildren<ScriptClient*>().size() << " clients held, one listening";
    }
}

TEST_F(ScriptServerTest, OnlyAClientThatSentTheTokenFirstIsServed)
{
    Client listener(tokenGreeting());
    EXPECT_EQ(listener.next(), connectedGreeting());
    const QByteArray token = ScriptServer::instance()->token();
    const struct
    {
        const char* what;
        QByteArray sent;
    } refused[] = {
        { "wrong token", QByteArray("0123456789abcdef") + '\0' + "6 * 7" },
        { "empty token", QByteArray(1, '\0') + "6 * 7" },
        { "token after the script", QByteArray("6 * 7") + token + '\0' },
        { "token with a longer tail", token + "00" + '\0' },
        { "no NUL within 4 KiB", QByteArray(4097, 'a') },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        Client intruder(QByteArray{});
        intruder.send(c.sent);
        // Broadcasts made meanwhile never reach it.
        listener.send("sarnel.system.print('secret')");
        EXPECT_EQ(listener.next(), QStringLiteral("log(): secret\r\n"));
        EXPECT_EQ(listener.next(), QStringLiteral("out(): true\r\n\r\n"));
        EXPECT_EQ(intruder.next(), QStringLiteral("error(): Not authorized.\r\n"));
        EXPECT_TRUE(intruder.next().isNull()) << "the connection is closed";
    }

    // A token in pieces, the script right behind its NUL.
    Client late(QByteArray{});
    late.send(token.left(10));
    late.send(token.mid(10) + '\0' + "6 * 7");
    EXPECT_EQ(late.next(), connectedGreeting());
    EXPECT_EQ(late.next(), QStringLiteral("out(): 42\r\n\r\n"));
}

TEST_F(ScriptServerTest, IdleUnprovenClientsAreClosedWithinSecondsWhileTheTokenHolderIsServed)
{
    // 300 idle connections that never send a token, opened in bursts that the listen queue takes
    // whole, without waiting on this thread, where the server runs. The token holder comes halfway.
    const int idleCount = 300;
    const int burst = 25;
    ScriptServer* server = ScriptServer::instance();
    const auto serverClients = [server] { return server->findChildren<ScriptClient*>().size(); };
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    int connected = 0;
    int mostHeld = 0;
    std::unique_ptr<Client> holder;
    for (int i = 0; i < idleCount; i += burst) {
        for (int j = 0; j < burst; ++j) {
            idle.push_back(std::make_unique<QTcpSocket>());
            QObject::connect(idle.back().get(), &QAbstractSocket::connected, [&connected] { ++connected; });
            idle.back()->connectToHost(QHostAddress::LocalHost, environment->port);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return connected == int(idle.size()); }, 30000)) << connected << " connected";
        // The server takes the burst in and keeps only the newest few of the unproven clients.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            mostHeld = std::max(mostHeld, serverClients());
            return std::all_of(idle.end() - burst, idle.end(), [](const std::unique_ptr<QTcpSocket>& socket) {
                return socket->state() == QAbstractSocket::UnconnectedState;
            }) || serverClients() >= std::min(16, burst);
        }, 10000));
        mostHeld = std::max(mostHeld, serverClients());
        if (i == idleCount / 2) {
            holder = std::make_unique<Client>(tokenGreeting());
            EXPECT_EQ(holder->next(), connectedGreeting());
            holder->send("6 * 7");
            EXPECT_EQ(holder->next(), QStringLiteral("out(): 42\r\n\r\n"));
        }
    }
    EXPECT_LE(mostHeld, 16 + 1) << "unproven clients held at once, besides the token holder";
    ASSERT_NE(holder, nullptr);

    // Within seconds every idle client is closed; the holder, proven, stays.
    const auto open = [&idle] {
        return int(std::count_if(idle.begin(), idle.end(),
            [](const std::unique_ptr<QTcpSocket>& socket) { return socket->state() != QAbstractSocket::UnconnectedState; }));
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return open() == 0; }, 20000)) << open() << " still open";
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(serverClients(), 1);
    holder->send("'still here'");
    EXPECT_EQ(holder->next(), QStringLiteral("out(): still here\r\n\r\n"));
}

TEST_F(ScriptServerTest, RefusesWhileTheProjectRefusesEditsAndWithoutEnvironment)
{
    ScriptServer* server = ScriptServer::instance();
    const QString refusal =
        QStringLiteral("error(): Unable to run scripts while an undo operation is in progress or undo is disabled.\r\n");
    engine()->globalObject().setProperty(QStringLiteral("ran"), false);

    dataSet->unitOfWork()->setIgnoringChanges(true);
    EXPECT_EQ(server->evaluateInput(QStringLiteral("ran = true")), refusal);
    dataSet->unitOfWork()->setIgnoringChanges(false);
    UndoManager::instance()->beginMacro(QStringLiteral("Open elsewhere"));
    EXPECT_EQ(server->evaluateInput(QStringLiteral("ran = true")), refusal);
    UndoManager::instance()->endMacro();
    EXPECT_EQ(evaluate(QStringLiteral("ran")), QStringLiteral("false")) << "nothing was evaluated";
    // A box the tool waits on, with the edit it belongs to open, is what the refusal names.
    {
        UndoManager::instance()->beginMacro(QStringLiteral("Asking"));
        QDialog box;
        box.setWindowTitle(QStringLiteral("Replace Audio"));
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &box; }, 5000));
        EXPECT_EQ(server->evaluateInput(QStringLiteral("ran = true")),
            QStringLiteral("error(): Unable to run scripts while the box \"Replace Audio\" is open; close it first.\r\n"));
        box.close();
        UndoManager::instance()->endMacro();
    }
    EXPECT_EQ(evaluate(QStringLiteral("ran")), QStringLiteral("false")) << "nothing was evaluated";
    EXPECT_EQ(server->evaluateInput(QStringLiteral("ran = true")), QStringLiteral("out(): true\r\n\r\n"));
    EXPECT_TRUE(server->evaluateInput(QStringLiteral("if (ran) {")).isNull());

    dataSet.reset();
    EXPECT_TRUE(server->systems().isEmpty()) << "a destroyed environment leaves the list";
    EXPECT_EQ(server->evaluateInput(QStringLiteral("1")), QStringLiteral("error(): No workspaces available.\r\n"));
}

TEST(ScriptServerPortTest, TheConfiguredPortFallsBackToTheDefault)
{
    // A port that is none fails the parse (the command-line tool refuses it); the windowed tool, which starts
    // after a failed parse, takes the default.
    const struct
    {
        const char* option;
        quint16 port;
        bool parses;
    } cases[] = { { nullptr, 3663, true }, { "0", 3663, false }, { "-5", 3663, false }, { "text", 3663, false },
        { "70000", 3663, false }, { "4000", 4000, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "absent");
        QStringList arguments { QStringLiteral("zevosarnel") };
        if (c.option)
            arguments << QStringLiteral("-script-server-port") << QString::fromLatin1(c.option);
        EXPECT_EQ(CommandLine::instance().parse(arguments), c.parses) << CommandLine::instance().errorText().toStdString();
        EXPECT_EQ(ScriptServer::configuredPort(), c.port);
    }
    CommandLine::instance().parse({ QStringLiteral("zevosarnel") });
    EXPECT_EQ(ScriptServer::instance()->port(), environment->port) << "while listening, the listening port";
}

TEST_F(ScriptServerTest, AnInputsEditsUndoAsOneScriptActionStep)
{
    ScriptServer* server = ScriptServer::instance();
    UndoStack* undo = dataSet->undoStack();
    EXPECT_EQ(server->evaluateInput(QStringLiteral("var a = sarnel.project.create('Tag'); var b = sarnel.project.create('Tag');"
                                                   "a.name = 'old a'; b.name = 'old b'; 1")),
        QStringLiteral("out(): 1\r\n\r\n"));
    const int steps = undo->count();
    EXPECT_EQ(server->evaluateInput(QStringLiteral("a.name = 'new a'; b.name = 'new b'; a.name + ', ' + b.name")),
        QStringLiteral("out(): new a, new b\r\n\r\n"));
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Script Action"));
    EXPECT_EQ(server->evaluateInput(QStringLiteral("a.name")), QStringLiteral("out(): new a\r\n\r\n"));
    EXPECT_EQ(undo->count(), steps + 1) << "an input that changes nothing adds no step";
    undo->undo();
    EXPECT_EQ(server->evaluateInput(QStringLiteral("a.name + ', ' + b.name")), QStringLiteral("out(): old a, old b\r\n\r\n"));
}

TEST_F(ScriptServerTest, TestAutomationRunsScriptsAsTheConsoleDoes)
{
    SquishHelper helper;
    EXPECT_EQ(helper.runScript(QStringLiteral("6 * 7")), QStringLiteral("out(): 42\r\n\r\n"));
    EXPECT_TRUE(helper.runScript(QStringLiteral("if (true) {")).isNull());
}

// A runaway input typed into the tool's own terminal keeps the windows served and stops by the
// terminal's stop button, by Escape and by closing its window: the project keeps the edits made
// before it and by it (one undo step), and the next input is answered at once.
TEST_F(ScriptServerTest, ARunawayConsoleInputStopsByTheStopButtonEscapeOrClosingTheWindow)
{
    ScriptServer* server = ScriptServer::instance();
    ASSERT_NO_FATAL_FAILURE(provideTerminalToken());
    ASSERT_EQ(server->evaluateInput(QStringLiteral("var before = sarnel.project.create('Tag'); before.name = 'before'; 1")),
        QStringLiteral("out(): 1\r\n\r\n"));
    UndoStack* undo = dataSet->undoStack();

    enum Stop { StopButton, EscapeKey, CloseWindow };
    for (const Stop how : { StopButton, EscapeKey, CloseWindow }) {
        SCOPED_TRACE(int(how));
        QWidget window;
        ConsoleWidget* terminal = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTerminal(window, &terminal));
        const auto shows = [&](const QString& text) { return terminal->outputView()->toPlainText().contains(text); };
        EXPECT_FALSE(terminal->stopButton()->isEnabled()) << "nothing runs";
        const int steps = undo->count();

        // The run never returns by itself; the stop comes from a timer, which fires only while the
        // windows are served.
        int servedTicks = 0;
        bool stopSent = false;
        bool buttonEnabledWhileRunning = false;
        QTimer poke;
        poke.setInterval(20);
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!server->isEvaluating() || stopSent)
                return;
            if (++servedTicks < 5)
                return;
            stopSent = true;
            buttonEnabledWhileRunning = terminal->stopButton()->isEnabled();
            if (how == StopButton)
                QTest::mouseClick(terminal->stopButton(), Qt::LeftButton);
            else if (how == EscapeKey)
                QTest::keyClick(terminal->inputLine(), Qt::Key_Escape);
            else
                window.close();
        });
        poke.start();
        terminal->inputLine()->setFocus();
        QTest::keyClicks(terminal->inputLine(),
            QStringLiteral("var made = sarnel.project.create('Tag'); made.name = 'made %1'; while (true) {}").arg(int(how)));
        QTest::keyClick(terminal->inputLine(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Script stopped.")); }, 30000));
        poke.stop();
        EXPECT_TRUE(stopSent);
        EXPECT_GE(servedTicks, 5) << "the windows were served while the script ran";
        EXPECT_TRUE(buttonEnabledWhileRunning);
        EXPECT_FALSE(server->isEvaluating());
        EXPECT_FALSE(terminal->stopButton()->isEnabled());

        // Both edits are in the project; the script's form one undo step.
        EXPECT_EQ(evaluate(QStringLiteral("before.name + ', ' + made.name")), QStringLiteral("before, made %1").arg(int(how)));
        ASSERT_EQ(undo->count(), steps + 1);
        EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Script Action"));

        // The tool answers the next input within a second.
        if (how != CloseWindow) {
            QTest::keyClicks(terminal->inputLine(), QStringLiteral("6 * 7"));
            QTest::keyClick(terminal->inputLine(), Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("\n42")); }, 1000));
        } else {
            QElapsedTimer answer;
            answer.start();
            EXPECT_EQ(server->evaluateInput(QStringLiteral("6 * 7")), QStringLiteral("out(): 42\r\n\r\n"));
            EXPECT_LT(answer.elapsed(), 1000);
        }
    }
}

namespace {

class ScriptRunEditsTest : public WorkspaceWindowTest
{
protected:
    // The names of the events the master folder lists.
    QStringList eventNames() const
    {
        QStringList names;
        auto* folder = qobject_cast<Folder*>(project->dataSet()->workspace()->masterEventFolder());
        for (WorkspaceItem* item : folder ? folder->items() : QList<WorkspaceItem*>())
            names.append(item->name());
        names.sort();
        return names;
    }

    WorkspaceWindowController* project = nullptr;
};

} // namespace

// What a designer does by real input while a console input runs is a step of its own: Delete in
// the events browser, then Ctrl+Z, undoes the delete; a call to the script server meanwhile is
// refused for the running script. After the stop the script's step holds only what the script
// did, and undoing it leaves the designer's delete in place.
TEST_F(ScriptRunEditsTest, TheDesignersEditsWhileAScriptRunsAreStepsOfTheirOwn)
{
    project = openProject();
    WorkspaceWindow* window = project->windows().first();
    ASSERT_TRUE(activate(window));
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    ScriptServer* server = ScriptServer::instance();
    QScriptEngine* engine = project->dataSet()->scriptSystem()->engine();
    ASSERT_NE(engine, nullptr);
    engine->globalObject().setProperty(QStringLiteral("folderId"),
        project->dataSet()->workspace()->masterEventFolder()->id().toString());
    ASSERT_EQ(server->evaluateInput(QStringLiteral("var folder = sarnel.project.lookup(folderId);"
                                                   "var kick = sarnel.project.create('Event'); kick.name = 'Kick'; kick.folder = folder;"
                                                   "var snare = sarnel.project.create('Event'); snare.name = 'Snare'; snare.folder = folder; 1")),
        QStringLiteral("out(): 1\r\n\r\n"));
    ASSERT_EQ(eventNames(), (QStringList { QStringLiteral("Kick"), QStringLiteral("Snare") }));
    UndoStack* undo = project->dataSet()->undoStack();
    const int steps = undo->count();
    QTreeView* tree = view->eventsTree()->treeView();

    // The designer's steps, each taken once the windows are served while the script runs.
    enum Step { SelectKick, DeleteIt, UndoIt, DeleteAgain, AskTheServer, Stop, Done };
    Step step = SelectKick;
    QStringList seen;
    QString serverReply;
    QTimer designer;
    designer.setInterval(20);
    QElapsedTimer running;
    running.start();
    Step stuckAt = Done;
    QObject::connect(&designer, &QTimer::timeout, [&] {
        if (!server->isEvaluating() || step == Done)
            return;
        // A step that cannot be taken within the bound stops the run, and the test fails.
        if (running.elapsed() > 30000) {
            stuckAt = step;
            step = Done;
            server->stopEvaluation();
            return;
        }
        switch (step) {
        case SelectKick: {
            const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                QStringLiteral("Kick"), 1, Qt::MatchRecursive | Qt::MatchExactly);
            if (found.isEmpty())
                return;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
            step = DeleteIt;
            return;
        }
        case DeleteIt:
        case DeleteAgain:
            if (auto* current = qobject_cast<Event*>(view->browserSelectionModel()->current());
                !current || current->name() != QLatin1String("Kick"))
                return;
            tree->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(tree, Qt::Key_Delete);
            seen.append(eventNames().join(QLatin1Char(',')) + QStringLiteral(" / ") + undo->text(undo->count() - 1));
            step = step == DeleteIt ? UndoIt : AskTheServer;
            return;
        case UndoIt:
            QTest::keySequence(tree, QKeySequence::Undo);
            seen.append(eventNames().join(QLatin1Char(',')));
            step = SelectKick;
            // Kick selected again, then deleted again.
            if (eventNames().contains(QStringLiteral("Kick")))
                step = DeleteAgain;
            if (step == DeleteAgain) {
                const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                    QStringLiteral("Kick"), 1, Qt::MatchRecursive | Qt::MatchExactly);
                if (!found.isEmpty())
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
            }
            return;
        case AskTheServer:
            serverReply = server->evaluateInput(QStringLiteral("1"));
            step = Stop;
            return;
        case Stop:
            server->stopEvaluation();
            step = Done;
            return;
        case Done:
            return;
        }
    });
    designer.start();
    const QString reply = server->evaluateInput(
        QStringLiteral("var k = 0; var made = sarnel.project.create('Tag'); made.name = 'made'; while (true) { k++; }"));
    designer.stop();
    EXPECT_EQ(reply, QStringLiteral("error(): Script stopped.\r\n\r\n"));
    ASSERT_EQ(step, Done) << "the run ended before the designer was done";
    EXPECT_EQ(stuckAt, Done) << "the designer could not take a step: " << int(stuckAt);

    EXPECT_EQ(seen, (QStringList { QStringLiteral("Snare / Delete Item"), QStringLiteral("Kick,Snare"),
                                   QStringLiteral("Snare / Delete Item") }));
    EXPECT_EQ(serverReply, QStringLiteral("error(): A script is still running; stop it first.\r\n"));

    // The stack: the designer's delete (its undo and redo gone with the second delete), then the
    // script's step, which the Edit menu offers to undo.
    ASSERT_EQ(undo->count(), steps + 2);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Delete Item"));
    EXPECT_EQ(undo->text(steps + 1), QStringLiteral("Script Action"));
    QMenu* edit = menuOf(window, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    QAction* undoScript = actionOf(edit, QStringLiteral("Undo Script Action"));
    ASSERT_NE(undoScript, nullptr);
    ASSERT_TRUE(activate(window));
    tree->setFocus(Qt::MouseFocusReason);
    QTest::keySequence(tree, QKeySequence::Undo);
    EXPECT_EQ(server->evaluateInput(QStringLiteral("made.isValid")), QStringLiteral("out(): false\r\n\r\n"))
        << "the script's tag is undone";
    EXPECT_EQ(eventNames(), QStringList { QStringLiteral("Snare") }) << "the designer's delete stays";
    QTest::keySequence(tree, QKeySequence::Undo);
    EXPECT_EQ(eventNames(), (QStringList { QStringLiteral("Kick"), QStringLiteral("Snare") }));
}

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Script text and how the engine's grammar takes it: whole, the start of more, or a mistake named
// at a place (line and column from 1).
struct JudgedInput
{
    QString text;
    ScriptInputCheck::State state;
    int line = 0;
    int column = 0;
};

// The flags the engine's regular expressions know, asked of the engine itself.
bool engineKnowsFlag(QChar flag)
{
    QScriptEngine engine;
    engine.globalObject().setProperty(QStringLiteral("flag"), QString(flag));
    engine.evaluate(QStringLiteral("new RegExp('a', flag)"));
    return !engine.hasUncaughtException();
}

// Syntax errors and open constructs of every kind the grammar has: each literal kind broken, every
// flag letter, a slash after every kind of token, every construct left open.
QVector<JudgedInput> generatedInputs()
{
    using S = ScriptInputCheck;
    QVector<JudgedInput> inputs;
    // Literals of every kind, broken, alone and after an assignment on a second line.
    const struct
    {
        const char* text;
        int column; // of the mistake, in the text alone
    } broken[] = {
        { "0x", 1 }, { "1e", 1 }, { "1e+", 1 }, { "'abc", 1 }, { "\"abc", 1 }, { "'\\u12'", 1 }, { "/abc", 1 },
        { "/(/", 1 }, { "/a{2,1}/", 1 }, { "/[a/", 1 }, { "/a/gg", 5 }, { "/a/z", 4 }, { "/a/gz", 5 },
        { "x = {:1}", -1 }, { "@", 1 }, { "#", 1 }, { "`abc`", 1 },
    };
    for (const auto& b : broken) {
        const QString text = QString::fromUtf8(b.text);
        if (b.column < 0) {
            inputs.append({ text, S::Mistaken, 1, 0 });
            continue;
        }
        inputs.append({ text, S::Mistaken, 1, b.column });
        inputs.append({ QStringLiteral("var first = 1;\nvar v = ") + text, S::Mistaken, 2, 8 + b.column });
    }
    // Every flag letter: the engine's own take a literal; any other, or one given twice, is named
    // where it stands.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$");
    for (const QChar flag : letters) {
        const bool known = engineKnowsFlag(flag);
        inputs.append({ QStringLiteral("x = /a/%1; 1").arg(flag), known ? S::Complete : S::Mistaken, 1, known ? 0 : 8 });
        if (known)
            inputs.append({ QStringLiteral("/a/%1%1").arg(flag), S::Mistaken, 1, 5 });
    }
    // A slash after every kind of token, then an unclosed literal, a literal with an unknown flag and
    // a whole one. Where the grammar wants an operand the slash starts a literal, else it divides.
    const struct
    {
        const char* before;
        bool literal;
        const char* after = ""; // what makes the rest whole
    } tokens[] = {
        { "x", false }, { "1", false }, { "'s'", false }, { "/r/", false }, { "x++", false }, { "x--", false },
        { "this", false }, { "null", false }, { "true", false }, { "false", false }, { "x[0]", false },
        { "f()", false }, { "(x)", false }, { "x = {}", false }, { "x = function () {}", false },
        { "[1]", false }, { "x.y", false },
        { "if (1)", true }, { "while (0)", true }, { "for (;0;)", true }, { "with (x)", true }, { "{}", true },
        { "{ 1 }", true }, { "function g() {}", true }, { "if (1) {} else", true }, { "do", true, "; while (0)" }, { "x =", true },
        { "x +", true }, { "x -", true }, { "x *", true }, { "x %", true }, { "x <", true }, { "x >", true },
        { "x <=", true }, { "x >=", true }, { "x ==", true }, { "x !=", true }, { "x ===", true }, { "x !==", true },
        { "x <<", true }, { "x >>", true }, { "x >>>", true }, { "x &", true }, { "x |", true }, { "x ^", true },
        { "!", true }, { "~", true }, { "x &&", true }, { "x ||", true }, { "x ?", true, " : 1" }, { "x ? 1 :", true },
        { "x +=", true }, { "x -=", true }, { "x *=", true }, { "x %=", true }, { "x <<=", true }, { "x >>=", true },
        { "x &=", true }, { "x |=", true }, { "x ^=", true }, { "x /=", true }, { "1;", true }, { "1,", true },
        { "f(", true, ")" }, { "[", true, "]" }, { "x = {a:", true, "}" }, { "return", true }, { "typeof", true }, { "void", true },
        { "delete", true }, { "throw", true }, { "new", true }, { "x in", true }, { "x instanceof", true },
        { "switch (1) { case", true, ": }" },
    };
    for (const auto& t : tokens) {
        const QString before = QString::fromUtf8(t.before);
        const int column = before.size() + 2;
        if (t.literal) {
            inputs.append({ before + QStringLiteral(" /abc"), S::Mistaken, 1, column });
            inputs.append({ before + QStringLiteral(" /abc/z") + QString::fromUtf8(t.after), S::Mistaken, 1, column + 5 });
        } else {
            // A division: whole, then answered by the engine when it runs.
            inputs.append({ before + QStringLiteral(" /abc"), S::Complete });
            inputs.append({ before + QStringLiteral(" /abc/z"), S::Complete });
        }
    }
    // Every construct left open awaits more; a string or a literal ends on its line.
    const char* open[] = { "{", "(", "[", "/* c", "if (1) {", "function f() {", "x = {", "x = {a:", "x = {a:1, b",
        "f(1,", "[1,", "do {", "switch (1) {", "try {", "f(/* x", "f(1, // note", "x = (1 +", "var o = {\na: [1," };
    for (const char* text : open)
        inputs.append({ QString::fromUtf8(text), S::AwaitsMore });
    return inputs;
}

} // namespace

// Every generated input is judged as the grammar has it: a mistake named at once at its line and
// column, the start of more, or a whole script; none of the mistakes leaves anything waiting.
TEST(ScriptInput, EveryMistakeIsNamedWhereItIsAndEveryOpenConstructAwaitsMore)
{
    const QRegularExpression named(QStringLiteral("^SyntaxError: \\S.* at line (\\d+), column (\\d+)\\.$"));
    const QVector<JudgedInput> inputs = generatedInputs();
    int counts[3] = {};
    for (const JudgedInput& input : inputs) {
        SCOPED_TRACE(input.text.toStdString());
        const ScriptInputCheck check = checkScriptInput(input.text);
        ++counts[input.state];
        EXPECT_EQ(check.state, input.state) << check.error.toStdString();
        if (input.state == ScriptInputCheck::Mistaken) {
            const QRegularExpressionMatch match = named.match(check.error);
            ASSERT_TRUE(match.hasMatch()) << check.error.toStdString();
            EXPECT_EQ(match.captured(1).toInt(), input.line);
            if (input.column > 0) {
                EXPECT_EQ(match.captured(2).toInt(), input.column) << check.error.toStdString();
            }
        } else {
            EXPECT_TRUE(check.error.isNull());
        }
        // Text that is all there is never awaits more: what is open is named.
        const ScriptInputCheck ended = checkScriptInput(input.text, true);
        if (input.state == ScriptInputCheck::AwaitsMore) {
            EXPECT_EQ(ended.state, ScriptInputCheck::Mistaken);
            EXPECT_TRUE(named.match(ended.error).hasMatch()) << ended.error.toStdString();
        } else {
            EXPECT_EQ(ended.state, input.state);
        }
    }
    std::cout << "[ generated ] " << inputs.size() << " inputs: " << counts[ScriptInputCheck::Mistaken] << " mistakes, "
              << counts[ScriptInputCheck::AwaitsMore] << " open, " << counts[ScriptInputCheck::Complete] << " whole\n";
}

namespace {

// A client on a thread of its own, as another program is (the server runs on this thread): it
// sends the pieces one write each without pause, shuts its sending side when told, and collects the
// messages until it has the count, or, once it stopped sending, until the server closes. With
// `drain` it then sends a harmless input and collects its reply too, which proves that nothing
// else was on its way.
QStringList exchange(const QVector<QByteArray>& pieces, bool shutDown, int count, bool drain = false)
{
    std::atomic<bool> done { false };
    QStringList messages;
    // The server is served until the client is done, woken by it at once.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::thread client([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(environment->port);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        QByteArray pending;
        const auto receive = [&](int wanted) {
            while (messages.size() < wanted || (shutDown && !drain)) {
                int end;
                if ((end = pending.indexOf('\0')) >= 0) {
                    messages.append(QString::fromUtf8(pending.left(end)));
                    pending.remove(0, end + 1);
                    continue;
                }
                pollfd waiting { fd, POLLIN, 0 };
                char buffer[65536];
                if (::poll(&waiting, 1, 30000) <= 0)
                    return;
                const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    return;
                pending.append(buffer, int(got));
            }
        };
        const auto sendAll = [fd](const QByteArray& bytes) {
            for (qint64 sent = 0; sent < bytes.size();) {
                const ssize_t step = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (step <= 0)
                    return;
                sent += step;
            }
        };
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            for (const QByteArray& piece : pieces)
                sendAll(piece);
            if (shutDown)
                ::shutdown(fd, SHUT_WR);
            receive(count);
            if (drain) {
                sendAll("'drained'");
                receive(count + 1);
            }
        }
        ::close(fd);
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bound.start(120000);
    while (!done && bound.isActive())
        loop.exec();
    client.join();
    EXPECT_TRUE(done.load());
    return messages;
}

// The bytes cut at random places, a few within the token and one right behind its NUL among them.
QVector<QByteArray> randomPieces(const QByteArray& bytes, int tokenSize, std::mt19937& random)
{
    std::vector<int> cuts = { 10, tokenSize + 1 };
    std::uniform_int_distribution<int> anywhere(1, std::max(1, bytes.size() - 1));
    for (int i = 0; i < 12; ++i)
        cuts.push_back(anywhere(random));
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QVector<QByteArray> pieces;
    int from = 0;
    for (const int cut : cuts) {
        if (cut > from && cut < bytes.size()) {
            pieces.append(bytes.mid(from, cut - from));
            from = cut;
        }
    }
    pieces.append(bytes.mid(from));
    return pieces;
}

} // namespace

// A request runs whole, whatever the reads its bytes come in: sent with the token in one write, or
// cut anywhere into writes, from 1 byte to 1 MB, its last value comes back; a client that stops
// sending is answered all the same.
TEST_F(ScriptServerTest, RequestsOfAnySizeRunWholeInOneWriteOrCutAnywhere)
{
    struct Request
    {
        QByteArray script;
        QString value;
    };
    QVector<Request> requests = { { "7", QStringLiteral("7") } };
    // "var n=0;" and "n++;" k times and "n": 9 + 4k bytes, the value k.
    for (const int size : { 13, 4029, 4033, 4097, 5173, 20001, 100001, 1 << 20 }) {
        const int k = (size - 9) / 4;
        requests.append({ "var n=0;" + QByteArray("n++;").repeated(k) + "n", QString::number(k) });
    }
    // "1+1+...+1", 100 KB: an expression that is whole only at its last byte.
    requests.append({ QByteArray("1+").repeated(50000) + "1", QStringLiteral("50001") });
    const QByteArray token = ScriptServer::instance()->token();
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    for (const Request& request : requests) {
        SCOPED_TRACE(request.script.size());
        const QByteArray bytes = token + '\0' + request.script;
        const QString reply = QStringLiteral("out(): %1\r\n\r\n").arg(request.value);
        const QStringList drained = { connectedGreeting(), reply, QStringLiteral("out(): drained\r\n\r\n") };
        EXPECT_EQ(exchange({ bytes }, false, 2, true), drained) << "one write";
        // Cut, the client still sending: the server waits out a pause (a few sizes, each wait takes a moment).
        if (request.script.size() == 4033 || request.script.size() >= 100001) {
            EXPECT_EQ(exchange(randomPieces(bytes, token.size(), random), false, 2, true), drained) << "cut";
        }
        EXPECT_EQ(exchange(randomPieces(bytes, token.size(), random), true, 2), QStringList({ connectedGreeting(), reply }))
            << "cut, then the client stops sending";
    }
}

// Every generated input is answered, by the server and by the terminal, and the next line with it:
// a mistake at once with its line and column, a whole script with its value; what is left open the
// server names once the client stops sending, and the terminal shows as pending until Escape drops
// it, visibly.
TEST_F(ScriptServerTest, EveryGeneratedInputIsAnsweredAndSoIsTheNextLine)
{
    const QRegularExpression named(QStringLiteral("^error\\(\\): SyntaxError: \\S.* at line \\d+, column \\d+\\.\r\n$"));
    const QRegularExpression evaluated(QStringLiteral("^(out|error)\\(\\): .*\r\n\r\n$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QByteArray token = ScriptServer::instance()->token();
    const QVector<JudgedInput> inputs = generatedInputs();
    for (const JudgedInput& input : inputs) {
        SCOPED_TRACE(input.text.toStdString());
        const QStringList replies = exchange({ token + '\0' + input.text.toUtf8() }, true, 2);
        ASSERT_EQ(replies.size(), 2) << qPrintable(replies.join(QStringLiteral(" | ")));
        if (input.state == ScriptInputCheck::Complete)
            EXPECT_TRUE(evaluated.match(replies.at(1)).hasMatch()) << qPrintable(replies.at(1));
        else
            EXPECT_TRUE(named.match(replies.at(1)).hasMatch()) << qPrintable(replies.at(1));
    }

    ASSERT_NO_FATAL_FAILURE(provideTerminalToken());
    QWidget window;
    ConsoleWidget* terminal = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTerminal(window, &terminal));
    const auto lines = [&] { return terminal->outputView()->toPlainText().split(QLatin1Char('\n')); };
    terminal->inputLine()->setFocus();
    ConsoleLineEdit* line = terminal->inputLine();
    int answered = 0;
    for (const JudgedInput& input : inputs) {
        SCOPED_TRACE(input.text.toStdString());
        const int before = lines().size();
        // The terminal takes one line per Return.
        for (const QString& typed : input.text.split(QLatin1Char('\n'))) {
            QTest::keyClicks(line, typed);
            QTest::keyClick(line, Qt::Key_Return);
        }
        const int echoes = input.text.count(QLatin1Char('\n')) + 1;
        if (input.state == ScriptInputCheck::AwaitsMore) {
            EXPECT_EQ(terminal->pendingScript(), input.text);
            EXPECT_FALSE(line->placeholderText().isEmpty()) << "the pending script shows";
            if (input.text == QLatin1String("/* c"))
                window.grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/console_pending.png"));
            QTest::keyClick(line, Qt::Key_Escape);
            EXPECT_TRUE(terminal->pendingScript().isEmpty());
            EXPECT_TRUE(line->placeholderText().isEmpty());
            EXPECT_TRUE(lines().last().startsWith(QStringLiteral("Dropped the unfinished script"))) << qPrintable(lines().last());
        } else if (input.state == ScriptInputCheck::Mistaken) {
            // At once, before any reply could come.
            ASSERT_EQ(lines().size(), before + echoes + 1);
            EXPECT_TRUE(named.match(QStringLiteral("error(): %1\r\n").arg(lines().last())).hasMatch()) << qPrintable(lines().last());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return lines().size() > before + echoes; }, 10000)) << "no reply";
        }
        EXPECT_TRUE(terminal->pendingScript().isEmpty());
        ++answered;
    }
    QTest::keyClicks(line, QStringLiteral("6 * 7"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines().last() == QStringLiteral("42"); }, 10000)) << qPrintable(lines().last());
    std::cout << "[ answered  ] " << answered << " of " << inputs.size() << " generated inputs, by the server and the terminal\n";
}

// A line of any length is taken whole: 100 KB pasted into the terminal runs as it is.
TEST_F(ScriptServerTest, AHundredKilobyteLinePastedIntoTheTerminalRunsWhole)
{
    ASSERT_NO_FATAL_FAILURE(provideTerminalToken());
    QWidget window;
    ConsoleWidget* terminal = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTerminal(window, &terminal));
    const auto text = [&] { return terminal->outputView()->toPlainText(); };
    const QString script = QStringLiteral("1+").repeated(50000) + QStringLiteral("1");
    QGuiApplication::clipboard()->setText(script);
    terminal->inputLine()->setFocus();
    QTest::keyClick(terminal->inputLine(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(terminal->inputLine()->text().size(), script.size());
    QTest::keyClick(terminal->inputLine(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return text().trimmed().endsWith(QStringLiteral("\n50001")); }, 20000))
        << qPrintable(text().right(100));
    QGuiApplication::clipboard()->clear();
}

// A script file whose literal the engine would refuse only when it runs into it is reported with
// the literal's line and column, and nothing of it runs.
TEST_F(ScriptServerTest, AScriptFileWithAnUnknownFlagIsReportedWhereTheFlagIs)
{
    const QString file = writeFile(projectScripts(), QStringLiteral("flag.js"), QStringLiteral("ranFlagFile = true;\nvar r = /a/z;\n"));
    scripts()->reloadScripts();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("An error occured while loading \"%1\":\r\n\r\nSyntaxError: \r\n\"%1\":\r\n"
                                                         "Invalid regular expression flag \"z\" at line 2, column 12.")
                                              .arg(file)))
        << qPrintable(boxes.texts[0]);
    EXPECT_EQ(evaluate(QStringLiteral("typeof ranFlagFile")), QStringLiteral("undefined"));
}
