#pragma once

#include "Command.h"

#include <QList>

class ManagedObject;
class SourceControlDataSet;

// A source-control operation on the whole project or a selection. It runs only while the project
// has a source-control provider, asks before it starts (none of these operations can be undone)
// and leaves the work, and the reporting of its errors, to the project's data set.
class SourceControlCommand : public Command
{
    Q_OBJECT
public:
    explicit SourceControlCommand(SourceControlDataSet* dataSet, QObject* parent = nullptr);

    SourceControlDataSet* sourceControlDataSet() const { return mSourceControlDataSet; }
    // The data set is set and has a provider.
    bool canExecute() const override;

protected:
    // A Yes/No question without parent window, No by default; true only for Yes.
    static bool confirm(const QString& title, const QString& text, const QString& informativeText);
    // The data set as the object that sends its signals.
    QObject* dataSetObject() const;

private:
    SourceControlDataSet* mSourceControlDataSet;
};

// "Sync Selection": brings the object files of the chosen objects to the latest revision.
class SyncSelectedItemsCommand : public SourceControlCommand
{
    Q_OBJECT
public:
    SyncSelectedItemsCommand(
        SourceControlDataSet* dataSet, const QList<ManagedObject*>& objects, QObject* parent = nullptr);

    QString text() const override;
    QList<ManagedObject*> objects() const { return mObjects; }

protected:
    void doExecute() override;

private:
    QList<ManagedObject*> mObjects;
};

// "Sync Latest && Merge Project...": syncs the project folder, lets the user choose how conflicts
// are resolved, then merges the synced files into the project (or only unlocks when the choice
// was cancelled).
class SyncDataSetCommand : public SourceControlCommand
{
    Q_OBJECT
public:
    explicit SyncDataSetCommand(SourceControlDataSet* dataSet, QObject* parent = nullptr);

    QString text() const override;

public slots:
    // Connected only while this command's sync runs.
    void syncDataSet();
    void unlockPendingChanges();

protected:
    void doExecute() override;
};

// "Revert Project...": throws away the local changes of the project folder.
class RevertChangesCommand : public SourceControlCommand
{
    Q_OBJECT
public:
    explicit RevertChangesCommand(SourceControlDataSet* dataSet, QObject* parent = nullptr);

    QString text() const override;

protected:
    void doExecute() override;
};
