#include "SourceControl/Perforce/PerforceFileOperations.h"

#include "SourceControl/Perforce/P4CollectorClientUsers.h"
#include "SourceControl/Perforce/P4FileCmdClientUser.h"
#include "SourceControl/Perforce/P4FileSignalClientUsers.h"
#include "SourceControl/Perforce/PerforceQueryOperations.h"
#include "SourceControl/SourceControlProvider.h"

#include <QFile>

#include <map>

using namespace P4Sequences;

namespace
{
bool isMove(int action)
{
    return action == SourceControlFileStat::MovedTo || action == SourceControlFileStat::MovedFrom
           || action == SourceControlFileStat::MoveEdit;
}
} // namespace

void PerforceCheckoutFilesOperation::execute()
{
    P4FileCmdClientUser edit;
    edit.setFiles(paths);
    mInfo.runCommand(QStringLiteral("edit"), &edit, paths);
    if (addWhenNotInRepository)
    {
        QStringList unknown;
        for (const QString& path : paths)
            if (edit.fileResult(path) == P4FileResultNotOnClient)
                unknown << path;
        if (!unknown.isEmpty())
            runFileCommand(mInfo, QStringLiteral("add"), unknown);
    }
    QStringList text;
    QStringList binary;
    for (const QString& path : paths)
    {
        const SourceControlFileType::Type type = mResolver ? mResolver->fileType(path) : SourceControlFileType::Auto;
        if (type == SourceControlFileType::Text)
            text << path;
        else if (type == SourceControlFileType::Binary)
            binary << path;
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteUser);
    }
    if (!text.isEmpty())
        runFileCommand(mInfo, QStringLiteral("reopen"), QStringList{QStringLiteral("-t"), QStringLiteral("text")} + text);
    if (!binary.isEmpty())
        runFileCommand(mInfo, QStringLiteral("reopen"), QStringList{QStringLiteral("-t"), QStringLiteral("binary")} + binary);
    queryStatus(mInfo, this, paths);
    emit resultChanged();
}

void PerforceLockFilesOperation::execute()
{
    QString error;
    P4Sequences::lockFiles(mInfo, paths, error, false);
    queryStatus(mInfo, this, paths);
    setError(error);
}

void PerforceUnlockFilesOperation::execute()
{
    P4CmdFstat fstat;
    mInfo.runCommand(QStringLiteral("fstat"), &fstat, statusArguments(paths));
    QStringList locked;
    for (const SourceControlFileStat& stat : fstat.fileStats())
        if (stat.locked)
            locked << stat.clientFile;
    if (!locked.isEmpty())
        runFileCommand(mInfo, QStringLiteral("unlock"), locked);
    queryStatus(mInfo, this, fstat, paths);
    emit resultChanged();
}

void PerforceRemoveFilesOperation::execute()
{
    P4CmdFstat fstat;
    mInfo.runCommand(QStringLiteral("fstat"), &fstat, statusArguments(paths));
    QStringList remaining = paths;
    // The other end of each move, by depot path, to the local path being removed.
    std::map<QString, QString> moves;
    for (const SourceControlFileStat& stat : fstat.fileStats())
    {
        if (!isMove(stat.action))
            continue;
        moves[stat.movedFile] = stat.clientFile;
        remaining.removeAll(stat.clientFile);
    }
    P4CmdRevert revert;
    mInfo.runCommand(QStringLiteral("revert"), &revert, QStringList{QStringLiteral("-k")} + paths);
    for (const QString& path : paths)
        QFile::remove(path);
    if (!remaining.isEmpty())
        runFileCommand(mInfo, QStringLiteral("delete"), QStringList{QStringLiteral("-v")} + remaining);
    QStringList moveSources;
    for (const auto& move : moves)
        moveSources << move.first;
    if (!moveSources.isEmpty())
        runFileCommand(mInfo, QStringLiteral("delete"), QStringList{QStringLiteral("-v")} + moveSources);
    queryStatus(mInfo, this, remaining);
    if (!moveSources.isEmpty())
    {
        P4CmdFstat sources;
        mInfo.runCommand(QStringLiteral("fstat"), &sources, statusArguments(moveSources));
        for (SourceControlFileStat stat : sources.fileStats())
        {
            const auto it = moves.find(stat.depotFile);
            stat.clientFile = it == moves.end() ? QString() : it->second;
            addModifiedFileStat(stat);
        }
    }
    emit resultChanged();
}

void PerforceRenameFileOperation::execute()
{
    P4CmdFstat fstat;
    mInfo.runCommand(QStringLiteral("fstat"), &fstat, statusArguments({fromPath}));
    if (fstat.fileStat(fromPath).action == SourceControlFileStat::Add)
    {
        P4CmdRevert revert;
        mInfo.runCommand(QStringLiteral("revert"), &revert, {fromPath});
        runFileCommand(mInfo, QStringLiteral("add"), {toPath});
    }
    else
    {
        P4FileCmdClientUser edit;
        edit.setFiles({fromPath});
        mInfo.runCommand(QStringLiteral("edit"), &edit, {fromPath});
        if (edit.fileResult(fromPath) == P4FileResultNone)
            runFileCommand(mInfo, QStringLiteral("move"), {fromPath, toPath});
    }
    fstat.clearFileStats();
    queryStatus(mInfo, this, fstat, {fromPath, toPath});
    emit resultChanged();
}

void PerforceRevertFilesOperation::execute()
{
    P4CmdRevert revert;
    connect(&revert, &P4CmdRevert::fileReverted, this, &RevertFilesOperation::addFileReverted, Qt::DirectConnection);
    const QStringList opened = P4Sequences::openedFiles(mInfo, paths, {});
    if (!opened.isEmpty())
    {
        mInfo.runCommand(QStringLiteral("revert"), &revert,
                         unchangedOnly ? QStringList{QStringLiteral("-a")} + opened : opened);
        P4CmdFstat fstat;
        queryStatus(mInfo, this, fstat, opened);
        for (const SourceControlFileStat& stat : fstat.fileStats())
        {
            if (!stat.depotFile.isEmpty())
                continue;
            // Only opened for add: the server no longer knows the file, so the new file goes too.
            P4WhereClientUser where;
            mInfo.runCommand(QStringLiteral("where"), &where, {stat.clientFile});
            for (const QString& local : where.localPaths())
                QFile::remove(local);
        }
    }
    emit resultChanged();
}
