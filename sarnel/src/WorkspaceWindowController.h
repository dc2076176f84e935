#pragma once

#include <QObject>

class WorkspaceDataSet;

// Opens and owns the windows of one project.
//
// Stand-in until the workspace windows exist: no project opens in this build, so no controller is
// ever created; the class carries the interface its users are written against.
class WorkspaceWindowController : public QObject
{
    Q_OBJECT

public:
    explicit WorkspaceWindowController(WorkspaceDataSet* dataSet);

    WorkspaceDataSet* dataSet() const { return mDataSet; }
    // False: there are no windows to close.
    bool closeWorkspace(bool closeInstantly);
    void raiseFirstWindow();

signals:
    void allWindowsClosed();

private:
    WorkspaceDataSet* mDataSet;
};
