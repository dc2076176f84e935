/*
 * Turns a workspace description into labelled text lines and back, and builds a fresh description
 * for the current user and computer. Writing and reading share the same label constants, so a
 * changed label changes both directions at once. Folders that are read go through
 * addWorkingFolder, which keeps server folders unique. The user and computer names come from the
 * environment first and from the system only when the variable is unset.
 */
#include "TfsWorkspaceDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

#include <climits>

namespace
{
// The trailing blank belongs to each label that carries a value, so cutting the label off leaves
// the value without a leading blank. The folders heading has no value and therefore no blank.
const QString NameLabel = QStringLiteral("WorkspaceName: ");
const QString ServerPathLabel = QStringLiteral("ServerPath: ");
const QString OwnerLabel = QStringLiteral("Owner: ");
const QString ComputerLabel = QStringLiteral("ComputerName: ");
const QString LocationLabel = QStringLiteral("Location: ");
const QString FileTimeLabel = QStringLiteral("FileTime: ");
const QString CommentLabel = QStringLiteral("Comment: ");
const QString FoldersLabel = QStringLiteral("Working Folders:");
const QString StatusLabel = QStringLiteral("Status: ");
const QString SourceFolderLabel = QStringLiteral("Source Control Folder: ");
const QString LocalFolderLabel = QStringLiteral("Local Folder: ");

// The second blank-separated piece, empty when there is none.
QString secondPiece(const QString& line)
{
    // "Status: Active" splits into "Status:" and "Active". Empty pieces are kept, so two blanks
    // after the colon would give an empty result.
    const QStringList pieces = line.split(QLatin1Char(' '));
    return pieces.size() > 1 ? pieces[1] : QString();
}

QString withoutLabel(QString line, const QString& label)
{
    return line.remove(label);
}

// A variable that is set but empty counts as set: its empty value is returned and the fallback is
// not called.
QString environmentOr(const char* name, QString (*fallback)())
{
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return fallback();
}

QString loginName()
{
    // The entry lies in storage owned by the C library that later calls may overwrite, so the name
    // is copied out at once. A user id without an entry gives an empty name.
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

QString hostName()
{
    // The array is zero-filled and its last byte is withheld from gethostname, so the name stays
    // terminated even when it is cut to fit.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}
} // namespace

QString formatWorkspaceDescription(const TfsWorkspaceDescription& description)
{
    QStringList lines = {
        NameLabel + description.workspaceName,
        ServerPathLabel + description.serverPath,
        OwnerLabel + description.owner,
        ComputerLabel + description.computerName,
        LocationLabel + (description.location ? QStringLiteral("Server") : QStringLiteral("Local")),
        FileTimeLabel + (description.fileTime ? QStringLiteral("Checkin") : QStringLiteral("Current")),
        CommentLabel + description.comment,
    };
    // Without folders the heading is left out too. The order status, server folder, local folder
    // is fixed, because the parser looks for the three labels on consecutive lines.
    if (!description.workingFolders.isEmpty()) {
        lines << FoldersLabel;
        for (const TfsWorkingFolder& folder : description.workingFolders) {
            lines << StatusLabel + (folder.status ? QStringLiteral("Cloaked") : QStringLiteral("Active"))
                  << SourceFolderLabel + folder.sourceControlFolder << LocalFolderLabel + folder.localFolder;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

TfsWorkspaceDescription parseWorkspaceDescription(const QString& text)
{
    TfsWorkspaceDescription description;
    // The table below pairs each label with the address of a member of the result, so a match
    // writes straight into the description being built.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Names, owners, computers and server paths may hold blanks: they take the rest of the line.
    const QList<QPair<const QString*, QString*>> restOfLine = {
        { &NameLabel, &description.workspaceName },
        { &ServerPathLabel, &description.serverPath },
        { &OwnerLabel, &description.owner },
        { &ComputerLabel, &description.computerName },
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        bool matched = false;
        for (const auto& field : restOfLine) {
            // "Owner: build agent" loses the 7 characters of its label and yields "build agent".
            // If a label occurs twice, the later line wins.
            if (line.startsWith(*field.first)) {
                *field.second = line.mid(field.first->size());
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (line.startsWith(LocationLabel)) {
            // Only the exact word "Local" gives 0; another word, other casing or a missing value
            // gives 1. The file time below works the same way with "Current".
            description.location = secondPiece(line) == QLatin1String("Local") ? 0 : 1;
        } else if (line.startsWith(FileTimeLabel)) {
            description.fileTime = secondPiece(line) == QLatin1String("Current") ? 0 : 1;
        } else if (line.startsWith(CommentLabel)) {
            description.comment = withoutLabel(line, CommentLabel);
        } else if (line.startsWith(FoldersLabel)) {
            int position = i + 1;
            // Each folder takes three lines, and the size test comes first so that no line past
            // the end is read. With the heading at index 7 of 14 lines, folders are read at 8 and
            // 11, and position 14 ends the loop.
            while (position + 2 < lines.size() && lines[position].startsWith(StatusLabel)
                   && lines[position + 1].startsWith(SourceFolderLabel)
                   && lines[position + 2].startsWith(LocalFolderLabel)) {
                TfsWorkingFolder folder;
                folder.status = secondPiece(lines[position]) == QLatin1String("Active") ? 0 : 1;
                folder.sourceControlFolder = withoutLabel(lines[position + 1], SourceFolderLabel);
                // A relative folder is resolved against the process's current directory, so the
                // parsed path can differ from the text it came from.
                folder.localFolder = QDir::fromNativeSeparators(
                    QFileInfo(withoutLabel(lines[position + 2], LocalFolderLabel)).absoluteFilePath());
                addWorkingFolder(description, folder);
                position += 3;
            }
            // The line at which reading stopped is not examined itself.
            i = position;
        }
    }
    return description;
}

TfsWorkspaceDescription newWorkspaceDescription(const QString& name)
{
    // The server path and comment stay empty here; the numeric fields keep the defaults of the
    // struct.
    TfsWorkspaceDescription description;
    description.workspaceName = name;
    description.owner = currentUserName();
    description.computerName = currentComputerName();
    return description;
}

void addWorkingFolder(TfsWorkspaceDescription& description, const TfsWorkingFolder& folder)
{
    // The first entry wins: a later one is dropped even if its status or local folder differs. The
    // comparison is exact, including case. The list is a public member, so code that appends to it
    // directly bypasses this check.
    for (const TfsWorkingFolder& existing : description.workingFolders) {
        if (existing.sourceControlFolder == folder.sourceControlFolder)
            return;
    }
    description.workingFolders.append(folder);
}

QString currentUserName()
{
    return environmentOr("USERNAME", &loginName);
}

QString currentComputerName()
{
    return environmentOr("COMPUTERNAME", &hostName);
}
