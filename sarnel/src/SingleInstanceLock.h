#pragma once

#include <QString>

// An exclusive advisory lock on a file, held until release or the end of the process; the kernel
// drops it when the process dies, so a crash never leaves a stale claim.
class SingleInstanceLock
{
public:
    // The lock file "<name>.lock" in XDG_RUNTIME_DIR, else in /tmp.
    explicit SingleInstanceLock(const QString& name);
    ~SingleInstanceLock();

    // True when this object now holds the lock; false when another holder has it or the file
    // cannot be opened.
    bool tryLock();
    void release();
    bool isLocked() const { return mFd >= 0; }
    QString filePath() const { return mFilePath; }

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    QString mFilePath;
    int mFd = -1;
};
