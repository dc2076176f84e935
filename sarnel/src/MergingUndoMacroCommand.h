#pragma once

#include "UndoMacroCommand.h"

// An undo macro that merges with the previous step made during the same mouse press,
// and merges repeated changes of one property into one child.
class MergingUndoMacroCommand : public UndoMacroCommand
{
public:
    explicit MergingUndoMacroCommand(EditCommandGroup* parent = nullptr);
    // For callers that know the gesture number themselves.
    MergingUndoMacroCommand(int mergeKey, EditCommandGroup* parent);

    void addCommand(EditCommand* command) override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    int mergeKey() const { return mMergeKey; }
    static int classId();

private:
    int mMergeKey;
};
