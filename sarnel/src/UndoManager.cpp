/*
 * Gathers the edits pushed between the outermost beginMacro() and its endMacro() into one macro
 * command per model. push() runs a command through macroFor(), which picks or creates the model's
 * macro, and the last endMacro() either pushes those macros on the undo stacks or, after
 * cancelMacro(), undoes them. mMacro is the open macro and serves the first model met; later
 * models go to mOtherMacros. Each beginMacro() needs its endMacro(), since only mDepth tells when
 * the outermost level closes.
 */
#include "UndoManager.h"

#include "FatalError.h"
#include "Log.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "UndoMacroCommand.h"
#include "UndoStack.h"

#include <utility>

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
    // Only the outermost text names the step. The command was handed over by the caller, so it is
    // deleted here.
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
    // An edit outside a macro, under suspension or not undoable still happens; it just leaves
    // nothing to undo.
    if (!records(command->isUndoable())) {
        command->redo();
        delete command;
        return;
    }
    if (UndoStack* stack = undoStackOf(model)) {
        if (stack->isUndoing())
            fatalError(QStringLiteral("UndoManager::push: Attempted to push while undoing"));
        if (stack->isRedoing())
            fatalError(QStringLiteral("UndoManager::push: Attempted to push while redoing"));
    }
    macroFor(model)->addCommand(command);
}

UndoMacroCommand* UndoManager::macroFor(Model* model)
{
    // The flag tells "no model yet" from a null model, which a null pointer alone could not. A
    // script that edits projects A, B and A again gets mMacro for A, one added macro for B, and
    // mMacro once more.
    if (!mMacroModelSet || mMacroModel == model) {
        mMacroModel = model;
        mMacroModelSet = true;
        return mMacro;
    }
    for (const auto& other : qAsConst(mOtherMacros)) {
        if (other.first == model)
            return other.second;
    }
    writeLog(LogCategoryGeneral, LogLevelVerbose,
        QStringLiteral("Macro: %1 (also in another project)").arg(mMacro->text()));
    auto* macro = new UndoMacroCommand;
    macro->setText(mMacro->text());
    mOtherMacros.append({ model, macro });
    return macro;
}

void UndoManager::endMacro()
{
    if (!mMacro)
        fatalError(QStringLiteral("Attempted to end macro while none active"));
    // With two levels open, the first call leaves mDepth at 1 and returns; the second brings it to
    // 0 and closes the macro.
    if (--mDepth != 0)
        return;
    QList<QPair<QPointer<Model>, UndoMacroCommand*>> macros { { mMacroModel, mMacro } };
    macros.append(mOtherMacros);
    if (mCancelled) {
        // Undone in the reverse of the order the models were met.
        for (int i = macros.size() - 1; i >= 0; --i) {
            UndoMacroCommand* macro = macros.at(i).second;
            // The edits of a project closed meanwhile went with it.
            if (macros.at(i).first && macro->commandCount() > 0)
                macro->undo();
            delete macro;
        }
    } else {
        for (const auto& entry : qAsConst(macros)) {
            UndoMacroCommand* macro = entry.second;
            UndoStack* stack = macro->commandCount() > 0 ? undoStackOf(entry.first) : nullptr;
            // The stack owns the macro from here on; without a stack it is deleted below.
            if (stack)
                stack->push(macro);
            else
                // Empty, or the model has no data set to keep the step: the edits stay, unrecorded.
                delete macro;
        }
    }
    mMacro = nullptr;
    mMacroModel = nullptr;
    mMacroModelSet = false;
    mOtherMacros.clear();
    mCancelled = false;
}

void UndoManager::dropEditsOf(Model* model)
{
    if (!mMacro || !model)
        return;
    for (int i = mOtherMacros.size() - 1; i >= 0; --i) {
        if (mOtherMacros.at(i).first == model)
            delete mOtherMacros.takeAt(i).second;
    }
    // The macro is replaced rather than set to null, because records() and endMacro() take a null
    // mMacro for no open macro. The next model edited then takes the freed place.
    if (mMacroModelSet && mMacroModel == model) {
        auto* fresh = new UndoMacroCommand;
        fresh->setText(mMacro->text());
        delete mMacro;
        mMacro = fresh;
        mMacroModel = nullptr;
        mMacroModelSet = false;
    }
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

// The returned Context carries the raw macro pointers, so its holder must hand it back in a later
// swap for that macro to be ended. A default Context leaves no macro open.
UndoManager::Context UndoManager::swapContext(Context context)
{
    Context previous;
    previous.macro = std::exchange(mMacro, context.macro);
    previous.macroModel = std::exchange(mMacroModel, context.macroModel);
    previous.macroModelSet = std::exchange(mMacroModelSet, context.macroModelSet);
    previous.otherMacros = std::exchange(mOtherMacros, context.otherMacros);
    previous.cancelled = std::exchange(mCancelled, context.cancelled);
    previous.depth = std::exchange(mDepth, context.depth);
    return previous;
}
