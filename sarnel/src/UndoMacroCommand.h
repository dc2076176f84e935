#pragma once

#include "EditCommandGroup.h"

// The command of an undo macro. Children run as they are added; the first redo (the
// undo stack's push of the finished macro) does nothing because they already ran.
class UndoMacroCommand : public EditCommandGroup
{
public:
    explicit UndoMacroCommand(EditCommandGroup* parent = nullptr);

    void redo() override;
    EditCommand* clone() const override;
    // The next redo does nothing: the stack steps back over a macro whose undo failed.
    void skipNextRedo() { mSkipRedo = true; }
    void addCommand(EditCommand* command) override;

protected:
    // Offers each child of `other` to this macro's children; appends a clone of those
    // that none accepts. Used by the merging macro classes.
    void mergeChildrenOf(const EditCommandGroup* other);

private:
    bool mSkipRedo = true;
};
