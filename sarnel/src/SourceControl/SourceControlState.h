#pragma once

#include "WorkState.h"

#include <QDir>
#include <QStringList>

class SourceControlDataSet;
class SourceControlProvider;
class SourceControlUnitOfWork;

// A step of source-control work: it runs on the work-state thread and calls the project's
// provider synchronously.
class SourceControlState : public WorkState
{
    Q_OBJECT

public:
    explicit SourceControlState(SourceControlUnitOfWork* unit);

    SourceControlUnitOfWork* unit() const { return mUnit; }
    SourceControlDataSet* dataSet() const;
    SourceControlProvider* provider() const;
    // The provider; null, with the error text set, when the project has none.
    SourceControlProvider* providerOrError(QString& error) const;
    // The project folder's absolute path followed by "/": everything below it.
    QString projectFolderPath() const;
    QString projectFilePath() const;
    QDir cacheDirectory() const;

    // The project file is opened for change and the depot's head of it was written with
    // another schema model than the tool's.
    bool isProjectFileMigratedAgainstOlderServer(QString& error) const;
    // The error of a state that finds no provider.
    static QString noProviderText();

private:
    SourceControlUnitOfWork* mUnit;
};

// Reverts every file below the project folder.
class RevertProjectState : public SourceControlState
{
public:
    using SourceControlState::SourceControlState;
    int steps() const override { return 1; }
    void doWork(QString& error) override;
};

// Reverts each path (a folder path ending in "/" stands for the files below it) when its
// content is unchanged. A path whose revert fails is left alone.
class RevertingUnchangedFilesState : public SourceControlState
{
public:
    RevertingUnchangedFilesState(SourceControlUnitOfWork* unit, const QStringList& paths);
    int steps() const override { return mPaths.size(); }
    void doWork(QString& error) override;

private:
    QStringList mPaths;
};

// Before a save into source control: a workspace-based provider without a workspace gets one
// for the project's location in the depot. A failure clears the location, so that the next
// save asks again.
class SetupWorkspaceSourceControlState : public SourceControlState
{
public:
    SetupWorkspaceSourceControlState(SourceControlUnitOfWork* unit, const QString& folder);
    int steps() const override { return 1; }
    void doWork(QString& error) override;

    // "%1-%2-zevosarnel" with blanks as "_".
    static QString workspaceName(const QString& projectFolderName, const QString& hostName);

private:
    QString mFolder;
};

// Sets the project file's path for a save into a new folder, and sets it back when the save fails.
class ProjectFilePathState : public SourceControlState
{
public:
    ProjectFilePathState(SourceControlUnitOfWork* unit, const QString& newPath);
    int steps() const override { return 1; }
    void doWork(QString& error) override;
    void undo() override;

    QString newPath() const { return mNewPath; }
    QString oldPath() const { return mOldPath; }

private:
    void setPath(const QString& path);

    QString mNewPath;
    QString mOldPath;
    bool mMarked = false;
    bool mRan = false;
};
