#pragma once

#include <QString>

// An exclusive advisory lock on a file, held until release or the end of the process; the kernel
// drops it when the process dies, so a crash never leaves a stale claim. The file lies in the
// user's private folder (see privateFolder), which the single-instance channel shares.
class SingleInstanceLock
{
public:
    // The lock file "<name>.lock" in the user's private folder.
    explicit SingleInstanceLock(const QString& name);
    ~SingleInstanceLock();

    // True when this object now holds the lock; false when another holder has it or the file
    // cannot be opened (error() then says why).
    bool tryLock();
    void release();
    bool isLocked() const { return mFd >= 0; }
    QString filePath() const { return mFilePath; }
    // The private folder of the lock; empty when none could be made (error() says why).
    QString folder() const { return mFolder; }
    // Why the folder could not be made or the lock file not be opened; empty when nothing failed.
    QString error() const { return mError; }

    // A folder that only the user can enter: XDG_RUNTIME_DIR when it is a folder of the user's
    // with no access for others, else "zevosarnel-<uid>" in the temporary folder, made 0700 and
    // checked to be the user's own folder (not a link) with no access for others. Empty, with
    // the reason in `error`, when neither is.
    static QString privateFolder(QString* error);
    // True when the path is a folder (not a link) of this user that nobody else may enter.
    static bool isPrivateFolder(const QString& path, QString* why = nullptr);

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    QString mFolder;
    QString mFilePath;
    QString mError;
    int mFd = -1;
};
