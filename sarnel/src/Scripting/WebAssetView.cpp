/*
 * Shows the web asset service in a browser widget and ties its page to the local bridge. The view
 * installs its page before loading, so the bridge script is in place for the first document.
 * Certificate errors are decided by comparing address and certificate with the bridge's own, and
 * console text has the secret masked before the base class gets it.
 */
#include "Scripting/WebAssetView.h"

#include "WebAssetBridge.h"

#include <QEvent>
#include <QHostAddress>
#include <QWebEngineCertificateError>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

WebAssetPage::WebAssetPage(QObject* parent)
    : QWebEnginePage(parent)
{
    // The page reaches the bridge with this start's secret, which only the pages shown here get.
    QWebEngineScript script;
    script.setName(QStringLiteral("sarnel-bridge"));
    // DocumentCreation runs the script ahead of the page's own scripts, which can use it because
    // it shares their world.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(WebAssetBridge::pageScript());
    scripts().insert(script);
}

bool WebAssetPage::isBridgeUrl(const QUrl& url)
{
    const QString host = url.host();
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
    // The port must be written in the URL: without one, port() gives -1 and the comparison fails.
    return loopback && url.port() == WebAssetBridgePort;
}

bool WebAssetPage::passesUnverified(const QUrl& url, const QList<QSslCertificate>& chain)
{
    const QSslCertificate own = WebAssetBridge::certificate();
    // The chain starts with the server's own certificate; a null bridge certificate matches
    // nothing.
    return isBridgeUrl(url) && !own.isNull() && !chain.isEmpty() && chain.first() == own;
}

bool WebAssetPage::certificateError(const QWebEngineCertificateError& error)
{
    // The bridge's certificate is self-signed; nothing else may pass unverified.
    return passesUnverified(error.url(), error.certificateChain());
}

void WebAssetPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber, const QString& sourceId)
{
    const QString secret = WebAssetBridge::secret();
    QString text = message;
    text.replace(secret, QStringLiteral("..."));
    QString source = sourceId;
    source.replace(secret, QStringLiteral("..."));
    QWebEnginePage::javaScriptConsoleMessage(level, text, lineNumber, source);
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
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWebEngineView::event(event);
}
