#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

// Debounce timer: the timeout comes one interval after the last start request
// made while the timer was running.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    int interval() const { return mInterval; }
    void setInterval(int msec) { mInterval = msec; }
    bool isSingleShot() const { return mSingleShot; }
    void setSingleShot(bool singleShot) { mSingleShot = singleShot; }
    bool isActive() const { return mTimer.isActive(); }

signals:
    void timeout();

public slots:
    void start();
    void start(int msec);
    void stop();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer mTimer;
    QElapsedTimer mLastRequest;
    int mInterval = 0;

protected:
    bool mSingleShot = false;
};
