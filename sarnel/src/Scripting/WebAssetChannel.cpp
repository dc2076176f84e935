#include "Scripting/WebAssetChannel.h"

#include "Framework/Log.h"
#include "TallixDownloader.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QWidget>

WebSocketTransport::WebSocketTransport(QWebSocket* socket)
    : QWebChannelAbstractTransport(socket)
    , mSocket(socket)
{
    connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketTransport::textMessageReceived);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
}

void WebSocketTransport::sendMessage(const QJsonObject& message)
{
    mSocket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WebSocketTransport::textMessageReceived(const QString& message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Failed to parse text message as JSON object:" << message << "Error is:" << error.errorString();
        return;
    }
    if (!document.isObject()) {
        qWarning() << "Received JSON message that is not an object: " << message;
        return;
    }
    emit messageReceived(document.object(), this);
}

WebSocketClientWrapper::WebSocketClientWrapper(QWebSocketServer* server, QObject* parent)
    : QObject(parent)
    , mServer(server)
{
    qRegisterMetaType<WebSocketTransport*>("WebSocketTransport*");
    connect(server, &QWebSocketServer::newConnection, this, &WebSocketClientWrapper::handleNewConnection);
}

void WebSocketClientWrapper::handleNewConnection()
{
    while (QWebSocket* socket = mServer->nextPendingConnection())
        emit clientConnected(new WebSocketTransport(socket));
}

void Logger::log(const QString& msg)
{
    writeLog(LogCategoryGeneral, LogLevelInformation, msg);
}

Dragger::Dragger(QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , mNetwork(network)
{
}

TallixDownloader* Dragger::createDownloader(const QVariantMap& description)
{
    const QString name = description.value(QStringLiteral("name")).toString();
    // The name becomes a file name in the assets folder: nothing that leaves the target folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return nullptr;
    return new TallixDownloader(QUrl::fromUserInput(description.value(QStringLiteral("url")).toString()),
        description.value(QStringLiteral("token")).toString().toUtf8(), description.value(QStringLiteral("channels")).toInt(),
        description.value(QStringLiteral("samples")).toInt(), name, mNetwork, this);
}

void Dragger::startDrag(const QVariantMap& description)
{
    TallixDownloader* downloader = createDownloader(description);
    if (!downloader)
        return;
    QWidget* source = QApplication::widgetAt(QCursor::pos());
    if (!source)
        source = QApplication::activeWindow();
    if (!source)
        return;
    auto* drag = new QDrag(source);
    drag->setMimeData(new TallixMimeData(downloader));
    drag->exec(Qt::CopyAction);
}
