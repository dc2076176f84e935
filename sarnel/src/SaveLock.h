#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

// Marks a save of a project folder in progress: a lock file in the folder that names the
// saving process. Another process that saves the folder, or rolls back an interrupted save
// of it, waits for the lock; a lock whose process has gone (a save that was killed) is taken
// over.
class SaveLock
{
public:
    explicit SaveLock(const QString& projectFolder);
    ~SaveLock();

    // Waits for the lock up to waitLimit; false, with the reason in `error`, when another process
    // still holds it or the lock file cannot be made.
    bool acquire(QString& error);
    void release();
    bool isLocked() const { return mLocked; }

    // How long acquire waits for a save of another process, in milliseconds.
    static int waitLimit();
    static void setWaitLimit(int milliseconds);

    static QString fileName();

    // Told while acquire waits for another process's save: about every 50 ms with what is awaited,
    // then once with an empty text when the wait ends. The windowed tool shows it and keeps its windows
    // painted meanwhile; without an observer the wait is silent.
    using WaitObserver = std::function<void(const QString& waitingFor)>;
    static void setWaitObserver(WaitObserver observer);

private:
    QString mFolder;
    std::unique_ptr<QLockFile> mFile;
    bool mLocked = false;
};
