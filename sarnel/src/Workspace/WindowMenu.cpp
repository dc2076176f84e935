/*
 * Works on windows reached in two ways: minimize, zoom and close apply to the window this menu
 * belongs to, while cycling, raising and the window list use the windows held by
 * WorkspaceWindowContext. The list is rebuilt whole when a window is added, removed or retitled;
 * an activation only refreshes its check marks. Each entry carries its window as an untyped
 * pointer, which has to pass through windowOfEntry() before use, as the window may be gone.
 */
#include "Workspace/WindowMenu.h"

#include "Framework/WidgetUtilities.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowEventAction.h"

namespace {

WorkspaceWindow* windowOfEntry(const QAction* entry)
{
    // The cast alone does not touch the window; the address is looked up in the context before a
    // caller may dereference it.
    auto* window = static_cast<WorkspaceWindow*>(entry->data().value<void*>());
    // An entry may outlive its window until the list is rebuilt.
    return WorkspaceWindowContext::instance()->contains(window) ? window : nullptr;
}

} // namespace

WindowMenu::WindowMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    setTitle(tr("&Window"));
    addAction(tr("Minimize"), this, &WindowMenu::showWindowMinimized, QKeySequence(Qt::CTRL | Qt::Key_M));
    addAction(tr("Zoom"), this, &WindowMenu::showWindowMaximized);
    QAction* cycle = addAction(tr("Cycle Through Windows"), this, &WindowMenu::cycleActiveWindow);
    // Ctrl+F6 first, shown in the menu: the grave accent and the circumflex are dead keys on many
    // layouts (German, French), where they cannot be pressed with Ctrl.
    cycle->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft),
        QKeySequence(Qt::CTRL | Qt::Key_AsciiCircum) });
    addSeparator();
    addAction(tr("Bring All to Front"), this, &WindowMenu::bringAllToFront);
    addSeparator();
    const struct {
        const char* text;
        int type;
        Qt::Key key;
    } kinds[] = {
        { "Event Editor", WorkspaceWindow::EventEditor, Qt::Key_1 },
        { "Mixer", WorkspaceWindow::Mixer, Qt::Key_2 },
        { "Audio Bin", WorkspaceWindow::AudioBin, Qt::Key_3 },
        { "Event Browser", WorkspaceWindow::EventBrowser, Qt::Key_4 },
        { "Mixer Routing", WorkspaceWindow::MixerRouting, Qt::Key_5 },
        { "Profiler", WorkspaceWindow::Profiler, Qt::Key_6 },
        { "Sandbox", WorkspaceWindow::Sandbox, Qt::Key_7 },
        { "Console", WorkspaceWindow::Console, Qt::Key_0 },
    };
    // Each row becomes one action: the first, for example, sends ShowWindow with the EventEditor
    // type on Ctrl+1. The row order is the menu order.
    for (const auto& kind : kinds) {
        addAction(new WorkspaceWindowEventAction(tr(kind.text),
            WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::ShowWindow, kind.type),
            QKeySequence(Qt::CTRL | kind.key), this));
    }
    addSeparator();
    // Window entries are inserted before this separator, which keeps them above "Close Window". It
    // has to exist before the first repopulateWindowList(), because insertAction() with a null
    // position would append them at the end.
    mWindowListEnd = addSeparator();
    addAction(tr("Close Window"), this, &WindowMenu::closeWindow, QKeySequence(Qt::CTRL | Qt::Key_W));
    repopulateWindowList();
    WorkspaceWindowContext* context = WorkspaceWindowContext::instance();
    connect(context, &WorkspaceWindowContext::windowAdded, this, &WindowMenu::repopulateWindowList);
    connect(context, &WorkspaceWindowContext::windowRemoved, this, &WindowMenu::repopulateWindowList);
}

void WindowMenu::repopulateWindowList()
{
    for (QAction* entry : qAsConst(mWindowActions)) {
        // Drops the activation and title connections made by the previous build. Left in place
        // they would pile up: after three builds, one title change would call this slot three
        // times. A window that is already gone took its connections with it.
        if (WorkspaceWindow* window = windowOfEntry(entry))
            disconnect(window, nullptr, this, nullptr);
        removeAction(entry);
        // Deferred, so that an entry whose signal is still being delivered stays valid until
        // control is back in the event loop.
        entry->deleteLater();
    }
    mWindowActions.clear();
    for (WorkspaceWindow* window : WorkspaceWindowContext::instance()->windowsOfType(WorkspaceWindow::AllTypes, nullptr)) {
        QString text = window->windowTitle();
        // Qt keeps the "[*]" placeholder for the modified marker in windowTitle(); a menu entry
        // would show it literally.
        text.remove(QStringLiteral("[*]"));
        auto* entry = new QAction(text, this);
        connect(entry, &QAction::triggered, this, &WindowMenu::activateMainWindowFromMenu);
        insertAction(mWindowListEnd, entry);
        mWindowActions.insert(entry);
        entry->setCheckable(true);
        entry->setChecked(window->isActiveWindow());
        entry->setEnabled(true);
        // Stored from a WorkspaceWindow pointer, the exact type that windowOfEntry() casts back
        // to; going through a base class pointer could yield a different address.
        entry->setData(QVariant::fromValue(static_cast<void*>(window)));
        connect(window, &WorkspaceWindow::windowActivated, this, &WindowMenu::updateCheckedWindow);
        connect(window, &QWidget::windowTitleChanged, this, &WindowMenu::repopulateWindowList);
    }
}

void WindowMenu::updateCheckedWindow()
{
    for (QAction* entry : qAsConst(mWindowActions)) {
        const WorkspaceWindow* window = windowOfEntry(entry);
        entry->setChecked(window && window->isActiveWindow());
    }
}

void WindowMenu::activateMainWindowFromMenu()
{
    // Ignores a trigger that arrives while bringToFront() is still running for an earlier one.
    if (mActivating)
        return;
    const bool was = mActivating;
    mActivating = true;
    // sender() is set only during a signal delivery; a direct call finds no entry and does
    // nothing.
    auto* entry = qobject_cast<QAction*>(sender());
    if (WorkspaceWindow* window = entry ? windowOfEntry(entry) : nullptr) {
        bringToFront(window);
        // The click has already flipped the check mark, so it is set back to whether the window
        // really is active.
        entry->setChecked(window->isActiveWindow());
    }
    mActivating = was;
}

void WindowMenu::showWindowMinimized()
{
    if (WorkspaceWindow* own = workspaceWindow())
        own->showMinimized();
}

void WindowMenu::showWindowMaximized()
{
    WorkspaceWindow* own = workspaceWindow();
    if (!own)
        return;
    if (own->isMaximized())
        own->showNormal();
    else
        own->showMaximized();
}

void WindowMenu::cycleActiveWindow()
{
    const QList<WorkspaceWindow*> windows
        = WorkspaceWindowContext::instance()->windowsOfType(WorkspaceWindow::AllTypes, nullptr);
    for (int i = 0; i < windows.size(); ++i) {
        if (windows.at(i)->isActiveWindow()) {
            // The remainder wraps from the last window to the first: with three windows and index
            // 2 active, (2 + 1) % 3 gives 0. If no listed window is active, nothing happens.
            bringToFront(windows.at((i + 1) % windows.size()));
            return;
        }
    }
}

void WindowMenu::bringAllToFront()
{
    const QList<WorkspaceWindow*> windows = WorkspaceWindowContext::instance()->windowsOfWorkspace(nullptr);
    // Each raise() puts its window on top, so walking backwards preserves the list order: for A,
    // B, C it raises C, B, A, and A ends uppermost.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        (*it)->raise();
}

void WindowMenu::closeWindow()
{
    if (WorkspaceWindow* own = workspaceWindow())
        own->close();
}
