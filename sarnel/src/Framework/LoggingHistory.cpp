#include "LoggingHistory.h"

#include "Log.h"

#include <QCoreApplication>
#include <QThread>

LoggingHistory::LoggingHistory()
    : QObject(nullptr)
{
}

LoggingHistory* LoggingHistory::instance()
{
    // Never destroyed: lines may still be written while static objects go away.
    static LoggingHistory* history = [] {
        qRegisterMetaType<LoggingHistory::Message>("LoggingHistory::Message");
        auto* created = new LoggingHistory;
        // It lives in the GUI thread, even when a worker thread logs first.
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return history;
}

void LoggingHistory::addMessage(int category, int level, const QString& text)
{
    // Only the text is compared: the same text at another level is one more occurrence.
    if (!mMessages.isEmpty() && mMessages.last().text == text) {
        Message& last = mMessages.last();
        ++last.count;
        emit occurrenceAdded(last);
        return;
    }

    Message message;
    message.category = category;
    message.level = level;
    message.time = logClockNow();
    message.text = text;
    message.count = 1;
    while (mMessages.size() >= MaximumMessages)
        mMessages.removeFirst();
    mMessages.append(message);
    emit messageAdded(message);
}

QList<LoggingHistory::Message> LoggingHistory::messages() const
{
    std::lock_guard<std::timed_mutex> locker(logMutex());
    return mMessages;
}

void LoggingHistory::setVerboseLoggingEnabled(bool enabled)
{
    mVerboseLogging = enabled;
    emit verboseLoggingChanged(enabled);
}
