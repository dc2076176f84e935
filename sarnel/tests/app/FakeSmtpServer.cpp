/*
 * Plays the server side of an SMTP delivery under TLS from the first byte. The object lives on its
 * own thread, where it listens, serves its sockets and closes. Each connection is encrypted and
 * greeted, then its lines go to the command list or, between DATA and the lone dot, to the
 * message. Both records run on across connections and are read from the test's thread, so mLock
 * guards them.
 */
#include "FakeSmtpServer.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QSslSocket>

FakeSmtpServer::FakeSmtpServer(const QSslCertificate& certificate, const QSslKey& key)
    : mCertificate(certificate)
    , mKey(key)
{
    moveToThread(&mThread);
    mThread.start();
    // Listening has to happen on the thread that serves the sockets. Blocking until it is done
    // means the port is set before the constructor returns.
    QMetaObject::invokeMethod(
        this, [this] { listen(QHostAddress::LocalHost, 0); mPort = serverPort(); }, Qt::BlockingQueuedConnection);
}

FakeSmtpServer::~FakeSmtpServer()
{
    // The sockets must be deleted on their own thread while its event loop still runs; after
    // quit() this blocking call would never be served.
    QMetaObject::invokeMethod(
        this, [this] {
            close();
            qDeleteAll(findChildren<QSslSocket*>());
        },
        Qt::BlockingQueuedConnection);
    mThread.quit();
    mThread.wait();
}

QStringList FakeSmtpServer::commands() const
{
    QMutexLocker locker(&mLock);
    return mCommands;
}

QByteArray FakeSmtpServer::message() const
{
    QMutexLocker locker(&mLock);
    return mMessage;
}

int FakeSmtpServer::connections() const
{
    QMutexLocker locker(&mLock);
    return mConnections;
}

void FakeSmtpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        // A descriptor that cannot be taken over is dropped before the count, so connections()
        // leaves it out.
        delete socket;
        return;
    }
    {
        QMutexLocker locker(&mLock);
        ++mConnections;
    }
    socket->setLocalCertificate(mCertificate);
    socket->setPrivateKey(mKey);
    // The greeting waits for the handshake, because the client expects it inside the encrypted
    // channel.
    connect(socket, &QSslSocket::encrypted, socket, [socket] { socket->write("220 fake ready\r\n"); });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { answer(socket); });
    socket->startServerEncryption();
}

void FakeSmtpServer::answer(QSslSocket* socket)
{
    // Only whole lines are taken; a partial one stays in the socket until its end arrives.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        QMutexLocker locker(&mLock);
        if (mInData) {
            if (line == ".\r\n") {
                mInData = false;
                socket->write("250 queued\r\n");
            } else {
                // Message lines are kept with their line endings and stay out of the command list.
                mMessage += line;
            }
            continue;
        }
        const QByteArray command = line.trimmed();
        mCommands.append(QString::fromLatin1(command));
        if (command.startsWith("EHLO"))
            socket->write("250-fake\r\n250 AUTH PLAIN LOGIN\r\n");
        else if (command.startsWith("AUTH PLAIN"))
            socket->write("235 accepted\r\n");
        else if (command.startsWith("MAIL") || command.startsWith("RCPT"))
            socket->write("250 ok\r\n");
        else if (command == "DATA") {
            mInData = true;
            socket->write("354 go on\r\n");
        } else if (command == "QUIT") {
            socket->write("221 bye\r\n");
            socket->disconnectFromHost();
        } else {
            socket->write("500 unknown\r\n");
        }
    }
}
