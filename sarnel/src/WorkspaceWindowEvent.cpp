/*
 * Carries window requests as Qt events and keeps the application-wide register of project windows.
 * A request is sent synchronously to the single WorkspaceWindowContext, where installed filters
 * see it first and the event map gets what they leave. The context also filters each registered
 * window: activation reorders mWindows and mActivationOrder, and these orders decide how tool
 * windows are stacked and which windows are covered. Covered windows have their painting switched
 * off, so a move, resize, show, hide or activation leads to a new check. Windows must be
 * registered to take part, and unregistering undoes whatever the context did to them.
 */
#include "WorkspaceWindowEvent.h"

#include "Analytics.h"
#include "ManagedObject.h"
#include "Workspace.h"
#include "Workspace/WindowStacking.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEventMap.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

QVariant WorkspaceWindowEventRequest::value(const QString& name, const QVariant& defaultValue) const
{
    const auto found = arguments.constFind(name);
    // The default stands in for a missing name only; an argument stored as an invalid QVariant is
    // returned as it is.
    return found == arguments.constEnd() ? defaultValue : found.value();
}

ManagedObjectDataSet* WorkspaceWindowEventScope::dataSet() const
{
    // The object decides when both are set; the window is a fallback.
    if (object)
        return object->dataSet();
    // The window is looked up in the register before it is followed, so a scope that has outlived
    // its window gives null.
    if (window && WorkspaceWindowContext::instance()->contains(window) && window->controller())
        return window->controller()->dataSet();
    return nullptr;
}

WorkspaceWindowEvent::WorkspaceWindowEvent(const WorkspaceWindowEventScope& scope,
                                           const WorkspaceWindowEventRequest& request)
    : QEvent(workspaceWindowEventType())
    , mScope(scope)
    , mRequest(request)
{
}

QEvent::Type workspaceWindowEventType()
{
    // registerEventType hands out a new number on each call, so the first one is kept: senders and
    // filters must compare against the same value.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

WorkspaceWindowEventScope workspaceWindowAndWorkspace(QObject* object)
{
    auto* window = qobject_cast<WorkspaceWindow*>(object);
    if (!window)
        return {};
    return WorkspaceWindowEventScope(window, window->workspace());
}

WorkspaceWindowContext* WorkspaceWindowContext::instance()
{
    // Created on first use and not deleted here, so windows that unregister late during shutdown
    // still find it.
    static WorkspaceWindowContext* context = new WorkspaceWindowContext;
    return context;
}

void WorkspaceWindowContext::registerWindow(WorkspaceWindow* window)
{
    // A second registration would list the window twice and announce it twice.
    if (mWindows.contains(window))
        return;
    window->installEventFilter(this);
    connect(window, &WorkspaceWindow::activeAreaChanged, this, &WorkspaceWindowContext::emitActiveAreaChanged);
    // New windows go to the end, because the front belongs to the most recently activated one; a
    // window moves there on its WindowActivate.
    mWindows.append(window);
    reportScreenView();
    scheduleCoverCheck();
    emit windowAdded(window);
}

void WorkspaceWindowContext::unregisterWindow(WorkspaceWindow* window)
{
    if (!mWindows.removeOne(window))
        return;
    mActivationOrder.removeOne(window);
    window->removeEventFilter(this);
    // The native window got a filter of its own on Show, so it is removed separately. A window
    // that was never created has no handle.
    if (QWindow* handle = window->windowHandle())
        handle->removeEventFilter(this);
    disconnect(window, nullptr, this, nullptr);
    // With the filter gone, this window's WindowUnblocked will not be seen, so its part in the
    // blocked state must end here.
    if (mBlocked.remove(window) && mBlocked.isEmpty())
        emit windowBlockedChanged(false);
    // Later checks skip a window that has left the list, so painting has to be enabled again now.
    if (mCovered.remove(window))
        window->setUpdatesEnabled(true);
    reportScreenView();
    scheduleCoverCheck();
    emit windowRemoved(window);
}

bool WorkspaceWindowContext::contains(const WorkspaceWindow* window) const
{
    // The const is cast away just to match the list's type. Addresses are compared, so a pointer
    // to a deleted window may be asked about.
    return window && mWindows.contains(const_cast<WorkspaceWindow*>(window));
}

QList<WorkspaceWindow*> WorkspaceWindowContext::windowsOfWorkspace(const ManagedObject* object) const
{
    // No object means no restriction: all windows, the most recently activated first. An object
    // without a data set, in contrast, matches none below.
    if (!object)
        return mWindows;
    const ManagedObjectDataSet* dataSet = object->dataSet();
    QList<WorkspaceWindow*> windows;
    for (WorkspaceWindow* window : mWindows) {
        const Workspace* project = window->workspace();
        if (project && dataSet && project->dataSet() == dataSet)
            windows.append(window);
    }
    return windows;
}

QList<WorkspaceWindow*> WorkspaceWindowContext::windowsOfType(int typeMask, const ManagedObject* object) const
{
    QList<WorkspaceWindow*> windows;
    for (WorkspaceWindow* window : windowsOfWorkspace(object)) {
        if (window->type() & typeMask)
            windows.prepend(window);
    }
    // Reversed first, so that a stable sort leaves equal titles in the reverse of list order.
    std::stable_sort(windows.begin(), windows.end(), [](const WorkspaceWindow* a, const WorkspaceWindow* b) {
        return a->windowTitle() < b->windowTitle();
    });
    return windows;
}

void WorkspaceWindowContext::updateToolWindowStacking()
{
    // Tool windows float while one of the project windows is active and lose the flag otherwise,
    // so they do not stay above other applications.
    const bool anyActive = std::any_of(mWindows.cbegin(), mWindows.cend(),
        [](const WorkspaceWindow* window) { return window->isActiveWindow(); });
    // Least recently activated first, so that the most recent tool window ends uppermost.
    for (auto it = mWindows.crbegin(); it != mWindows.crend(); ++it) {
        WorkspaceWindow* window = *it;
        QWindow* handle = window->windowHandle();
        // A window without a native handle is passed over and picked up at the next activation or
        // deactivation.
        if (!(window->type() & WorkspaceWindow::ToolWindowTypes) || !handle)
            continue;
        if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != anyActive)
            handle->setFlag(Qt::WindowStaysOnTopHint, anyActive);
        if (anyActive)
            handle->raise();
    }
}

void WorkspaceWindowContext::scheduleCoverCheck()
{
    // Gathered, so that a burst of moves and resizes checks once.
    if (mCoverCheckPending)
        return;
    mCoverCheckPending = true;
    QTimer::singleShot(0, this, &WorkspaceWindowContext::updateCoveredWindows);
}

void WorkspaceWindowContext::updateCoveredWindows()
{
    // Cleared first, so that events arriving from here on can schedule another check.
    mCoverCheckPending = false;
    const auto shown = [](const WorkspaceWindow* window) { return window->isVisible() && !window->isMinimized(); };
    // The X server's stacking where there is one: a window manager places, raises and lowers
    // windows without telling the toolkit, and a window judged covered that is not shows what
    // stood there before. Elsewhere the order of activation stands in for it, and a window not
    // activated yet has no known place.
    QVector<WindowPlace> places = serverWindowPlaces(QList<QWidget*>(mWindows.cbegin(), mWindows.cend()));
    if (places.isEmpty()) {
        places.resize(mWindows.size());
        for (int i = 0; i < mWindows.size(); ++i) {
            const int order = mActivationOrder.indexOf(mWindows.at(i));
            // The latest activated gets the highest level: of three activated windows, index 0
            // gives 3 - 0 = 3 and index 2 gives 1. One that was never activated keeps its default
            // place.
            if (order >= 0)
                places[i] = {int(mActivationOrder.size()) - order, mWindows.at(i)->frameGeometry()};
        }
    }
    // Tool windows stay above the others, so they count as never covered. A window of unknown
    // place is neither covered nor covering.
    for (int i = 0; i < mWindows.size(); ++i) {
        WorkspaceWindow* window = mWindows.at(i);
        bool covered = false;
        if (shown(window) && places.at(i).level >= 0 && !(window->type() & WorkspaceWindow::ToolWindowTypes)) {
            for (int j = 0; j < mWindows.size() && !covered; ++j) {
                // One higher window must contain the whole frame. A frame of 800 x 600 at 0,0
                // covers one of 400 x 300 at 100,100, but two windows that each hide half of it do
                // not. Hidden and minimized windows cover nothing.
                covered = j != i && shown(mWindows.at(j)) && places.at(j).level > places.at(i).level
                    && places.at(j).frame.contains(places.at(i).frame);
            }
        }
        // Painting is switched on a change alone, so repeated checks cause no needless repaints.
        if (covered == mCovered.contains(window))
            continue;
        // Enabled again, the window repaints whole: what changed while it was covered shows.
        if (covered)
            mCovered.insert(window);
        else
            mCovered.remove(window);
        window->setUpdatesEnabled(!covered);
    }
}

void WorkspaceWindowContext::bringToFrontOfActivationOrder(WorkspaceWindow* window)
{
    // Removing does nothing for a window not in the order yet, so the first activation adds it and
    // later ones move it.
    mActivationOrder.removeOne(window);
    mActivationOrder.prepend(window);
}

void WorkspaceWindowContext::emitActiveAreaChanged()
{
    // One slot serves all registered windows, and sender() tells which of them changed its area.
    if (auto* window = qobject_cast<WorkspaceWindow*>(sender()))
        emit activeAreaChanged(window);
}

void WorkspaceWindowContext::reportScreenView() const
{
    if (!mWindows.isEmpty())
        Analytics::sendScreenView(WorkspaceWindow::windowTypeName(mWindows.first()->type()));
}

bool WorkspaceWindowContext::eventFilter(QObject* watched, QEvent* event)
{
    // An X server exposes only what shows; other platforms expose every window they map or resize.
    if (event->type() == QEvent::Expose && watched->isWindowType()
        && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The server shows part of the window: it stands above what was thought to cover it, and
        // may have come above others (a window manager raises without activating).
        for (WorkspaceWindow* window : qAsConst(mWindows)) {
            // The event comes from the native window, so it is matched by handle rather than by
            // widget.
            if (window->windowHandle() != watched)
                continue;
            // A window judged covered has painting off and cannot draw what was just exposed, so
            // the check runs at once instead of being scheduled. Moving it to the front makes the
            // check come out right also where activation order stands in for the server's.
            if (mCovered.contains(window)) {
                bringToFrontOfActivationOrder(window);
                updateCoveredWindows();
            } else {
                scheduleCoverCheck();
            }
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    auto* window = qobject_cast<WorkspaceWindow*>(watched);
    if (!window || !mWindows.contains(window))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Both orders are updated before the stacking and the cover check, which read them. The
        // register cannot be empty here, since it contains this window.
        bringToFrontOfActivationOrder(window);
        if (mWindows.first() != window) {
            mWindows.removeOne(window);
            mWindows.prepend(window);
            reportScreenView();
        }
        updateToolWindowStacking();
        // Raised above the others, the window draws again at once.
        updateCoveredWindows();
        break;
    case QEvent::WindowDeactivate:
        updateToolWindowStacking();
        break;
    case QEvent::Show:
        // The native window may not exist at registration, so its filter waits for Show. Qt keeps
        // a filter once per object, so showing again does not double it.
        if (QWindow* handle = window->windowHandle())
            handle->installEventFilter(this);
        scheduleCoverCheck();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        scheduleCoverCheck();
        break;
    case QEvent::WindowBlocked: {
        QWidget* modal = QApplication::activeModalWidget();
        // If the blocked window still has the focus, it is passed to the modal dialog, which would
        // otherwise wait without the keyboard.
        if (window->isActiveWindow() && modal && !modal->isActiveWindow())
            modal->activateWindow();
        const bool wasEmpty = mBlocked.isEmpty();
        mBlocked.insert(window);
        // Only the first window blocked and the last one freed are announced: a dialog blocking
        // three windows gives one true and, after the third is unblocked, one false.
        if (wasEmpty)
            emit windowBlockedChanged(true);
        break;
    }
    case QEvent::WindowUnblocked:
        if (mBlocked.remove(window) && mBlocked.isEmpty())
            emit windowBlockedChanged(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool WorkspaceWindowContext::event(QEvent* event)
{
    // Reached by requests that no filter took; a controller keeps the window and status requests
    // of its own data set to itself.
    if (event->type() == workspaceWindowEventType())
        WorkspaceWindowEventMap::instance()->handleEvent(static_cast<WorkspaceWindowEvent*>(event));
    return QObject::event(event);
}

bool sendWorkspaceWindowEvent(WorkspaceWindowEvent* event)
{
    // sendEvent returns after the event has been handled, so the event may live on the caller's
    // stack, as in the overload below.
    return QCoreApplication::sendEvent(WorkspaceWindowContext::instance(), event);
}

bool sendWorkspaceWindowEvent(const WorkspaceWindowEventScope& scope, int request, int windowType,
                              const QVariantMap& arguments)
{
    // The window in the request is null, so this overload cannot name a particular window; that
    // takes an event built by the caller.
    WorkspaceWindowEvent event(scope, WorkspaceWindowEventRequest(request, windowType, nullptr, arguments));
    return sendWorkspaceWindowEvent(&event);
}
