/*
 * Turns what file commands report into per-file results and file statuses. Errors are matched by
 * their text to the paths registered with setFiles, which therefore must be called before the
 * command runs. Tagged records are mapped to a status and go to addFileStat, which keeps a table
 * for lookup and a list in order of arrival, and signals the status. For fstat, an unknown file
 * also ends there, although it arrives as an error.
 */
#include "SourceControl/Perforce/P4FileCmdClientUser.h"

#include "Framework/Log.h"
#include "Framework/PathUtilities.h"

namespace
{
QString text(const QByteArray* value)
{
    return value ? QString::fromUtf8(*value) : QString();
}
} // namespace

int actionFromP4Name(const QByteArray& word)
{
    if (word == "edit")
        return SourceControlFileStat::Edit;
    if (word == "add")
        return SourceControlFileStat::Add;
    if (word == "delete")
        return SourceControlFileStat::Delete;
    if (word == "move/add")
        return SourceControlFileStat::MovedTo;
    if (word == "move/delete")
        return SourceControlFileStat::MovedFrom;
    return SourceControlFileStat::None;
}

int p4Number(const QByteArray* value)
{
    if (!value)
        return 0;
    int number = 0;
    // Reading stops at the first character that is not a digit: "12/34" gives 12, and "none" or
    // "-1" gives 0.
    for (const char c : *value)
    {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
    }
    return number;
}

void P4FileCmdClientUser::setFiles(const QStringList& paths)
{
    // Paths of earlier calls stay registered; a path given again starts over with no result.
    for (const QString& path : paths)
        mResults.insert(path, P4FileResultNone);
}

QStringList P4FileCmdClientUser::filesNamedIn(const QByteArray& text) const
{
    QStringList named;
    for (auto it = mResults.constBegin(); it != mResults.constEnd(); ++it)
        if (text.contains(it.key().toUtf8()))
            named.append(it.key());
    return named;
}

void P4FileCmdClientUser::HandleError(Error* error)
{
    const QByteArray text = error->Fmt(true);
    int result = P4FileResultOtherError;
    if (text.contains("no such file(s)"))
        result = P4FileResultNoSuchFile;
    else if (text.contains("file(s) not on client"))
        result = P4FileResultNotOnClient;
    else if (text.contains("is not under client's root"))
        result = P4FileResultNotUnderRoot;
    // A later error for the same path replaces its earlier result. The loop runs over a separate
    // list, so mResults can change inside it.
    for (const QString& path : filesNamedIn(text))
        mResults.insert(path, result);
    ClientUser::HandleError(error);
}

SourceControlFileStat P4FileStatCmdClientUser::fileStat(const QString& key)
{
    auto it = mStatTable.find(key);
    if (it == mStatTable.end())
        it = mStatTable.insert(key, SourceControlFileStat());
    return it.value();
}

void P4FileStatCmdClientUser::clearFileStats()
{
    mStatTable.clear();
    mStatList.clear();
}

void P4FileStatCmdClientUser::addFileStat(const SourceControlFileStat& stat)
{
    // The local path is the key where there is one, so results of "files" are looked up by depot
    // path. The first status of a key is kept; a later one is only signalled.
    const QString key = stat.clientFile.isEmpty() ? stat.depotFile : stat.clientFile;
    if (!mStatTable.contains(key))
    {
        mStatTable.insert(key, stat);
        mStatList.append(stat);
    }
    emit statReceived(stat);
}

void P4FileStatCmdClientUser::OutputInfo(char, const char* text)
{
    writeLog(LogCategorySourceControl, LogLevelVerbose, QString::fromUtf8(text));
}

void P4FileStatCmdClientUser::OutputText(const char* data, int length)
{
    writeLog(LogCategorySourceControl, LogLevelVerbose, QString::fromUtf8(data, length));
}

SourceControlFileStat P4FileStatCmdClientUser::statFromRecord(const StrDict& record, bool fstatVariant) const
{
    SourceControlFileStat stat;
    stat.depotFile = text(record.GetVar("depotFile"));
    stat.movedFile = text(record.GetVar("movedFile"));
    stat.clientFile = text(record.GetVar("clientFile"));
    if (fstatVariant && !stat.clientFile.isEmpty())
        stat.clientFile = correctPathCase(stat.clientFile);
    if (const QByteArray* headRev = record.GetVar("headRev"))
        stat.headRevision = p4Number(headRev);
    else if (fstatVariant)
        stat.headRevision = p4Number(record.GetVar("movedRev"));
    stat.headChange = text(record.GetVar("headChange"));
    stat.haveRevision = p4Number(record.GetVar("haveRev"));
    stat.baseRevision = p4Number(record.GetVar("resolveBaseRev0"));
    if (const QByteArray* headAction = record.GetVar("headAction"))
        stat.headAction = actionFromP4Name(*headAction);
    if (const QByteArray* action = record.GetVar("action"))
        stat.action = actionFromP4Name(*action);
    // These fields act as flags: their presence counts and their value is not read.
    stat.locked = record.GetVar("ourLock") != nullptr;
    stat.isMapped = record.GetVar("isMapped") != nullptr;
    stat.hasUnresolvedConflicts = record.GetVar("unresolved") != nullptr;
    // otherOpen holds the count and the numbered fields hold the users, from 0: a count of 2 reads
    // otherOpen0 and otherOpen1 with their action, lock and change fields. Without the field the
    // loop does not run.
    const int others = p4Number(record.GetVar("otherOpen"));
    for (int i = 0; i < others; ++i)
    {
        const QByteArray n = QByteArray::number(i);
        SourceControlFileStat::OtherUserStat other;
        other.otherUser = text(record.GetVar("otherOpen" + n));
        if (const QByteArray* action = record.GetVar("otherAction" + n))
            other.otherAction = actionFromP4Name(*action);
        other.otherLocked = record.GetVar("otherLock" + n) != nullptr;
        other.otherChangelist = text(record.GetVar("otherChange" + n));
        stat.otherUserStats.append(other);
    }
    // A file deleted or moved away at the head while still open here for something else counts as
    // a conflict, even without the unresolved field: headAction "delete" with action "edit" sets
    // the flag, with action "delete" it does not.
    if (fstatVariant
        && (stat.headAction == SourceControlFileStat::Delete || stat.headAction == SourceControlFileStat::MovedFrom)
        && stat.action != SourceControlFileStat::None && stat.action != SourceControlFileStat::Delete)
        stat.hasUnresolvedConflicts = true;
    stat.statTime = QDateTime::currentDateTime();
    return stat;
}

void P4FileStatCmdClientUser::OutputStat(StrDict* record)
{
    addFileStat(statFromRecord(*record, false));
}

void P4CmdFstat::HandleError(Error* error)
{
    const QByteArray text = error->Fmt(true);
    if (!text.contains("no such file(s)"))
    {
        P4FileCmdClientUser::HandleError(error);
        return;
    }
    // "/work/a.txt - no such file(s)." becomes "/work/a.txt". The base handler is not reached, so
    // fileResult for such a file is left unchanged and no error text is put out.
    const int end = text.indexOf(" - no such file(s)");
    SourceControlFileStat stat;
    stat.clientFile = QString::fromUtf8(end < 0 ? text : text.left(end));
    stat.statTime = QDateTime::currentDateTime();
    addFileStat(stat);
}

void P4CmdFstat::OutputStat(StrDict* record)
{
    addFileStat(statFromRecord(*record, true));
}

void P4CmdFiles::OutputStat(StrDict* record)
{
    SourceControlFileStat stat;
    // Here the record's action describes the head revision, so it goes to headAction, not to
    // action as in statFromRecord.
    stat.depotFile = text(record->GetVar("depotFile"));
    stat.headRevision = p4Number(record->GetVar("rev"));
    stat.headChange = text(record->GetVar("change"));
    if (const QByteArray* action = record->GetVar("action"))
        stat.headAction = actionFromP4Name(*action);
    stat.statTime = QDateTime::currentDateTime();
    addFileStat(stat);
}
