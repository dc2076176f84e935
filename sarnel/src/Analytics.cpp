/*
 * Reports usage as form-encoded HTTP posts to a configured address. updateSession() opens or
 * closes the session; the network manager exists only while one is open, and the send methods
 * return early without it. Each of them takes the common parameters, appends its own and hands the
 * list to post(), which counts the hit until processReply() sees its reply. Closing waits a
 * limited time for that count to reach zero. Throttled events are remembered in a hash that the
 * purge timer clears of old entries.
 */
#include "Analytics.h"

#include "AppStyleProperties.h"
#include "OperatingSystemDescription.h"
#include "Environment.h"
#include "UserDataPath.h"
#include "VersionInfo.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <QTimerEvent>

namespace {

constexpr int kPurgeIntervalMs = 1000;
constexpr int kThrottleMs = 1000;
constexpr int kCloseWaitMs = 5000;

// Deployment defaults of the two property ids; both can be replaced in the settings file.
const char kDefaultPropertyId[] = "UA-10000000-2";
const char kDefaultTestPropertyId[] = "UA-10000000-1";

QByteArray encodeQuery(const QList<QPair<QString, QString>>& parameters)
{
    // Every reserved character percent-encoded, so that "+", "&" and "=" in values survive.
    QByteArray body;
    for (const auto& parameter : parameters) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(parameter.first);
        body += '=';
        body += QUrl::toPercentEncoding(parameter.second);
    }
    return body;
}

// The system the tool runs on, as a user agent names it: the collector tells the systems of its reports apart
// by it.
QString userAgentPlatform()
{
    const QString kernel = QSysInfo::kernelType();
    // Only the first two parts of the kernel version are kept: "10.0.19045" becomes "10.0".
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("Windows NT %1").arg(QSysInfo::kernelVersion().section(QLatin1Char('.'), 0, 1));
    if (kernel == QLatin1String("darwin"))
        return QStringLiteral("Macintosh; %1").arg(QSysInfo::prettyProductName());
    QString name = kernel;
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return QStringLiteral("X11; %1 %2").arg(name, QSysInfo::currentCpuArchitecture());
}

} // namespace

Analytics::Analytics()
{
    // Turns a locale name such as "en_US" into the form "en-us".
    language = QLocale::system().name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    userAgent = QStringLiteral("Mozilla/5.0 (%1; %2) GAnalytics/1.0 (Qt/%3 )")
                    .arg(userAgentPlatform(), language, QString::fromLatin1(qVersion()));
}

// Created on first use and not deleted here, so a session is closed through updateSession() and
// not by a destructor.
Analytics* Analytics::instance()
{
    static Analytics* analytics = new Analytics;
    return analytics;
}

void Analytics::loadSettings()
{
    // Read when first needed, so that a process that never reports touches no per-user folder.
    if (mSettingsLoaded)
        return;
    mSettingsLoaded = true;
    const QSettings settings(userDataPath(QStringLiteral("Settings")) + QStringLiteral("/analytics.ini"),
                             QSettings::IniFormat);
    mCollectionUrl = QUrl(settings.value(QStringLiteral("CollectionUrl")).toString());
    mPropertyId = settings.value(QStringLiteral("PropertyId"), QString::fromLatin1(kDefaultPropertyId)).toString();
    mTestPropertyId =
        settings.value(QStringLiteral("TestPropertyId"), QString::fromLatin1(kDefaultTestPropertyId)).toString();
}

QUrl Analytics::collectionUrl()
{
    loadSettings();
    return mCollectionUrl;
}

void Analytics::setCollectionUrl(const QUrl& url)
{
    // Loading first marks the settings as read; otherwise a later first load would overwrite the
    // address set here.
    loadSettings();
    mCollectionUrl = url;
}

QString Analytics::propertyId()
{
    loadSettings();
    return isTestAutomationEnabled() ? mTestPropertyId : mPropertyId;
}

// Width and height are taken separately, so the result need not match a real screen: 1920x1080
// beside 1080x1920 gives "1920x1920". An empty list gives "0x0".
QString Analytics::screenResolutionText(const QList<QRect>& screens)
{
    int width = 0;
    int height = 0;
    for (const QRect& screen : screens) {
        width = qMax(width, screen.width());
        height = qMax(height, screen.height());
    }
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

// Does nothing when the session already matches the wanted state, so it can be called after each
// change of enabled or clientId. The order inside matters: the manager must exist before the
// opening hits are sent, and the closing hits must go out before it is deleted, since the send
// methods test for it.
void Analytics::updateSession()
{
    Analytics* self = instance();
    const bool wanted = self->enabled && !self->clientId.isNull();

    if (wanted && !self->isSessionOpen()) {
        self->loadSettings();
        self->networkManager = new QNetworkAccessManager(self);
        connect(self->networkManager, &QNetworkAccessManager::finished, self, &Analytics::processReply);
        self->purgeTimer.start(kPurgeIntervalMs, self);
        self->pendingReplies = 0;
        sendSessionControl(true);
        sendEvent(QStringLiteral("application"), QStringLiteral("opened"));
    } else if (!wanted && self->isSessionOpen()) {
        sendEvent(QStringLiteral("application"), QStringLiteral("closed"));
        sendSessionControl(false);
        // With nothing pending, completedReporting would not be emitted and the loop would run for
        // its full time limit, so it is skipped.
        if (self->pendingReplies > 0) {
            // Give the last hits a bounded chance to leave; an unreachable host costs at most this wait.
            QEventLoop loop;
            connect(self, &Analytics::completedReporting, &loop, &QEventLoop::quit);
            QTimer::singleShot(kCloseWaitMs, &loop, &QEventLoop::quit);
            // Replies and timers are still handled in this loop, but user input is held back, so
            // the user cannot start new work in the middle of closing.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        // Replies still in flight are aborted with the manager; their counts no longer matter.
        self->networkManager->disconnect(self);
        delete self->networkManager;
        self->networkManager = nullptr;
        self->pendingReplies = 0;
        self->purgeTimer.stop();
    }
}

Analytics::Parameters Analytics::commonParameters(const QString& hitType)
{
    QList<QRect> screens;
    // Screens can be asked for only under a GUI application. A process with a plain
    // QCoreApplication leaves the list empty and reports "0x0".
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(screen->geometry());
    }
    return {
        {QStringLiteral("v"), QStringLiteral("1")},
        {QStringLiteral("tid"), propertyId()},
        {QStringLiteral("cid"), clientId.toString(QUuid::WithBraces)},
        {QStringLiteral("an"), appStyleString(QStringLiteral("App.Name"))},
        {QStringLiteral("av"), versionInfo().buildText},
        {QStringLiteral("aiid"), operatingSystemDescription()},
        {QStringLiteral("ua"), userAgent},
        {QStringLiteral("ul"), language},
        {QStringLiteral("sr"), screenResolutionText(screens)},
        {QStringLiteral("t"), hitType},
    };
}

void Analytics::post(const Parameters& parameters)
{
    // Without a usable address nothing is posted and nothing is counted, so closing the session
    // does not wait either.
    if (!networkManager || !mCollectionUrl.isValid() || mCollectionUrl.isEmpty())
        return;
    QNetworkRequest request(mCollectionUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    networkManager->post(request, encodeQuery(parameters));
    ++pendingReplies;
}

// The manager signals finished for failed requests as well, so an error also lowers the count and
// cannot hold up closing. The reply is released with deleteLater() because it must not be deleted
// directly inside a slot of this signal.
void Analytics::processReply(QNetworkReply* reply)
{
    reply->deleteLater();
    if (pendingReplies <= 0)
        return;
    --pendingReplies;
    if (pendingReplies == 0)
        emit completedReporting();
}

void Analytics::sendEvent(const QString& category, const QString& action, const QString& label, int value)
{
    Analytics* self = instance();
    if (!self->isSessionOpen())
        return;
    Parameters parameters = self->commonParameters(QStringLiteral("event"));
    parameters.append({QStringLiteral("ec"), category});
    parameters.append({QStringLiteral("ea"), action});
    if (!label.isNull())
        parameters.append({QStringLiteral("el"), label});
    if (value >= 0)
        parameters.append({QStringLiteral("ev"), QString::number(value)});
    self->post(parameters);
}

void Analytics::sendThrottledEvent(const QString& category, const QString& action, const QString& label,
                                   int value)
{
    Analytics* self = instance();
    if (!self->isSessionOpen())
        return;
    // The value is not part of the key, so events that differ only in their value throttle each
    // other.
    const quint32 key = qHash(category, 0) ^ qHash(action, 0) ^ qHash(label, 0);
    auto it = self->recentEvents.find(key);
    if (it != self->recentEvents.end()) {
        // An entry's presence alone suppresses the event, and each repeat restarts its clock. A
        // steady stream is therefore sent once, at its start, and again only after a pause long
        // enough for the purge to remove the entry.
        it->restart();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    self->recentEvents.insert(key, timer);
    sendEvent(category, action, label, value);
}

void Analytics::sendException(const QString& description, bool fatal)
{
    Analytics* self = instance();
    if (!self->isSessionOpen())
        return;
    Parameters parameters = self->commonParameters(QStringLiteral("exception"));
    parameters.append({QStringLiteral("exd"), description});
    parameters.append({QStringLiteral("exf"), fatal ? QStringLiteral("1") : QStringLiteral("0")});
    self->post(parameters);
}

void Analytics::sendScreenView(const QString& screenName, const QString& documentTitle,
                               const QString& documentPath)
{
    Analytics* self = instance();
    if (!self->isSessionOpen())
        return;
    Parameters parameters = self->commonParameters(QStringLiteral("screenview"));
    parameters.append({QStringLiteral("cd"), screenName});
    if (!documentTitle.isNull())
        parameters.append({QStringLiteral("dt"), documentTitle});
    if (!documentPath.isNull())
        parameters.append({QStringLiteral("dp"), documentPath});
    self->post(parameters);
}

// The time is sent as a whole number of milliseconds in decimal text.
void Analytics::sendTiming(const QString& category, const QString& variable, qint64 elapsedMilliseconds,
                           const QString& label)
{
    Analytics* self = instance();
    if (!self->isSessionOpen())
        return;
    Parameters parameters = self->commonParameters(QStringLiteral("timing"));
    parameters.append({QStringLiteral("utc"), category});
    parameters.append({QStringLiteral("utv"), variable});
    parameters.append({QStringLiteral("utt"), QString::number(elapsedMilliseconds)});
    if (!label.isNull())
        parameters.append({QStringLiteral("utl"), label});
    self->post(parameters);
}

void Analytics::sendSessionControl(bool start)
{
    Analytics* self = instance();
    if (!self->isSessionOpen())
        return;
    Parameters parameters = self->commonParameters(QStringLiteral("event"));
    // Travels as an event hit without category or action; the "sc" parameter alone marks the start
    // or end of the session.
    parameters.append({QStringLiteral("sc"), start ? QStringLiteral("start") : QStringLiteral("end")});
    self->post(parameters);
}

// Drops throttle entries that have been quiet for a second. As the check itself runs once a
// second, an entry can live for almost two: one last touched at 0.5 s survives the tick at 1 s
// with 0.5 s elapsed and goes at 2 s.
void Analytics::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != purgeTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    for (auto it = recentEvents.begin(); it != recentEvents.end();) {
        // erase() returns the next valid iterator, so the loop advances by itself only when an
        // entry is kept.
        if (it->elapsed() >= kThrottleMs)
            it = recentEvents.erase(it);
        else
            ++it;
    }
}
