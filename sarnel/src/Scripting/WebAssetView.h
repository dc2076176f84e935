#pragma once

#include <QList>
#include <QSslCertificate>
#include <QWebEnginePage>
#include <QWebEngineView>

// The page of the web asset service. It trusts a certificate it cannot verify only where the
// tool's own bridge answers on the loopback address with the certificate this start gave it;
// every other certificate error is refused.
class WebAssetPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebAssetPage(QObject* parent = nullptr);

    // The bridge's own address: the loopback address (or "localhost") at the bridge's port.
    static bool isBridgeUrl(const QUrl& url);
    // Whether a certificate error of `url` with that chain may pass: the bridge's address, and the
    // certificate of this start's bridge, so that another process that took the port first gets
    // neither the page's secret nor its traffic.
    static bool passesUnverified(const QUrl& url, const QList<QSslCertificate>& chain);

    bool certificateError(const QWebEngineCertificateError& error) override;

protected:
    // The page's console messages reach the log without this start's bridge secret.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
        const QString& sourceId) override;
};

// The browser tab of the web asset service. While it has the focus, keys go to the page rather
// than to the tool's shortcuts.
class WebAssetView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebAssetView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
