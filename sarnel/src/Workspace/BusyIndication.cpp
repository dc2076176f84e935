/*
 * Keeps the living indications in a chain that starts at sCurrent and runs through mPrevious,
 * newest first. An indication stays out of sight until a tick finds the delay over, then sets
 * cursor and messages and repaints on later ticks. Its destructor unlinks it and hands the status
 * bars back to the nearest older one that shows. Besides steps that make their own, a follower
 * object per registry and a save lock observer create indications. The chain and the delay are
 * plain statics without a lock, hence the GUI thread rule.
 */
#include "Workspace/BusyIndication.h"

#include "ManagedObjectDataSetRegistry.h"
#include "SaveLock.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QStatusBar>
#include <QThread>

#include <memory>

namespace {

constexpr int PaintIntervalMilliseconds = 50;
constexpr int DefaultDelayMilliseconds = 500;

BusyIndication* sCurrent = nullptr;
int sDelay = DefaultDelayMilliseconds;

// Shows an indication for each load of its registry (the outermost, when loads nest) and ticks it
// with the load's progress.
class LoadFollower : public QObject
{
public:
    explicit LoadFollower(ManagedObjectDataSetRegistry* registry)
        : QObject(registry)
    {
        setObjectName(QStringLiteral("BusyIndicationLoadFollower"));
        connect(registry, &ManagedObjectDataSetRegistry::lazyLoadInProgress, this, &LoadFollower::follow);
        connect(registry, &ManagedObjectDataSetRegistry::progressMade, this, [this] {
            if (mIndication)
                mIndication->tick();
        });
    }

private:
    // Signals of true, true, false, false take the depth through 1, 2, 1, 0, so one indication
    // lives from the first to the last. A false with no load open is ignored, which keeps the
    // depth from going below zero.
    void follow(bool loading)
    {
        if (loading) {
            if (mDepth++ == 0)
                mIndication = std::make_unique<BusyIndication>(BusyIndication::loadingMessage());
            return;
        }
        if (mDepth > 0 && --mDepth == 0)
            mIndication.reset();
    }

    int mDepth = 0;
    std::unique_ptr<BusyIndication> mIndication;
};

// While a dialog of the step waits for the user (a question asked in its middle), the windows it
// blocks lose the busy cursor, and get it back when it closes.
class ModalPause : public QObject
{
public:
    ModalPause()
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        // Only the first window blocked puts the arrow up and only the last one freed takes it
        // down: three blocked windows still push a single cursor.
        if (event->type() == QEvent::WindowBlocked && mBlocked++ == 0)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        else if (event->type() == QEvent::WindowUnblocked && mBlocked > 0 && --mBlocked == 0)
            QGuiApplication::restoreOverrideCursor();
        return false;
    }

    ~ModalPause() override
    {
        if (mBlocked > 0)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    int mBlocked = 0;
};

} // namespace

BusyIndication::BusyIndication(const QString& message)
    : mMessage(message)
    , mPrevious(sCurrent)
{
    mStarted.start();
    sCurrent = this;
}

BusyIndication::~BusyIndication()
{
    // The connected lambdas hold this object's address, so a signal arriving after its end would
    // tick a dead object.
    for (const QMetaObject::Connection& connection : qAsConst(mConnections))
        QObject::disconnect(connection);
    // Out of the chain, wherever it sits in it.
    if (sCurrent == this) {
        sCurrent = mPrevious;
    } else {
        // Indications need not end newest first. If the middle one of three ends, the newest is
        // linked straight to the oldest.
        for (BusyIndication* later = sCurrent; later; later = later->mPrevious) {
            if (later->mPrevious == this) {
                later->mPrevious = mPrevious;
                break;
            }
        }
    }
    if (!mShown)
        return;
    const BusyIndication* shownBefore = mPrevious;
    // An indication still waiting for its delay has put up no message, so it is passed over.
    while (shownBefore && !shownBefore->mShown)
        shownBefore = shownBefore->mPrevious;
    for (const QPointer<QStatusBar>& bar : qAsConst(mBars)) {
        // A bar that went with its window, or that shows another text by now, is left alone.
        if (!bar || bar->currentMessage() != mMessage)
            continue;
        if (shownBefore)
            bar->showMessage(shownBefore->mMessage);
        else
            bar->clearMessage();
    }
    // Qt stacks override cursors: the pause first takes off its arrow if a window is still
    // blocked, then the restore pops the wait cursor from show().
    mModalPause.reset();
    QGuiApplication::restoreOverrideCursor();
    paintWindows();
}

void BusyIndication::tick()
{
    if (!mShown) {
        // With the default delay a tick at 499 ms does nothing and one at 500 ms shows; a delay of
        // 0 shows at the first tick.
        if (mStarted.elapsed() >= sDelay)
            show();
        return;
    }
    if (mPainted.elapsed() < PaintIntervalMilliseconds)
        return;
    paintWindows();
    // Restarted after the painting, so that slow paints still leave the step a full interval of
    // work between them.
    mPainted.restart();
}

void BusyIndication::show()
{
    if (!mShown) {
        mShown = true;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        mModalPause.reset(new ModalPause);
        showMessage();
    }
    paintWindows();
    mPainted.start();
}

void BusyIndication::showMessage()
{
    const QList<WorkspaceWindow*> windows = WorkspaceWindowContext::instance()->windows();
    for (WorkspaceWindow* window : windows) {
        // A window without a status bar would get one made by asking.
        QStatusBar* bar = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (!bar)
            continue;
        bar->showMessage(mMessage);
        mBars.append(bar);
    }
}

BusyIndication* BusyIndication::current()
{
    return sCurrent;
}

void BusyIndication::paintWindows()
{
    // The layouts and repaints waiting, posted events of those two kinds only: no other work of the
    // tool runs here, and nothing the window system asked for meanwhile (a window closed, say).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void BusyIndication::followLoadsOf(ManagedObjectDataSetRegistry* registry)
{
    // LoadFollower has no Q_OBJECT, so the type alone would match any QObject child; the object
    // name is what identifies the follower.
    if (!registry || registry->findChild<LoadFollower*>(QStringLiteral("BusyIndicationLoadFollower"), Qt::FindDirectChildrenOnly))
        return;
    new LoadFollower(registry);
}

void BusyIndication::followSaveLockWaits()
{
    static bool sFollowing = false;
    if (sFollowing)
        return;
    sFollowing = true;
    SaveLock::setWaitObserver([](const QString& waitingFor) {
        static std::unique_ptr<BusyIndication> sWait;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        if (waitingFor.isEmpty()) {
            sWait.reset();
            return;
        }
        // A changed text starts a new indication, and with it a new delay. The old one is
        // destroyed first, so the two never stand in the chain together.
        if (!sWait || sWait->message() != waitingFor) {
            sWait.reset();
            sWait = std::make_unique<BusyIndication>(waitingFor);
        }
        sWait->tick();
    });
}

QString BusyIndication::loadingMessage()
{
    return QCoreApplication::translate("BusyIndication", "Loading objects from the project's files...");
}

int BusyIndication::delayMilliseconds()
{
    return sDelay;
}

void BusyIndication::setDelayMilliseconds(int milliseconds)
{
    sDelay = milliseconds < 0 ? DefaultDelayMilliseconds : milliseconds;
}
