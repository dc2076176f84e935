#pragma once

#include <QObject>
#include <QSet>

class LivePropertyObserver;

// The one timer that samples every following live property observer every 50 ms. Created on
// first use, it lives until the process ends.
class LivePropertyPoller : public QObject
{
    Q_OBJECT
public:
    static LivePropertyPoller& instance();

    void add(LivePropertyObserver* observer) { mObservers.insert(observer); }
    void remove(LivePropertyObserver* observer) { mObservers.remove(observer); }
    bool contains(LivePropertyObserver* observer) const { return mObservers.contains(observer); }
    // One sample of every following observer, as a tick of the timer does.
    void pollAll();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    LivePropertyPoller();

    QSet<LivePropertyObserver*> mObservers;
};
