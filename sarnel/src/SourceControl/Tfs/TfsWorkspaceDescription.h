#pragma once

#include <QList>
#include <QString>

// One folder mapping of a team-server workspace.
struct TfsWorkingFolder
{
    qint32 status = 0; // 0 "Active", 1 "Cloaked"
    QString sourceControlFolder;
    QString localFolder;

    bool operator==(const TfsWorkingFolder& other) const
    {
        return status == other.status && sourceControlFolder == other.sourceControlFolder
            && localFolder == other.localFolder;
    }
};

// A team-server workspace as the access component describes it, with its line-oriented text
// form. No two working folders share a server folder.
struct TfsWorkspaceDescription
{
    QString workspaceName;
    QString serverPath;
    QString owner;
    QString computerName;
    qint32 location = 0; // 0 "Local", 1 "Server"
    qint32 fileTime = 0; // 0 "Current", 1 "Checkin"
    QString comment;
    QList<TfsWorkingFolder> workingFolders;

    bool operator==(const TfsWorkspaceDescription& other) const
    {
        return workspaceName == other.workspaceName && serverPath == other.serverPath && owner == other.owner
            && computerName == other.computerName && location == other.location && fileTime == other.fileTime
            && comment == other.comment && workingFolders == other.workingFolders;
    }
};

QString formatWorkspaceDescription(const TfsWorkspaceDescription& description);
// Lines without a known label are skipped; a label's value is the rest of its line.
TfsWorkspaceDescription parseWorkspaceDescription(const QString& text);
// Owned by the current user on this computer, local, current file times, no folders.
TfsWorkspaceDescription newWorkspaceDescription(const QString& name);
// Does nothing when a folder with the same server folder is there already.
void addWorkingFolder(TfsWorkspaceDescription& description, const TfsWorkingFolder& folder);

// The user and computer names: USERNAME and COMPUTERNAME when set, else the login name and the
// host name.
QString currentUserName();
QString currentComputerName();
