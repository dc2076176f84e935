#pragma once

class QByteArray;
class QFileDevice;
class QString;

// Copies, moves and removes a project's content files. The project data set puts source control
// around these; the default operator does plain file work. Paths are absolute; the error text is
// set only on failure, for the caller to show.
class FileOperator
{
public:
    virtual ~FileOperator() = default;

    virtual bool copyFile(const QString& source, const QString& target, QString& error) = 0;
    // A target ending with "/" names a folder: the emptied source folder is removed.
    virtual bool moveFile(const QString& source, const QString& target, QString& error) = 0;
    virtual bool removeFile(const QString& path, QString& error) = 0;
    // The file was just written or moved to the path; the operator may take it on.
    virtual bool acceptFile(const QString& path, QString& error) = 0;
    // Puts a finished staged file in the target's place; the source is not needed afterwards. By default a
    // copy over the target; plain file work renames the source over it, so that the target is replaced at
    // once and never missing or half written.
    virtual bool replaceFile(const QString& source, const QString& target, QString& error)
    {
        return copyFile(source, target, error);
    }
};

// The process-wide operator that does plain file work.
FileOperator* defaultFileOperator();

// Copies over an existing target (made writable first when allowed), which stays as it was until a whole copy
// replaces it; the copy is always writable. `reason`, when given, gets the failed copy's error (the file and the
// system's reason).
bool copyFileReplacing(const QString& source, const QString& target, bool makeWritable, QString* reason = nullptr);
bool copyContentFile(const QString& source, const QString& target, QString& error);
bool moveContentFile(const QString& source, const QString& target, QString& error);
// Renames the source over the target, which keeps its permissions (made writable for the user); a read-only
// target is not replaced.
bool replaceContentFile(const QString& source, const QString& target, QString& error);
bool removeContentFile(const QString& path, QString& error);

// Writes all of `size` bytes to the descriptor, from `offset` on (or at its position when negative), a short
// write continued; false with the system's reason ("No space left on device") when a write fails.
bool writeAllBytes(int descriptor, const char* data, long long size, long long offset, QString& reason);
// Writes all of `data` to a file opened for writing and not written through yet, then closes it; false with
// the system's reason when a write or the close fails (the file is closed either way).
bool writeAllAndClose(QFileDevice& file, const QByteArray& data, QString& reason);
