/*
 * Gathers the paths of changed content files in a set and passes them to the registry in a single
 * reload. The checkForReload slots fill the set, and reloadFiles empties it once the reload has
 * run.
 */
#include "SourceControlReloader.h"

#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "UndoStack.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The data sets whose reload is running; touched only on the main thread.
QSet<const ManagedObjectDataSet*>& reloadingDataSets()
{
    static QSet<const ManagedObjectDataSet*> reloading;
    return reloading;
}

} // namespace

SourceControlReloader::SourceControlReloader(ManagedObjectDataSet* dataSet, QObject* parent)
    : QObject(parent)
    , mDataSet(dataSet)
{
}

void SourceControlReloader::checkForReload(QString path, bool hasChanged)
{
    if (!hasChanged || mPending.contains(path))
        return;
    if (mDataSet->fileSystem()->isContentFile(path, 0))
        mPending.insert(path);
}

void SourceControlReloader::checkForReload(const QString& path)
{
    checkForReload(path, true);
}

// The pending set is tested before the undo stack is cleared, so a completion that changed no
// content file keeps the undo history. A data set living outside the main thread is skipped with
// its pending paths left in place.
void SourceControlReloader::reloadFiles()
{
    QSet<const ManagedObjectDataSet*>& reloading = reloadingDataSets();
    if (reloading.contains(mDataSet))
        return;
    reloading.insert(mDataSet);
    // The destructor takes the data set out again on each way out, the early return below
    // included; otherwise later reloads of it would be refused.
    struct Leave
    {
        QSet<const ManagedObjectDataSet*>& set;
        const ManagedObjectDataSet* dataSet;
        ~Leave() { set.remove(dataSet); }
    } leave { reloading, mDataSet };
    if (mPending.isEmpty() || mDataSet->thread() != QCoreApplication::instance()->thread())
        return;
    // Reloaded objects cannot be undone across.
    if (UndoStack* undo = mDataSet->undoStack())
        undo->clear();
    const QSet<QString> paths = mPending;
    mDataSet->registry()->reloadFiles(paths);
    mPending.clear();
}
