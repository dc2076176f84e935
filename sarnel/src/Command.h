#pragma once

#include <QObject>

class Workspace;

// A command of the tool on a project: whether it can run now, and its work, which sets the
// success flag.
class Command : public QObject
{
    Q_OBJECT
public:
    explicit Command(Workspace* workspace, QObject* parent = nullptr);
    ~Command() override;

    Workspace* workspace() const { return mWorkspace; }
    bool succeeded() const { return mSucceeded; }
    virtual bool canExecute() const = 0;
    // Reports the command to usage statistics, then does its work.
    void execute();
    // Executes only when the command can; returns whether it ran.
    bool attemptToExecute();

protected:
    virtual void doExecute() = 0;
    void setSucceeded(bool succeeded) { mSucceeded = succeeded; }

private:
    Workspace* mWorkspace;
    bool mSucceeded = false;
};
