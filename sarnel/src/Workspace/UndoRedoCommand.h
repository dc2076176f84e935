#pragma once

#include "Command.h"

#include <QPointer>

class UndoStack;

// "Undo %1" / "Redo %1" of a project's undo stack, bound to every window of the project.
class UndoRedoCommand : public Command
{
    Q_OBJECT
public:
    UndoRedoCommand(UndoStack* stack, bool undo, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QPointer<UndoStack> mStack;
    bool mUndo;
};
