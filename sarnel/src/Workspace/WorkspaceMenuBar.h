#pragma once

#include <QMenuBar>

class WorkspaceWindow;

// The menu bar of a workspace window: File, Edit, Create, View, Window, Scripts, the web asset
// service menu (Windows only), Help and, under test automation, Crash.
class WorkspaceMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit WorkspaceMenuBar(WorkspaceWindow* window);
    ~WorkspaceMenuBar() override;

protected:
    // A wheel turn while Alt is held ends the pending Alt activation, so that releasing Alt
    // does not start keyboard navigation of the bar; the wheel event goes on.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
