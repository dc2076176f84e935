#pragma once

#include "Command.h"

#include <QList>

// A command over a fixed list of objects, taken when it is made; the list does not retain them.
class SelectionCommand : public Command
{
    Q_OBJECT
public:
    explicit SelectionCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);
    // A list of the one object, or an empty list for null.
    explicit SelectionCommand(ManagedObject* object, QObject* parent = nullptr);

    const QList<ManagedObject*>& objects() const { return mObjects; }

private:
    const QList<ManagedObject*> mObjects;
};

// A command whose work is its children's, run in order; it owns them.
class MacroCommand : public Command
{
    Q_OBJECT
public:
    explicit MacroCommand(QObject* parent = nullptr);
    ~MacroCommand() override;

    QList<Command*>& commands() { return mCommands; }
    // False without children or when one of them cannot run.
    bool canExecute() const override;

protected:
    // Executes every child in order (each reports itself).
    void doExecute() override;

private:
    QList<Command*> mCommands;
};

// A command shown as a checkable action whose enabled state is its own.
class CheckableCommand : public Command
{
    Q_OBJECT
public:
    using Command::Command;

    virtual bool isChecked() const = 0;
    virtual bool isCheckEnabled() const = 0;
    QAction* createAction(QObject* parent) override;
};
