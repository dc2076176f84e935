#include "Timer.h"

#include "ThreadCache.h"

#include <QPointer>
#include <QTimerEvent>
#include <QVector>

#include <utility>

// The waiting single-shot timers of interval 0 of one thread, fired in the order they started
// at the next turn of its event loop. A timer started again from a timeout waits for the turn
// after.
class ZeroTimerQueue : public QObject
{
public:
    void add(Timer* timer)
    {
        mWaiting.append(timer);
        if (!mTurn.isActive())
            mTurn.start(0, this);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != mTurn.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        mTurn.stop();
        const QVector<QPointer<Timer>> due = std::exchange(mWaiting, {});
        for (const QPointer<Timer>& timer : due) {
            if (timer)
                timer->fireQueued();
        }
    }

private:
    QBasicTimer mTurn;
    QVector<QPointer<Timer>> mWaiting;
};

namespace {

ZeroTimerQueue& zeroTimerQueue()
{
    struct ZeroTimerQueueTag;
    return threadCache<ZeroTimerQueue, ZeroTimerQueueTag>();
}

} // namespace

Timer::Timer(QObject* parent)
    : QObject(parent)
{
}

void Timer::start()
{
    if (mQueued)
        return;
    if (mInterval == 0 && mSingleShot && !mTimer.isActive()) {
        // A stopped timer may still be listed: it is skipped there and fires once.
        mQueued = true;
        zeroTimerQueue().add(this);
        return;
    }
    if (mTimer.isActive())
        mLastRequest.start();
    else
        mTimer.start(mInterval, this);
}

void Timer::start(int msec)
{
    mInterval = msec;
    start();
}

void Timer::stop()
{
    mQueued = false;
    mTimer.stop();
}

void Timer::fireQueued()
{
    if (!mQueued)
        return;
    mQueued = false;
    emit timeout();
}

void Timer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != mTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (mLastRequest.isValid()) {
        const qint64 remaining = mInterval - mLastRequest.elapsed();
        if (remaining > 0) {
            // A request came while running: the timeout moves out to one interval after it.
            mTimer.start(int(remaining), this);
            return;
        }
    }
    if (mSingleShot)
        mTimer.stop();
    else if (mLastRequest.isValid())
        mTimer.start(mInterval, this);
    mLastRequest.invalidate();
    emit timeout();
}
