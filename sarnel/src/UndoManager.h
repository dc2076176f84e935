#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class EditCommand;
class Model;
class UndoMacroCommand;

// Decides for every model edit whether it is recorded or only run: commands are
// recorded only while an undo macro is open, and a whole macro becomes one step on
// the undo stack of the data set whose objects it changed. A macro that changes the
// objects of several projects (a script working on a second one) becomes one step,
// with the same text, on each of their stacks.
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
    // Drops what the open macro recorded for the model's objects, for a project that closes
    // while the macro is open: those edits have no stack left to go to.
    void dropEditsOf(Model* model);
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

    // An open macro with its levels, held aside.
    struct Context
    {
        UndoMacroCommand* macro = nullptr;
        QPointer<Model> macroModel;
        bool macroModelSet = false;
        QList<QPair<QPointer<Model>, UndoMacroCommand*>> otherMacros;
        bool cancelled = false;
        int depth = 0;
    };
    // Puts the given macro in place of the open one and hands that back: a running script's
    // macro is held aside while the designer's input is served, so that the designer's edits
    // are steps of their own.
    Context swapContext(Context context);

private:
    UndoManager() = default;

    UndoMacroCommand* macroFor(Model* model);

    UndoMacroCommand* mMacro = nullptr;
    // Guarded: a script may close a project it edited before its macro ends.
    QPointer<Model> mMacroModel;
    bool mMacroModelSet = false;
    // The macros of the other models the open macro changed, in the order they were met.
    QList<QPair<QPointer<Model>, UndoMacroCommand*>> mOtherMacros;
    bool mCancelled = false;
    bool mSuspended = false;
    int mDepth = 0;
};
