#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>

class QThread;
class QUndoStack;
class WorkState;

// Runs work steps one after another on a thread of its own. When a step fails or the
// run is cancelled, every step that ran is undone in reverse order.
class WorkStateMachine : public QObject
{
    Q_OBJECT
public:
    WorkStateMachine();
    ~WorkStateMachine() override;

    void addState(WorkState* state);
    void addStates(const QList<WorkState*>& states);
    void runOnThread();

    bool isCancelRequested() const { return mCancel.load(); }
    QStringList statusLog() const { return mStatusLog; }
    QStringList errorLog() const { return mErrorLog; }
    // True when a failure or a cancel made the run undo its steps.
    bool wasRolledBack() const { return mRolledBack; }

public slots:
    void start();
    void cancel();
    void appendStatusLog(const QString& s);
    void appendErrorLog(const QString& e);

signals:
    void advance(int steps);
    void statusChanged(const QString& text);
    void error(const QString& text);
    void finished();

private:
    QList<WorkState*> mPending;
    QUndoStack* mUndoStack;
    // Set from the interface thread while the steps run.
    std::atomic<bool> mCancel { false };
    QStringList mStatusLog;
    QStringList mErrorLog;
    QThread* mThread;
    bool mRolledBack = false;
};
