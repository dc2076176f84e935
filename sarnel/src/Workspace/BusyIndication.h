#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ManagedObjectDataSetRegistry;
class QStatusBar;

// Says that the tool is busy while a long step blocks the GUI thread: once the step has run for
// half a second, a busy cursor over every window and the message in the status bar of every
// workspace window; both go when the indication is destroyed. The step keeps the windows painted
// by calling `tick()` now and then (as often as it likes: a call costs a clock reading until there
// is something to do). A tick lays out and paints what waits for it, and handles nothing else (no
// input, timers, sockets, window-system requests or posted work): nothing else of the tool runs in
// the middle of the step, and keys and clicks made meanwhile wait for its end.
//
//     BusyIndication busy(tr("Waiting for the other save to finish..."));
//     while (!done()) {
//         busy.tick();
//         waitBriefly();
//     }
//
// While a dialog of the step waits for the user, the windows it blocks show the normal cursor. A
// step that knows it is long can `show()` at once. Indications nest: the newest one's message is
// shown, and the one before it comes back when it ends. GUI thread only.
class BusyIndication
{
public:
    explicit BusyIndication(const QString& message);
    ~BusyIndication();
    BusyIndication(const BusyIndication&) = delete;
    BusyIndication& operator=(const BusyIndication&) = delete;

    // Shows the indication once half a second has passed, then keeps the windows painted (at most
    // every 50 ms).
    void tick();
    // Shows it now and paints the windows.
    void show();
    bool isShown() const { return mShown; }
    QString message() const { return mMessage; }
    // Ticks the indication on every emission of the signal while it lives.
    template <typename Sender, typename Signal> void tickOn(Sender* sender, Signal signal);

    // The newest indication alive, or null.
    static BusyIndication* current();
    // Lays out and paints what waits for it, and nothing else: what a tick does once the indication
    // shows.
    static void paintWindows();
    // Every load of the registry that runs half a second or longer shows an indication with the load's
    // message; once per registry, whoever asks first.
    static void followLoadsOf(ManagedObjectDataSetRegistry* registry);
    // A save or rollback that waits for another process's save (SaveLock) shows an indication with what
    // it waits for and keeps the windows painted meanwhile; once per process.
    static void followSaveLockWaits();
    // The load's message.
    static QString loadingMessage();
    // How long a step runs before its indication shows: half a second unless set otherwise (tests
    // set 0 to see the indication of a short step).
    static int delayMilliseconds();
    static void setDelayMilliseconds(int milliseconds);

private:
    void showMessage();

    QString mMessage;
    QElapsedTimer mStarted;
    QElapsedTimer mPainted;
    bool mShown = false;
    BusyIndication* mPrevious = nullptr;
    QList<QPointer<QStatusBar>> mBars;
    QList<QMetaObject::Connection> mConnections;
    std::unique_ptr<QObject> mModalPause;
};

template <typename Sender, typename Signal> void BusyIndication::tickOn(Sender* sender, Signal signal)
{
    if (sender)
        mConnections.append(QObject::connect(sender, signal, [this] { tick(); }));
}
