// The script console server's input over a loopback connection, as a client sends it: the bytes before the
// token's NUL (at most 4 KiB are kept of an unproven client), the token check, the UTF-8 text of a proven client
// (a character may be split between reads) and the syntax check of what it sent. No project is open, so a complete
// script is answered with the refusal and never run. First byte: bit 0 the real token and a NUL go first, bit 1
// the rest is sent in two writes split in its middle.
#include "CommandLine.h"
#include "ScriptServer.h"
#include "qt_start_up_leaks.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHostAddress>
#include <QScriptEngine>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <netinet/in.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_script_server: %s\n", why);
    abort();
}

// A loopback port free right now.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        stop("no free loopback port");
    ::close(fd);
    return ntohs(address.sin_port);
}

// The token file goes into a user data folder of the entry's own, taken away when the process ends.
QTemporaryDir& folder()
{
    static QTemporaryDir made;
    return made;
}

struct Server
{
    std::unique_ptr<QApplication> app;
    quint16 port = 0;
};

Server* server()
{
    static Server* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_script_server";
        static char* argv[] = { name, nullptr };
        auto* s = new Server;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's start-up and the script engine's process-wide tables (made by the first engine and the first
        // syntax check) are kept for the process's life: the leak checker does not count them.
        if (!QCoreApplication::instance()) {
            ignoreLeaksOfQtStartUp(true);
            s->app = std::make_unique<QApplication>(argc, argv);
            {
                QScriptEngine engine;
                engine.evaluate(QStringLiteral("new RegExp('a', 'g')"));
            }
            (void)QScriptEngine::checkSyntax(QStringLiteral("0"));
            ignoreLeaksOfQtStartUp(false);
        }
        if (!folder().isValid())
            stop("no user data folder");
        qputenv("LOCALAPPDATA", folder().path().toUtf8());
        s->port = freePort();
        if (!CommandLine::instance().parse({ QStringLiteral("zevosarnel"), QStringLiteral("-script-server-port"),
                QString::number(s->port) }))
            stop("the port option is refused");
        if (!ScriptServer::instance()->isListening() || ScriptServer::instance()->token().isEmpty())
            stop("the server does not listen");
        CommandLine::instance().parse({ QStringLiteral("zevosarnel") });
        return s;
    }();
    return made;
}

// Runs the event loop until the server has let go of every client (a client it served closes when the other
// side does, and is deleted later), or the time is up.
void waitUntilServed(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!ScriptServer::instance()->findChildren<ScriptClient*>().isEmpty() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Server* s = server();
    if (size < 1 || size > 0x10000)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, s->port);
    if (!socket.waitForConnected(5000))
        stop("no connection to the server");
    if (data[0] & 1)
        socket.write(ScriptServer::instance()->token() + '\0');
    if (data[0] & 2) {
        socket.write(rest.left(rest.size() / 2));
        socket.flush();
        QCoreApplication::processEvents();
        socket.write(rest.mid(rest.size() / 2));
    } else {
        socket.write(rest);
    }
    socket.flush();
    // The server reads what was sent before it sees the connection end.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(5000);
    waitUntilServed(5000);
    return 0;
}
