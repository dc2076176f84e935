#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

// Debounce timer: the timeout comes one interval after the last start request
// made while the timer was running. A single-shot timer of interval 0 (a compressor of a burst
// of signals into one) waits in one queue of its thread instead of a system timer of its own:
// thousands of them running at once made every start and stop of any timer of the thread scan
// them all.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    int interval() const { return mInterval; }
    void setInterval(int msec) { mInterval = msec; }
    bool isSingleShot() const { return mSingleShot; }
    void setSingleShot(bool singleShot) { mSingleShot = singleShot; }
    bool isActive() const { return mQueued || mTimer.isActive(); }

signals:
    void timeout();

public slots:
    void start();
    void start(int msec);
    void stop();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class ZeroTimerQueue;
    void fireQueued();

    QBasicTimer mTimer;
    bool mQueued = false;
    QElapsedTimer mLastRequest;
    int mInterval = 0;

protected:
    bool mSingleShot = false;
};
