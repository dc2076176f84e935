#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QUuid>

class QNetworkAccessManager;
class QNetworkReply;
class QRect;

// Anonymous usage statistics. Hits are posted only while a session is open, which needs both the
// run mode's permission (enabled) and the user's consent (a non-null client id).
class Analytics : public QObject
{
    Q_OBJECT

public:
    static Analytics* instance();

    // Opens or closes the session to match enabled and clientId.
    static void updateSession();

    // A value below 0 is left out; a null label is left out, an empty one is sent.
    static void sendEvent(const QString& category, const QString& action, const QString& label = QString(),
                          int value = -1);
    // As sendEvent, unless an identical event was sent within about a second.
    static void sendThrottledEvent(const QString& category, const QString& action,
                                   const QString& label = QString(), int value = -1);
    static void sendException(const QString& description, bool fatal);
    static void sendScreenView(const QString& screenName, const QString& documentTitle = QString(),
                               const QString& documentPath = QString());
    static void sendTiming(const QString& category, const QString& variable, qint64 elapsedMilliseconds,
                           const QString& label = QString());
    static void sendSessionControl(bool start);

    bool isSessionOpen() const { return networkManager != nullptr; }

    // The collection endpoint; read from the setting "CollectionUrl" of "analytics.ini" in the
    // per-user "Settings" folder. An empty address posts nothing.
    QUrl collectionUrl();
    void setCollectionUrl(const QUrl& url);
    // The property id that receives the hits (the test-automation one under test automation).
    QString propertyId();

    // "%1x%2": the largest width and the largest height over the given screen areas.
    static QString screenResolutionText(const QList<QRect>& screens);

    // Written by the application (run mode) and the editor settings (consent).
    bool enabled = false;
    QUuid clientId;

    QNetworkAccessManager* networkManager = nullptr;
    QString userAgent;
    QString language;
    int pendingReplies = 0;
    QHash<quint32, QElapsedTimer> recentEvents;
    QBasicTimer purgeTimer;

signals:
    void completedReporting();

private slots:
    void processReply(QNetworkReply* reply);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Analytics();

    using Parameters = QList<QPair<QString, QString>>;
    void loadSettings();
    Parameters commonParameters(const QString& hitType);
    void post(const Parameters& parameters);

    bool mSettingsLoaded = false;
    QUrl mCollectionUrl;
    QString mPropertyId;
    QString mTestPropertyId;
};
