#pragma once

#include <QObject>

class FileSystem;
class ManagedObject;
class ManagedObjectDataSetRegistry;
class Model;
class UndoStack;
class UnitOfWork;

// The open content of one Model (a project, the preferences) with its undo stack,
// registry and unit of work.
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

    // True when the undo stack is not at its clean state.
    bool hasUnsavedChanges() const;

signals:
    void invalidReferenceAddedToObject(ManagedObject* object);
    void invalidReferenceRemovedFromObject(ManagedObject* object);
    void closing();

private:
    Model* mModel;
    UnitOfWork* mUnitOfWork = nullptr;
    UndoStack* mUndoStack;
    FileSystem* mFileSystem;
    ManagedObjectDataSetRegistry* mRegistry = nullptr;
};
