#include "Scripting/WebAssetChannel.h"

#include "Framework/Log.h"
#include "TallixDownloader.h"
#include "WebAssetBridge.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QWidget>

#include <algorithm>

QString bridgeLogText(const QString& text)
{
    QString out;
    const int shown = std::min<int>(text.size(), MaxBridgeLogCharacters);
    out.reserve(shown + 32);
    for (int i = 0; i < shown; ++i) {
        const QChar c = text.at(i);
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029)
            out += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (text.size() > shown)
        out += QStringLiteral(" [%1 more characters]").arg(text.size() - shown);
    return out;
}

WebSocketTransport::WebSocketTransport(QWebSocket* socket)
    : QWebChannelAbstractTransport(socket)
    , mSocket(socket)
{
    connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketTransport::textMessageReceived);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
}

void WebSocketTransport::sendMessage(const QJsonObject& message)
{
    // The reply to a message may come after the client went away.
    if (!mSocket || mSocket->state() != QAbstractSocket::ConnectedState)
        return;
    mSocket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WebSocketTransport::textMessageReceived(const QString& message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "Failed to parse text message as JSON object:" << bridgeLogText(message)
                             << "Error is:" << error.errorString();
        return;
    }
    if (!document.isObject()) {
        qWarning().noquote() << "Received JSON message that is not an object: " << bridgeLogText(message);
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
    while (QWebSocket* socket = mServer->nextPendingConnection()) {
        // Only the page the tool shows knows this start's secret; any other client is closed
        // before the channel hears a word of it.
        if (!WebAssetBridge::isAdmitted(socket->requestUrl())) {
            writeLog(LogCategoryGeneral, LogLevelWarning,
                QStringLiteral("Web channel server refused a client without this start's secret."));
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Not authorized"));
            // A client that does not answer the close is cut off.
            QTimer::singleShot(2000, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            continue;
        }
        emit clientConnected(new WebSocketTransport(socket));
    }
}

void Logger::log(const QString& msg)
{
    // The page's text is one line of the log, however it is made.
    writeLog(LogCategoryGeneral, LogLevelInformation, bridgeLogText(msg));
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
    // The drag runs its own event loop until it ends. Run inside the channel's message handler,
    // a client that went away meanwhile would be deleted under the handler; so the handler only
    // queues the drag and returns at once. One drag at a time.
    if (mDragPending || mDragging)
        return;
    mDragPending = true;
    QTimer::singleShot(0, this, [this, description] {
        mDragPending = false;
        runDrag(description);
    });
}

void Dragger::runDrag(const QVariantMap& description)
{
    TallixDownloader* downloader = createDownloader(description);
    if (!downloader)
        return;
    QWidget* source = QApplication::widgetAt(QCursor::pos());
    if (!source)
        source = QApplication::activeWindow();
    if (!source) {
        downloader->deleteLater();
        return;
    }
    QPointer<QDrag> drag = new QDrag(source);
    drag->setMimeData(new TallixMimeData(downloader));
    mDragging = true;
    execDrag(drag);
    mDragging = false;
    if (drag)
        drag->deleteLater();
}

Qt::DropAction Dragger::execDrag(QDrag* drag)
{
    return drag->exec(Qt::CopyAction);
}
