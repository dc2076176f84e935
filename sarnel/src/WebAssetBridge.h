#pragma once

#include <QString>
#include <QUrl>

class QObject;
class QSslCertificate;
class QWebSocketServer;

// The loopback port the bridge listens on.
constexpr quint16 WebAssetBridgePort = 12345;

// The secure WebSocket bridge of the web asset page: one QWebChannel that publishes "dragger"
// and "logger" to the page. The server accepts only the page the tool itself shows: the
// service's Origin, and the secret of this start that the tool's browser tab adds to the
// bridge's address as the query item "secret" (a client without it is closed unheard); over
// TLS 1.2 or later, with the certificate pair that two per-user settings name; when they
// name none, a self-signed pair is generated once and kept in the per-user data folder.
class WebAssetBridge
{
public:
    // The server, not yet listening; null when no TLS pair could be read or made.
    static QWebSocketServer* start(QObject* parent);
    // The certificate the server of this start presents; null before `start` made one.
    static QSslCertificate certificate();

    // "Settings/webassets.ini" of the per-user data folder: "CertificateFile", "PrivateKeyFile", "ServiceUrl".
    static QString settingsFilePath();
    // Makes the self-signed pair when the settings name none; false when it could not be made.
    static bool ensureCertificatePair(QString* certificateFile, QString* keyFile);
    // Writes a new self-signed pair into the two files; false with the file and the system's reason when
    // a write fails, and then neither new file is left.
    static bool writeCertificatePair(const QString& certificateFile, const QString& keyFile, QString* error);

    // The secret of this start (64 hexadecimal digits, made once per process).
    static QString secret();
    // True when the request address of a bridge client carries this start's secret.
    static bool isAdmitted(const QUrl& requestUrl);
    // The script the tool's browser tab runs in its page before the page's own: it adds the
    // secret to any secure WebSocket address of the bridge (loopback, `port`) the page opens.
    static QString pageScript(quint16 port = WebAssetBridgePort);
};

// The web asset service: `TALLIX_URL` when set and not empty, else the "ServiceUrl" setting (empty: none).
QUrl webAssetServiceUrl();
// The service's page origin ("https://host[:port]"), as a browser sends it; empty without a service.
QString webAssetServiceOrigin();
