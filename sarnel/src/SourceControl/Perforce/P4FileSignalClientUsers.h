#pragma once

#include "SourceControl/Perforce/P4FileCmdClientUser.h"

#include <QObject>
#include <QSet>

// "resolve": names each file whose conflict was resolved.
class P4CmdResolve : public QObject, public P4FileCmdClientUser
{
    Q_OBJECT

public:
    void OutputStat(StrDict* record) override;

signals:
    void conflictResolved(const QString& file);
};

// "revert": names each file with whether it was reverted, then tells the command is done.
class P4CmdRevert : public QObject, public P4FileCmdClientUser
{
    Q_OBJECT

public:
    void HandleError(Error* error) override;
    void OutputStat(StrDict* record) override;
    void Finished() override { emit fileRevertCompleted(); }

signals:
    void fileReverted(QString file, bool reverted);
    void fileRevertCompleted();
};

// "sync": names the files it added, updated and deleted, and collects the files it left alone
// because they are open.
class P4CmdSync : public QObject, public P4FileCmdClientUser
{
    Q_OBJECT

public:
    void Message(Error* error) override;
    void OutputStat(StrDict* record) override;
    QSet<QString> openedFiles() const { return mOpenedFiles; }

signals:
    void fileAdded(const QString& file);
    void fileUpdated(const QString& file);
    void fileDeleted(const QString& file);

private:
    QSet<QString> mOpenedFiles;
};
