#pragma once

#include <QObject>

class WorkspaceDataSet;

// Opens and owns the windows of one project.
//
// Stand-in until the workspace windows exist: a controller holds its project's data set and
// shows no window; it closes a project only when nothing unsaved would be lost.
class WorkspaceWindowController : public QObject
{
    Q_OBJECT

public:
    explicit WorkspaceWindowController(WorkspaceDataSet* dataSet);

    WorkspaceDataSet* dataSet() const { return mDataSet; }
    // Closes the project: at once when asked to, else only when it has no unsaved changes.
    bool closeWorkspace(bool closeInstantly);
    void raiseFirstWindow();
    // False: the stand-in shows no window.
    bool hasWindows() const { return false; }

signals:
    void allWindowsClosed();

private:
    WorkspaceDataSet* mDataSet;
};
