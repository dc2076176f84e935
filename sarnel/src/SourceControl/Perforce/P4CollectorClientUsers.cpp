/*
 * Turns the output of single server commands into plain values that the caller reads once the
 * command has run. Records come in one at a time and add to the result, and fields are checked for
 * presence before use. For path lookups the error messages are results too: they name the paths
 * that have no mapping.
 */
#include "SourceControl/Perforce/P4CollectorClientUsers.h"

#include "Framework/PathUtilities.h"

void P4ChangeClientUser::InputData(QByteArray* buffer, Error*)
{
    QString description = mDescription;
    // Further lines of a form field must be indented, or they would be read as new fields: "Fix"
    // and "Test" on two lines become "Fix", then a tab and "Test".
    description.replace(QLatin1String("\n"), QLatin1String("\n\t"));
    *buffer = QStringLiteral("Change: new\nDescription:%1").arg(description).toLatin1();
}

void P4ChangeClientUser::OutputInfo(char, const char* text)
{
    // "Change 1234 created." leaves "1234"; other lines do not touch the number, and one that does
    // not parse gives 0.
    QString line = QString::fromUtf8(text);
    if (!line.startsWith(QLatin1String("Change ")) || !line.endsWith(QLatin1String(" created.")))
        return;
    line.remove(QLatin1String("Change "));
    line.remove(QLatin1String(" created."));
    bool ok = false;
    const int number = line.toInt(&ok);
    mChangeNumber = ok ? number : 0;
}

void P4ClientsClientUser::OutputStat(StrDict* record)
{
    const QByteArray* name = record->GetVar("client");
    if (!name)
        return;
    const QByteArray* host = record->GetVar("Host");
    // A workspace without a host is kept even when filtering, as it is not bound to another
    // machine.
    if (!mFilterByHost || !host || host->isEmpty()
        || QString::fromUtf8(*host).compare(mHostFilter, Qt::CaseInsensitive) == 0)
        mClientNames.append(QString::fromUtf8(*name));
}

void P4UsersClientUser::OutputStat(StrDict* record)
{
    if (const QByteArray* user = record->GetVar("User"))
        mUserNames.append(QString::fromUtf8(*user));
}

void P4UsersClientUser::HandleError(Error* error)
{
    // The base handler goes first, so that a text it leaves is kept and the general one only fills
    // a gap.
    ClientUser::HandleError(error);
    if (mErrorText.isEmpty())
        mErrorText = QStringLiteral("Unknown error has occurred. Please try a different settings.");
}

void P4WhereClientUser::OutputStat(StrDict* record)
{
    P4WhereMapping mapping;
    // The presence of the field alone marks an excluded path; its value is not read.
    mapping.mapped = record->GetVar("unmap") == nullptr;
    if (const QByteArray* depot = record->GetVar("depotFile"))
        mapping.depotPath = QString::fromUtf8(*depot);
    if (const QByteArray* client = record->GetVar("clientFile"))
        mapping.clientPath = QString::fromUtf8(*client);
    if (const QByteArray* path = record->GetVar("path"))
        mapping.localPath = correctPathCase(QString::fromUtf8(*path));
    // Keyed by the case-corrected local path, as in `addUnmapped`, so a later report on the same
    // path replaces the earlier one.
    mMappings.insert(mapping.localPath, mapping);
}

void P4WhereClientUser::addUnmapped(const QString& path)
{
    P4WhereMapping mapping;
    mapping.localPath = correctPathCase(path);
    mMappings.insert(mapping.localPath, mapping);
}

void P4WhereClientUser::HandleError(Error* error)
{
    // The path is read from the message alone, without the newline the format adds.
    QString text = QString::fromUtf8(error->Fmt(false));
    if (text.contains(QLatin1String("file(s) not in client view")))
    {
        // The server ends the sentence with a full stop, which is no part of the path.
        text.remove(QLatin1String(" - file(s) not in client view."));
        addUnmapped(text.remove(QLatin1String(" - file(s) not in client view")));
    }
    else if (text.contains(QLatin1String(" is not under client's root")))
    {
        // The path stands between the first two quotes, ahead of the apostrophe in "client's".
        // Without a closing quote the rest of the text is taken, and without any quote the whole
        // text.
        const int open = text.indexOf(QLatin1Char('\''));
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('\''), open + 1);
        addUnmapped(close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1));
    }
    ClientUser::HandleError(error);
}

void P4DepotsClientUser::OutputStat(StrDict* record)
{
    // A map of "depot/..." becomes "//depot".
    if (const QByteArray* map = record->GetVar("map"))
        mDepotRoots.append(QStringLiteral("//%1").arg(QString::fromUtf8(*map)).remove(QLatin1String("/...")));
}

void P4DirsClientUser::OutputStat(StrDict* record)
{
    if (const QByteArray* dir = record->GetVar("dir"))
        mDirectories.append(QString::fromUtf8(*dir));
}

void P4DiffStatusClientUser::OutputStat(StrDict* record)
{
    // Any record overrides the preset, which therefore survives only when the command reports
    // nothing. A missing or unrecognised status counts as the same.
    mStatus = P4DiffStatusSame;
    const QByteArray* status = record->GetVar("status");
    if (!status)
        return;
    if (*status == "diff")
        mStatus = P4DiffStatusDiffers;
    else if (*status == "missing")
        mStatus = P4DiffStatusMissing;
    else if (status->endsWith("file(s) not on client"))
        mStatus = P4DiffStatusNotOnClient;
}
