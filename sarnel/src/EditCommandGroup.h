#pragma once

#include "EditCommand.h"

#include <QList>

// A command made of child commands: redo runs them first to last, undo last to first. When a
// child's undo reports a failure, the children after it are done again and the undo stops.
class EditCommandGroup : public EditCommand
{
public:
    explicit EditCommandGroup(EditCommandGroup* parent = nullptr);
    ~EditCommandGroup() override;

    void undo() override;
    void redo() override;
    EditCommand* clone() const override;

    // Appends the child (owned) without running it.
    virtual void addCommand(EditCommand* command);

    const QList<EditCommand*>& commands() const { return mCommands; }
    int commandCount() const { return mCommands.size(); }

protected:
    // Clones every child into the given group, in order.
    void cloneChildrenInto(EditCommandGroup* group) const;

    QList<EditCommand*> mCommands;
};
