#include "TimerWithTimeElapsed.h"

#include <QElapsedTimer>
#include <QTimerEvent>

#include <algorithm>

namespace {

qint64 steadyMilliseconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

TimerWithTimeElapsed::TimerWithTimeElapsed(QObject* parent)
    : QObject(parent)
    , mClock(&steadyMilliseconds)
{
}

void TimerWithTimeElapsed::setClock(std::function<qint64()> clock)
{
    mClock = clock ? std::move(clock) : std::function<qint64()>(&steadyMilliseconds);
    if (mLastTick >= 0)
        mLastTick = mClock();
}

int TimerWithTimeElapsed::elapsed() const
{
    if (mLastTick < 0)
        return 0;
    return int(std::clamp<qint64>(mClock() - mLastTick, 0, mElapsedCap));
}

void TimerWithTimeElapsed::start(int intervalInMilliseconds)
{
    if (mTimerId != 0)
        killTimer(mTimerId);
    mInterval = intervalInMilliseconds;
    mTimerId = startTimer(mInterval, Qt::CoarseTimer);
    mLastTick = mClock();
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
    mLastTick = mClock();
}
