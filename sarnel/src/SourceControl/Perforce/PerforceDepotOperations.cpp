#include "SourceControl/Perforce/PerforceDepotOperations.h"

#include "Framework/Log.h"
#include "SourceControl/Perforce/P4ClientSpec.h"
#include "SourceControl/Perforce/P4CollectorClientUsers.h"
#include "SourceControl/Perforce/P4FileCmdClientUser.h"
#include "SourceControl/Perforce/P4FileSignalClientUsers.h"
#include "SourceControl/Perforce/PerforceQueryOperations.h"

#include <QDir>
#include <QFileInfo>

using namespace P4Sequences;

namespace
{
// The depot side of a view line; empty for an exclusion ("-") or overlay ("+") mapping.
QString depotSide(const QString& line)
{
    const QString text = line.trimmed();
    if (text.startsWith(QLatin1Char('"')))
    {
        const int close = text.indexOf(QLatin1Char('"'), 1);
        const QString side = close < 0 ? text.mid(1) : text.mid(1, close - 1);
        return side.startsWith(QLatin1Char('+')) || side.startsWith(QLatin1Char('-')) ? QString() : side;
    }
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        return {};
    return text.section(QLatin1Char(' '), 0, 0);
}

void connectFound(P4FileStatCmdClientUser& handler, SourceControlFindFilesOperation* operation)
{
    QObject::connect(&handler, &P4FileStatCmdClientUser::statReceived, operation,
                     &SourceControlFindFilesOperation::addFileFound, Qt::DirectConnection);
}
} // namespace

void PerforceDepotsOperation::execute()
{
    P4DepotsClientUser handler;
    mInfo.runCommand(QStringLiteral("depots"), &handler);
    depots = handler.depotRoots();
    emit resultChanged();
}

void PerforceSubdirectoriesOperation::execute()
{
    QString path = repositoryPath;
    if (path.endsWith(QLatin1String("...")))
        path.chop(3);
    path += path.endsWith(QLatin1Char('/')) ? QStringLiteral("*") : QStringLiteral("/*");
    P4DirsClientUser handler;
    mInfo.runCommand(QStringLiteral("dirs"), &handler, {path});
    subdirectories = handler.directories();
    emit resultChanged();
}

void PerforceFindFilesOperation::execute()
{
    const QString& name = repositoryPath;
    QStringList queries;
    if (mInfo.client.isEmpty())
    {
        P4DepotsClientUser depots;
        mInfo.runCommand(QStringLiteral("depots"), &depots);
        for (const QString& depot : depots.depotRoots())
            queries << QStringLiteral("%1/.../%2").arg(depot, name);
        if (!queries.isEmpty())
        {
            P4CmdFiles files;
            connectFound(files, this);
            mInfo.runCommand(QStringLiteral("files"), &files, queries);
        }
        emit resultChanged();
        return;
    }
    P4ClientsClientUser clients(mInfo.host, true);
    mInfo.runCommand(QStringLiteral("clients"), &clients, {QStringLiteral("-u"), mInfo.user});
    if (clients.clientNames().contains(mInfo.client, Qt::CaseSensitive))
    {
        P4ClientSpecClientUser client;
        mInfo.runCommand(QStringLiteral("client"), &client, {QStringLiteral("-o")});
        QStringList sides;
        for (const QString& line : client.clientSpec().view)
        {
            const QString side = depotSide(line);
            if (side.endsWith(QLatin1String("...")))
                sides << side;
        }
        sides.sort();
        for (const QString& side : sides)
            queries << QStringLiteral("%1/%2").arg(side, name)
                    << QStringLiteral("%1/%2").arg(side.left(side.lastIndexOf(QLatin1String("/..."))), name);
        if (!queries.isEmpty())
        {
            P4CmdFstat fstat;
            connectFound(fstat, this);
            mInfo.runCommand(QStringLiteral("fstat"), &fstat, statusArguments(queries));
        }
    }
    emit resultChanged();
}

void PerforceDetermineFileMappingOperation::execute()
{
    P4WhereClientUser where;
    mInfo.runCommand(QStringLiteral("where"), &where, paths);
    const QHash<QString, P4WhereMapping> mappings = where.mappings();
    for (const P4WhereMapping& mapping : mappings)
    {
        if (!mapping.mapped)
            continue;
        SourceControlFileStat stat;
        stat.depotFile = mapping.depotPath;
        stat.clientFile = mapping.localPath;
        mappedFiles << mapping.localPath;
        unmappedFiles.removeAll(mapping.localPath);
        emit fileFound(stat);
    }
    emit filesMapping(mappedFiles, unmappedFiles);
    emit resultChanged();
}

void PerforcePrintRevisionToFileOperation::execute()
{
    while (!entries.isEmpty())
    {
        const Entry entry = entries.takeFirst();
        const QString spec = entry.revision > 0 ? QStringLiteral("%1#%2").arg(entry.sourcePath).arg(entry.revision)
                                                : entry.sourcePath;
        runFileCommand(mInfo, QStringLiteral("print"),
                       {QStringLiteral("-q"), QStringLiteral("-o"), entry.targetPath, spec});
    }
    emit resultChanged();
}

void PerforceIdentifyLocalChangesOperation::execute()
{
    QStringList examined = paths;
    QStringList folders;
    for (const QString& path : paths)
    {
        if (!QFileInfo(path).isDir())
            continue;
        folders << path;
        QStringList queue;
        const auto subfolders = [](const QString& folder) {
            QStringList result;
            for (const QString& name :
                 QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort))
                result << folder + QLatin1Char('/') + name;
            return result;
        };
        queue << subfolders(path);
        while (!queue.isEmpty())
        {
            const QString folder = queue.takeFirst();
            folders << folder;
            queue << subfolders(folder);
        }
    }
    if (!folders.isEmpty())
    {
        P4WhereClientUser where;
        mInfo.runCommand(QStringLiteral("where"), &where, folders);
        folders.clear();
        for (const P4WhereMapping& mapping : where.mappings())
            if (mapping.mapped)
                folders << QStringLiteral("%1/*").arg(mapping.depotPath);
    }
    if (!folders.isEmpty())
    {
        P4CmdFiles files;
        mInfo.runCommand(QStringLiteral("files"), &files, folders);
        for (const SourceControlFileStat& stat : files.fileStats())
            if (stat.headAction != SourceControlFileStat::Delete)
                examined << stat.depotFile;
    }
    P4CmdFstat query;
    mInfo.runCommand(QStringLiteral("fstat"), &query, statusArguments(examined));
    QStringList toAdd;
    QStringList toEdit;
    QStringList missing;
    for (const QString& path : examined)
    {
        // A file outside the workspace view gets no status and no command.
        if (!QFileInfo(path).isFile() || !query.hasFileStat(path))
            continue;
        const SourceControlFileStat stat = query.fileStat(path);
        if (stat.depotFile.isEmpty())
        {
            toAdd << path;
            continue;
        }
        P4DiffStatusClientUser diff(P4DiffStatusNotOnClient);
        mInfo.runCommand(QStringLiteral("diff"), &diff,
                         {QStringLiteral("-f"), QStringLiteral("-sl"),
                          QStringLiteral("%1#%2").arg(stat.clientFile).arg(stat.haveRevision)});
        if (diff.status() == P4DiffStatusDiffers)
            toEdit << path;
        else if (diff.status() == P4DiffStatusMissing)
            writeLog(LogCategorySourceControl, LogLevelVerbose, path + QStringLiteral(" -- missing"));
        else if (diff.status() == P4DiffStatusNotOnClient)
            writeLog(LogCategorySourceControl, LogLevelVerbose, path + QStringLiteral(" -- not on client"));
    }
    for (const SourceControlFileStat& stat : query.fileStats())
        if (!QFileInfo::exists(stat.clientFile))
            missing << stat.clientFile;
    if (!toEdit.isEmpty())
        runFileCommand(mInfo, QStringLiteral("edit"), toEdit);
    if (!toAdd.isEmpty())
        runFileCommand(mInfo, QStringLiteral("add"), toAdd);
    if (!missing.isEmpty())
    {
        P4CmdRevert revert;
        mInfo.runCommand(QStringLiteral("revert"), &revert, QStringList{QStringLiteral("-k")} + missing);
        runFileCommand(mInfo, QStringLiteral("delete"), missing);
    }
    if (!toEdit.isEmpty())
        runFileCommand(mInfo, QStringLiteral("unlock"), toEdit);
    if (!missing.isEmpty())
        runFileCommand(mInfo, QStringLiteral("unlock"), missing);
    query.clearFileStats();
    queryStatus(mInfo, this, query, paths + missing);
    emit resultChanged();
}
