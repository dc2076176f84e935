#include "UndoManager.h"

#include "FatalError.h"
#include "Log.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "UndoMacroCommand.h"
#include "UndoStack.h"

namespace {
UndoStack* undoStackOf(Model* model)
{
    ManagedObjectDataSet* dataSet = model ? model->currentDataSet() : nullptr;
    return dataSet ? dataSet->undoStack() : nullptr;
}
} // namespace

UndoManager* UndoManager::instance()
{
    static UndoManager* sInstance = new UndoManager;
    return sInstance;
}

void UndoManager::beginMacro(const QString& text, UndoMacroCommand* command)
{
    if (mDepth == 0)
        writeLog(LogCategoryGeneral, LogLevelVerbose, QStringLiteral("Macro: %1").arg(text));
    else
        writeLog(LogCategoryGeneral, LogLevelVerbose,
            QStringLiteral("Macro: %1 (at depth %2)").arg(text).arg(mDepth));
    ++mDepth;
    if (mMacro || mCancelled) {
        // Nested levels add nothing of their own.
        delete command;
        return;
    }
    mMacro = command ? command : new UndoMacroCommand;
    mMacro->setText(text);
}

void UndoManager::push(Model* model, EditCommand* command)
{
    if (!records(command->isUndoable())) {
        command->redo();
        delete command;
        return;
    }
    if (mMacroModel && mMacroModel != model)
        fatalError(QStringLiteral("Attempted to change model for edit during undo macro"));
    mMacroModel = model;
    if (UndoStack* stack = undoStackOf(model)) {
        if (stack->isUndoing())
            fatalError(QStringLiteral("UndoManager::push: Attempted to push while undoing"));
        if (stack->isRedoing())
            fatalError(QStringLiteral("UndoManager::push: Attempted to push while redoing"));
    }
    mMacro->addCommand(command);
}

void UndoManager::endMacro()
{
    if (!mMacro)
        fatalError(QStringLiteral("Attempted to end macro while none active"));
    if (--mDepth != 0)
        return;
    UndoMacroCommand* macro = mMacro;
    if (macro && macro->commandCount() > 0) {
        UndoStack* stack = undoStackOf(mMacroModel);
        if (mCancelled) {
            macro->undo();
            delete macro;
        } else if (stack) {
            stack->push(macro);
        } else {
            // The model has no data set to keep the step: the edits stay, unrecorded.
            delete macro;
        }
    } else {
        delete macro;
    }
    mMacro = nullptr;
    mMacroModel = nullptr;
    mCancelled = false;
}

void UndoManager::cancelMacro()
{
    writeLog(LogCategoryGeneral, LogLevelVerbose,
        QStringLiteral("Macro Cancelled: %1").arg(mMacro ? mMacro->text() : QString()));
    mCancelled = true;
}

bool UndoManager::isBusy(Model* model) const
{
    if (mMacro)
        return true;
    const UndoStack* stack = undoStackOf(model);
    return stack && (stack->isUndoing() || stack->isRedoing());
}

bool UndoManager::setSuspended(bool suspended)
{
    const bool previous = mSuspended;
    mSuspended = suspended;
    return previous;
}
