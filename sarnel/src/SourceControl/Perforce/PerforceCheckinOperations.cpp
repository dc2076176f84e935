#include "SourceControl/Perforce/PerforceCheckinOperations.h"

#include "SourceControl/Perforce/P4CollectorClientUsers.h"
#include "SourceControl/Perforce/P4FileCmdClientUser.h"
#include "SourceControl/Perforce/P4FileSignalClientUsers.h"
#include "SourceControl/Perforce/PerforceQueryOperations.h"
#include "SourceControl/SourceControlProvider.h"

#include <QCoreApplication>

using namespace P4Sequences;

namespace
{
void appendOnce(QStringList& list, const QString& path)
{
    if (!list.contains(path, Qt::CaseSensitive))
        list.append(path);
}

void revertUnchanged(const P4ConnectionInfo& info, const QString& path)
{
    P4CmdRevert revert;
    info.runCommand(QStringLiteral("revert"), &revert, {QStringLiteral("-a"), path});
}
} // namespace

void PerforcePendingChangesQueryOperation::execute()
{
    const QStringList opened = P4Sequences::openedFiles(mInfo, paths, {});
    P4CmdFstat fstat;
    mInfo.runCommand(QStringLiteral("fstat"), &fstat, statusArguments(opened));
    for (const SourceControlFileStat& stat : fstat.fileStats())
    {
        if (stat.action == SourceControlFileStat::Add)
            appendOnce(openedForAdd, stat.clientFile);
        else if (stat.action == SourceControlFileStat::Edit)
            appendOnce(openedForEdit, stat.clientFile);
        else if (stat.action == SourceControlFileStat::Delete)
            appendOnce(openedForDelete, stat.clientFile);
    }
    emit resultChanged();
}

void PerforcePendingChangesLockOperation::execute()
{
    if (!P4Sequences::hasOpenedFiles(mInfo, paths))
    {
        setError(flag ? QCoreApplication::translate("PerforcePendingChangesLockOperation", "No pending changes")
                      : QString());
        return;
    }
    QStringList opened = P4Sequences::openedFiles(mInfo, paths, explicitlyLocked);
    QString error;
    bool keyOpenedHere = false;
    if (!projectFile.isEmpty())
    {
        P4WhereClientUser where;
        mInfo.runCommand(QStringLiteral("where"), &where, {projectFile});
        bool alreadyOpened = false;
        for (const P4WhereMapping& mapping : where.mappings())
            alreadyOpened = alreadyOpened || opened.contains(mapping.depotPath);
        if (!alreadyOpened)
        {
            P4FileCmdClientUser edit;
            edit.setFiles({projectFile});
            mInfo.runCommand(QStringLiteral("edit"), &edit, {projectFile});
            opened << projectFile;
            keyOpenedHere = true;
        }
    }
    const bool locked = P4Sequences::lockFiles(mInfo, opened, error, true);
    if (locked || projectFile.isEmpty() || !error.contains(projectFile))
        error.clear();
    else
    {
        // Another user holds the submit key: give back what this lock took.
        revertUnchanged(mInfo, projectFile);
        error = QCoreApplication::translate(
            "PerforcePendingChangesLockOperation",
            "Another user has a lock on the project at the moment. Please try again in a few minutes.");
        runFileCommand(mInfo, QStringLiteral("unlock"), opened);
    }
    P4CmdFstat fstat;
    queryStatus(mInfo, this, fstat, opened);
    if (error.isEmpty() && keyOpenedHere)
    {
        SourceControlFileStat key = fstat.fileStat(projectFile);
        key.action = SourceControlFileStat::SubmitKeyLock;
        addModifiedFileStat(key);
    }
    setError(error);
}

void PerforcePendingChangesUnlockOperation::execute()
{
    QStringList opened = P4Sequences::openedFiles(mInfo, paths, explicitlyLocked);
    if (!projectFile.isEmpty())
        opened << projectFile;
    if (opened.isEmpty())
    {
        emit resultChanged();
        return;
    }
    runFileCommand(mInfo, QStringLiteral("unlock"), opened);
    if (!projectFile.isEmpty())
        revertUnchanged(mInfo, projectFile);
    P4CmdFstat fstat;
    queryStatus(mInfo, this, fstat, opened);
    emit resultChanged();
}

void PerforceSubmitChangesOperation::execute()
{
    P4ChangeClientUser change(description);
    mInfo.runCommand(QStringLiteral("change"), &change, {QStringLiteral("-i")});
    const int number = change.changeNumber();
    if (number == 0)
    {
        setError(change.errorText());
        return;
    }
    const QString changeArgument = QString::number(number);
    QStringList text;
    QStringList binary;
    QStringList automatic;
    for (const QString& path : paths)
    {
        const SourceControlFileType::Type type = mResolver ? mResolver->fileType(path) : SourceControlFileType::Auto;
        (type == SourceControlFileType::Text ? text : type == SourceControlFileType::Binary ? binary : automatic)
            << path;
    }
    const QStringList reopen = {QStringLiteral("-c"), changeArgument};
    if (!text.isEmpty())
        runFileCommand(mInfo, QStringLiteral("reopen"), reopen + QStringList{QStringLiteral("-t"), QStringLiteral("text")} + text);
    if (!binary.isEmpty())
        runFileCommand(mInfo, QStringLiteral("reopen"),
                       reopen + QStringList{QStringLiteral("-t"), QStringLiteral("binary")} + binary);
    if (!automatic.isEmpty())
        runFileCommand(mInfo, QStringLiteral("reopen"), reopen + automatic);
    if (!projectFile.isEmpty())
    {
        P4CmdFstat key;
        mInfo.runCommand(QStringLiteral("fstat"), &key, statusArguments({projectFile}));
        if (key.fileStat(projectFile).action == SourceControlFileStat::Edit)
            revertUnchanged(mInfo, projectFile);
    }
    P4CmdClientUser submit;
    mInfo.runCommand(QStringLiteral("submit"), &submit, reopen);
    if (!keptOpen.isEmpty())
        runFileCommand(mInfo, QStringLiteral("edit"), keptOpen);
    P4CmdFstat fstat;
    queryStatus(mInfo, this, fstat, paths);
    setError(submit.errorText());
}
