#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class ManagedObject;
class ManagedObjectDataSet;
class ManagedObjectFileMapper;
class RestorePoint;
class SignalCompressor;
class WorkState;

// The edits of one data set: which object files hold changes not yet on disk, the
// immediate writing of files whose objects have no undo, and the save sequence.
class UnitOfWork : public QObject
{
    Q_OBJECT
public:
    // Which object files objectFilesToCommit gives.
    enum CommitMode
    {
        AllProjectFiles = 0,
        Uncommitted = 1,
        UncommittedProjectFiles = 2
    };

    // Where a save writes: the project's own folder unless a new location is asked for.
    struct SaveRequest
    {
        QString targetFolder;
        bool newLocation = false;
    };

    explicit UnitOfWork(ManagedObjectDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~UnitOfWork() override;

    ManagedObjectDataSet* dataSet() const { return mDataSet; }
    void setDataSet(ManagedObjectDataSet* dataSet) { mDataSet = dataSet; }

    bool isIgnoringChanges() const { return mIgnoringChanges; }
    // A project's saves refuse objects new to a file that lack a link they require (see
    // refuseIncompleteObjects); a bare unit of work writes what its files hold.
    void setRefusingIncompleteObjects(bool refusing) { mRefusingIncompleteObjects = refusing; }
    void setIgnoringChanges(bool ignoring);

    // The files edited since the current edit session began.
    const QSet<ManagedObjectFileMapper*>& editedFiles() const { return mEditedFiles; }
    QSet<ManagedObjectFileMapper*> uncommittedFiles() const { return mUncommitted; }
    bool hasUncommittedWork() const { return !mUncommitted.isEmpty(); }
    // Edits that no undo stack holds (of files whose objects have no undo, such as the assets
    // folder's settings), not yet written.
    bool hasUnrecordedWork() const;
    // Kept by the files' change counters.
    void setFileUncommitted(ManagedObjectFileMapper* file, bool uncommitted);
    QSet<ManagedObjectFileMapper*> objectFilesToCommit(int mode) const;

    void objectChanged(ManagedObject* object);
    // A change of per-user (transient) data: the object's per-user file is written on save.
    void transientObjectChanged(ManagedObject* object);

    // Saves into the project folder.
    bool save();
    bool save(const SaveRequest& request);
    virtual QList<WorkState*> createSaveStates(const SaveRequest& request);
    // Runs work steps on their own thread behind the progress dialog; true when every step
    // succeeded (a cancelled run did not).
    bool run(const QList<WorkState*>& states);
    // Writes the per-user files alone, on the calling thread.
    bool commitTransientFiles();

    // The per-user files to write on save: those of files with changed per-user data and of
    // the files the save writes.
    virtual QSet<ManagedObjectFileMapper*> transientFileMappers() const;

public slots:
    void finalizeEditSession();

signals:
    void hasUncommittedWorkChanged();
    void ignoringChanges(bool ignoring);
    void cancel();
    // An edit session ended with these files edited.
    void sessionFinished(const QSet<ManagedObjectFileMapper*>& files);

protected:
    virtual void willFinalizeEditSession() { }

private:
    QString projectFolder() const;
    // After a save: names the files it wrote that the tree cannot place, and those it wrote without the
    // links the open left out (once per file).
    void tellWhatTheSaveKeptOut(const QList<ManagedObjectFileMapper*>& files);
    // Before a save: false, with a box naming them, when the files hold objects new to them that lack a link
    // they require (a script's object given its holder but not its parameter); written, the next open would
    // leave them out.
    bool refuseIncompleteObjects(const QList<ManagedObjectFileMapper*>& files);
    // Before a save: the object files changed on disk since they were read or written here. Those that hold
    // no edit of this session are read again; for those that do, the designer chooses to write over them
    // (the versions on disk kept in a folder the message names) or to save nothing. False when the save is
    // not to run.
    bool takeOutsideChanges(const QString& folder);

    ManagedObjectDataSet* mDataSet;
    bool mIgnoringChanges = false;
    QSet<ManagedObjectFileMapper*> mUncommitted;
    QSet<ManagedObjectFileMapper*> mEditedFiles;
    QSet<ManagedObjectFileMapper*> mTransientChanged;
    SignalCompressor* mCompressor;
    std::unique_ptr<RestorePoint> mRestorePoint;
    // Files written without the links the open left out, whose loss the designer was told of.
    QSet<QString> mToldLeftOutLinks;
    bool mRefusingIncompleteObjects = false;
};
