#pragma once

#include <QByteArray>
#include <QString>

// A regular file's size and modification time (milliseconds since the epoch, as QFileInfo keeps
// them) as one stat gives them: an instant, compared as it is, without the local-time
// conversion of QFileInfo's times. With them the file's identity (device and inode): a file put
// in the place of another (a checkout, a save through a renamed copy) is another file even at
// the same size and within the same tick of the file system's clock.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedMs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    // For a file stamped within moments of its last change, a digest of the content then: a file
    // written in its place within the same tick of the clock, at the same size and in the same
    // inode, differs from it only there. Not part of the comparison of two stamps.
    QByteArray contentDigest;

    // False when there was no regular file to stamp.
    bool isValid() const { return size >= 0; }
    bool operator==(const FileStamp& other) const
    {
        return size == other.size && modifiedMs == other.modifiedMs && device == other.device && inode == other.inode;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }

    // The stamp of the regular file at `path`; invalid when there is none.
    static FileStamp of(const QString& path);
    // The same, with the content's digest when the file changed moments ago, for a later look
    // with stillDescribes.
    static FileStamp ofForLaterLook(const QString& path);
    // Whether the file at `path` is still the one stamped: the same stamp, and for a stamp with a
    // digest the same content.
    bool stillDescribes(const QString& path) const;
    // Takes the digest of `content`, read with this stamp, when the file changed moments ago.
    void noteContent(const QByteArray& content);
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
