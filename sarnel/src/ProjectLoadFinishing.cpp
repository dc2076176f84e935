/*
 * Works through a project's object files in two passes that callers start separately. The first
 * handles the staged files one at a time, loading, updating and writing each, then puts the
 * registry's load state back before the next, and ends with the mixer sends. The second sorts
 * every file into changed or unchanged with a single test. Both walk the registry's files by saved
 * relative path, since a QSet has no order of its own to rely on.
 */
#include "ProjectLoadFinishing.h"

#include "Analytics.h"
#include "Entity.h"
#include "Framework/Log.h"
#include "Framework/ScopedLoadTimer.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectRegistryLoadState.h"
#include "Model.h"
#include "Model/Event.h"
#include "Model/MixerSend.h"
#include "ProgressDialog.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

QString finalizeText()
{
    return QCoreApplication::translate("WorkspaceDataSet", "Finalize Project Migration");
}

QString progressText()
{
    return QCoreApplication::translate("WorkspaceDataSet", "Finalizing project migration");
}

// The path comparison is made only for a root that is connected or not loaded yet; a loaded root
// outside the graph can still count through isRemovedRoot. A file without a root object is judged
// by its content, its modification counter and its staged copy alone.
bool needsWriting(ManagedObjectFileMapper* file)
{
    const ContentFile& content = file->contentFile();
    if (content.isNew() || file->modificationCounter() != 0)
        return true;
    if (const ManagedObject* root = file->rootObject()) {
        const bool connected = root->isConnectedToGraph();
        if ((connected || root->state() == ManagedObject::NotLoaded) && content.differsFrom(file->patternPath()))
            return true;
        if (file->isRemovedRoot())
            return true;
    }
    return content.isStaged();
}

// Files in a fixed order, so that a run is the same each time.
QList<ManagedObjectFileMapper*> sortedFiles(const QSet<ManagedObjectFileMapper*>& files)
{
    QList<ManagedObjectFileMapper*> list = files.values();
    std::sort(list.begin(), list.end(), [](const ManagedObjectFileMapper* a, const ManagedObjectFileMapper* b) {
        return a->contentFile().savedRelativePath() < b->contentFile().savedRelativePath();
    });
    return list;
}

} // namespace

void finalizeProjectMigration(ManagedObjectDataSet* dataSet, const QString& timerName, ProgressDialog* progress)
{
    ManagedObjectDataSetRegistry* registry = dataSet->registry();
    // The list is fixed before any file is loaded or written, so the step total below cannot
    // change during the run.
    QList<ManagedObjectFileMapper*> staged;
    for (ManagedObjectFileMapper* file : sortedFiles(registry->fileMappers())) {
        if (file->contentFile().isStaged())
            staged.append(file);
    }
    ScopedLoadTimer timer(timerName);
    QElapsedTimer elapsed;
    elapsed.start();
    // Must exist before the first ensureLoaded, because restore goes back to the load state found
    // here.
    ManagedObjectRegistryLoadState loadState(registry);
    // With 3 staged files the total is 4: three reports from the loop and one from the sends reach
    // it exactly, which moves the dialog on to its next major step.
    const int steps = staged.size() + 1;

    for (ManagedObjectFileMapper* file : qAsConst(staged)) {
        {
            UndoMacroScope macro(finalizeText());
            if (ManagedObject* root = file->rootObject()) {
                root->ensureLoaded();
                if (auto* event = qobject_cast<Event*>(root))
                    event->updateOutputFormat();
            }
            if (progress)
                progress->advanceProgress(progressText(), 1, steps);
            QString error;
            // A failed write is logged and the loop goes on, so one bad file does not keep the
            // others from being finished.
            if (!file->writeFile(error))
                writeLog(LogCategoryGeneral, LogLevelError, error);
        }
        // The inner block has ended by now and closed its macro, so the stack is not cleared in
        // the middle of one.
        dataSet->undoStack()->clear();
        loadState.restore();
    }

    {
        UndoMacroScope macro(finalizeText());
        if (Entity* sends = dataSet->model()->entity(QStringLiteral("MixerSend"))) {
            for (ManagedObject* object : sends->instances(true)) {
                auto* send = qobject_cast<MixerSend*>(object);
                if (send && send->isConnectedToGraph())
                    send->setInputFormat(send->inputFormat());
            }
        }
        if (progress)
            progress->advanceProgress(progressText(), 1, steps);
    }
    dataSet->undoStack()->clear();
    Analytics::sendTiming(QStringLiteral("project"), QStringLiteral("finalizeMigration"), elapsed.elapsed(),
        QLatin1String(""));
}

void settleObjectFiles(ManagedObjectDataSet* dataSet)
{
    for (ManagedObjectFileMapper* file : sortedFiles(dataSet->registry()->fileMappers())) {
        if (needsWriting(file))
            file->addChanges(ManagedObjectFileMapper::kStickyModified);
        else
            file->settleUnchanged();
    }
}
