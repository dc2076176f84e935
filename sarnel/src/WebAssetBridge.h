#pragma once

#include <QString>
#include <QUrl>

class QObject;
class QWebSocketServer;

// The loopback port the bridge listens on.
constexpr quint16 WebAssetBridgePort = 12345;

// The secure WebSocket bridge of the web asset page: one QWebChannel that publishes "dragger"
// and "logger" to the page. The server accepts only the web asset service's page (its Origin),
// over TLS 1.2 or later, with the certificate pair that two per-user settings name; when they
// name none, a self-signed pair is generated once and kept in the per-user data folder.
class WebAssetBridge
{
public:
    // The server, not yet listening; null when no TLS pair could be read or made.
    static QWebSocketServer* start(QObject* parent);

    // "Settings/webassets.ini" of the per-user data folder: "CertificateFile", "PrivateKeyFile", "ServiceUrl".
    static QString settingsFilePath();
    // Makes the self-signed pair when the settings name none; false when it could not be made.
    static bool ensureCertificatePair(QString* certificateFile, QString* keyFile);
};

// The web asset service: `TALLIX_URL` when set and not empty, else the "ServiceUrl" setting (empty: none).
QUrl webAssetServiceUrl();
// The service's page origin ("https://host[:port]"), as a browser sends it; empty without a service.
QString webAssetServiceOrigin();
