#include "ManagedObjectDataSet.h"

#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "Model.h"
#include "UndoStack.h"

ManagedObjectDataSet::ManagedObjectDataSet(Model* model, QObject* parent)
    : QObject(parent)
    , mModel(model)
    , mUndoStack(new UndoStack(this))
    , mFileSystem(new FileSystem(this))
{
    if (mModel)
        mModel->setCurrentDataSet(this);
}

ManagedObjectDataSet::~ManagedObjectDataSet()
{
    // The undo history holds references to objects: drop it before the registry goes.
    mUndoStack->clear();
    delete mRegistry;
    mRegistry = nullptr;
    if (mModel && mModel->currentDataSet() == this)
        mModel->setCurrentDataSet(nullptr);
}

void ManagedObjectDataSet::setRegistry(ManagedObjectDataSetRegistry* registry)
{
    if (registry == mRegistry)
        return;
    delete mRegistry;
    mRegistry = registry;
}

bool ManagedObjectDataSet::hasUnsavedChanges() const
{
    return !mUndoStack->isClean();
}
