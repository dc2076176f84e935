#pragma once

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
};

// The process-wide operator that does plain file work.
FileOperator* defaultFileOperator();

// Copies over an existing target (made writable first when allowed); the copy is always writable.
bool copyFileReplacing(const QString& source, const QString& target, bool makeWritable);
bool copyContentFile(const QString& source, const QString& target, QString& error);
bool moveContentFile(const QString& source, const QString& target, QString& error);
bool removeContentFile(const QString& path, QString& error);
