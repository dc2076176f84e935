#pragma once

#include "Framework/Log.h"
#include "Framework/LoggingHistory.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <mutex>

// The messages the log takes in while the watch lives, in order, with the occurrences each got meanwhile. The
// history keeps only its newest messages: once it is full, an index noted before an action reads nothing after
// it, and its size stays the same. A watch sees every message however many came before.
class LogWatch
{
public:
    LogWatch()
    {
        LoggingHistory* history = LoggingHistory::instance();
        // The history emits with the log mutex held, from whichever thread logs; that mutex guards mMessages.
        mAdded = QObject::connect(
            history, &LoggingHistory::messageAdded, history,
            [this](const LoggingHistory::Message& message) { mMessages.append(message); }, Qt::DirectConnection);
        mRepeated = QObject::connect(
            history, &LoggingHistory::occurrenceAdded, history,
            [this](const LoggingHistory::Message& message) {
                if (!mMessages.isEmpty() && mMessages.last().text == message.text) {
                    ++mMessages.last().count;
                    return;
                }
                // A message written before the watch began, seen once more.
                LoggingHistory::Message again = message;
                again.count = 1;
                mMessages.append(again);
            },
            Qt::DirectConnection);
    }

    ~LogWatch()
    {
        std::lock_guard<std::timed_mutex> locker(logMutex());
        QObject::disconnect(mAdded);
        QObject::disconnect(mRepeated);
    }

    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    QList<LoggingHistory::Message> messages() const
    {
        std::lock_guard<std::timed_mutex> locker(logMutex());
        return mMessages;
    }

    QStringList texts() const
    {
        QStringList lines;
        for (const LoggingHistory::Message& message : messages())
            lines.append(message.text);
        return lines;
    }

private:
    QList<LoggingHistory::Message> mMessages;
    QMetaObject::Connection mAdded;
    QMetaObject::Connection mRepeated;
};
