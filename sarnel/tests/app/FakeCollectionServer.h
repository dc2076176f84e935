#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP server that records the form-encoded POST bodies it receives and answers each with
// 200, or not at all when answering is off.
class FakeCollectionServer : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
        // The body's parameters in order, decoded.
        QList<QPair<QString, QString>> parameters() const;
        QString value(const QString& key) const;
        bool has(const QString& key) const;
    };

    explicit FakeCollectionServer(QObject* parent = nullptr);
    ~FakeCollectionServer() override;

    bool listen();
    QUrl url() const;
    void setAnswering(bool answering) { mAnswering = answering; }

    QList<Request> requests() const { return mRequests; }
    // Waits (running the event loop) until at least the count of requests arrived.
    bool waitForRequests(int count, int timeoutMs = 10000);

signals:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);

    QTcpServer* mServer;
    QHash<QTcpSocket*, QByteArray> mBuffers;
    QList<Request> mRequests;
    bool mAnswering = true;
};
