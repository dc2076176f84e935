#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

class Model;
class QIODevice;

// The check of a profiler session package (a zip archive) before anything of it is written:
// whether it belongs to the project, which of its entries are session files, and whether any
// entry name could reach outside the project.

// A file entry of the package as the archive lists it.
struct ProfilerPackageEntry
{
    QString storedName;
    qint64 size = 0;
};

// A session file to extract: read under its stored name, written to its relative path.
struct ProfilerPackageSessionFile
{
    QString storedName;
    // ".user/Profiler/Session/{id}/...": the stored name with its leading "." and "/" dropped.
    QString relativePath;
    QString sessionId;
    qint64 size = 0;
};

struct ProfilerPackageCheck
{
    enum Result
    {
        Compatible,
        // No "Metadata/Workspace.xml", or it holds another project's workspace.
        Incompatible,
        // An entry is absolute, holds a drive letter, a backslash or a ".." part.
        UnsafeEntry,
        NoSessions
    };
    Result result = Incompatible;
    // The first unsafe entry's name.
    QString unsafeEntry;
    // In the package's entry order.
    QList<ProfilerPackageSessionFile> files;
    // The distinct session ids, in order of first appearance.
    QStringList sessionIds;
};

// The name of the package's workspace entry.
QString profilerPackageWorkspaceEntry();
// Whether the entry name could name a place outside the folder it is extracted into.
bool isUnsafePackageEntryName(const QString& name);
// Checks the entries and the workspace entry's bytes (null when there is none) against the
// project's workspace id.
ProfilerPackageCheck checkProfilerPackage(const QList<ProfilerPackageEntry>& entries, const QByteArray* workspaceXml,
    const QUuid& workspaceId, const Model* model);

// The file entries of a zip archive as its central directory stores them (names unaltered), in
// order; folders are left out. Empty for what is no readable archive.
QList<ProfilerPackageEntry> readZipEntries(QIODevice& archive);
