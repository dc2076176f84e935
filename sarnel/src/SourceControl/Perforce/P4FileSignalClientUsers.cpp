/*
 * Turns the records and errors of resolve, revert and sync into per-file Qt signals. Local paths
 * go out in the letter case found on disk. Revert failures can be reported only for paths
 * registered with setFiles beforehand; open files that sync left alone are collected instead of
 * signalled.
 */
#include "SourceControl/Perforce/P4FileSignalClientUsers.h"

#include "Framework/PathUtilities.h"

#include <QRegularExpression>

namespace
{
// The record's local path in the letter case found on disk; empty when it has none.
QString clientFileOf(const StrDict& record)
{
    const QByteArray* file = record.GetVar("clientFile");
    return file ? correctPathCase(QString::fromUtf8(*file)) : QString();
}
} // namespace

void P4CmdResolve::OutputStat(StrDict* record)
{
    if (record->GetVar("clientFile"))
        emit conflictResolved(clientFileOf(*record));
}

void P4CmdRevert::HandleError(Error* error)
{
    for (const QString& path : filesNamedIn(error->Fmt(true)))
        emit fileReverted(correctPathCase(path), false);
    ClientUser::HandleError(error);
}

void P4CmdRevert::OutputStat(StrDict* record)
{
    if (record->GetVar("clientFile"))
        emit fileReverted(clientFileOf(*record), true);
}

void P4CmdSync::Message(Error* error)
{
    const QString text = QString::fromUtf8(error->Fmt(true));
    if (!text.contains(QLatin1String(" - is opened")))
        return;
    // "//depot/a#1b.txt#3 - is opened" gives "//depot/a#1b.txt": the mark needs the digits and the
    // words together, so a # inside the name does not end it.
    static const QRegularExpression openedMark(QStringLiteral("#\\d+ - is opened"));
    const QRegularExpressionMatch match = openedMark.match(text);
    if (match.hasMatch())
        mOpenedFiles.insert(text.left(match.capturedStart()));
}

void P4CmdSync::OutputStat(StrDict* record)
{
    const QByteArray* action = record->GetVar("action");
    if (!action || !record->GetVar("clientFile"))
        return;
    const QString path = clientFileOf(*record);
    // Another action word gives no signal.
    if (*action == "added")
        emit fileAdded(path);
    else if (*action == "updated")
        emit fileUpdated(path);
    else if (*action == "deleted")
        emit fileDeleted(path);
}
