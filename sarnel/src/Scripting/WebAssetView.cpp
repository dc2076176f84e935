#include "Scripting/WebAssetView.h"

#include "WebAssetBridge.h"

#include <QEvent>
#include <QHostAddress>
#include <QWebEngineCertificateError>

WebAssetPage::WebAssetPage(QObject* parent)
    : QWebEnginePage(parent)
{
}

bool WebAssetPage::isBridgeUrl(const QUrl& url)
{
    const QString host = url.host();
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
    return loopback && url.port() == WebAssetBridgePort;
}

bool WebAssetPage::certificateError(const QWebEngineCertificateError& error)
{
    // The bridge's certificate is self-signed; nothing else may pass unverified.
    return isBridgeUrl(error.url());
}

WebAssetView::WebAssetView(QWidget* parent)
    : QWebEngineView(parent)
{
    setPage(new WebAssetPage(this));
    const QUrl service = webAssetServiceUrl();
    // Without a configured service nothing is loaded.
    if (service.isValid() && !service.isEmpty())
        load(service);
}

bool WebAssetView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWebEngineView::event(event);
}
