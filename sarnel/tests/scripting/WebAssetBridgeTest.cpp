// The web asset bridge on loopback: its generated certificate pair, the page origin, secret and
// TLS version it insists on, a drag whose client goes away, the page's text in the log, and the
// two-step download of a sound from a loopback https service.
#include "ScriptTestSupport.h"

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Framework/Log.h"
#include "Framework/UserDataPath.h"
#include "Scripting/WebAssetChannel.h"
#include "TallixDownloader.h"
#include "WebAssetBridge.h"
#include "Workspace.h"

#include <QApplication>
#include <QDrag>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <QSettings>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until the signal comes or five seconds pass.
template <typename Sender, typename Signal> bool waitFor(Sender* sender, Signal signal)
{
    QSignalSpy spy(sender, signal);
    return spy.count() > 0 || spy.wait(5000);
}

// A loopback https service: "/token" answers the sound's address, "/sound.wav" the sound.
// It records the Authorization header of each path.
class FakeService : public QTcpServer
{
public:
    FakeService(const QSslCertificate& certificate, const QSslKey& key, const QByteArray& sound)
        : mCertificate(certificate)
        , mKey(key)
        , mSound(sound)
    {
        listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

    QHash<QByteArray, QByteArray> authorization;
    QList<QByteArray> paths;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(mCertificate);
        socket->setPrivateKey(mKey);
        socket->setProtocol(QSsl::TlsV1_2OrLater);
        auto* request = new QByteArray;
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            const int end = request->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = request->left(end).split('\n');
            const QByteArray path = lines.value(0).split(' ').value(1);
            paths.append(path);
            authorization.insert(path, QByteArray());
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("authorization:"))
                    authorization.insert(path, line.mid(14).trimmed());
            }
            const QByteArray body = path == "/token"
                ? QByteArray("{\"data\":{\"url\":\"") + base().toUtf8() + "/sound.wav\"}}"
                : mSound;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
            request->clear();
        });
        connect(socket, &QSslSocket::disconnected, socket, [socket, request] {
            delete request;
            socket->deleteLater();
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate mCertificate;
    QSslKey mKey;
    QByteArray mSound;
};

// A 16-bit mono PCM WAV of 100 silent frames.
QByteArray wavBytes()
{
    QByteArray bytes("RIFF");
    const auto put32 = [&bytes](quint32 v) { for (int i = 0; i < 4; ++i) bytes.append(char((v >> (8 * i)) & 0xff)); };
    const auto put16 = [&bytes](quint16 v) { bytes.append(char(v & 0xff)); bytes.append(char(v >> 8)); };
    put32(36 + 200);
    bytes += "WAVEfmt ";
    put32(16); put16(1); put16(1); put32(44100); put32(88200); put16(2); put16(16);
    bytes += "data";
    put32(200);
    bytes += QByteArray(200, '\0');
    return bytes;
}

class WebAssetBridgeTest : public ScriptProjectTest
{
protected:
    void SetUp() override
    {
        ScriptProjectTest::SetUp();
        previousUrl = qgetenv("TALLIX_URL");
        qputenv("TALLIX_URL", "https://assets.example.com");
    }
    void TearDown() override
    {
        qputenv("TALLIX_URL", previousUrl);
        ScriptProjectTest::TearDown();
    }

    // Connects a client with the origin, TLS version and secret (none when empty), and asks the
    // channel for its objects: the answer, or empty when the client was refused.
    QString channelAnswer(QWebSocket& client, quint16 port, QSsl::SslProtocol protocol, const QString& secret)
    {
        QUrl url(QStringLiteral("wss://127.0.0.1:%1/").arg(port));
        if (!secret.isEmpty())
            url.setQuery(QStringLiteral("secret=") + secret);
        if (!connectClient(client, url, protocol))
            return QString();
        QSignalSpy replies(&client, &QWebSocket::textMessageReceived);
        client.sendTextMessage(QStringLiteral("{\"type\": 3, \"id\": 1}"));
        // No reply in time is an answer too: the caller checks what came.
        (void)QTest::qWaitFor(
            [&] { return replies.count() > 0 || client.state() != QAbstractSocket::ConnectedState; }, 5000);
        return replies.isEmpty() ? QString() : replies.first().first().toString();
    }

    // Connects a client with the origin and TLS version; true when the handshake was accepted.
    bool connectClient(QWebSocket& client, const QUrl& url, QSsl::SslProtocol protocol)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        configuration.setProtocol(protocol);
        client.setSslConfiguration(configuration);
        QEventLoop loop;
        QObject::connect(&client, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&client, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&client, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        client.open(url);
        loop.exec();
        return client.state() == QAbstractSocket::ConnectedState;
    }

    QByteArray previousUrl;
};

} // namespace

TEST_F(WebAssetBridgeTest, TheGeneratedPairIsKeptPrivateAndReusedOnTheNextStart)
{
    QString certificate;
    QString key;
    ASSERT_TRUE(WebAssetBridge::ensureCertificatePair(&certificate, &key));
    EXPECT_EQ(QFileInfo(key).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QSslCertificate parsed(fileBytes(certificate), QSsl::Pem);
    EXPECT_FALSE(parsed.isNull());
    EXPECT_FALSE(QSslKey(fileBytes(key), QSsl::Rsa, QSsl::Pem).isNull());
    EXPECT_TRUE(parsed.subjectAlternativeNames().values(QSsl::IpAddressEntry).contains(QStringLiteral("127.0.0.1")));
    const QByteArray first = fileBytes(certificate);
    QString again;
    QString againKey;
    ASSERT_TRUE(WebAssetBridge::ensureCertificatePair(&again, &againKey));
    EXPECT_EQ(again, certificate);
    EXPECT_EQ(fileBytes(again), first) << "the second start makes no new pair";
}

TEST_F(WebAssetBridgeTest, AfterThePerUserFolderMovesTheBridgeStartsAgain)
{
    QString certificate;
    QString key;
    ASSERT_TRUE(WebAssetBridge::ensureCertificatePair(&certificate, &key));
    const QByteArray made = fileBytes(certificate);
    const QDir old(userDataPath());
    const struct
    {
        const char* what;
        bool pairMoves;   // the pair's folder moves along with the settings
        bool setByHand;   // the settings name a pair of the user's own
    } cases[] = {
        { "the whole folder moved", true, false },
        { "only the settings moved", false, false },
        { "a pair set by hand that is gone", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir place;
        ASSERT_TRUE(place.isValid());
        const QDir moved(QDir(place.path()).filePath(QStringLiteral("Zevo Sarnel")));
        ASSERT_TRUE(moved.mkpath(QStringLiteral("Settings")));
        ASSERT_TRUE(QFile::copy(WebAssetBridge::settingsFilePath(), moved.filePath(QStringLiteral("Settings/webassets.ini"))));
        if (c.pairMoves) {
            ASSERT_TRUE(moved.mkpath(QStringLiteral("WebAssets")));
            for (const char* name : { "WebAssets/bridge-certificate.pem", "WebAssets/bridge-key.pem" })
                ASSERT_TRUE(QFile::copy(old.filePath(QString::fromLatin1(name)), moved.filePath(QString::fromLatin1(name))));
        }
        const QString handCertificate = QDir(place.path()).filePath(QStringLiteral("studio/cert.pem"));
        if (c.setByHand) {
            QSettings settings(moved.filePath(QStringLiteral("Settings/webassets.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("CertificateFile"), handCertificate);
            settings.setValue(QStringLiteral("PrivateKeyFile"), QDir(place.path()).filePath(QStringLiteral("studio/key.pem")));
        }
        // The old place is gone: only the settings' names still lead there.
        ASSERT_TRUE(QDir().rename(old.filePath(QStringLiteral("WebAssets")), old.filePath(QStringLiteral("WebAssets-away"))));
        const QByteArray previous = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", place.path().toUtf8());
        const auto restore = qScopeGuard([&] {
            qputenv("LOCALAPPDATA", previous);
            QDir().rename(old.filePath(QStringLiteral("WebAssets-away")), old.filePath(QStringLiteral("WebAssets")));
        });
        ASSERT_EQ(WebAssetBridge::settingsFilePath(), moved.filePath(QStringLiteral("Settings/webassets.ini")));
        QString now;
        QString nowKey;
        ASSERT_TRUE(WebAssetBridge::ensureCertificatePair(&now, &nowKey));
        QObject owner;
        if (c.setByHand) {
            EXPECT_EQ(now, handCertificate);
            EXPECT_EQ(WebAssetBridge::start(&owner), nullptr);
            continue;
        }
        EXPECT_EQ(now, moved.filePath(QStringLiteral("WebAssets/bridge-certificate.pem")));
        EXPECT_EQ(nowKey, moved.filePath(QStringLiteral("WebAssets/bridge-key.pem")));
        if (c.pairMoves) {
            EXPECT_EQ(fileBytes(now), made) << "the moved pair is taken, not replaced";
        }
        QWebSocketServer* server = WebAssetBridge::start(&owner);
        ASSERT_NE(server, nullptr);
        EXPECT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        server->close();
        // The next start finds the names it stored.
        QString again;
        QString againKey;
        ASSERT_TRUE(WebAssetBridge::ensureCertificatePair(&again, &againKey));
        EXPECT_EQ(again, now);
    }
}

TEST_F(WebAssetBridgeTest, OnlyTheServicesPageWithThisStartsSecretOverTls12OrLaterIsServed)
{
    QObject owner;
    QWebSocketServer* server = WebAssetBridge::start(&owner);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    const quint16 port = server->serverPort();
    const QString secret = WebAssetBridge::secret();
    ASSERT_EQ(secret.size(), 64);
    QString wrong = secret;
    wrong[10] = wrong[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');

    const struct
    {
        const char* what;
        const char* origin;
        QSsl::SslProtocol protocol;
        QString secret;
    } refused[] = {
        { "another page's origin", "https://elsewhere.example.com", QSsl::TlsV1_2OrLater, secret },
        { "the service's origin is https", "http://assets.example.com", QSsl::TlsV1_2OrLater, secret },
        { "TLS 1.1", "https://assets.example.com", QSsl::TlsV1_1, secret },
        { "no secret", "https://assets.example.com", QSsl::TlsV1_2OrLater, QString() },
        { "a wrong secret", "https://assets.example.com", QSsl::TlsV1_2OrLater, wrong },
        { "a shortened secret", "https://assets.example.com", QSsl::TlsV1_2OrLater, secret.left(63) },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        QWebSocket client(QString::fromLatin1(c.origin));
        EXPECT_EQ(channelAnswer(client, port, c.protocol, c.secret), QString());
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000))
            << "the refused client is closed";
    }

    QWebSocket page(QStringLiteral("https://assets.example.com"));
    QSignalSpy replies(&page, &QWebSocket::textMessageReceived);
    ASSERT_TRUE(connectClient(page, QUrl(QStringLiteral("wss://127.0.0.1:%1/?secret=%2").arg(port).arg(secret)), QSsl::TlsV1_2OrLater));
    page.sendTextMessage(QStringLiteral("[1, 2]"));
    page.sendTextMessage(QStringLiteral("{\"type\": 3, \"id\": 1}"));
    ASSERT_TRUE(replies.wait(5000));
    const QString init = replies.first().first().toString();
    EXPECT_TRUE(init.contains(QStringLiteral("\"dragger\"")) && init.contains(QStringLiteral("\"logger\""))) << qPrintable(init);
    EXPECT_TRUE(init.contains(QStringLiteral("startDrag"))) << qPrintable(init);
}

namespace {

// Runs the drag as a windowing system does, in an event loop of its own, until the test ends it.
class LoopingDragger : public Dragger
{
public:
    using Dragger::Dragger;
    QEventLoop* loop = nullptr;
    int drags = 0;

protected:
    Qt::DropAction execDrag(QDrag*) override
    {
        ++drags;
        QEventLoop nested;
        loop = &nested;
        nested.exec();
        loop = nullptr;
        return Qt::IgnoreAction;
    }
};

// The index of the channel's method `name` of object `object` in the answer to the init message.
int methodIndex(const QString& initAnswer, const QString& object, const QString& name)
{
    const QJsonArray methods = QJsonDocument::fromJson(initAnswer.toUtf8())
                                   .object()
                                   .value(QStringLiteral("data"))
                                   .toObject()
                                   .value(object)
                                   .toObject()
                                   .value(QStringLiteral("methods"))
                                   .toArray();
    for (const QJsonValue& method : methods) {
        if (method.toArray().at(0).toString() == name)
            return method.toArray().at(1).toInt();
    }
    return -1;
}

} // namespace

TEST_F(WebAssetBridgeTest, ADragWhoseClientGoesAwayEndsWithoutHarmAndThePageTextIsOneEscapedLine)
{
    // The bridge's own wrapper, transport and channel, on a plain loopback server.
    QObject owner;
    auto* server = new QWebSocketServer(QStringLiteral("drag"), QWebSocketServer::NonSecureMode, &owner);
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    auto* clients = new WebSocketClientWrapper(server, &owner);
    auto* channel = new QWebChannel(&owner);
    QObject::connect(clients, &WebSocketClientWrapper::clientConnected, channel, &QWebChannel::connectTo);
    QPointer<WebSocketTransport> transport;
    QObject::connect(clients, &WebSocketClientWrapper::clientConnected, [&transport](WebSocketTransport* t) { transport = t; });
    LoopingDragger dragger(nullptr, nullptr);
    Logger logger;
    channel->registerObject(QStringLiteral("dragger"), &dragger);
    channel->registerObject(QStringLiteral("logger"), &logger);
    QWidget source;
    source.show();
    QApplication::setActiveWindow(&source);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&source));

    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/?secret=%2").arg(server->serverPort()).arg(WebAssetBridge::secret()));
    QWebSocket client;
    ASSERT_TRUE(connectClient(client, url, QSsl::TlsV1_2OrLater));
    QSignalSpy replies(&client, &QWebSocket::textMessageReceived);
    client.sendTextMessage(QStringLiteral("{\"type\": 3, \"id\": 1}"));
    ASSERT_TRUE(replies.wait(5000));
    const QString init = replies.first().first().toString();
    const int startDrag = methodIndex(init, QStringLiteral("dragger"), QStringLiteral("startDrag"));
    const int log = methodIndex(init, QStringLiteral("logger"), QStringLiteral("log"));
    ASSERT_GE(startDrag, 0) << qPrintable(init);
    ASSERT_GE(log, 0) << qPrintable(init);

    // The page's text reaches the log as one line, escaped and cut.
    const QString forged = QStringLiteral("ok\r\n2026-01-01 [General] forged\u0007\\") + QString(10000, QLatin1Char('x'));
    QJsonObject logCall { { QStringLiteral("type"), 6 }, { QStringLiteral("id"), 2 }, { QStringLiteral("object"), QStringLiteral("logger") },
        { QStringLiteral("method"), log }, { QStringLiteral("args"), QJsonArray { forged } } };
    QTemporaryDir logFolder;
    ASSERT_TRUE(logFolder.isValid());
    openLogFile(QDir(logFolder.path()), false);
    const QString logPath = logFilePath();
    client.sendTextMessage(QString::fromUtf8(QJsonDocument(logCall).toJson(QJsonDocument::Compact)));
    QString logged;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        flushLogFile();
        logged = QString::fromUtf8(fileBytes(logPath));
        return logged.contains(QStringLiteral("more characters]"));
    }, 5000));
    closeLogFile();
    const QStringList lines = logged.split(QLatin1Char('\n')).filter(QStringLiteral("forged"));
    ASSERT_EQ(lines.size(), 1) << qPrintable(logged.left(400));
    QString line = lines.first();
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1); // the file's own line end
    EXPECT_TRUE(line.contains(QStringLiteral("ok\\r\\n2026-01-01 [General] forged\\u0007\\\\xxx"))) << qPrintable(line.left(200));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QChar(7)));
    EXPECT_TRUE(line.endsWith(QStringLiteral(" [%1 more characters]").arg(forged.size() - MaxBridgeLogCharacters)))
        << qPrintable(line.right(80));
    EXPECT_LT(line.size(), MaxBridgeLogCharacters + 200);

    // While the drag runs, the client goes away; the drag then ends.
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (step == 0 && dragger.loop) {
            client.abort();
            step = 1;
        } else if (step == 1 && !transport && dragger.loop) {
            dragger.loop->quit();
            step = 2;
        }
    });
    driver.start(5);
    QJsonObject dragCall { { QStringLiteral("type"), 6 }, { QStringLiteral("id"), 3 }, { QStringLiteral("object"), QStringLiteral("dragger") },
        { QStringLiteral("method"), startDrag },
        { QStringLiteral("args"), QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("kick") },
                                      { QStringLiteral("url"), QStringLiteral("https://assets.example.com/api/kick") } } } } };
    client.sendTextMessage(QString::fromUtf8(QJsonDocument(dragCall).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return step == 2 && !dragger.isDragging(); }, 10000)) << "step " << step;
    driver.stop();
    EXPECT_EQ(dragger.drags, 1);

    // The bridge serves the next client.
    QWebSocket next;
    ASSERT_TRUE(connectClient(next, url, QSsl::TlsV1_2OrLater));
    QSignalSpy nextReplies(&next, &QWebSocket::textMessageReceived);
    next.sendTextMessage(QStringLiteral("{\"type\": 3, \"id\": 1}"));
    EXPECT_TRUE(nextReplies.wait(5000));
}

TEST_F(WebAssetBridgeTest, DownloadsGoOnlyOverHttpsAndTheTokenOnlyToTheService)
{
    const QUrl service(QStringLiteral("https://assets.example.com"));
    const struct
    {
        const char* url;
        bool token;
        bool sound;
    } cases[] = {
        { "https://assets.example.com/api/sounds/7", true, true },
        { "https://ASSETS.example.com/api", true, true },
        { "http://assets.example.com/api/sounds/7", false, false },
        { "https://cdn.example.net/s.wav", false, true },
        { "https://assets.example.com:8443/api", false, true },
        { "https://user:secret@assets.example.com/api", false, false },
        { "ftp://assets.example.com/a.wav", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(TallixDownloader::isAllowedTokenUrl(QUrl(QString::fromLatin1(c.url)), service), c.token);
        EXPECT_EQ(TallixDownloader::isAllowedSoundUrl(QUrl(QString::fromLatin1(c.url))), c.sound);
    }
    // A drag whose name would leave the target folder makes no downloader.
    Dragger dragger(nullptr, nullptr);
    for (const char* name : { "../kick", "a/b", "a\\b", "..", "." , "" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dragger.createDownloader({ { QStringLiteral("name"), QString::fromLatin1(name) } }), nullptr);
    }
    QNetworkAccessManager network;
    TallixDownloader refused(QUrl(QStringLiteral("http://assets.example.com/api")), "t", 1, 1, QStringLiteral("x"), &network, nullptr);
    EXPECT_FALSE(refused.startDownload());
}

TEST_F(WebAssetBridgeTest, ASoundIsDownloadedIntoItsPlaceholderAudioFile)
{
    QString certificateFile;
    QString keyFile;
    ASSERT_TRUE(WebAssetBridge::ensureCertificatePair(&certificateFile, &keyFile));
    const QSslCertificate certificate(fileBytes(certificateFile), QSsl::Pem);
    const QSslKey key(fileBytes(keyFile), QSsl::Rsa, QSsl::Pem);
    // The client trusts the loopback service's certificate, as it trusts the real service's CA.
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);

    const QByteArray sound = wavBytes();
    FakeService service(certificate, key, sound);
    qputenv("TALLIX_URL", service.base().toUtf8());
    QNetworkAccessManager network;
    Dragger dragger(&network, nullptr);
    QPointer<TallixDownloader> downloader = dragger.createDownloader({ { QStringLiteral("name"), QStringLiteral("kick") },
        { QStringLiteral("url"), service.base() + QStringLiteral("/token") }, { QStringLiteral("token"), QStringLiteral("tok") },
        { QStringLiteral("samples"), 100 }, { QStringLiteral("channels"), 1 } });
    ASSERT_NE(downloader.data(), nullptr);
    EXPECT_EQ(downloader->temporaryFilePath(), userDataPath(QStringLiteral("Temp")) + QStringLiteral("/TallixDownload-kick.wav"));

    auto* assets = qobject_cast<MasterAssetFolder*>(dataSet->workspace()->masterAssetFolder());
    ASSERT_NE(assets, nullptr);
    AudioFile* file = downloader->importDownloadedAsset(assets, QString());
    ASSERT_NE(file, nullptr);
    const QString target = assets->assetFileSystem()->sourceDirectory().filePath(QStringLiteral("kick.wav"));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(TallixDownloader::forFile(file), downloader.data());

    QSignalSpy finished(downloader.data(), &TallixDownloader::finished);
    ASSERT_TRUE(downloader->startDownload());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(service.paths, (QList<QByteArray> { "/token", "/sound.wav" }));
    EXPECT_EQ(service.authorization.value("/token"), QByteArray("Zevo tok"));
    EXPECT_EQ(service.authorization.value("/sound.wav"), QByteArray()) << "the sound request carries no token";
    EXPECT_EQ(fileBytes(target), sound);
    EXPECT_FALSE(QFileInfo::exists(userDataPath(QStringLiteral("Temp")) + QStringLiteral("/TallixDownload-kick.wav")));

    // The same name again is refused in the top level of the assets folder.
    TallixDownloader* second = dragger.createDownloader({ { QStringLiteral("name"), QStringLiteral("kick") } });
    boxes.texts.clear();
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
        }
    });
    closer.start(10);
    EXPECT_EQ(second->importDownloadedAsset(assets, QString()), nullptr);
    closer.stop();
    QSslConfiguration::setDefaultConfiguration(previous);
}
