#pragma once

#include "SourceControl/Perforce/P4CmdClientUser.h"
#include "SourceControl/SourceControlFileStat.h"

#include <QHash>
#include <QObject>
#include <QStringList>

// What a command reported of one of the files it was given.
enum P4FileResult
{
    P4FileResultNone = 0,
    P4FileResultNotOnClient = 1,
    P4FileResultNoSuchFile = 2,
    P4FileResultNotUnderRoot = 3,
    P4FileResultOtherError = 4,
};

// The file-status action of a server action word; unknown words are None.
int actionFromP4Name(const QByteArray& word);
// The decimal number at the start of a field; 0 when there is none.
int p4Number(const QByteArray* value);

// A handler that attributes errors to the files the command was given.
class P4FileCmdClientUser : public P4CmdClientUser
{
public:
    void setFiles(const QStringList& paths);
    int fileResult(const QString& path) const { return mResults.value(path, P4FileResultNone); }
    bool hasFile(const QString& path) const { return mResults.contains(path); }
    QStringList files() const { return mResults.keys(); }

    void HandleError(Error* error) override;

protected:
    // The registered paths that the formatted text names.
    QStringList filesNamedIn(const QByteArray& text) const;

private:
    QHash<QString, int> mResults;
};

// Turns tagged file-status records into statuses, one per local (else depot) path.
class P4FileStatCmdClientUser : public QObject, public P4FileCmdClientUser
{
    Q_OBJECT

public:
    // The status under that key; a default one is entered (not listed) when there is none.
    SourceControlFileStat fileStat(const QString& key);
    QList<SourceControlFileStat> fileStats() const { return mStatList; }
    bool hasFileStat(const QString& key) const { return mStatTable.contains(key); }
    // Empties the table and the list together, before the handler serves another run.
    void clearFileStats();
    void addFileStat(const SourceControlFileStat& stat);

    void Message(Error*) override {}
    void OutputInfo(char level, const char* text) override;
    void OutputText(const char* data, int length) override;
    void OutputStat(StrDict* record) override;

signals:
    void statReceived(SourceControlFileStat stat);

protected:
    // The mapping of a status record; fstat's variant corrects the path case and reads "movedRev".
    SourceControlFileStat statFromRecord(const StrDict& record, bool fstatVariant) const;

private:
    QHash<QString, SourceControlFileStat> mStatTable;
    QList<SourceControlFileStat> mStatList;
};

// "fstat": a file the depot does not know still gets a status, with action None.
class P4CmdFstat : public P4FileStatCmdClientUser
{
    Q_OBJECT

public:
    void Message(Error* error) override { ClientUser::Message(error); }
    void HandleError(Error* error) override;
    void OutputInfo(char level, const char* text) override { ClientUser::OutputInfo(level, text); }
    void OutputText(const char* data, int length) override { ClientUser::OutputText(data, length); }
    void OutputStat(StrDict* record) override;
};

// "files": depot revisions without a local side.
class P4CmdFiles : public P4FileStatCmdClientUser
{
    Q_OBJECT

public:
    void Message(Error* error) override { ClientUser::Message(error); }
    void OutputInfo(char level, const char* text) override { ClientUser::OutputInfo(level, text); }
    void OutputText(const char* data, int length) override { ClientUser::OutputText(data, length); }
    void OutputStat(StrDict* record) override;
};
