/*
 * Forwards begin, end and cancel to the one UndoManager; mOpen keeps the destructor from ending a
 * macro that end() has already closed.
 */
#include "UndoMacroScope.h"

#include "UndoManager.h"

UndoMacroScope::UndoMacroScope(const QString& text, UndoMacroCommand* command)
    : mOpen(true)
{
    UndoManager::instance()->beginMacro(text, command);
}

UndoMacroScope::~UndoMacroScope()
{
    if (mOpen) {
        mOpen = false;
        UndoManager::instance()->endMacro();
    }
}

void UndoMacroScope::end()
{
    mOpen = false;
    UndoManager::instance()->endMacro();
}

void UndoMacroScope::cancel()
{
    UndoManager::instance()->cancelMacro();
}
