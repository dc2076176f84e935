#pragma once

#include <QObject>

class EditCommand;
class Model;
class UndoMacroCommand;

// Decides for every model edit whether it is recorded or only run: commands are
// recorded only while an undo macro is open, and a whole macro becomes one step on
// the undo stack of the data set whose objects it changed.
class UndoManager : public QObject
{
    Q_OBJECT
public:
    static UndoManager* instance();

    // Opens a macro level; `command` is an optional macro command (owned), null for a plain one.
    void beginMacro(const QString& text, UndoMacroCommand* command = nullptr);
    void endMacro();
    // The open macro is undone and dropped when its outermost level ends.
    void cancelMacro();
    // Runs the command, and keeps it in the open macro when it is recorded. Takes ownership.
    void push(Model* model, EditCommand* command);
    // True when a command with that undoable flag, pushed now, would be kept in the macro.
    bool records(bool undoable) const { return undoable && mMacro && !mSuspended; }
    // True while a macro is open, or while the model's undo stack is undoing or redoing.
    bool isBusy(Model* model) const;

    bool isMacroOpen() const { return mMacro != nullptr; }
    int depth() const { return mDepth; }
    bool isCancelled() const { return mCancelled; }
    bool isSuspended() const { return mSuspended; }
    // Returns the previous value; callers restore it afterwards.
    bool setSuspended(bool suspended);

private:
    UndoManager() = default;

    UndoMacroCommand* mMacro = nullptr;
    Model* mMacroModel = nullptr;
    bool mCancelled = false;
    bool mSuspended = false;
    int mDepth = 0;
};
