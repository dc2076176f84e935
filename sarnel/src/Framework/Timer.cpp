#include "Timer.h"

#include <QTimerEvent>

Timer::Timer(QObject* parent)
    : QObject(parent)
{
}

void Timer::start()
{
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
    mTimer.stop();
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
