// The web asset service's browser tab: which certificate errors its page lets pass, and that keys
// typed into it never reach the tool's shortcuts.
#include "Scripting/WebAssetView.h"

#include "WebAssetBridge.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The web engine keeps a profile (storage, cache, its certificate store) under the home and data folders of the
// process, which it reads when it first starts: a home of this executable's own, removed when the process ends
// (after the application, and the engine with it, has gone).
const QTemporaryDir& webEngineHome()
{
    static const QTemporaryDir home;
    return home;
}

class WebAssetViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(webEngineHome().isValid());
        const QByteArray home = webEngineHome().path().toUtf8();
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        qputenv("XDG_CONFIG_HOME", home + "/.config");
    }

    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        // No service configured: the view loads nothing.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        qunsetenv("TALLIX_URL");
        // The web engine's own sandbox refuses to start as root, as test machines run.
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking --no-first-run");
        // The offscreen platform has no OpenGL: the page is drawn in software.
        qputenv("QT_QUICK_BACKEND", "software");
    }

    QTemporaryDir userData;
};

} // namespace

TEST_F(WebAssetViewTest, OnlyTheBridgesOwnAddressAndCertificatePassUnverified)
{
    // A certificate pair of another per-user folder: what a process that took the port first
    // could present.
    QSslCertificate foreign;
    {
        QTemporaryDir otherData;
        ASSERT_TRUE(otherData.isValid());
        qputenv("LOCALAPPDATA", otherData.path().toUtf8());
        QString certificateFile;
        QString keyFile;
        ASSERT_TRUE(WebAssetBridge::ensureCertificatePair(&certificateFile, &keyFile));
        QFile file(certificateFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        foreign = QSslCertificate(file.readAll(), QSsl::Pem);
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
    }
    ASSERT_FALSE(foreign.isNull());
    const QList<QSslCertificate> none;
    const QList<QSslCertificate> other { foreign };
    // Before this start's bridge has a certificate, nothing passes, not even its address.
    if (WebAssetBridge::certificate().isNull()) {
        EXPECT_FALSE(WebAssetPage::passesUnverified(QUrl(QStringLiteral("wss://127.0.0.1:12345/")), other));
    }
    QObject owner;
    ASSERT_NE(WebAssetBridge::start(&owner), nullptr);
    const QSslCertificate own = WebAssetBridge::certificate();
    ASSERT_FALSE(own.isNull());
    ASSERT_NE(own, foreign);
    const QList<QSslCertificate> bridge { own };

    const struct
    {
        const char* url;
        const QList<QSslCertificate>* chain;
        bool accepted;
    } cases[] = {
        { "wss://127.0.0.1:12345/", &bridge, true },
        { "https://localhost:12345/channel", &bridge, true },
        { "https://LOCALHOST:12345", &bridge, true },
        { "wss://[::1]:12345", &bridge, true },
        { "wss://127.0.0.1:12345/", &other, false },
        { "https://localhost:12345/channel", &other, false },
        { "wss://127.0.0.1:12345/", &none, false },
        { "wss://127.0.0.1:443/", &bridge, false },
        { "wss://127.0.0.1/", &bridge, false },
        { "https://assets.example.com:12345/", &bridge, false },
        { "https://10.0.0.1:12345/", &bridge, false },
        { "https://localhost.example.com:12345/", &bridge, false },
    };
    ASSERT_EQ(WebAssetBridgePort, 12345);
    WebAssetView view;
    auto* page = qobject_cast<WebAssetPage*>(view.page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(view.url().isEmpty()) << "nothing loads without a service";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebAssetPage::passesUnverified(QUrl(QString::fromLatin1(c.url)), *c.chain), c.accepted)
            << (c.chain == &bridge ? "the bridge's certificate" : c.chain == &other ? "another certificate" : "none");
    }
    // An error reported without the chain that caused it never passes.
    const QWebEngineCertificateError bare(
        QWebEngineCertificateError::CertificateAuthorityInvalid, QUrl(QStringLiteral("wss://127.0.0.1:12345/")), true, QString());
    EXPECT_FALSE(page->certificateError(bare));
}

TEST_F(WebAssetViewTest, KeysTypedIntoThePageNeverTriggerTheToolsShortcuts)
{
    QMainWindow window;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* view = new WebAssetView;
    auto* field = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(field);
    window.setCentralWidget(central);
    auto* save = new QAction(QStringLiteral("Save"), &window);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setShortcutContext(Qt::WindowShortcut);
    window.addAction(save);
    QSignalSpy triggered(save, &QAction::triggered);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Elsewhere in the window the shortcut works.
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);

    // Into the view it does not.
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    override.ignore();
    QCoreApplication::sendEvent(view, &override);
    EXPECT_TRUE(override.isAccepted());
}

TEST_F(WebAssetViewTest, ThePageShownReachesTheBridgeWithThisStartsSecretAndNothingElseGetsIt)
{
    WebAssetView view;
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.page()->setHtml(QStringLiteral("<html><body>page</body></html>"), QUrl(QStringLiteral("https://assets.example.com/")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 30000));
    const QString secret = WebAssetBridge::secret();
    const struct
    {
        const char* address;
        bool secret;
    } cases[] = {
        { "wss://127.0.0.1:12345/", true },
        { "wss://localhost:12345/channel?x=1", true },
        { "wss://127.0.0.1:12346/", false },
        { "ws://127.0.0.1:12345/", false },
        { "wss://192.0.2.1:12345/", false },
        { "wss://192.0.2.1/live", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        QString url;
        bool answered = false;
        view.page()->runJavaScript(QStringLiteral("(function () { var s = new WebSocket('%1'); var u = s.url; s.close();"
                                                  " return (s instanceof WebSocket) + ' ' + u; })()")
                                       .arg(QString::fromLatin1(c.address)),
            [&](const QVariant& result) {
                url = result.toString();
                answered = true;
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
        ASSERT_TRUE(url.startsWith(QStringLiteral("true "))) << qPrintable(url);
        const QUrl opened(url.mid(5));
        EXPECT_EQ(WebAssetBridge::isAdmitted(opened), c.secret) << qPrintable(url);
        EXPECT_EQ(url.contains(secret), c.secret) << qPrintable(url);
    }
}
