#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// The last 5,000 log messages with occurrence counts, for the console's log view.
class LoggingHistory : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        int category = 0;
        int level = 0;
        QDateTime time;
        QString text;
        int count = 1;
    };

    static constexpr int MaximumMessages = 5000;

    static LoggingHistory* instance();

    // Called by writeLog only, with the log mutex held.
    void addMessage(int category, int level, const QString& text);

    // A copy of the history, taken under logMutex() while other threads may be logging. Not to be called
    // from a slot connected directly to the signals below: those run with the mutex held.
    QList<Message> messages() const;
    // The history as it stands, for a caller that holds logMutex() itself.
    const QList<Message>& messagesWhileLocked() const { return mMessages; }
    bool isVerboseLoggingEnabled() const { return mVerboseLogging; }

public slots:
    void setVerboseLoggingEnabled(bool enabled);

signals:
    void messageAdded(LoggingHistory::Message message);
    void occurrenceAdded(LoggingHistory::Message message);
    void verboseLoggingChanged(bool enabled);

private:
    LoggingHistory();

    QList<Message> mMessages;
    bool mVerboseLogging = false;
};

Q_DECLARE_METATYPE(LoggingHistory::Message)
