/*
 * Runs a folder scan on a worker object and brings its notifications to the owner in two hops. The
 * worker's signals are queued to a relay that lives on the thread calling start, and the relay's
 * signals go straight out as this object's own. Worker and relay are made anew for each start and
 * torn down together, so nothing from an earlier scan arrives after a later one has begun.
 */
#include "RecursiveFileSystemScanner.h"

#include "RecursiveFileSystemScannerImpl.h"

RecursiveFileSystemScanner::RecursiveFileSystemScanner(QObject* parent)
    : DirectoryChangeSignaler(parent)
{
}

RecursiveFileSystemScanner::~RecursiveFileSystemScanner()
{
    stop();
}

void RecursiveFileSystemScanner::stop()
{
    // The worker first: it waits for its thread; then queued notifications die with the relay.
    mWorker.reset();
    mRelay.reset();
}

void RecursiveFileSystemScanner::start(
    const QString& rootPath, const QSet<QString>& knownEntries, bool recursive, const QStringList& nameFilters)
{
    stop();
    if (rootPath.isEmpty())
        return;
    mWorker = std::make_unique<RecursiveFileSystemScannerImpl>();
    // Copied before the worker's thread runs; a later setInterval changes only this object's own
    // value.
    mWorker->setInterval(mInterval);
    mRelay = std::make_unique<DirectoryChangeSignaler>();
    DirectoryChangeSignaler* worker = mWorker.get();
    DirectoryChangeSignaler* relay = mRelay.get();
    // Queued because the worker emits on its own thread. Delivery therefore needs a running event
    // loop on the thread that called start.
    connect(worker, &DirectoryChangeSignaler::newDirectoryFound, relay, &DirectoryChangeSignaler::newDirectoryFound, Qt::QueuedConnection);
    connect(worker, &DirectoryChangeSignaler::directoryRemoved, relay, &DirectoryChangeSignaler::directoryRemoved, Qt::QueuedConnection);
    connect(worker, &DirectoryChangeSignaler::newFileFound, relay, &DirectoryChangeSignaler::newFileFound, Qt::QueuedConnection);
    connect(worker, &DirectoryChangeSignaler::fileModified, relay, &DirectoryChangeSignaler::fileModified, Qt::QueuedConnection);
    connect(worker, &DirectoryChangeSignaler::fileRemoved, relay, &DirectoryChangeSignaler::fileRemoved, Qt::QueuedConnection);
    connect(relay, &DirectoryChangeSignaler::newDirectoryFound, this, &DirectoryChangeSignaler::newDirectoryFound);
    connect(relay, &DirectoryChangeSignaler::directoryRemoved, this, &DirectoryChangeSignaler::directoryRemoved);
    connect(relay, &DirectoryChangeSignaler::newFileFound, this, &DirectoryChangeSignaler::newFileFound);
    connect(relay, &DirectoryChangeSignaler::fileModified, this, &DirectoryChangeSignaler::fileModified);
    connect(relay, &DirectoryChangeSignaler::fileRemoved, this, &DirectoryChangeSignaler::fileRemoved);
    // Last, so that the first pass cannot emit before the connections stand.
    mWorker->start(rootPath, knownEntries, recursive, nameFilters);
}
