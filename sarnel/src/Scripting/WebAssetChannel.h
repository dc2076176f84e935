#pragma once

#include <QMimeData>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWebChannelAbstractTransport>

class QDrag;
class QWebSocket;
class QWebSocketServer;
#include "TallixDownloader.h"

// The most characters of one text from the page that the log receives.
constexpr int MaxBridgeLogCharacters = 4000;

// A text from the page as one line of the log: control characters (line breaks included) and
// backslashes escaped, cut after MaxBridgeLogCharacters with the count of what was cut.
QString bridgeLogText(const QString& text);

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
    QPointer<QWebSocket> mSocket;
};

// Turns every new connection of the server that carries this start's secret into a transport.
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

    bool isDragging() const { return mDragging; }

public slots:
    // Queues the drag and returns; the drag starts once control is back in the event loop.
    void startDrag(const QVariantMap& description);

protected:
    // Runs the drag until it ends (the windowing system's own event loop).
    virtual Qt::DropAction execDrag(QDrag* drag);

private:
    void runDrag(const QVariantMap& description);

    QPointer<QNetworkAccessManager> mNetwork;
    bool mDragPending = false;
    bool mDragging = false;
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
