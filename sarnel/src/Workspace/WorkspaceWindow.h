#pragma once

#include <QMainWindow>

class ModalDimmingOverlay;
class Workspace;
class WorkspaceWindowController;

// One top-level window of an open project, of one kind: event editor, mixer, browsers,
// profiler, sandbox, console and others. Its controller creates, fills and closes it; it is
// titled after the project and its own numbered name ("Drums[*] - Event Editor 2").
class WorkspaceWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum Type
    {
        AudioBin = 1,
        EventBrowser = 2,
        EventEditor = 4,
        MixerRouting = 8,
        Mixer = 16,
        Profiler = 32,
        AudioTable = 64,
        Sandbox = 128,
        Console = 256,
    };
    // Shown as tool windows, kept above the others while the application is active.
    static constexpr int ToolWindowTypes = 0x4b;
    // At most one per project, reused by every request for it.
    static constexpr int SingleInstanceTypes = 0x1ab;
    // Closing the last one of a project closes the project.
    static constexpr int MainWindowTypes = 0x1b4;
    static constexpr int AllTypes = 0x1ff;

    // The base title of a window type; empty for a type not in the table (shown as "Sarnel").
    static QString windowTypeName(int type);

    WorkspaceWindow(int type, WorkspaceWindowController* controller);
    ~WorkspaceWindow() override;

    int type() const { return mType; }
    WorkspaceWindowController* controller() const { return mController; }
    Workspace* workspace() const;
    int activeArea() const { return mActiveArea; }
    void setActiveArea(int area);
    QString windowName() const { return mName; }
    int number() const { return mNumber; }
    // Names the window with the smallest number from 1 that no sibling of that name uses.
    void setWindowName(const QString& name);
    // The name alone when the flag is set and the number is 1, else "name number".
    QString displayName(bool bareFirst) const;
    // Names the window after its type, sizes and shows it, and brings it to the front.
    void showInitially();

public slots:
    void updateTitle();

signals:
    void windowActivated();
    void activeAreaChanged(int area);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab that no widget took stay in the focused pane, then go on to the next one.
    bool focusNextPrevChild(bool next) override;

private:
    const int mType;
    WorkspaceWindowController* mController;
    QString mName;
    int mNumber = 1;
    int mActiveArea;
    ModalDimmingOverlay* mOverlay;
};
