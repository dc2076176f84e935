#pragma once

#include <QObject>
#include <QString>
#include <QUndoCommand>

class UnitOfWork;

// One step of a work sequence (saving, source-control work): an undo command whose redo
// does the work and reports progress, status texts and errors by signal.
class WorkState : public QObject, public QUndoCommand
{
    Q_OBJECT
public:
    explicit WorkState(UnitOfWork* owner);
    ~WorkState() override;

    // How many progress steps the work reports.
    virtual int steps() const { return 0; }
    virtual void doWork(QString& error) { Q_UNUSED(error) }

    void redo() override;
    void undo() override { }

    UnitOfWork* owner() const { return mOwner; }
    int progress() const { return mProgress; }
    QString errorString() const { return mError; }
    // True when the machine that runs this step was asked to cancel.
    bool isCancelRequested() const;

public slots:
    virtual void cancel();

signals:
    void advance(int steps);
    void statusChanged(const QString& text);
    void error(const QString& text);
    void cancelled();
    void workCompleted();

protected:
    void advanceProgress(int n);

private:
    UnitOfWork* mOwner;
    int mProgress = 0;
    QString mError;
    bool mCancelRequested = false;
};
