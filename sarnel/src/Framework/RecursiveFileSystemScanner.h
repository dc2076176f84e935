#pragma once

#include "DirectoryChangeSignaler.h"

#include <QSet>
#include <QStringList>

#include <memory>

class RecursiveFileSystemScannerImpl;

// Reports, on its owner's thread, every folder and file that appears below a root, every file
// whose modification time changes and every entry that disappears. Scans on a worker thread
// at start, five seconds after each pass and whenever a watched folder changes.
class RecursiveFileSystemScanner : public DirectoryChangeSignaler
{
    Q_OBJECT
public:
    explicit RecursiveFileSystemScanner(QObject* parent = nullptr);
    ~RecursiveFileSystemScanner() override;

    // Replaces any running scan; an empty root only stops it. Known entries (relative paths)
    // are not reported as new.
    void start(const QString& rootPath, const QSet<QString>& knownEntries = {}, bool recursive = true,
        const QStringList& nameFilters = {});
    // The pause between passes; takes effect at the next start. A negative one makes the first
    // pass the only one (changes of watched folders are still scanned).
    void setInterval(int milliseconds) { mInterval = milliseconds; }

private:
    void stop();

    std::unique_ptr<DirectoryChangeSignaler> mRelay;
    std::unique_ptr<RecursiveFileSystemScannerImpl> mWorker;
    int mInterval = 5000;
};
