#pragma once

#include "EditCommandGroup.h"

// Relationship commands that run inside one change batch, so that observers see both
// sides in their final state when the first event arrives.
class ManagedRelationshipCommandGroup : public EditCommandGroup
{
public:
    explicit ManagedRelationshipCommandGroup(EditCommandGroup* parent = nullptr);

    void redo() override;
    void undo() override;
    EditCommand* clone() const override;
    bool isUndoable() const override;

private:
    void run(bool forward);
};
