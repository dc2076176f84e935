#pragma once

#include "Browser/WorkspaceBrowserController.h"

class QMenu;

// The "Sessions" tab of the profiler window: the tree of the project's profiler session folder,
// with footer buttons and Create-menu requests that make sessions and session folders.
class ProfilerBrowserController : public WorkspaceBrowserController
{
    Q_OBJECT
public:
    ProfilerBrowserController(
        BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent = nullptr);

    // The context menu the selection gets now (not run).
    QMenu* createContextMenu(QWidget* parent);

protected:
    void showContextMenu(QContextMenuEvent* event) override;

private:
    // The footer buttons create at the top of the tree.
    void createFromFooter(bool session);
};
