/*
 * Decides which view the control surfaces work with at the moment. A delegate is a child of its
 * view and filters that view's events: when the view is shown it ties itself to the activation of
 * the workspace window around it, and when the view is hidden or the delegate destroyed it gives
 * up the current role. The process-wide switcher keeps the current delegate and signals a change,
 * putting its default delegate in place of null, so that listeners need no separate case for
 * having no view.
 */
#include "ControlSurfaces/ControlSurfaceViewDelegate.h"

#include "Editor/EditorContext.h"
#include "ManagedObjectSelectionModel.h"
#include "Workspace/WorkspaceWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {
ControlSurfaceViewDelegateSwitcher* sSwitcher = nullptr;
// Copy of the switcher's mDefaultParent, because a post routine is a plain function without
// arguments.
QWidget* sDefaultParent = nullptr;

// The switcher outlives every view; its hidden widget is freed when the application goes.
void freeDefaultParent()
{
    delete sDefaultParent;
    sDefaultParent = nullptr;
}
} // namespace

ControlSurfaceViewDelegate::ControlSurfaceViewDelegate(ManagedObjectSelectionModel* selectionModel, QWidget* view)
    : QObject(view)
    , mSelectionModel(selectionModel)
{
    if (view)
        view->installEventFilter(this);
}

ControlSurfaceViewDelegate::~ControlSurfaceViewDelegate()
{
    // Tests sSwitcher instead of calling instance(), so that destroying a delegate does not create
    // a switcher.
    if (sSwitcher && sSwitcher->currentDelegate() == this)
        sSwitcher->makeCurrent(nullptr);
}

void ControlSurfaceViewDelegate::setEditorContext(EditorContext* context)
{
    mContext = context;
    emit editorContextChanged(context);
}

void ControlSurfaceViewDelegate::setAsCurrent()
{
    ControlSurfaceViewDelegateSwitcher::instance()->makeCurrent(this);
}

bool ControlSurfaceViewDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Show) {
            // The window is looked up on each show, as the view may not have been in one at
            // construction. UniqueConnection keeps repeated shows from stacking up connections.
            auto* view = static_cast<QWidget*>(watched);
            if (auto* window = qobject_cast<WorkspaceWindow*>(view->window()))
                connect(window, &WorkspaceWindow::windowActivated, this, &ControlSurfaceViewDelegate::setAsCurrent,
                        Qt::UniqueConnection);
        } else if (event->type() == QEvent::Hide) {
            ControlSurfaceViewDelegateSwitcher* switcher = ControlSurfaceViewDelegateSwitcher::instance();
            if (switcher->currentDelegate() == this)
                switcher->makeCurrent(nullptr);
        }
    }
    return QObject::eventFilter(watched, event);
}

ControlSurfaceViewDelegateSwitcher* ControlSurfaceViewDelegateSwitcher::instance()
{
    if (!sSwitcher)
        sSwitcher = new ControlSurfaceViewDelegateSwitcher;
    return sSwitcher;
}

ControlSurfaceViewDelegateSwitcher::ControlSurfaceViewDelegateSwitcher()
    : mDefaultParent(new QWidget)
    , mDefaultDelegate(new ControlSurfaceViewDelegate(nullptr, mDefaultParent))
    , mCurrentDelegate(mDefaultDelegate)
{
    sDefaultParent = mDefaultParent;
    // Deleting the hidden widget deletes the default delegate, which must not reach back here.
    connect(mDefaultDelegate, &QObject::destroyed, this, [this] {
        mDefaultDelegate = nullptr;
        mCurrentDelegate = nullptr;
    });
    qAddPostRoutine(freeDefaultParent);
}

ControlSurfaceViewDelegateSwitcher::~ControlSurfaceViewDelegateSwitcher() = default;

void ControlSurfaceViewDelegateSwitcher::makeCurrent(ControlSurfaceViewDelegate* delegate)
{
    if (!delegate)
        delegate = mDefaultDelegate;
    if (delegate == mCurrentDelegate)
        return;
    // Stored before the signal, so that a slot asking currentDelegate() already gets the new one.
    mCurrentDelegate = delegate;
    emit currentViewDelegateChanaged(delegate);
}
