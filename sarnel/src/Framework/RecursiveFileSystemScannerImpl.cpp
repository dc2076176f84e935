/*
 * Compares what lies below a root with a record of relative paths and signals the differences.
 * Each pass first gathers the folders, then stats the files in them, and at last looks for
 * recorded paths it did not meet. Timed passes and passes for a changed folder both run on the
 * worker thread, so the record needs no lock; only the stop flag is shared while the thread runs.
 * In the record a value of 0 stands for a folder, another value for a file's modification time in
 * seconds.
 */
#include "RecursiveFileSystemScannerImpl.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Compares names by the rules of the default locale, which sets the order in which new entries are
// reported.
void sortByName(QFileInfoList& entries)
{
    QCollator collator;
    std::sort(entries.begin(), entries.end(),
        [&collator](const QFileInfo& a, const QFileInfo& b) { return collator.compare(a.fileName(), b.fileName()) < 0; });
}

} // namespace

RecursiveFileSystemScannerImpl::RecursiveFileSystemScannerImpl()
{
    // Timer and watcher are children of this object, so moveToThread takes them along. The object
    // itself must have no parent, or Qt would refuse the move.
    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &RecursiveFileSystemScannerImpl::scan);
    mWatcher = new QFileSystemWatcher(this);
    connect(mWatcher, &QFileSystemWatcher::directoryChanged, this, &RecursiveFileSystemScannerImpl::scanChangedDirectory);
    connect(&mThread, &QThread::started, this, &RecursiveFileSystemScannerImpl::firstScan);
    // Runs on the worker thread as its event loop ends, so that the timer and the watcher
    // stop on the thread they live on.
    connect(&mThread, &QThread::finished, this, &RecursiveFileSystemScannerImpl::shutDown, Qt::DirectConnection);
    moveToThread(&mThread);
}

// The flag ends a running pass at its next check, quit ends the event loop, and wait returns only
// after shutDown has run. Members are destroyed after that, when no pass can still use them.
RecursiveFileSystemScannerImpl::~RecursiveFileSystemScannerImpl()
{
    mStop = true;
    mThread.quit();
    mThread.wait();
}

void RecursiveFileSystemScannerImpl::start(
    const QString& rootPath, const QSet<QString>& knownEntries, bool recursive, const QStringList& nameFilters)
{
    mRoot = QDir(rootPath);
    mRecursive = recursive;
    mKnownEntries = knownEntries;
    mNameFilters += nameFilters;
    // Done before the thread starts, while no one else touches the watcher. The root is watched
    // here because passes report and watch only what lies below it.
    mWatcher->addPath(mRoot.absolutePath());
    mThread.start(QThread::currentThread()->priority() == QThread::IdlePriority
            ? QThread::IdlePriority
            : QThread::InheritPriority);
}

void RecursiveFileSystemScannerImpl::shutDown()
{
    mTimer->stop();
    delete mWatcher;
    mWatcher = nullptr;
}

void RecursiveFileSystemScannerImpl::firstScan()
{
    scanDirectory(mRoot);
    // The single-shot timer is armed after the pass, so the interval is a pause between passes and
    // a slow pass cannot pile up others.
    if (!mStop && mInterval >= 0)
        mTimer->start(mInterval);
}

void RecursiveFileSystemScannerImpl::scan()
{
    scanDirectory(mRoot);
    if (!mStop && mInterval >= 0)
        mTimer->start(mInterval);
}

// The path may be gone by now; the pass then reports its recorded contents as removed. The timer
// is not armed here, so the rhythm of the full passes stays as it is.
void RecursiveFileSystemScannerImpl::scanChangedDirectory(const QString& path)
{
    scanDirectory(QDir(path));
}

QString RecursiveFileSystemScannerImpl::relativePath(const QString& absolutePath) const
{
    return mRoot.relativeFilePath(absolutePath);
}

QString RecursiveFileSystemScannerImpl::absolutePath(const QString& relativePath) const
{
    return mRoot.absoluteFilePath(relativePath);
}

// A folder that no longer exists leaves the seen set empty, so everything recorded at or below it
// counts as removed.
void RecursiveFileSystemScannerImpl::scanDirectory(const QDir& folder)
{
    QSet<QString> seen;
    if (folder.exists()) {
        const QList<QDir> folders = collectDirectories(folder);
        for (const QDir& scanned : folders) {
            seen.insert(scanned.absolutePath());
            QFileInfoList files = scanned.entryInfoList(mNameFilters, QDir::Files);
            sortByName(files);
            for (const QFileInfo& file : qAsConst(files)) {
                // Leaves without looking for removals: the seen set is incomplete, and files not
                // yet visited would pass for deleted ones.
                if (mStop)
                    return;
                const QString path = file.absoluteFilePath();
                // Entered before the stat, so a listed file whose stat fails is not reported as
                // removed in this pass.
                seen.insert(path);
                // The modification time in seconds straight from the file system: a local date and
                // time made of it for every file of a large assets folder costs more than the scan.
                struct stat status;
                if (::stat(QFile::encodeName(path).constData(), &status) != 0)
                    continue;
                reportFile(relativePath(path), quint32(status.st_mtime));
            }
        }
    }
    detectRemovals(folder, seen);
}

QList<QDir> RecursiveFileSystemScannerImpl::listSubdirectories(const QDir& folder) const
{
    // Hidden folders are included, while the file listing in scanDirectory does not ask for hidden
    // files.
    QFileInfoList entries = folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    sortByName(entries);
    QList<QDir> result;
    for (const QFileInfo& entry : qAsConst(entries))
        result.append(QDir(entry.absoluteFilePath()));
    return result;
}

// Returns the folder itself first, then those below it breadth first. New folders are reported on
// the way, hence before any file inside them.
QList<QDir> RecursiveFileSystemScannerImpl::collectDirectories(const QDir& folder)
{
    QList<QDir> result { folder };
    QList<QDir> queue;
    if (mRecursive)
        queue = listSubdirectories(folder);
    // A folder link back to an ancestor would otherwise be followed for ever.
    QSet<QString> canonical { folder.canonicalPath() };
    while (!queue.isEmpty()) {
        if (mStop)
            return {};
        const QDir sub = queue.takeFirst();
        const QString real = sub.canonicalPath();
        // Two paths to one real folder count once. If "b" links to its neighbour "a" and "a" comes
        // first, "b" is neither reported nor searched.
        if (canonical.contains(real))
            continue;
        canonical.insert(real);
        result.append(sub);
        if (mRecursive)
            queue += listSubdirectories(sub);
        const QString relative = relativePath(sub.absolutePath());
        const auto recorded = mEntries.constFind(relative);
        if (recorded == mEntries.cend()) {
            reportEntry(relative, 0);
        } else if (*recorded != 0) {
            // The path was a file at the last pass and is a folder now: the receiver hears of the
            // file's removal before the new folder.
            forgetEntry(relative);
            reportEntry(relative, 0);
        }
    }
    return result;
}

void RecursiveFileSystemScannerImpl::reportFile(const QString& relative, quint32 time)
{
    const auto recorded = mEntries.find(relative);
    if (recorded != mEntries.end()) {
        if (*recorded == time)
            return;
        // A nonzero record means the path was a file before, so only its time has changed. A
        // record of 0 falls through: the folder is reported as removed and the file as new.
        if (*recorded != 0) {
            *recorded = time;
            emit fileModified(relative);
            QThread::msleep(10);
            return;
        }
        forgetEntry(relative);
    }
    reportEntry(relative, time);
}

void RecursiveFileSystemScannerImpl::reportEntry(const QString& relative, quint32 value)
{
    mEntries.insert(relative, value);
    // A known entry is recorded without a signal and its name is used up. If it disappears and
    // returns later, it is reported like any other. Known names never met are not reported as
    // removed, since removals are sought only in the record.
    if (mKnownEntries.remove(relative))
        return;
    if (value != 0) {
        emit newFileFound(relative);
        // Each reported file holds this thread for 10 ms, so 1000 new files take at least ten
        // seconds and reach the receiver spread over that time.
        QThread::msleep(10);
    } else {
        mWatcher->addPath(absolutePath(relative));
        emit newDirectoryFound(relative);
    }
}

void RecursiveFileSystemScannerImpl::forgetEntry(const QString& relative)
{
    // The record tells a file from a folder, so it is dropped only after the signal has been
    // chosen.
    if (mEntries.value(relative) != 0) {
        emit fileRemoved(relative);
    } else {
        mWatcher->removePath(absolutePath(relative));
        emit directoryRemoved(relative);
    }
    QThread::msleep(10);
    mEntries.remove(relative);
}

void RecursiveFileSystemScannerImpl::detectRemovals(const QDir& folder, const QSet<QString>& seen)
{
    // Recorded paths may be gone from the disk, so the test is on the path texts, which all
    // come from the same root.
    const QString inside = QDir::cleanPath(folder.absolutePath());
    // With the slash, a pass over "/r/ab" leaves "/r/abc" alone, though its text begins the same
    // way.
    const QString below = inside + QLatin1Char('/');
    QStringList candidates;
    for (auto it = mEntries.cbegin(); it != mEntries.cend(); ++it) {
        if (mStop)
            return;
        const QString path = QDir::cleanPath(absolutePath(it.key()));
        // The seen set covers only the scanned folder, so entries outside it say nothing about
        // removal. Matches are collected first because forgetEntry changes the hash this loop
        // walks.
        if (!seen.contains(path) && (path == inside || path.startsWith(below)))
            candidates.append(it.key());
    }
    std::sort(candidates.begin(), candidates.end());
    // Backwards, so that contents go before their folder: "a" sorts before "a/x", and "a/x" is
    // reported first.
    for (int i = candidates.size() - 1; i >= 0 && !mStop; --i)
        forgetEntry(candidates.at(i));
}
