#pragma once

#include <QObject>

#include <functional>
#include <limits>

// A repeating coarse timer that also tells how many milliseconds passed since its last tick,
// so that a periodic step advances by the real time that passed rather than by a fixed amount.
// Interface thread only: it runs on the timers of the thread that owns it.
class TimerWithTimeElapsed : public QObject
{
    Q_OBJECT
public:
    explicit TimerWithTimeElapsed(QObject* parent = nullptr);

    // Milliseconds since the last tick or the last start, at most the elapsed cap.
    int elapsed() const;
    bool isActive() const { return mTimerId != 0; }
    // The monotonic milliseconds that elapsed() measures; the process's steady clock unless set,
    // so that animations can be stepped by a known time.
    void setClock(std::function<qint64()> clock);
    int interval() const { return mInterval; }

public slots:
    // Starts ticking every interval and restarts the clock; only the timer started last ticks.
    void start(int intervalInMilliseconds);
    // Starts ticking again with the stored interval; the clock keeps what passed meanwhile.
    // Does nothing while running or before a start gave an interval.
    void resume();
    // Stops ticking; the clock keeps running.
    void pause();

signals:
    void timeout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int mTimerId = 0;
    int mInterval = 0;
    int mElapsedCap = std::numeric_limits<int>::max();
    std::function<qint64()> mClock;
    // The clock's reading at the last tick or start; below 0 before the first start.
    qint64 mLastTick = -1;
};
