// The web asset bridge on loopback: its generated certificate pair, the page origin and TLS
// version it insists on, and the two-step download of a sound from a loopback https service.
#include "ScriptTestSupport.h"

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Framework/UserDataPath.h"
#include "Scripting/WebAssetChannel.h"
#include "TallixDownloader.h"
#include "WebAssetBridge.h"
#include "Workspace.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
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

    // Connects a client with the origin and TLS version; true when the handshake was accepted.
    bool connectClient(QWebSocket& client, quint16 port, QSsl::SslProtocol protocol)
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
        client.open(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port)));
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

TEST_F(WebAssetBridgeTest, OnlyTheServicesPageOverTls12OrLaterIsServed)
{
    QObject owner;
    QWebSocketServer* server = WebAssetBridge::start(&owner);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    const quint16 port = server->serverPort();

    QWebSocket foreign(QStringLiteral("https://elsewhere.example.com"));
    EXPECT_FALSE(connectClient(foreign, port, QSsl::TlsV1_2OrLater)) << "another page's origin is refused";
    QWebSocket plain(QStringLiteral("http://assets.example.com"));
    EXPECT_FALSE(connectClient(plain, port, QSsl::TlsV1_2OrLater)) << "the service's origin is https";
    QWebSocket old(QStringLiteral("https://assets.example.com"));
    EXPECT_FALSE(connectClient(old, port, QSsl::TlsV1_1)) << "TLS 1.1 is refused";

    QWebSocket page(QStringLiteral("https://assets.example.com"));
    ASSERT_TRUE(connectClient(page, port, QSsl::TlsV1_2OrLater));
    QSignalSpy replies(&page, &QWebSocket::textMessageReceived);
    page.sendTextMessage(QStringLiteral("[1, 2]"));
    page.sendTextMessage(QStringLiteral("{\"type\": 3, \"id\": 1}"));
    ASSERT_TRUE(replies.wait(5000));
    const QString init = replies.first().first().toString();
    EXPECT_TRUE(init.contains(QStringLiteral("\"dragger\"")) && init.contains(QStringLiteral("\"logger\""))) << qPrintable(init);
    EXPECT_TRUE(init.contains(QStringLiteral("startDrag"))) << qPrintable(init);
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
