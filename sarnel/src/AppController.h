#pragma once

#include <QList>
#include <QObject>

class Workspace;
class WorkspaceDataSet;
class WorkspaceWindowController;

// Opens and closes projects (at most four at a time) and drives the command-line run:
// open, script, validation, build and GUID export.
class AppController : public QObject
{
    Q_OBJECT

public:
    static AppController* instance();
    // The most projects open at once.
    static constexpr int MaximumOpenWorkspaces = 4;

    // True while another project may open; otherwise says why and returns false.
    bool canOpenAnotherWorkspace();
    const QList<WorkspaceWindowController*>& windowControllers() const { return mControllers; }

public slots:
    // A new untitled project, or null.
    WorkspaceWindowController* launchNewWorkspace();
    // Asks for a project file and opens it; false when none was chosen or it did not open.
    bool promptToOpenWorkspace();
    // The opened (or already open) project, or null.
    WorkspaceWindowController* openWorkspaceFile(const QString& path, bool keepOldWorkspace = false);
    // Opens the path once no modal window is showing.
    void openWorkspaceFileFromFileAssociation(const QString& path);
    // Closes the project and opens it again once its windows have closed.
    void reloadWorkspaceFile(const QString& path);
    // The command-line run. True on success.
    bool openAndBuildCommandLine();
    // False at the first project that refuses to close.
    bool closeAllWorkspaces();
    bool closeWorkspaceInstantly(Workspace* workspace);
    void releaseControllerForSender();

protected:
    // Ends a blank cursor left by a drag on context menus and application (de)activation, and
    // keeps Copy and Select All in text edits rather than the menus' commands.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppController();
    WorkspaceWindowController* addController(WorkspaceDataSet* dataSet);
    void releaseController(WorkspaceWindowController* controller);

    QList<WorkspaceWindowController*> mControllers;
    WorkspaceWindowController* mReloadTarget = nullptr;
};
