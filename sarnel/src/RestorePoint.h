#pragma once

#include <QDir>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

// Makes durable what was written, linked, renamed and removed in the file system of a folder. Made
// before the writes it is to cover, so that a write-back failure between its making and a sync of the
// whole file system is reported by that sync.
class FileSystemSync
{
public:
    // Up to this many files and folders are synced one by one; more, by one sync of the file system.
    static constexpr int kOneByOneLimit = 48;

    explicit FileSystemSync(const QString& folder);
    ~FileSystemSync();
    FileSystemSync(const FileSystemSync&) = delete;
    FileSystemSync& operator=(const FileSystemSync&) = delete;

    // Makes the content of `files` and the entries of `folders` durable: one by one when they are few (a
    // sync of the whole file system also waits for whatever other programs wrote), else, and when none are
    // named, by syncing the whole file system. False with the error text when that fails.
    bool sync(QString& error, const QSet<QString>& files = {}, const QSet<QString>& folders = {});

    // The folders of the paths and every folder above them up to `top` (itself included).
    static QSet<QString> foldersUpTo(const QSet<QString>& paths, const QString& top);
    // The files and folders below `folder`, when they are no more than the one-by-one limit.
    static bool listFew(const QString& folder, QSet<QString>* files, QSet<QString>* folders);

private:
    QString mFolder;
    int mDescriptor = -1;
    int mOpenError = 0;
};

// A hidden folder in the project folder that keeps copies of the files a save is about
// to overwrite, the files that did not exist yet and the moves the save makes, so that
// the project folder can be put back when writing fails, is cancelled or is interrupted.
class RestorePoint
{
public:
    // Creates the restore folder (".restore", else ".restore1", ".restore2"...).
    explicit RestorePoint(const QDir& projectFolder);
    // A restore point in the given folder itself, for the files of its parent folder.
    explicit RestorePoint(const QString& restoreFolder);

    bool isValid() const { return mValid; }
    QDir folder() const { return mRestoreFolder; }
    QDir projectFolder() const { return mProjectFolder; }
    QString errorString() const { return mError; }

    // Files the save replaces by new files and never writes in place (object files, which are
    // committed from their staged copies): addFile keeps each of them by a second link to the
    // file, which copies nothing; any other file, or where links cannot be made, is copied.
    void setFilesReplacedWhole(const QSet<QString>& absolutePaths) { mReplacedWhole = absolutePaths; }
    bool addFile(const QString& path);
    // Whether addFile took the file (kept or known absent) already.
    bool holds(const QString& path) const;
    bool addMove(const QString& from, const QString& to);
    // Marks the backup complete: from then on an interrupted save is rolled back when the
    // project is opened again. The backup is on disk before the mark, and the mark before
    // this returns, so that nothing the save changes afterwards can outlast a crash without it.
    bool commit();
    // Makes what the save changed in the project folder so far durable.
    bool syncToDisk();
    bool restore();
    void destroy();

    // Rolls back every save of the project folder that was interrupted after its backup was
    // complete, removes restore folders left behind and the copies such a save staged. A save
    // that another process is still running is waited for (SaveLock). False with the error
    // text when a restore fails (the folder is then left as it is) or the other save does not
    // end in time; `rolledBack` tells whether a save was rolled back.
    static bool recoverInterruptedSave(const QDir& projectFolder, QString& error, bool* rolledBack = nullptr);
    // What an open says after rolling back an interrupted save.
    static QString rolledBackText(const QString& projectFolder);

    // The name of the file that marks a complete backup.
    static QString manifestName();

private:
    RestorePoint() = default;
    bool readManifest();

    bool mValid = false;
    QDir mRestoreFolder;
    QDir mProjectFolder;
    QSet<QString> mCopies;
    QSet<QString> mAbsentFiles;
    QHash<QString, QString> mMoves;
    QSet<QString> mReplacedWhole;
    QSet<QString> mLinked;
    QString mError;
    std::unique_ptr<FileSystemSync> mDisk;
};
