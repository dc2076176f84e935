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

private:
    AppController();
    WorkspaceWindowController* addController(WorkspaceDataSet* dataSet);
    void releaseController(WorkspaceWindowController* controller);

    QList<WorkspaceWindowController*> mControllers;
    WorkspaceWindowController* mReloadTarget = nullptr;
};
