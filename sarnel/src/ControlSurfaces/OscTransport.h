#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>

class QUdpSocket;

// Sends OSC messages to one address and port, at most five datagrams per 15 ms tick of a
// shared timer; the rest wait, oldest first, and nothing is merged or dropped.
class OscClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int messagesPerTick = 5;
    static constexpr int tickInterval = 15;

    OscClient(const QHostAddress& address, quint16 port, QObject* parent = nullptr);

    QHostAddress address() const { return mAddress; }
    void setAddress(const QHostAddress& address) { mAddress = address; }
    quint16 port() const { return mPort; }
    void setPort(quint16 port) { mPort = port; }
    int pendingCount() const { return mPending.size(); }

public slots:
    void sendData(const QString& path, const QVariant& value);
    void sendData(const QString& path);
    void flushData();

private:
    void sendPending();

    QHostAddress mAddress;
    quint16 mPort;
    QUdpSocket* mSocket;
    // Newest first.
    QList<QPair<QString, QVariant>> mPending;
    int mBudget = 0;
};

// Receives OSC messages on a port of every address of this machine, from one sender address
// only. Opens no socket until it has a port above 0, and accepts nothing without a sender
// address.
class OscServer : public QObject
{
    Q_OBJECT
public:
    explicit OscServer(int port = 0, QObject* parent = nullptr);

    int port() const { return mPort; }
    void setPort(int port);
    QHostAddress acceptedAddress() const { return mAccepted; }
    void setAcceptedAddress(const QHostAddress& address) { mAccepted = address; }
    // Null while no port is set.
    QUdpSocket* socket() const { return mSocket; }

signals:
    void receive(const QString& path, const QVariant& value);

public slots:
    void readyRead();

private:
    QUdpSocket* mSocket = nullptr;
    QHostAddress mAccepted;
    int mPort = 0;
};
