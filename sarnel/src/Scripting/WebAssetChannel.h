#pragma once

#include <QMimeData>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWebChannelAbstractTransport>

class QWebSocket;
class QWebSocketServer;
#include "TallixDownloader.h"

// One WebSocket connection as a QWebChannel transport of JSON text messages.
class WebSocketTransport : public QWebChannelAbstractTransport
{
    Q_OBJECT
public:
    explicit WebSocketTransport(QWebSocket* socket);

    void sendMessage(const QJsonObject& message) override;

private slots:
    void textMessageReceived(const QString& message);

private:
    QWebSocket* mSocket;
};

// Turns every new connection of the server into a transport.
class WebSocketClientWrapper : public QObject
{
    Q_OBJECT
public:
    WebSocketClientWrapper(QWebSocketServer* server, QObject* parent);

signals:
    void clientConnected(WebSocketTransport* transport);

private slots:
    void handleNewConnection();

private:
    QWebSocketServer* mServer;
};

// "logger": the page's messages in the tool's log.
class Logger : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void log(const QString& msg);
};

// "dragger": starts the drag of a sound that the user picked on the page.
class Dragger : public QObject
{
    Q_OBJECT
public:
    Dragger(QNetworkAccessManager* network, QObject* parent);

    // The downloader for a drag description; null when its name is no plain file name.
    TallixDownloader* createDownloader(const QVariantMap& description);

public slots:
    void startDrag(const QVariantMap& description);

private:
    QPointer<QNetworkAccessManager> mNetwork;
};

// The payload of a web-asset drag: no formats, only the downloader of the sound.
class TallixMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit TallixMimeData(TallixDownloader* downloader)
        : mDownloader(downloader)
    {
    }
    TallixDownloader* downloader() const { return mDownloader; }

private:
    QPointer<TallixDownloader> mDownloader;
};
