#pragma once

#include <QByteArray>
#include <QString>

// A file written whole or not at all. The bytes go to an unnamed file in the target's folder; every write,
// the sync, the close and the rename are checked, and only a complete copy that is on the disk takes the
// target's name (the folder's entry is synced too). Whatever fails leaves the target as it was and no file
// behind, and the error names the target and the system's reason ("No space left on device"). A target that is a
// link stays one: the bytes replace the file it leads to.
class DurableFile
{
public:
    explicit DurableFile(const QString& target);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes at an offset, for a writer that goes back to mend a header.
    bool writeAt(qint64 offset, const char* data, qint64 size);
    // Puts the written bytes in the target's place; false with the error when any step fails.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    QString fileName() const { return mTarget; }
    bool isOpen() const { return mDescriptor >= 0; }
    // The descriptor of the file being written, for writes at an offset and reads back; -1 when not open.
    int handle() const { return mDescriptor; }
    // The system's reason of the first failure; empty when nothing failed.
    QString reason() const { return mReason; }
    // "Failed to write "<target>": <reason>".
    QString errorString() const;

    // Writes `bytes` as the whole new content of `target`; false with the error text when that fails.
    static bool writeWhole(const QString& target, const QByteArray& bytes, QString& error);
    // Copies `source` as the whole new content of `target`; false with the error text (naming the source
    // when it cannot be read, the target else) when that fails.
    static bool copyWhole(const QString& source, const QString& target, QString& error);
    // The file a write of `path` replaces: the file a link there leads to (through every link on the way),
    // or the path itself when it is no link or leads nowhere.
    static QString linkedFile(const QString& path);

private:
    bool fail(int error);
    void discard();

    QString mTarget;
    // The file replaced: the target, or the file a link in its place leads to.
    QString mWritten;
    // The temporary name the unnamed file takes before it is renamed over the target.
    QString mLinked;
    int mDescriptor = -1;
    bool mFailed = false;
    QString mReason;
};
