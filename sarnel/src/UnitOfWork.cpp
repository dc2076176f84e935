/*
 * Keeps track of the object files with unwritten edits and writes them, as a whole save or one by
 * one. objectChanged() notes the edited file and triggers the compressor, whose signal ends the
 * session in finalizeEditSession(). save() first passes its checks (recovery data, lock, files
 * changed outside, incomplete objects), then createSaveStates() lists the steps and run() executes
 * them on a thread behind a modal dialog. mUncommitted drives both paths; mIgnoringChanges is on
 * while run() works, so that changes reported meanwhile are not taken for edits.
 */
#include "UnitOfWork.h"

#include "ClearUnsavedDataDirectoryState.h"
#include "CloneSourceDirectoryState.h"
#include "CommitDialog.h"
#include "CreatingRestorePointState.h"
#include "DestroyingRestorePointState.h"
#include "Entity.h"
#include "Framework/DurableFile.h"
#include "Framework/Log.h"
#include "Framework/TextUtilities.h"
#include "ExtendedMessageBox.h"
#include "FileSystem.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ModelCheck.h"
#include "RestorePoint.h"
#include "SaveLock.h"
#include "ScopedLoadTimer.h"
#include "SignalCompressor.h"
#include "UndoManager.h"
#include "UndoStack.h"
#include "WorkStateMachine.h"
#include "WritingPersistentState.h"
#include "WritingTransientState.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

UnitOfWork::UnitOfWork(ManagedObjectDataSet* dataSet, QObject* parent)
    : QObject(parent)
    , mDataSet(dataSet)
    , mCompressor(new SignalCompressor(this))
{
    mCompressor->setInterval(500);
    connect(mCompressor, &SignalCompressor::triggered, this, &UnitOfWork::finalizeEditSession);
}

UnitOfWork::~UnitOfWork() = default;

void UnitOfWork::setIgnoringChanges(bool ignoring)
{
    mIgnoringChanges = ignoring;
    emit ignoringChanges(ignoring);
}

void UnitOfWork::setFileUncommitted(ManagedObjectFileMapper* file, bool uncommitted)
{
    if (uncommitted)
        mUncommitted.insert(file);
    else
        mUncommitted.remove(file);
}

// Looks among the uncommitted files for one edited since it was read whose root's entity has no
// undo support. A file without a root object or entity does not count.
bool UnitOfWork::hasUnrecordedWork() const
{
    for (const ManagedObjectFileMapper* file : mUncommitted) {
        const ManagedObject* root = file->rootObject();
        if (root && root->entity() && !root->entity()->isUndoSupported() && file->isEditedSinceRead())
            return true;
    }
    return false;
}

// A registry's folder wins even if it is empty; the file system is asked only when there is no
// registry.
QString UnitOfWork::projectFolder() const
{
    ManagedObjectDataSetRegistry* registry = mDataSet ? mDataSet->registry() : nullptr;
    if (registry)
        return registry->projectFolder();
    if (mDataSet && mDataSet->fileSystem())
        return mDataSet->fileSystem()->sourceDirectory().absolutePath();
    return QString();
}

QSet<ManagedObjectFileMapper*> UnitOfWork::objectFilesToCommit(int mode) const
{
    // This mode returns the set as it is, files under ".user" included; the other paths below
    // filter those out.
    if (mode == Uncommitted)
        return mUncommitted;
    QSet<ManagedObjectFileMapper*> files;
    if (mode == UncommittedProjectFiles)
        files = mUncommitted;
    else if (mDataSet && mDataSet->registry())
        files = mDataSet->registry()->fileMappers();
    // Both sides are case-folded and use forward slashes, and the closing slash keeps the test to
    // the folder itself: "/p/.user/a.xml" is left out, "/p/.user2/a.xml" stays.
    const QString userFolder
        = QDir::cleanPath(QDir(projectFolder()).absoluteFilePath(QStringLiteral(".user"))).toCaseFolded()
        + QLatin1Char('/');
    QSet<ManagedObjectFileMapper*> result;
    for (ManagedObjectFileMapper* file : qAsConst(files)) {
        const QString path = file->filePath().replace(QLatin1Char('\\'), QLatin1Char('/')).toCaseFolded();
        if (!path.startsWith(userFolder))
            result.insert(file);
    }
    return result;
}

void UnitOfWork::objectChanged(ManagedObject* object)
{
    if (mIgnoringChanges || !object)
        return;
    ManagedObjectDataSetRegistry* registry = mDataSet ? mDataSet->registry() : nullptr;
    if (!registry && object->dataSet())
        registry = object->dataSet()->registry();
    // An object that no file holds ends here: it marks nothing and starts no session.
    ManagedObjectFileMapper* mapper = registry ? registry->mapperForObject(object) : nullptr;
    if (!mapper)
        return;
    mapper->updateMembership(object);
    mEditedFiles.insert(mapper);
    mCompressor->trigger();
}

// Neither the compressor nor a session is involved: the file is only remembered until a save or
// commitTransientFiles() writes it.
void UnitOfWork::transientObjectChanged(ManagedObject* object)
{
    if (mIgnoringChanges || !object)
        return;
    ManagedObjectDataSetRegistry* registry = mDataSet ? mDataSet->registry() : nullptr;
    if (ManagedObjectFileMapper* mapper = registry ? registry->mapperForObject(object) : nullptr)
        mTransientChanged.insert(mapper);
}

void UnitOfWork::finalizeEditSession()
{
    ManagedObjectDataSet* dataSet = mDataSet;
    // Not while a macro is open, nor while a run writes the files on its own thread or a load builds them:
    // the session is tried again later.
    if (mIgnoringChanges || (dataSet && UndoManager::instance()->isBusy(dataSet->model()))) {
        mCompressor->trigger();
        return;
    }
    willFinalizeEditSession();
    // A copy, because files that are written leave mUncommitted inside the loop.
    const QSet<ManagedObjectFileMapper*> files = mUncommitted;
    for (ManagedObjectFileMapper* file : files) {
        const ManagedObject* root = file->rootObject();
        const bool undoable = root && root->entity() && root->entity()->isUndoSupported();
        // Files of types with undo support, and those whose content file has a file system, wait
        // for save(). The rest are written at once; one that fails stays in mUncommitted and is
        // tried again by the next session.
        if (undoable || file->contentFile().fileSystem())
            continue;
        QString error;
        if (file->writeFile(error)) {
            file->finishSave();
            mUncommitted.remove(file);
        }
    }
    // Copied and cleared before the signals, so that an edit made by a slot counts for the next
    // session instead of being wiped.
    const QSet<ManagedObjectFileMapper*> edited = mEditedFiles;
    mEditedFiles.clear();
    emit hasUncommittedWorkChanged();
    emit sessionFinished(edited);
}

QSet<ManagedObjectFileMapper*> UnitOfWork::transientFileMappers() const
{
    QSet<ManagedObjectFileMapper*> result;
    if (!mDataSet || !mDataSet->registry())
        return result;
    const QSet<ManagedObjectFileMapper*> known = mDataSet->registry()->fileMappers();
    for (ManagedObjectFileMapper* file : mTransientChanged + mUncommitted) {
        // The registry is asked first, by pointer value alone: a mapper it no longer knows is not
        // dereferenced.
        if (known.contains(file) && file->isLive() && !file->isRemovedRoot())
            result.insert(file);
    }
    return result;
}

QList<WorkState*> UnitOfWork::createSaveStates(const SaveRequest& request)
{
    QList<WorkState*> states;
    const QString folder = projectFolder();
    const QList<ManagedObjectFileMapper*> files = objectFilesToCommit(Uncommitted).values();
    const QList<ManagedObjectFileMapper*> userFiles = transientFileMappers().values();
    RestorePoint* restorePoint = nullptr;
    if (!request.newLocation) {
        // The states get a plain pointer to the restore point, so mRestorePoint must outlive
        // run(); save() resets it only afterwards.
        mRestorePoint = std::make_unique<RestorePoint>(
            QDir(request.targetFolder.isEmpty() ? folder : request.targetFolder));
        restorePoint = mRestorePoint.get();
        QStringList userPaths;
        for (const ManagedObjectFileMapper* file : userFiles) {
            if (!file->userFilePath().isEmpty())
                userPaths.append(file->userFilePath());
        }
        // The order matters: the restore point comes before the first write and is destroyed only
        // after both writing steps, and the folder of unsaved data is cleared last, after the
        // files are written.
        states.append(new CreatingRestorePointState(this, files, restorePoint, userPaths));
    } else {
        // For a new location the source folder is cloned first, and the writers get a null restore
        // point.
        mRestorePoint.reset();
        states.append(new CloneSourceDirectoryState(this, QDir(request.targetFolder)));
    }
    states.append(new WritingPersistentState(this, files, restorePoint));
    states.append(new WritingTransientState(this, userFiles, restorePoint, files));
    if (restorePoint)
        states.append(new DestroyingRestorePointState(this, restorePoint));
    // Taken from the project's own folder, even when the save goes to another target.
    states.append(new ClearUnsavedDataDirectoryState(
        this, QDir(QDir(folder).absoluteFilePath(QStringLiteral(".unsaved")))));
    return states;
}

bool UnitOfWork::save()
{
    return save(SaveRequest { projectFolder(), false });
}

bool UnitOfWork::save(const SaveRequest& request)
{
    ScopedLoadTimer timer(QStringLiteral("Saving project"));
    // One save of a folder at a time, and none while another process rolls back one of its
    // saves: the lock names this process for as long as the save runs.
    SaveLock lock(request.targetFolder.isEmpty() ? projectFolder() : request.targetFolder);
    // Work a crashed session staged, which this session did not take on (the command line leaves it for the
    // windowed tool): the save stages into that folder and clears it, so it would discard work it never wrote.
    FileSystem* files = mDataSet ? mDataSet->fileSystem() : nullptr;
    const QDir staging(QDir(projectFolder()).absoluteFilePath(QStringLiteral(".unsaved")));
    if (files && !files->mappingFileExists() && FileSystem::holdsRecoveryData(staging)) {
        ExtendedMessageBox::warning(nullptr, tr("Error"),
            tr("The project was not saved: \"%1\" holds unsaved work of an earlier session, which the save would "
               "replace. Open the project in the windowed tool to recover or discard that work, then save again.")
                .arg(QDir::toNativeSeparators(staging.absolutePath())),
            QMessageBox::Ok);
        return false;
    }
    QString lockError;
    if (!request.newLocation && !lock.acquire(lockError)) {
        ExtendedMessageBox::warning(nullptr, tr("Error"), lockError, QMessageBox::Ok);
        return false;
    }
    // Runs after the lock is taken and before the list of files is gathered, as it can reload
    // files.
    if (!request.newLocation && !takeOutsideChanges(request.targetFolder.isEmpty() ? projectFolder() : request.targetFolder))
        return false;
    // Kept aside now because a successful run() empties mUncommitted, while the steps after it
    // still need to know what was written.
    const QList<ManagedObjectFileMapper*> saving = objectFilesToCommit(Uncommitted).values();
    if (mRefusingIncompleteObjects && !refuseIncompleteObjects(saving))
        return false;
    const bool saved = run(createSaveStates(request));
    mRestorePoint.reset();
    // Whether written, left as they were or put back by the restore point, the files the save wrote are now
    // the ones this session knows; after a save to a new place, all of that place, which the next save writes.
    // A file the save did not write keeps the state it was read in: one changed outside meanwhile is still
    // told at the next save.
    if ((saved || !request.newLocation) && mDataSet && mDataSet->registry()) {
        const QSet<ManagedObjectFileMapper*> written(saving.cbegin(), saving.cend());
        for (ManagedObjectFileMapper* file : mDataSet->registry()->fileMappers()) {
            if (request.newLocation || written.contains(file))
                file->recordDiskState();
        }
    }
    if (saved)
        tellWhatTheSaveKeptOut(saving);
    return saved;
}

// Returns whether the save may go on. Files changed on disk fall into two groups: those without
// unsaved edits are read again without a question, those with edits need the designer's answer and
// a copy of the disk version.
bool UnitOfWork::takeOutsideChanges(const QString& folder)
{
    ManagedObjectDataSetRegistry* registry = mDataSet ? mDataSet->registry() : nullptr;
    if (!registry)
        return true;
    QSet<QString> unedited;
    QList<ManagedObjectFileMapper*> edited;
    for (ManagedObjectFileMapper* file : registry->fileMappers()) {
        if (!file->changedOnDisk())
            continue;
        if (mUncommitted.contains(file) && file->isModified())
            edited.append(file);
        else
            unedited.insert(file->filePath());
    }
    if (!unedited.isEmpty()) {
        // As after a revert or a sync: the files are read again, and no undo reaches across the reload.
        if (UndoStack* undo = mDataSet->undoStack())
            undo->clear();
        // Done before the question below, so the reloaded files stay reloaded even if the answer
        // is to cancel.
        registry->reloadFiles(unedited);
    }
    if (edited.isEmpty())
        return true;
    // The mappers come out of a hash set, whose order can differ from run to run.
    std::sort(edited.begin(), edited.end(), [](const ManagedObjectFileMapper* a, const ManagedObjectFileMapper* b) {
        return a->filePath() < b->filePath();
    });
    const QDir project(folder);
    const QString keptIn = project.absoluteFilePath(
        QStringLiteral(".user/Overwritten/%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    QStringList lines;
    for (const ManagedObjectFileMapper* file : qAsConst(edited))
        lines.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(file->filePath()), file->typeDisplayName()));
    const QMessageBox::StandardButton answer = ExtendedMessageBox::warning(nullptr, tr("Files Changed on Disk"),
        tr("These object files changed on disk since Zevo Sarnel read or saved them (source control, a merge or "
           "another program changed them), and they hold edits of yours that are not saved:\n%1\n\n"
           "Save writes your edits over them, and keeps the versions on disk in \"%2\". "
           "Cancel saves nothing: your edits stay unsaved and the files stay as they are on disk.")
            .arg(lines.join(QLatin1Char('\n')), QDir::toNativeSeparators(keptIn)),
        QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Save)
        return false;
    for (const ManagedObjectFileMapper* file : qAsConst(edited)) {
        const QString from = file->filePath();
        // A file that is gone from the disk has no version to keep, so it does not hold up the
        // save.
        if (!QFileInfo(from).isFile())
            continue;
        // The path inside the project is kept: "/p/Event/a.xml" goes to "Event/a.xml" under
        // keptIn, so files of the same name in different folders stay apart.
        const QString to = QDir(keptIn).absoluteFilePath(project.relativeFilePath(from));
        QString copyError;
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !DurableFile::copyWhole(from, to, copyError)) {
            ExtendedMessageBox::warning(nullptr, tr("Error"),
                tr("The project was not saved: the version on disk of \"%1\" could not be kept in \"%2\". %3")
                    .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), copyError),
                QMessageBox::Ok);
            // Stops before the save writes any project file; copies made so far stay in keptIn.
            return false;
        }
    }
    return true;
}

bool UnitOfWork::refuseIncompleteObjects(const QList<ManagedObjectFileMapper*>& files)
{
    QStringList lines;
    for (const ManagedObjectFileMapper* file : files) {
        const QList<ManagedObject*> incomplete = file->newInvalidObjects();
        const QSet<ManagedObject*> out(incomplete.cbegin(), incomplete.cend());
        // Each with the links that keep it out; one held out by another of them is left to that one.
        const int first = lines.size();
        for (ManagedObject* object : incomplete) {
            const QStringList reasons = model_check::unmetRequirements(object, out);
            if (!reasons.isEmpty())
                lines.append(QStringLiteral("%1: the %2: %3")
                                 .arg(QDir::toNativeSeparators(file->filePath()), model_check::objectText(object),
                                     reasons.join(QStringLiteral("; "))));
        }
        // Two objects that require each other are each left to the other, which would leave the
        // file with no line at all; this line stands in for them and names the first object.
        if (!incomplete.isEmpty() && lines.size() == first)
            lines.append(tr("%1: the %2 and the objects it holds require one another")
                             .arg(QDir::toNativeSeparators(file->filePath()), model_check::objectText(incomplete.first())));
    }
    if (lines.isEmpty())
        return true;
    std::sort(lines.begin(), lines.end());
    const QString text = tr("The project was not saved: these objects are placed in the project's files without "
                            "links they require, so the next open would leave them out:\n%1\n\n"
                            "Link what each requires, or delete it, then save again.");
    // The box gets what boxListLines() makes of the lines; above BoxListLines lines, the whole
    // list also goes to the log.
    if (lines.size() > BoxListLines)
        writeLog(LogCategoryGeneral, LogLevelWarning, text.arg(lines.join(QLatin1Char('\n'))));
    ExtendedMessageBox::warning(nullptr, tr("Error"), text.arg(boxListLines(lines).join(QLatin1Char('\n'))), QMessageBox::Ok);
    return false;
}

void UnitOfWork::tellWhatTheSaveKeptOut(const QList<ManagedObjectFileMapper*>& files)
{
    ManagedObjectDataSetRegistry* registry = mDataSet ? mDataSet->registry() : nullptr;
    const QStringList leftOut = registry ? registry->modelProblems() : QStringList();
    QStringList unplaced;
    QStringList dropped;
    for (const ManagedObjectFileMapper* file : files) {
        // The list was gathered before the save ran, so isAlive() checks the pointer before
        // anything is read through it.
        if (!ManagedObjectFileMapper::isAlive(file) || !file->replacedAtLastCommit())
            continue;
        const QString path = QDir::toNativeSeparators(file->filePath());
        if (file->isUnplaced())
            unplaced.append(QStringLiteral("%1: the %2").arg(path, model_check::objectText(file->rootObject())));
        // A path already told is not told again. The test stands outside the loop below, so all
        // the lines of a path are still taken together the first time.
        if (mToldLeftOutLinks.contains(path))
            continue;
        // The colon ends the path: without it "a.xml" would also take the lines of "a.xml2".
        const QString prefix = path + QLatin1Char(':');
        for (const QString& line : leftOut) {
            if (line.startsWith(prefix)) {
                dropped.append(line);
                mToldLeftOutLinks.insert(path);
            }
        }
    }
    std::sort(unplaced.begin(), unplaced.end());
    QStringList texts;
    if (!unplaced.isEmpty())
        texts.append(tr("These objects are not placed in the project's tree: a link up the tree does not resolve "
                        "(the file of what holds them is missing, damaged or holds another object). The save wrote "
                        "them to the files they came from; the project shows them again once that file is back:\n%1")
                         .arg(unplaced.join(QLatin1Char('\n'))));
    if (!dropped.isEmpty())
        texts.append(tr("The save wrote these object files without the links the open left out, which break the "
                        "project's model:\n%1")
                         .arg(dropped.join(QLatin1Char('\n'))));
    if (!texts.isEmpty())
        ExtendedMessageBox::warning(nullptr, tr("Project Saved"), texts.join(QStringLiteral("\n\n")), QMessageBox::Ok);
}

// Returns true only for a run without errors that was not rolled back; an empty list counts as
// nothing saved. It blocks in the dialog's event loop while the machine works.
bool UnitOfWork::run(const QList<WorkState*>& states)
{
    if (states.isEmpty())
        return false;
    int total = 0;
    for (const WorkState* state : states)
        total += state->steps();

    auto* machine = new WorkStateMachine;
    machine->addStates(states);
    // The window the work was started from: the dialog takes the activation while it shows.
    const QPointer<QWidget> startedFrom = QApplication::activeWindow();
    {
        CommitDialog dialog;
        dialog.progressBar()->setRange(1, qMax(1, total));
        // The dialog lives in this thread, so what the machine emits from another thread is queued
        // and delivered by the loop in exec(); a run that finishes before exec() starts still
        // closes the dialog.
        connect(machine, &WorkStateMachine::finished, &dialog, &CommitDialog::accept);
        connect(machine, &WorkStateMachine::error, &dialog, &CommitDialog::showCommitError);
        connect(machine, &WorkStateMachine::statusChanged, &dialog, &CommitDialog::updateStatusText);
        connect(machine, &WorkStateMachine::advance, &dialog, &CommitDialog::advanceProgress);
        // Direct, so that cancel() runs at once in the thread that emits the signal instead of
        // waiting for an event loop to deliver it.
        connect(&dialog, &CommitDialog::cancel, machine, &WorkStateMachine::cancel, Qt::DirectConnection);
        connect(this, &UnitOfWork::cancel, machine, &WorkStateMachine::cancel, Qt::DirectConnection);

        // Set before the thread starts and lifted only after exec() returns, so that changes the
        // work reports are not recorded as edits.
        setIgnoringChanges(true);
        machine->runOnThread();
        dialog.exec();
        setIgnoringChanges(false);
    }
    // The dialog has no parent to hand the activation back to when it closes, and a window manager can even
    // give it the focus just after a quick save closed it, so that the activation goes with it: the window the
    // save came from then holds the keyboard while no window is active, and no shortcut or menu key works until
    // another window is clicked. That window is made active again.
    if (!QApplication::activeWindow() && startedFrom && startedFrom->isVisible()) {
        // startedFrom is a QPointer, so a window deleted while the dialog was up reads as null and
        // is left alone.
        QApplication::setActiveWindow(startedFrom);
        startedFrom->activateWindow();
    }

    // A cancelled run undid its steps: nothing was saved and every file still needs writing.
    const bool succeeded = machine->errorLog().isEmpty() && !machine->wasRolledBack();
    // On failure both sets are left as they are, so the next save covers the same files again.
    if (succeeded) {
        mUncommitted.clear();
        mTransientChanged.clear();
        if (mDataSet && mDataSet->registry()) {
            for (ManagedObjectFileMapper* file : mDataSet->registry()->fileMappers())
                mDataSet->registry()->setFileModified(file, false);
        }
        emit hasUncommittedWorkChanged();
    }
    delete machine;
    return succeeded;
}

// Writes the transient files in the calling thread, with no machine, dialog or restore point.
// mUncommitted is not touched here, and after an error mTransientChanged keeps its files for the
// next attempt.
bool UnitOfWork::commitTransientFiles()
{
    WritingTransientState state(this, transientFileMappers().values());
    state.redo();
    if (!state.errorString().isEmpty())
        return false;
    mTransientChanged.clear();
    return true;
}
