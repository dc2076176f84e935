#include "TimerWithTimeElapsed.h"

#include <QTimerEvent>

#include <algorithm>

TimerWithTimeElapsed::TimerWithTimeElapsed(QObject* parent)
    : QObject(parent)
{
}

int TimerWithTimeElapsed::elapsed() const
{
    if (!mClock.isValid())
        return 0;
    return int(std::min<qint64>(mClock.elapsed(), mElapsedCap));
}

void TimerWithTimeElapsed::start(int intervalInMilliseconds)
{
    if (mTimerId != 0)
        killTimer(mTimerId);
    mInterval = intervalInMilliseconds;
    mTimerId = startTimer(mInterval, Qt::CoarseTimer);
    mClock.start();
}

void TimerWithTimeElapsed::resume()
{
    // Without an interval there is nothing to resume: a 0 ms timer would spin the event loop.
    if (mTimerId != 0 || mInterval <= 0)
        return;
    mTimerId = startTimer(mInterval, Qt::CoarseTimer);
}

void TimerWithTimeElapsed::pause()
{
    if (mTimerId == 0)
        return;
    killTimer(mTimerId);
    mTimerId = 0;
}

void TimerWithTimeElapsed::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != mTimerId || mTimerId == 0)
        return;
    emit timeout();
    mClock.start();
}
