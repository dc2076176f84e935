#pragma once

#include "ManagedObjectPtr.h"

#include <QObject>
#include <QSet>

class FileSystem;
class ManagedObject;
class ManagedObjectDataSetRegistry;
class Model;
class UndoStack;
class UnitOfWork;

// The open content of one Model (a project, the preferences) with its undo stack, file
// system, registry of object files and unit of work.
class ManagedObjectDataSet : public QObject
{
    Q_OBJECT
public:
    ManagedObjectDataSet(Model* model, QObject* parent = nullptr);
    ~ManagedObjectDataSet() override;

    Model* model() const { return mModel; }
    UndoStack* undoStack() const { return mUndoStack; }
    // The project's files on disk.
    FileSystem* fileSystem() const { return mFileSystem; }
    UnitOfWork* unitOfWork() const { return mUnitOfWork; }
    void setUnitOfWork(UnitOfWork* unitOfWork) { mUnitOfWork = unitOfWork; }
    ManagedObjectDataSetRegistry* registry() const { return mRegistry; }
    // The data set owns the registry from then on.
    void setRegistry(ManagedObjectDataSetRegistry* registry);
    ManagedObject* rootObject() const { return mRootObject.data(); }
    void setRootObject(ManagedObject* object) { mRootObject = object; }

    // Sets up the registry and registers the per-user folder and the object-file folders
    // of the model with the file system; called once before anything is loaded.
    void initialize(UnitOfWork* unitOfWork);

    // True when the undo stack is not at its clean state or staged files wait in ".unsaved".
    bool hasUnsavedChanges() const;
    bool hasRequiredSingletons() const;
    bool recoverSingletons();
    ManagedObject* keepOneSingleton(const QSet<ManagedObject*>& instances);

signals:
    // A live object of the data set changed (an edit, its undo or its redo).
    void objectChanged(ManagedObject* object);
    void invalidReferenceAddedToObject(ManagedObject* object);
    void invalidReferenceRemovedFromObject(ManagedObject* object);
    void closing();

private:
    Model* mModel;
    UnitOfWork* mUnitOfWork = nullptr;
    UndoStack* mUndoStack;
    FileSystem* mFileSystem;
    ManagedObjectDataSetRegistry* mRegistry = nullptr;
    ManagedObjectPtr mRootObject;
};
