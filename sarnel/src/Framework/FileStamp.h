#pragma once

#include <QByteArray>
#include <QString>

// A regular file's size and modification time (milliseconds since the epoch, as QFileInfo keeps
// them) as one stat gives them: an instant, compared as it is, without the local-time
// conversion of QFileInfo's times.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedMs = 0;

    // False when there was no regular file to stamp.
    bool isValid() const { return size >= 0; }
    bool operator==(const FileStamp& other) const { return size == other.size && modifiedMs == other.modifiedMs; }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }

    // The stamp of the regular file at `path`; invalid when there is none.
    static FileStamp of(const QString& path);
};

// How reading a whole file went: no file (or a missing folder on the way), something other than
// a regular file, or a file that could not be opened or read.
enum class WholeFileRead
{
    Read,
    Missing,
    NotRegular,
    Failed
};

// Reads the regular file at `path` whole: one open, one stat and, unless the file grows
// meanwhile, one read. `stamp`, when given, receives the file's stamp taken before the read.
WholeFileRead readWholeFile(const QString& path, QByteArray* content, FileStamp* stamp = nullptr);
