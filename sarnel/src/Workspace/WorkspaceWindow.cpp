#include "Workspace/WorkspaceWindow.h"

#include "Framework/WidgetUtilities.h"
#include "ManagedObjectDataSet.h"
#include "Workspace.h"
#include "Workspace/ModalDimmingOverlay.h"
#include "Workspace/PaneFocusNavigator.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEvent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSet>

namespace {

const QHash<int, QString>& windowTypeNames()
{
    static const QHash<int, QString> names = {
        { WorkspaceWindow::AudioBin, QStringLiteral("Audio Bin") },
        { WorkspaceWindow::EventBrowser, QStringLiteral("Event Browser") },
        { WorkspaceWindow::EventEditor, QStringLiteral("Event Editor") },
        { WorkspaceWindow::MixerRouting, QStringLiteral("Mixer Routing") },
        { WorkspaceWindow::Mixer, QStringLiteral("Mixer") },
        { WorkspaceWindow::Profiler, QStringLiteral("Profiler") },
        { WorkspaceWindow::AudioTable, QStringLiteral("Audio Table") },
        { WorkspaceWindow::Sandbox, QStringLiteral("Sandbox") },
        { WorkspaceWindow::Console, QStringLiteral("Console") },
    };
    return names;
}

// Keys come from the window system only to the window that holds the keyboard's focus. When they reach this
// window while no window is active (a window manager gave the focus to a dialog that was closing, and it went
// with the dialog, while the keyboard stayed here), the window is made active before the key is matched, so
// that its shortcuts and menu keys work again at once instead of after a click into another window.
class KeyboardActivation : public QObject
{
public:
    explicit KeyboardActivation(QWidget* window)
        : QObject(window)
        , mWindow(window)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            && event->spontaneous() && !QApplication::activeWindow() && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == mWindow && mWindow->isVisible()
            && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
            QApplication::setActiveWindow(mWindow);
        return false;
    }

private:
    QWidget* mWindow;
};

} // namespace

QString WorkspaceWindow::windowTypeName(int type)
{
    return windowTypeNames().value(type);
}

WorkspaceWindow::WorkspaceWindow(int type, WorkspaceWindowController* controller)
    : QMainWindow(nullptr)
    , mType(type)
    , mController(controller)
    , mActiveArea(8)
{
    WorkspaceWindowContext::instance()->registerWindow(this);
    if (Workspace* project = workspace())
        connect(project, &Workspace::nameChanged, this, &WorkspaceWindow::updateTitle);
    mOverlay = new ModalDimmingOverlay(this);
    new PaneFocusNavigator(this);
    new KeyboardActivation(this);
}

WorkspaceWindow::~WorkspaceWindow()
{
    // A window deleted without being closed leaves the list all the same.
    WorkspaceWindowContext::instance()->unregisterWindow(this);
}

Workspace* WorkspaceWindow::workspace() const
{
    if (!mController || !mController->dataSet())
        return nullptr;
    return mController->dataSet()->workspace();
}

void WorkspaceWindow::setActiveArea(int area)
{
    if (area == mActiveArea)
        return;
    mActiveArea = area;
    emit activeAreaChanged(area);
}

void WorkspaceWindow::setWindowName(const QString& name)
{
    mName = name;
    QSet<int> taken;
    for (const WorkspaceWindow* other : WorkspaceWindowContext::instance()->windows()) {
        if (other != this && other->mController == mController && other->mName == name)
            taken.insert(other->mNumber);
    }
    mNumber = 1;
    while (taken.contains(mNumber))
        ++mNumber;
    updateTitle();
}

QString WorkspaceWindow::displayName(bool bareFirst) const
{
    if (bareFirst && mNumber == 1)
        return mName;
    return QStringLiteral("%1 %2").arg(mName).arg(mNumber);
}

void WorkspaceWindow::updateTitle()
{
    if (mName.isEmpty())
        return;
    const Workspace* project = workspace();
    setWindowTitle(QStringLiteral("%1[*] - %2").arg(project ? project->displayName() : QString(), displayName(true)));
}

void WorkspaceWindow::showInitially()
{
    const QString name = windowTypeName(mType);
    setWindowName(name.isEmpty() ? QStringLiteral("Sarnel") : name);
    const bool tool = mType & ToolWindowTypes;
    if (tool)
        setWindowFlags(windowFlags() | Qt::Tool);
    QSize size;
    if (mType == AudioTable)
        size = QSize(820, 720);
    else if (mType == Console)
        size = QSize(820, 640);
    else if (tool)
        size = QSize(400, 720);
    if (size.isValid()) {
        resize(size);
        centerOnScreen(this);
        showNormal();
    } else {
        showMaximized();
    }
    bringToFront(this);
}

bool WorkspaceWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // While a dialog is modal it keeps the activation; the window only moves up the list.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (modal->window() != this) {
                bringToFront(modal->window());
                return true;
            }
        }
        emit windowActivated();
    }
    return QMainWindow::event(event);
}

bool WorkspaceWindow::focusNextPrevChild(bool next)
{
    auto* panes = findChild<PaneFocusNavigator*>(QString(), Qt::FindDirectChildrenOnly);
    return (panes && panes->focusNextPrevious(next)) || QMainWindow::focusNextPrevChild(next);
}

void WorkspaceWindow::closeEvent(QCloseEvent* event)
{
    WorkspaceWindowContext::instance()->unregisterWindow(this);
    mController = nullptr;
    event->accept();
}
