#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QVariant>

// Records a signal emitted on another thread (a builder's or a validator's) on the test's own
// thread: each emission is queued to this object and its arguments appended when the test's
// event loop runs, so that the emitting thread never touches what the test reads.
class QueuedSignalLog : public QObject
{
public:
    template <typename Sender, typename... Args>
    QueuedSignalLog(const Sender* sender, void (Sender::*signal)(Args...))
    {
        connect(sender, signal, this,
            [this](Args... arguments) { mCalls.append(QVariantList { QVariant::fromValue(arguments)... }); },
            Qt::QueuedConnection);
    }

    int count() const { return mCalls.size(); }
    bool isEmpty() const { return mCalls.isEmpty(); }
    const QVariantList& at(int index) const { return mCalls.at(index); }
    const QVariantList& last() const { return mCalls.last(); }
    const QList<QVariantList>& calls() const { return mCalls; }
    // The first argument of every call, as text.
    QStringList texts() const
    {
        QStringList result;
        for (const QVariantList& call : mCalls)
            result.append(call.value(0).toString());
        return result;
    }
    // Serves the test thread's events until one more call arrived; false after `ms`.
    bool wait(int ms)
    {
        const int before = mCalls.size();
        QDeadlineTimer deadline(ms);
        while (mCalls.size() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(qMax<qint64>(1, deadline.remainingTime())));
        return mCalls.size() > before;
    }

private:
    QList<QVariantList> mCalls;
};
