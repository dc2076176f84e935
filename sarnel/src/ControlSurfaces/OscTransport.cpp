/*
 * Paces outgoing OSC messages and filters incoming ones. A client queues each message and writes
 * while its budget lasts; a timer shared by the clients refills that budget and sends what is left
 * waiting. A server binds a UDP socket, drops datagrams from other senders, and emits the rest as
 * receive() once they parse.
 */
#include "ControlSurfaces/OscTransport.h"

#include "ControlSurfaces/OscMessage.h"
#include "TimerWithTimeElapsed.h"

#include <QUdpSocket>

namespace {

// The one clock that paces every OSC client.
TimerWithTimeElapsed* flushTimer()
{
    static TimerWithTimeElapsed* timer = [] {
        auto* made = new TimerWithTimeElapsed;
        made->start(OscClient::tickInterval);
        return made;
    }();
    return timer;
}

} // namespace

OscClient::OscClient(const QHostAddress& address, quint16 port, QObject* parent)
    : QObject(parent)
    , mAddress(address)
    , mPort(port)
    , mSocket(new QUdpSocket(this))
{
    connect(flushTimer(), &TimerWithTimeElapsed::timeout, this, &OscClient::flushData);
}

void OscClient::sendData(const QString& path, const QVariant& value)
{
    // New entries go in front and sendPending takes from the back, which keeps sending order. The
    // message leaves at once if this tick's budget has room.
    mPending.prepend(qMakePair(path, value));
    sendPending();
}

void OscClient::sendData(const QString& path)
{
    sendData(path, QVariant());
}

void OscClient::flushData()
{
    // The budget is reset, not added to, so idle ticks save up nothing. Twelve messages queued on
    // an empty budget leave as 5, 5 and 2.
    mBudget = messagesPerTick;
    sendPending();
}

void OscClient::sendPending()
{
    while (mBudget > 0 && !mPending.isEmpty()) {
        --mBudget;
        const QPair<QString, QVariant> oldest = mPending.takeLast();
        // Failures are silent: the surface simply does not hear this one.
        mSocket->writeDatagram(encodeOscMessage(oldest.first, oldest.second), mAddress, mPort);
    }
}

OscServer::OscServer(int port, QObject* parent)
    : QObject(parent)
{
    setPort(port);
}

void OscServer::setPort(int port)
{
    mPort = port;
    if (mSocket) {
        // Possibly inside the old socket's own signal: it goes once that returns.
        disconnect(mSocket, nullptr, this, nullptr);
        mSocket->close();
        mSocket->deleteLater();
        mSocket = nullptr;
    }
    if (port <= 0)
        return;
    mSocket = new QUdpSocket(this);
    // A failed bind is not reported; the server then hears nothing.
    mSocket->bind(QHostAddress::Any, quint16(port));
    connect(mSocket, &QUdpSocket::readyRead, this, &OscServer::readyRead);
}

void OscServer::readyRead()
{
    // A slot connected to receive() may call setPort, which replaces or clears mSocket, so the
    // pointer is tested again on each turn.
    while (mSocket && mSocket->hasPendingDatagrams()) {
        const qint64 size = mSocket->pendingDatagramSize();
        QByteArray buffer(int(qMax<qint64>(size, 0)), '\0');
        QHostAddress sender;
        const qint64 read = mSocket->readDatagram(buffer.data(), buffer.size(), &sender);
        // The sender is known only after reading, so a refused datagram has already left the
        // socket's queue. Tolerant conversion lets an IPv4 address match its IPv6-mapped form.
        if (read < 0 || mAccepted.isNull() || !sender.isEqual(mAccepted, QHostAddress::TolerantConversion))
            continue;
        QString path;
        QVariant value;
        if (parseOscMessage(buffer.constData(), int(read), &path, &value))
            emit receive(path, value);
    }
}
