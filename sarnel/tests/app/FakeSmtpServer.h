#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QThread>

class QSslSocket;

// A TLS SMTP server on 127.0.0.1 running on a thread of its own, so that a blocking client
// on the test's thread can talk to it. It records the commands and the message; it stops
// when destroyed.
class FakeSmtpServer : public QTcpServer
{
    Q_OBJECT
public:
    FakeSmtpServer(const QSslCertificate& certificate, const QSslKey& key);
    ~FakeSmtpServer() override;

    quint16 listeningPort() const { return mPort; }
    QStringList commands() const;
    QByteArray message() const;
    int connections() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QSslSocket* socket);

    QSslCertificate mCertificate;
    QSslKey mKey;
    QThread mThread;
    quint16 mPort = 0;
    mutable QMutex mLock;
    QStringList mCommands;
    QByteArray mMessage;
    int mConnections = 0;
    bool mInData = false;
};
