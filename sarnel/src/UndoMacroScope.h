#pragma once

class QString;
class UndoMacroCommand;

// Opens a named undo macro for the length of a block, so that one user action is
// one undo step.
class UndoMacroScope
{
public:
    explicit UndoMacroScope(const QString& text, UndoMacroCommand* command = nullptr);
    ~UndoMacroScope();

    UndoMacroScope(const UndoMacroScope&) = delete;
    UndoMacroScope& operator=(const UndoMacroScope&) = delete;

    // Closes the macro now.
    void end();
    // Marks the macro cancelled; the destructor then ends it, which undoes its edits.
    void cancel();

private:
    bool mOpen;
};
