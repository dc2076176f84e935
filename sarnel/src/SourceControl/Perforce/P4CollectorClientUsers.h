#pragma once

#include "SourceControl/Perforce/P4CmdClientUser.h"

#include <QHash>
#include <QStringList>

// "change -i": sends a new change's form and reads back its number.
class P4ChangeClientUser : public P4CmdClientUser
{
public:
    explicit P4ChangeClientUser(const QString& description) : mDescription(description) {}

    void InputData(QByteArray* buffer, Error* error) override;
    void OutputInfo(char level, const char* text) override;
    int changeNumber() const { return mChangeNumber; }

private:
    QString mDescription;
    int mChangeNumber = 0;
};

// "clients": the workspace names, those of other hosts left out when asked.
class P4ClientsClientUser : public P4CmdClientUser
{
public:
    P4ClientsClientUser(const QString& hostFilter, bool filterByHost)
        : mHostFilter(hostFilter), mFilterByHost(filterByHost)
    {
    }

    void OutputStat(StrDict* record) override;
    QStringList clientNames() const { return mClientNames; }

private:
    QString mHostFilter;
    bool mFilterByHost;
    QStringList mClientNames;
};

// "users": the user names; an error without text still gets one.
class P4UsersClientUser : public P4CmdClientUser
{
public:
    void OutputStat(StrDict* record) override;
    void HandleError(Error* error) override;
    QStringList userNames() const { return mUserNames; }

private:
    QStringList mUserNames;
};

struct P4WhereMapping
{
    bool mapped = false;
    QString depotPath;
    QString clientPath;
    QString localPath;
};

// "where": each local path's place in the depot and the workspace, or that it has none.
class P4WhereClientUser : public P4CmdClientUser
{
public:
    void OutputStat(StrDict* record) override;
    void HandleError(Error* error) override;
    QStringList localPaths() const { return mMappings.keys(); }
    QHash<QString, P4WhereMapping> mappings() const { return mMappings; }

private:
    void addUnmapped(const QString& path);

    QHash<QString, P4WhereMapping> mMappings;
};

// "depots": the depot roots as "//name".
class P4DepotsClientUser : public P4CmdClientUser
{
public:
    void OutputStat(StrDict* record) override;
    QStringList depotRoots() const { return mDepotRoots; }

private:
    QStringList mDepotRoots;
};

// "dirs": the sub-folders.
class P4DirsClientUser : public P4CmdClientUser
{
public:
    void OutputStat(StrDict* record) override;
    QStringList directories() const { return mDirectories; }

private:
    QStringList mDirectories;
};

enum P4DiffStatus
{
    P4DiffStatusSame = 0,
    P4DiffStatusDiffers = 1,
    P4DiffStatusMissing = 2,
    P4DiffStatusNotOnClient = 3,
};

// "diff": whether the local file differs; the caller presets what silence means.
class P4DiffStatusClientUser : public P4CmdClientUser
{
public:
    explicit P4DiffStatusClientUser(P4DiffStatus preset) : mStatus(preset) {}

    void OutputStat(StrDict* record) override;
    P4DiffStatus status() const { return mStatus; }

private:
    P4DiffStatus mStatus;
};
