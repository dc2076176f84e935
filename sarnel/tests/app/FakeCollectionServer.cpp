/*
 * Takes loopback connections, cuts the arriving bytes into HTTP requests and keeps them for a test
 * to inspect. Bytes gather in a buffer per socket until a whole header block and body are there;
 * then the request is recorded, answered if answering is on, and announced by a signal. A test
 * calls listen() before url(), then waits in waitForRequests(), whose event loop lets the sockets
 * be served meanwhile. Form parameters are decoded only when asked for.
 */
#include "FakeCollectionServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Cuts at the first equals sign, so "a=b=c" gives "a" and "b=c". Pieces without one are left out,
// which also makes an empty body give an empty list.
QList<QPair<QString, QString>> FakeCollectionServer::Request::parameters() const
{
    QList<QPair<QString, QString>> result;
    for (const QByteArray& pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        // Decoding comes after the cutting, so an encoded "%26" or "%3D" stays part of its value.
        result.append({QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(equals))),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1)))});
    }
    return result;
}

// The first of several equal keys wins. A missing key and an empty value both read as empty; has()
// tells them apart.
QString FakeCollectionServer::Request::value(const QString& key) const
{
    for (const auto& parameter : parameters()) {
        if (parameter.first == key)
            return parameter.second;
    }
    return QString();
}

bool FakeCollectionServer::Request::has(const QString& key) const
{
    for (const auto& parameter : parameters()) {
        if (parameter.first == key)
            return true;
    }
    return false;
}

FakeCollectionServer::FakeCollectionServer(QObject* parent)
    : QObject(parent)
    , mServer(new QTcpServer(this))
{
    connect(mServer, &QTcpServer::newConnection, this, &FakeCollectionServer::onNewConnection);
}

FakeCollectionServer::~FakeCollectionServer() = default;

bool FakeCollectionServer::listen()
{
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    return mServer->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeCollectionServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/collect").arg(mServer->serverPort()));
}

// The count covers all requests since the server was made, not just new ones, so it returns at
// once when enough have already arrived.
bool FakeCollectionServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (mRequests.size() < count && !deadline.hasExpired()) {
        QEventLoop loop;
        connect(this, &FakeCollectionServer::requestReceived, &loop, &QEventLoop::quit);
        // Each turn waits only for the time still left, so several arrivals cannot stretch the
        // total timeout.
        QTimer::singleShot(int(deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return mRequests.size() >= count;
}

void FakeCollectionServer::onNewConnection()
{
    while (QTcpSocket* socket = mServer->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry is keyed by the socket's address, so it goes before the socket does.
            // Deletion is deferred because the socket is still emitting this signal.
            mBuffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeCollectionServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = mBuffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several at once, so it goes on until the buffer
    // holds no complete one.
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        int contentLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                contentLength = value.toInt();
            else if (name == "content-type")
                request.contentType = value;
        }
        // With the header end at 60 and a length of 20, 84 bytes are needed. Until then nothing is
        // removed, and the headers are parsed again at the next read.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);
        mRequests.append(request);
        if (mAnswering)
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        emit requestReceived();
    }
}
