#pragma once

#include "DirectoryChangeSignaler.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>

class QFileSystemWatcher;
class QTimer;

// The worker of a folder scan: keeps the record of what lies below the root and reports the
// differences, on a thread of its own. Lives on that thread once started.
class RecursiveFileSystemScannerImpl : public DirectoryChangeSignaler
{
    Q_OBJECT
public:
    RecursiveFileSystemScannerImpl();
    // Stops the thread (the running pass ends at its next check) and waits for it.
    ~RecursiveFileSystemScannerImpl() override;

    void start(const QString& rootPath, const QSet<QString>& knownEntries, bool recursive,
        const QStringList& nameFilters);
    void setInterval(int milliseconds) { mInterval = milliseconds; }

public slots:
    void scan();
    void scanDirectory(const QDir& folder);

private slots:
    void firstScan();
    void scanChangedDirectory(const QString& path);
    void shutDown();

private:
    QList<QDir> collectDirectories(const QDir& folder);
    QList<QDir> listSubdirectories(const QDir& folder) const;
    void reportFile(const QString& relativePath, quint32 time);
    void reportEntry(const QString& relativePath, quint32 value);
    void forgetEntry(const QString& relativePath);
    void detectRemovals(const QDir& folder, const QSet<QString>& seen);
    QString relativePath(const QString& absolutePath) const;
    QString absolutePath(const QString& relativePath) const;

    bool mRecursive = true;
    int mInterval = 5000;
    QStringList mNameFilters;
    QDir mRoot;
    std::atomic<bool> mStop { false };
    QHash<QString, quint32> mEntries;
    QSet<QString> mKnownEntries;
    QThread mThread;
    QFileSystemWatcher* mWatcher = nullptr;
    QTimer* mTimer = nullptr;
};
