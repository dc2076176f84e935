#pragma once

#include "UndoMacroCommand.h"

// The undo macro of a control-surface edit: consecutive macros stamped with the same
// action number merge into one undo step.
class ActionMergingUndoMacroCommand : public UndoMacroCommand
{
public:
    explicit ActionMergingUndoMacroCommand(EditCommandGroup* parent = nullptr);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    int recordedCount() const { return mRecordedCount; }
    static int classId();

private:
    int mRecordedCount;
};
