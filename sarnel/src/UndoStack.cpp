#include "UndoStack.h"

#include "ActionCounter.h"
#include "DeferredLoadWork.h"
#include "Log.h"
#include "UndoMacroCommand.h"

namespace {
// Sets a flag for the length of a scope and restores its previous value on every way out.
class FlagGuard
{
public:
    explicit FlagGuard(bool& flag)
        : mFlag(flag)
        , mPrevious(flag)
    {
        mFlag = true;
    }
    ~FlagGuard() { mFlag = mPrevious; }

private:
    bool& mFlag;
    bool mPrevious;
};

QString commandText(const QUndoStack* stack, int index)
{
    const QUndoCommand* command = stack->command(index);
    return command ? command->text() : QString();
}
} // namespace

UndoStack::UndoStack(QObject* parent)
    : QUndoStack(parent)
{
}

void UndoStack::undo()
{
    ActionCounter::instance()->advance();
    mUndoFailures.clear();
    EditCommand::takeUndoFailures();
    {
        FlagGuard guard(mUndoing);
        writeLog(
            LogCategoryGeneral, LogLevelVerbose, QStringLiteral("Undo: %1").arg(commandText(this, index() - 1)));
        // An edit of thousands of objects would have each group bus derive its format, and the master
        // bank gather the mixer's buses, once per bus it touches: once at the end instead.
        const DeferredLoadWork::Scope oneUpdate;
        QUndoStack::undo();
    }
    mUndoFailures = EditCommand::takeUndoFailures();
    if (mUndoFailures.isEmpty())
        return;
    writeLog(LogCategoryGeneral, LogLevelError,
        QStringLiteral("Undo failed: %1: %2").arg(commandText(this, index()), mUndoFailures.join(QLatin1Char('\n'))));
    // The macro put itself back as it was done: the stack steps forward again over it without
    // running it, so that the step stays to be undone and the project stays modified.
    auto* macro = dynamic_cast<UndoMacroCommand*>(const_cast<QUndoCommand*>(command(index())));
    if (!macro)
        return;
    macro->skipNextRedo();
    FlagGuard guard(mRedoing);
    QUndoStack::redo();
}

void UndoStack::redo()
{
    ActionCounter::instance()->advance();
    FlagGuard guard(mRedoing);
    writeLog(LogCategoryGeneral, LogLevelVerbose, QStringLiteral("Redo: %1").arg(commandText(this, index())));
    const DeferredLoadWork::Scope oneUpdate;
    QUndoStack::redo();
}
