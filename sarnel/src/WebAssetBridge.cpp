/*
 * Sets up a TLS web socket server through which the web asset service's page reaches objects of
 * this program over a web channel. Starting it first secures a certificate pair, made here or
 * named in the settings file, then loads the pair, configures the server and registers the
 * channel's objects. Connections are filtered by the page's origin. Separately, a per-process
 * random value ties the script for the page to the check of a request's address: the script adds
 * the value and the check compares it.
 */
#include "WebAssetBridge.h"

#include "Framework/DurableFile.h"
#include "Framework/Log.h"
#include "Framework/TextUtilities.h"
#include "Framework/UserDataPath.h"
#include "Scripting/WebAssetChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <memory>

namespace {

// The pointer obtained leads into the BIO's own buffer; the byte array copies it, so the result
// outlives the BIO.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// A self-signed certificate for the loopback address and its RSA key, both PEM.
bool generatePair(QByteArray* certificate, QByteArray* key)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), X509_free);
    if (!pkey || !x509)
        return false;
    // The version field counts from zero: 2 means X.509 version 3, the one that may carry
    // extensions such as the alternative names below.
    X509_set_version(x509.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial positive in its signed ASN.1 form without an extra
    // leading byte: 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(serial, sizeof serial, nullptr), BN_free);
    BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(x509.get()));
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), 0);
    // Ten years of 365 days are 315,360,000 seconds, which still fits a 32-bit long.
    X509_gmtime_adj(X509_getm_notAfter(x509.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(x509.get(), pkey.get());
    X509_NAME* name = X509_get_subject_name(x509.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(x509.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, x509.get(), x509.get(), nullptr, nullptr, 0);
    // Browsers match the host against these alternative names and not the common name, so both
    // spellings of the loopback host are listed.
    if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
        // The certificate takes a copy of the extension, so the original is freed here; -1 appends
        // it at the end.
        X509_add_ext(x509.get(), san, -1);
        X509_EXTENSION_free(san);
    }
    // Signing has to come last: the signature covers the fields set above, and a later change
    // would invalidate it. The result is the signature's length, zero on failure.
    if (!X509_sign(x509.get(), pkey.get(), EVP_sha256()))
        return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> certificateBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    // The null cipher and passphrase leave the key unencrypted, so it can be loaded later without
    // a prompt.
    if (!PEM_write_bio_X509(certificateBio.get(), x509.get()) ||
        !PEM_write_bio_PrivateKey_traditional(keyBio.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return false;
    *certificate = bioText(certificateBio.get());
    *key = bioText(keyBio.get());
    return true;
}

// Replaces the file by a whole new one, readable by the owner alone when asked before a byte is written;
// false with the file and the system's reason in `error`.
bool writePrivateFile(const QString& path, const QByteArray& bytes, bool ownerOnly, QString& error)
{
    DurableFile file(path);
    if (file.open() && ownerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        // The reason is saved first because cancelling may itself change errno.
        const int reason = errno;
        file.cancel();
        error = QCoreApplication::translate("DurableFile", "Failed to write \"%1\": %2")
                    .arg(QDir::toNativeSeparators(file.fileName()), QString::fromLocal8Bit(std::strerror(reason)));
        return false;
    }
    // When opening failed, the permission step above was skipped and isOpen() is false here, so
    // control falls through to the file's own error text.
    if (file.isOpen() && file.write(bytes) && file.commit())
        return true;
    error = file.errorString();
    return false;
}

// A file that cannot be opened reads as empty, which start() then notices as a null certificate or
// key.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


} // namespace

QString WebAssetBridge::secret()
{
    // Made on first use and then fixed for the life of the process, so pageScript and isAdmitted
    // work with the same value. The 32 bytes are filled as 8 words of 32 bits and become 64 hex
    // digits.
    static const QString value = [] {
        QByteArray random(32, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        return QString::fromLatin1(random.toHex());
    }();
    return value;
}

bool WebAssetBridge::isAdmitted(const QUrl& requestUrl)
{
    // A request without the parameter yields an empty string here, which differs from the 64
    // digits expected.
    const QString offered = QUrlQuery(requestUrl).queryItemValue(QStringLiteral("secret"), QUrl::FullyDecoded);
    return equalInConstantTime(offered.toLatin1(), secret().toLatin1());
}

// The marker on the wrapper stops a second injection from wrapping it again. An address that does
// not parse is passed on as given, so the native constructor reports the error. The value put in
// first is plain hex, so it holds no percent sign that the port's substitution could mistake for a
// place marker.
QString WebAssetBridge::pageScript(quint16 port)
{
    // The page's own WebSocket calls go through unchanged; only the bridge's address gains the
    // secret. The wrapper keeps the prototype, so `instanceof WebSocket` still holds.
    return QStringLiteral(R"((function () {
    var Native = window.WebSocket;
    if (!Native || Native.sarnelBridge)
        return;
    var secret = '%1';
    var port = '%2';
    function bridged(address) {
        try {
            var url = new URL(String(address), window.location.href);
            var host = url.hostname.toLowerCase();
            if (url.protocol === 'wss:' && url.port === port
                && (host === '127.0.0.1' || host === 'localhost' || host === '[::1]')) {
                url.searchParams.set('secret', secret);
                return url.href;
            }
        } catch (e) {
        }
        return address;
    }
    var Bridged = function (address, protocols) {
        return arguments.length > 1 ? new Native(bridged(address), protocols) : new Native(bridged(address));
    };
    Bridged.prototype = Native.prototype;
    ['CONNECTING', 'OPEN', 'CLOSING', 'CLOSED'].forEach(function (name) { Bridged[name] = Native[name]; });
    Bridged.sarnelBridge = true;
    window.WebSocket = Bridged;
})();)")
        .arg(secret())
        .arg(port);
}

QString WebAssetBridge::settingsFilePath()
{
    return userDataPath(QStringLiteral("Settings")) + QStringLiteral("/webassets.ini");
}

// The key is written before the certificate, and the certificate only if the key succeeded. On
// failure both paths are removed, and the reason is passed on when the caller gave a place for it.
bool WebAssetBridge::writeCertificatePair(const QString& certificateFile, const QString& keyFile, QString* error)
{
    QByteArray certificate;
    QByteArray key;
    QString failure;
    if (!generatePair(&certificate, &key)) {
        failure = QStringLiteral("the key pair could not be generated");
    } else if (writePrivateFile(keyFile, key, true, failure) && writePrivateFile(certificateFile, certificate, false, failure)) {
        return true;
    } else {
        // Half a pair, or one whose last sync failed, is of no use: no setting names it, and the next start
        // makes a new one.
        QFile::remove(keyFile);
        QFile::remove(certificateFile);
    }
    if (error)
        *error = failure;
    return false;
}

// True means both names are filled in as far as the settings or a new pair give them; whether the
// files can be read is found out by start().
bool WebAssetBridge::ensureCertificatePair(QString* certificateFile, QString* keyFile)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    *certificateFile = settings.value(QStringLiteral("CertificateFile")).toString();
    *keyFile = settings.value(QStringLiteral("PrivateKeyFile")).toString();
    const QString folder = userDataPath(QStringLiteral("WebAssets"));
    const QString certificatePath = folder + QStringLiteral("/bridge-certificate.pem");
    const QString keyPath = folder + QStringLiteral("/bridge-key.pem");
    // The pair the tool made names the per-user folder it was made in: after that folder moved, the names lead
    // nowhere, and the pair of the folder's new place (or a new one) is taken. A pair set by hand stays as set.
    const auto ownPair = [](const QString& certificate, const QString& key) {
        return certificate.endsWith(QLatin1String("/WebAssets/bridge-certificate.pem"))
            && key.endsWith(QLatin1String("/WebAssets/bridge-key.pem"));
    };
    // One missing file of the pair is enough to count as moved, so a pair deleted in place is
    // replaced as well.
    const bool moved = ownPair(*certificateFile, *keyFile)
        && !(QFileInfo(*certificateFile).isFile() && QFileInfo(*keyFile).isFile());
    // Either name being set is enough to keep the settings as they are, even if the other is
    // empty.
    if ((!certificateFile->isEmpty() || !keyFile->isEmpty()) && !moved)
        return true;
    if (moved && QFileInfo(certificatePath).isFile() && QFileInfo(keyPath).isFile()) {
        settings.setValue(QStringLiteral("CertificateFile"), certificatePath);
        settings.setValue(QStringLiteral("PrivateKeyFile"), keyPath);
        settings.sync();
        *certificateFile = certificatePath;
        *keyFile = keyPath;
        return true;
    }
    QString error;
    if (!writeCertificatePair(certificatePath, keyPath, &error)) {
        writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("The web channel server's certificate could not be made: %1").arg(error));
        return false;
    }
    // The names are stored only after both files were written, so the settings never point to a
    // pair that failed to be made.
    settings.setValue(QStringLiteral("CertificateFile"), certificatePath);
    settings.setValue(QStringLiteral("PrivateKeyFile"), keyPath);
    settings.sync();
    *certificateFile = certificatePath;
    *keyFile = keyPath;
    return true;
}

namespace {
QSslCertificate& startCertificate()
{
    // Null until start() has loaded a pair; certificate() gives callers a copy.
    static QSslCertificate certificate;
    return certificate;
}
} // namespace

QSslCertificate WebAssetBridge::certificate()
{
    return startCertificate();
}

QWebSocketServer* WebAssetBridge::start(QObject* parent)
{
    QString certificateFile;
    QString keyFile;
    if (!ensureCertificatePair(&certificateFile, &keyFile))
        return nullptr;
    const QSslCertificate certificate(readFile(certificateFile), QSsl::Pem);
    const QSslKey key(readFile(keyFile), QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        writeLog(LogCategoryGeneral, LogLevelError,
            QStringLiteral("The web channel server's certificate \"%1\" or key \"%2\" could not be read.").arg(certificateFile, keyFile));
        return nullptr;
    }
    // Stored only after both halves loaded, so a failed start leaves the earlier value unchanged.
    startCertificate() = certificate;
    auto* server = new QWebSocketServer(QStringLiteral("Tallix WebChannel"), QWebSocketServer::SecureMode, parent);
    QSslConfiguration configuration;
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    server->setSslConfiguration(configuration);
    // Only the service's own page may drive the bridge; any other page of the browser is refused.
    QObject::connect(server, &QWebSocketServer::originAuthenticationRequired, server, [](QWebSocketCorsAuthenticator* request) {
        // The origin is worked out anew for each connection, and an empty one, when no service is
        // configured, refuses all of them.
        const QString allowed = webAssetServiceOrigin();
        request->setAllowed(!allowed.isEmpty() && request->origin() == allowed);
    });

    auto* clients = new WebSocketClientWrapper(server, parent);
    auto* channel = new QWebChannel(parent);
    // Each accepted client becomes a transport of the one channel, and so reaches the objects
    // under the names registered below.
    QObject::connect(clients, &WebSocketClientWrapper::clientConnected, channel, &QWebChannel::connectTo);
    channel->registerObject(QStringLiteral("logger"), new Logger(channel));
    auto* network = new QNetworkAccessManager(server);
    channel->registerObject(QStringLiteral("dragger"), new Dragger(network, channel));
    return server;
}

QUrl webAssetServiceUrl()
{
    // The environment variable wins over the setting. With neither, the URL is empty, which leads
    // to an empty origin. Input without a scheme is completed by fromUserInput.
    const QString environment = qEnvironmentVariable("TALLIX_URL");
    if (!environment.isEmpty())
        return QUrl::fromUserInput(environment);
    const QString setting = QSettings(WebAssetBridge::settingsFilePath(), QSettings::IniFormat)
                                .value(QStringLiteral("ServiceUrl"))
                                .toString();
    return setting.isEmpty() ? QUrl() : QUrl::fromUserInput(setting);
}

QString webAssetServiceOrigin()
{
    const QUrl service = webAssetServiceUrl();
    if (!service.isValid() || service.host().isEmpty())
        return QString();
    // Scheme, host and any explicit port remain, the form in which a browser sends an origin. A
    // path left in would make the exact comparison in start() fail.
    return service.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}
