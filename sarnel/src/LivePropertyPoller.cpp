#include "LivePropertyPoller.h"

#include "LivePropertyObserver.h"

LivePropertyPoller& LivePropertyPoller::instance()
{
    // Never destroyed: observers may unregister during static destruction.
    static LivePropertyPoller* poller = new LivePropertyPoller;
    return *poller;
}

LivePropertyPoller::LivePropertyPoller()
{
    startTimer(50, Qt::CoarseTimer);
}

void LivePropertyPoller::timerEvent(QTimerEvent*)
{
    pollAll();
}

void LivePropertyPoller::pollAll()
{
    // A sample may make an accessor emit, and a slot may end another observer's following.
    const QSet<LivePropertyObserver*> observers = mObservers;
    for (LivePropertyObserver* observer : observers) {
        if (mObservers.contains(observer))
            observer->poll();
    }
}
