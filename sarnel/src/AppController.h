#pragma once

#include <QObject>

class WorkspaceWindowController;

// Opens and closes projects and drives the command-line build run.
//
// Stand-in until projects can be loaded: every open goes through the project data set, which
// cannot open a project in this build, so every open fails and says so.
class AppController : public QObject
{
    Q_OBJECT

public:
    static AppController* instance();

public slots:
    // A new untitled project, or null.
    WorkspaceWindowController* launchNewWorkspace();
    // The opened project, or null.
    WorkspaceWindowController* openWorkspaceFile(const QString& path, bool keepOldWorkspace = false);
    // Opens the path once no modal window is showing.
    void openWorkspaceFileFromFileAssociation(const QString& path);
    // The command-line run: open, then script, validation, build and GUID export. True on success.
    bool openAndBuildCommandLine();

private:
    AppController();
};
